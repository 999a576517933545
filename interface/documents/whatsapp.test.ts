import { describe, expect, it } from 'vitest';
import { structureParDefaut } from '../domaine/structure';
import { moduleParId } from '../domaine/catalogue';
import {
  HOTE_WHATSAPP,
  lienWhatsApp,
  lienWhatsAppSansDestinataire,
  NUMERO_SUPPORT_WHATSAPP,
  numeroWhatsApp,
  recapitulatifWhatsApp,
} from './whatsapp';

describe('numéro WhatsApp', () => {
  it.each([
    ['+242 (06) 555-01-00', '242065550100'],
    ['  00 33 6 12 34 56 78 ', '0033612345678'],
    ['pas de chiffre', NUMERO_SUPPORT_WHATSAPP],
    ['', NUMERO_SUPPORT_WHATSAPP],
    [undefined, NUMERO_SUPPORT_WHATSAPP],
  ])('%j donne %j', (numero, attendu) => {
    expect(numeroWhatsApp(numero)).toBe(attendu);
  });

  it('est le numéro de support en chiffres seuls', () => {
    expect(NUMERO_SUPPORT_WHATSAPP).toMatch(/^\d+$/);
  });
});

describe('lien WhatsApp', () => {
  it('met le texte en paramètre text, codé comme un composant d’URI', () => {
    const texte = "*Été* — 1 000 FCFA & 50 % ?\nOK (a-b_c.d!~'*)";
    const lien = lienWhatsApp(texte, '+242 06 555');
    expect(lien).toBe(
      `https://${HOTE_WHATSAPP}/24206555?text=` +
        "*%C3%89t%C3%A9*%20%E2%80%94%201%20000%20FCFA%20%26%2050%20%25%20%3F%0AOK%20(a-b_c.d!~'*)",
    );
    expect(new URL(lien).searchParams.get('text')).toBe(texte);
  });

  it('peut laisser WhatsApp demander le destinataire', () => {
    const lien = lienWhatsAppSansDestinataire('Code : *004217*');
    expect(lien).toBe(`https://${HOTE_WHATSAPP}/?text=Code%20%3A%20*004217*`);
    expect(lien).not.toContain(NUMERO_SUPPORT_WHATSAPP);
  });
});

describe('récapitulatif WhatsApp d’une fiche', () => {
  const module = moduleParId('module1')!;
  const structure = { ...structureParDefaut(), nomOrganisme: 'Garde Plus', devise: 'FCFA' };

  it('se réduit à la ligne de titre quand tous les champs sont vides', () => {
    const vide = Object.fromEntries(module.champs.map((c) => [c.cle, '  ']));
    expect(recapitulatifWhatsApp(module, vide, structure)).toBe(
      `*Garde Plus — ${module.objetCentral}*`,
    );
  });

  it('donne un champ par ligne, dans l’ordre du catalogue, montants formatés', () => {
    const [premier, second] = module.champs.filter((c) => c.type === 'texte');
    const montant = module.champs.find((c) => c.type === 'montant')!;
    const fiche = {
      [montant.cle]: '1250000',
      [second.cle]: ' B ',
      [premier.cle]: 'A',
      id: 'ignoré',
    };
    const lignes = recapitulatifWhatsApp(module, fiche, structure).split('\n');
    const ordre = module.champs.filter((c) => c.cle in fiche);
    expect(lignes.slice(1)).toEqual(
      ordre.map((c) => {
        const valeur =
          c === montant ? '1\u202f250\u202f000\u00a0FCFA' : String(fiche[c.cle]).trim();
        return `- ${c.libelle} : ${valeur}`;
      }),
    );
  });
});
