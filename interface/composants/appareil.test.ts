import { describe, expect, it } from 'vitest';
import { ajusterSurUneLigne } from './ajustement';
import { clavierConsidereOuvert, estCompactPour } from './appareil';
import { identifiantCourt } from './identifiant';

describe('détection compacte', () => {
  it.each([
    [900, 480, true, true],
    [900, 600, true, false],
    [900, 480, false, false],
    [921, 480, true, false],
    [639, 1200, false, true],
    [640, 1200, false, false],
    [1024, 800, false, false],
  ])('%i × %i, pointeur grossier %s → %s', (l, h, grossier, attendu) => {
    expect(estCompactPour(l, h, grossier)).toBe(attendu);
  });
});

describe('clavier à l’écran', () => {
  const base = {
    largeurFenetre: 390,
    hauteurFenetre: 844,
    hauteurVisuelle: 844,
    elementActif: null,
  };
  it.each([
    ['rien', base, false],
    ['viewport réduit', { ...base, hauteurVisuelle: 600 }, true],
    ['juste au-dessus de 78 %', { ...base, hauteurVisuelle: 659 }, false],
    ['champ texte', { ...base, elementActif: { tagName: 'INPUT', type: 'text' } }, true],
    ['case à cocher', { ...base, elementActif: { tagName: 'INPUT', type: 'checkbox' } }, false],
    ['curseur', { ...base, elementActif: { tagName: 'input', type: 'range' } }, false],
    ['liste', { ...base, elementActif: { tagName: 'SELECT' } }, true],
    ['bouton', { ...base, elementActif: { tagName: 'BUTTON' } }, false],
    ['tablette', { ...base, largeurFenetre: 640, elementActif: { tagName: 'TEXTAREA' } }, false],
  ])('%s', (_, situation, attendu) => {
    expect(clavierConsidereOuvert(situation)).toBe(attendu);
  });
});

/** An element whose content width is proportional to the font size and the letter spacing. */
function titreFactice(largeur: number, caracteres: number) {
  const style = { fontSize: '', letterSpacing: '' };
  return {
    style,
    clientWidth: largeur,
    get scrollWidth() {
      const taille = parseFloat(style.fontSize) || 16;
      const espacement = parseFloat(style.letterSpacing) || 0;
      return caracteres * taille * (0.55 + espacement);
    },
  };
}

describe('ajustement sur une ligne', () => {
  it('un titre qui tient reste à la taille maximale sans espacement', () => {
    const t = titreFactice(400, 20);
    expect(ajusterSurUneLigne(t, 10, 16.5)).toEqual({ taille: 16.5, espacement: 0 });
    expect(t.style).toEqual({ fontSize: '16.5px', letterSpacing: '' });
  });

  it('descend par 0,4 px jusqu’au plancher de 11,2 px, resserre puis descend au minimum', () => {
    const t = titreFactice(140, 26);
    const r = ajusterSurUneLigne(t, 10, 16.5);
    expect(r.espacement).toBe(-0.04);
    expect(r.taille).toBeLessThan(11.2);
    expect(r.taille).toBeGreaterThanOrEqual(10);
    expect(t.scrollWidth - t.clientWidth).toBeLessThanOrEqual(0.5);
  });

  it('s’arrête au minimum quand rien ne suffit, sans dépasser 60 tours', () => {
    const t = titreFactice(100, 80);
    const r = ajusterSurUneLigne(t, 14, 20);
    expect(r.taille).toBeGreaterThanOrEqual(14);
    expect(r.espacement).toBeGreaterThanOrEqual(-0.04);
    expect(t.scrollWidth).toBeGreaterThan(t.clientWidth);
  });

  it('resserre l’espacement avant de passer sous le plancher', () => {
    // Fits at 11.2 px with a small negative spacing: the size never goes lower.
    const t = titreFactice(300, 50);
    const r = ajusterSurUneLigne(t, 10, 16.5);
    expect(r.taille).toBe(11.2);
    expect(r.espacement).toBeLessThan(0);
    expect(r.espacement).toBeGreaterThan(-0.04);
  });

  it('ne touche à rien sur un élément de moins de 40 px', () => {
    const t = titreFactice(39, 80);
    expect(ajusterSurUneLigne(t, 10, 16.5)).toEqual({ taille: 16.5, espacement: 0 });
  });
});

describe('identifiant court de l’appareil', () => {
  it('« SEC- » et 8 chiffres hexadécimaux majuscules, stable pour une même source', async () => {
    const a = await identifiantCourt('APP-00000000-0000-4000-8000-000000000000');
    expect(a).toMatch(/^SEC-[0-9A-F]{8}$/);
    expect(await identifiantCourt('APP-00000000-0000-4000-8000-000000000000')).toBe(a);
    expect(await identifiantCourt('APP-00000000-0000-4000-8000-000000000001')).not.toBe(a);
  });
});
