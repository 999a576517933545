import { describe, expect, it } from 'vitest';
import { moduleOuPremier } from '../domaine/catalogue';
import {
  cleBrouillon,
  cleBrouillonEdition,
  completerPourSoumission,
  ficheAEnregistrer,
  issueSoumission,
  lireBrouillon,
  lireBrouillonEdition,
  soumettreSuppressions,
  validerFormulaire,
  valeursCalculees,
  valeursEdition,
  valeursEditionReprise,
  valeursNouvelleFiche,
  type Changement,
  type ReponseSoumission,
} from './formulaire-valeurs';

const m1 = moduleOuPremier('module1');
const MAINTENANT = new Date(2026, 10, 28, 9, 30);

function stockage(initial: Record<string, string> = {}) {
  const donnees = new Map(Object.entries(initial));
  return {
    getItem: (c: string) => donnees.get(c) ?? null,
    setItem: (c: string, v: string) => void donnees.set(c, v),
    removeItem: (c: string) => void donnees.delete(c),
  };
}

describe('nouvelle fiche', () => {
  it('propose référence, dates du jour, premières options et 0 calculé', () => {
    const v = valeursCalculees(m1, valeursNouvelleFiche(m1, {}, MAINTENANT));
    expect(v.numero_contrat).toMatch(/^SEC-CTR-\d{4}$/);
    expect(v.date_facture).toBe('28/11/2026');
    expect(v.date_echeance).toBe('28/11/2026');
    expect(v.type_prestation).toBe('Gardiennage 24h/24 (Jour + Nuit)');
    expect(v.categorie_site).toBe('Résidence / Villa privée');
    expect(v.mode_paiement).toBe('Espèces');
    expect(v.statut).toBe('Actif — Facture payée');
    expect(v.quantite).toBe('');
    expect([v.montant_total, v.reste_a_payer]).toEqual([0, 0]);
    expect(valeursCalculees(m1, { ...v, quantite: 2, prix_unitaire: 185000 }).montant_total).toBe(
      370000,
    );
  });

  it('part du brouillon, redonne le défaut aux champs vidés, garde les clés inconnues', () => {
    const brouillon = { nom_client: 'Villa', statut: '', autre: 'x' };
    const v = valeursNouvelleFiche(m1, brouillon, MAINTENANT);
    expect(v.nom_client).toBe('Villa');
    expect(v.statut).toBe('Actif — Facture payée');
    expect(v.autre).toBe('x');
  });

  it('sépare les brouillons de formation et lit un brouillon illisible comme vide', () => {
    expect(cleBrouillon('module1', false)).toBe('riviro-draft-module1-op');
    expect(cleBrouillon('module1', true)).toBe('riviro-draft-module1-form');
    const s = stockage({ a: '{pas du json', b: '[1]', c: '{"x":1}' });
    expect(lireBrouillon(s, 'a')).toEqual({});
    expect(lireBrouillon(s, 'b')).toEqual({});
    expect(lireBrouillon(s, 'c')).toEqual({ x: 1 });
    expect(lireBrouillon(null, 'c')).toEqual({});
  });

  it('garde le brouillon d’une modification sous la clé de sa fiche', () => {
    expect(cleBrouillonEdition('module1', false, 'f-9')).toBe('riviro-draft-module1-op-edit-f-9');
    expect(cleBrouillonEdition('module1', true, 'f-9')).toBe('riviro-draft-module1-form-edit-f-9');
  });

  it.each([
    ['absent', undefined],
    ['illisible', '{pas du json'],
    ['sans version', '{"valeurs":{"nom_client":"X"}}'],
    ['version négative', '{"base_version":-1,"valeurs":{}}'],
    ['version décimale', '{"base_version":1.5,"valeurs":{}}'],
    ['valeurs en liste', '{"base_version":2,"valeurs":["X"]}'],
    ['tableau', '[2]'],
  ])('lit un brouillon de modification %s comme absent', (_, texte) => {
    const s = stockage(texte === undefined ? {} : { k: texte });
    expect(lireBrouillonEdition(s, 'k')).toBeNull();
  });

  it('reprend une modification sur la fiche stockée, avec la version de départ', () => {
    const fiche = { id: 'i1', numero_contrat: 'A', nom_client: 'Avant', version_enregistrement: 4 };
    const s = stockage({
      k: JSON.stringify({
        base_version: 3,
        valeurs: { id: 'autre', nom_client: 'Tapé', inconnu: 'x', est_exemple: true },
      }),
    });
    const brouillon = lireBrouillonEdition(s, 'k');
    expect(brouillon).not.toBeNull();
    const { valeurs, baseVersion } = valeursEditionReprise(m1, fiche, brouillon!);
    expect(baseVersion).toBe(3);
    expect(valeurs).toMatchObject({ id: 'i1', numero_contrat: 'A', nom_client: 'Tapé' });
    expect(valeurs).not.toHaveProperty('inconnu');
    expect(valeurs).not.toHaveProperty('est_exemple');
  });

  it('copie une fiche à modifier avec son id, les absents vides', () => {
    const v = valeursEdition(m1, { id: 'i1', numero_contrat: 'A', version_enregistrement: 3 });
    expect(v.id).toBe('i1');
    expect(v.nom_client).toBe('');
    expect(v.version_enregistrement).toBeUndefined();
  });
});

describe('validation', () => {
  const valide = valeursCalculees(m1, {
    ...valeursNouvelleFiche(m1, {}, MAINTENANT),
    nom_client: 'Villa',
    quantite: 2,
    prix_unitaire: 185000,
    montant_verse: 0,
  });

  it('accepte 0 et une fiche complète', () => {
    expect(validerFormulaire(m1, valide)).toEqual({});
  });

  it.each([
    [{ quantite: '' }, 'quantite', 'Le champ « Nb postes / agents » est obligatoire.'],
    [{ quantite: '   ' }, 'quantite', 'Le champ « Nb postes / agents » est obligatoire.'],
    [
      { montant_verse: -5 },
      'montant_verse',
      'Le champ « Montant encaissé » ne peut pas être négatif.',
    ],
    [
      { montant_verse: '-1 000' },
      'montant_verse',
      'Le champ « Montant encaissé » ne peut pas être négatif.',
    ],
    [
      { date_echeance: '31/04/2026' },
      'date_echeance',
      "La date 31/04/2026 n'existe pas dans le calendrier.",
    ],
    [{ date_facture: '12/2026' }, 'date_facture', 'Format attendu : JJ/MM/AAAA (ex. 20/11/2026).'],
  ])('%j', (changement, cle, message) => {
    const erreurs = validerFormulaire(m1, valeursCalculees(m1, { ...valide, ...changement }));
    expect(Object.keys(erreurs)).toEqual([cle]);
    expect(erreurs[cle]).toBe(message);
  });

  it('enregistre une fiche modifiée comme fiche ordinaire sous son id', () => {
    expect(ficheAEnregistrer({ a: 1, est_exemple: true, id: 'x' }, 'i1')).toEqual({
      a: 1,
      est_exemple: false,
      id: 'i1',
    });
    expect(ficheAEnregistrer({ a: 1, id: 'x' }, null)).toEqual({ a: 1, est_exemple: false });
  });
});

describe('appareil secondaire', () => {
  let n = 0;
  const uuid = () => `u${++n}`;

  it('complète la fiche soumise', () => {
    const maintenant = new Date('2026-11-28T10:00:00.000Z');
    const nouvelle = completerPourSoumission({ a: 1 }, null, maintenant, uuid);
    expect(nouvelle).toMatchObject({
      id: 'u1',
      op_uuid: 'u2',
      version_enregistrement: 1,
      cree_le: '2026-11-28T10:00:00.000Z',
      modifie_le: '2026-11-28T10:00:00.000Z',
      est_formation: false,
    });
    const modifiee = completerPourSoumission({ id: 'i', cree_le: 'avant' }, 4, maintenant, uuid);
    expect(modifiee).toMatchObject({ id: 'i', version_enregistrement: 5, cree_le: 'avant' });
  });

  it.each<[ReponseSoumission, string, boolean]>([
    [
      { conflit: true },
      'Conflit détecté : choisissez la version dans la fenêtre de résolution.',
      false,
    ],
    [
      { horsLigne: true },
      'Hors ligne : fiche enregistrée en brouillon et mise en attente de synchronisation.',
      true,
    ],
    [{ ok: true, message: 'OK' }, 'OK', true],
    [{ ok: false }, "Enregistrement refusé par l'appareil maître.", false],
    [{ ok: false, message: 'Rôle refusé' }, 'Rôle refusé', false],
  ])('%j', (reponse, message, ok) => {
    const issue = issueSoumission(reponse, { id: 'i' });
    expect(issue.ok).toBe(ok);
    expect(issue.message).toBe(message);
  });

  it('arrête les suppressions au premier refus', async () => {
    const envoyes: Changement[] = [];
    const soumettre = async (c: Changement): Promise<ReponseSoumission> => {
      envoyes.push(c);
      return c.type === 'delete' && c.id === 'b' ? { ok: false } : { ok: true };
    };
    const r = await soumettreSuppressions(soumettre, 't', ['a', 'b', 'c']);
    expect(r).toEqual({ ok: false, message: "Suppression refusée par l'appareil maître." });
    expect(envoyes.map((c) => (c.type === 'delete' ? c.id : ''))).toEqual(['a', 'b']);
    const horsLigne = await soumettreSuppressions(async () => ({ horsLigne: true }), 't', ['a']);
    expect(horsLigne.ok).toBe(true);
  });
});
