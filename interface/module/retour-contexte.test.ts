import { describe, expect, it, vi } from 'vitest';
import { moduleOuPremier } from '../domaine/catalogue';
import { contexteRestaure } from './contexte';
import { lignesVisibles, MARGE_LIGNES, SEUIL_VIRTUEL } from './fenetre-virtuelle';
import { etapeRetourModule, type SituationRetourModule } from './useRetourModule';

describe('retour dans l’écran de module', () => {
  const ouverts = ['dialogueSaisie', 'tiroir', 'suppression', 'apercu', 'feuille'] as const;

  function situation(ouvert: readonly string[], vue: SituationRetourModule['vue']) {
    const appels: string[] = [];
    const action = (nom: string) => vi.fn(() => void appels.push(nom));
    const s: SituationRetourModule = {
      dialogueSaisie: ouvert.includes('dialogueSaisie'),
      fermerDialogueSaisie: action('dialogueSaisie'),
      tiroir: ouvert.includes('tiroir'),
      fermerTiroir: action('tiroir'),
      suppression: ouvert.includes('suppression'),
      fermerSuppression: action('suppression'),
      apercu: ouvert.includes('apercu'),
      fermerApercu: action('apercu'),
      feuille: ouvert.includes('feuille'),
      fermerFeuille: action('feuille'),
      vue,
      quitterFormulaire: action('formulaire'),
      quitterFiche: action('fiche'),
    };
    return { s, appels };
  }

  it.each(ouverts.map((o, i) => [o, ouverts.slice(i)] as const))(
    'ferme d’abord %s',
    (premier, ouvertsDonc) => {
      const { s, appels } = situation(ouvertsDonc, 'formulaire');
      etapeRetourModule(s)?.();
      expect(appels).toEqual([premier]);
    },
  );

  it.each([
    ['formulaire', ['formulaire']],
    ['fiche', ['fiche']],
  ] as const)('quitte la vue %s pour la liste', (vue, attendu) => {
    const { s, appels } = situation([], vue);
    etapeRetourModule(s)?.();
    expect(appels).toEqual(attendu);
  });

  it('laisse passer dans la liste sans rien d’ouvert', () => {
    expect(etapeRetourModule(situation([], 'liste').s)).toBeNull();
  });
});

describe('contexte de liste restauré', () => {
  const m1 = moduleOuPremier('module1');

  it('prend les défauts du catalogue sans contexte', () => {
    expect(contexteRestaure(m1, null)).toEqual({
      recherche: '',
      filtreStatut: 'TOUS',
      triColonne: 'date_facture',
      triSens: 'desc',
      scrollY: 0,
    });
  });

  it('écarte les membres abîmés', () => {
    const abime = { recherche: 4, filtreStatut: '', triSens: 'haut', scrollY: -30 } as never;
    expect(contexteRestaure(m1, abime)).toMatchObject({
      recherche: '',
      filtreStatut: 'TOUS',
      triSens: 'desc',
      scrollY: 0,
    });
    expect(contexteRestaure(m1, { scrollY: Number.NaN } as never).scrollY).toBe(0);
  });
});

describe('lignes dessinées', () => {
  it('dessine tout sous le seuil', () => {
    expect(lignesVisibles(SEUIL_VIRTUEL, 5000, 800, 40)).toEqual({ debut: 0, fin: SEUIL_VIRTUEL });
  });

  it.each([
    [0, 0, 20 + MARGE_LIGNES],
    [4000, 100 - MARGE_LIGNES, 120 + MARGE_LIGNES],
    [-300, 0, 20 + MARGE_LIGNES],
    [10_000 * 40, 10_000 - MARGE_LIGNES, 10_000],
  ])('décalage %i px sur 10 000 lignes de 40 px', (decalage, debut, fin) => {
    expect(lignesVisibles(10_000, decalage, 800, 40)).toEqual({ debut, fin });
  });
});
