import { describe, expect, it } from 'vitest';
import { MODULES, moduleParId, type DefinitionChamp, type DefinitionModule } from './catalogue';
import {
  colonnesMobiles,
  pourcentagesLigne,
  profilChamp,
  repartirLignes,
} from './mise-en-page-grille';
import { DICTIONNAIRE_LIBELLES, libelleCourt } from './mise-en-page-libelles';
import {
  attributsCelluleGrille,
  largeurEstimee,
  miseEnPageFormulaire,
  presentationChamp,
} from './mise-en-page';

function module(id: string): DefinitionModule {
  const m = moduleParId(id);
  if (!m) throw new Error(`module absent: ${id}`);
  return m;
}

function champ(partiel: Partial<DefinitionChamp> & { cle: string }): DefinitionChamp {
  return { libelle: partiel.cle, type: 'texte', ...partiel };
}

/** Form labels that differ from the field's libelle, as "key: label". */
function libellesModifies(m: DefinitionModule, devise: string): string[] {
  return m.champs
    .map((c) => [c.cle, c.libelle, presentationChamp(c, { devise }).libelle] as const)
    .filter(([, libelle, forme]) => forme !== libelle)
    .map(([cle, , forme]) => `${cle}: ${forme}`);
}

describe('form labels of the five modules', () => {
  const attendus: Record<string, string[]> = {
    module1: [
      'prix_unitaire: Tarif mensuel / poste (FCFA)',
      'montant_total: Total facture (FCFA)',
      'montant_verse: Montant encaissé (FCFA)',
      'reste_a_payer: Solde impayé (FCFA)',
      'observations: Consignes de poste',
    ],
    module2: [
      'cout_revient: Salaire & charges / (FCFA)',
      'prix_unitaire: Facturation poste / (FCFA)',
      'observations: CNI/Casier vérifié',
    ],
    module3: ['prix_unitaire: Prix achat unit. (FCFA)', 'observations: Tailles'],
    module4: ['telephone: Tél. responsable /', 'observations: Points sensibles'],
    module5: [
      'montant_entree: Entrée caisse (FCFA)',
      'montant_sortie: Sortie / Charge (FCFA)',
      'observations: N° contrat',
    ],
  };

  it.each(Object.entries(attendus))('%s with FCFA', (id, libelles) => {
    expect(libellesModifies(module(id), 'FCFA')).toEqual(libelles);
  });

  it.each(Object.entries(attendus))('%s with CDF', (id, libelles) => {
    expect(libellesModifies(module(id), 'CDF')).toEqual(
      libelles.map((l) => l.replace('FCFA', 'CDF')),
    );
  });

  it('matches no label of the five modules in the dictionary', () => {
    expect(DICTIONNAIRE_LIBELLES).toHaveLength(123);
    for (const m of MODULES) {
      for (const c of m.champs) {
        const touche = DICTIONNAIRE_LIBELLES.filter((l) => l.motif.test(c.libelle));
        expect(touche, `${m.id}.${c.cle}`).toEqual([]);
      }
    }
  });
});

describe('short labels', () => {
  it.each([
    // The three rows the dictionary is known by, and the first row winning over later ones.
    ['Numéro interne', 'N° interne'],
    ["Date d'acquisition", 'Date achat'],
    ['Statut actuel', 'Statut'],
    ['statut ACTUEL', 'Statut'],
    ['Numéro de contrat', 'N° contrat'],
    // Rewrite rules, punctuation cut and shortening.
    ['Numéro de la pièce', 'N° pièce'],
    ["Date d'expiration de la carte grise", 'Fin carte grise'],
    ['Montant total des travaux', 'Total des travaux'],
    ['Nombre de jours ouvrés', 'Nb jours ouvrés'],
    ['Référence du bon (interne)', 'Réf. bon'],
    ['Valeur calculée du parc', 'Valeur du parc'],
    ['montant du loyer', 'Loyer'],
    ['Consignes de poste, relèves 06h/18h & main courante', 'Consignes de poste'],
    ['Salaire & charges / mois', 'Salaire & charges /'],
    ['Court, avec virgule', 'Court, avec virgule'],
    ['Adresse complète du siège social de la société', 'Adresse complète du'.replace(' du', '')],
    ['Anticonstitutionnellement et le reste', 'Anticonstitutionnellement'],
    ['Frais de dossier pour le client', 'Frais de dossier'],
    ['Très longue désignation pour la', 'Très longue'],
  ])('%j gives %j', (libelle, court) => {
    expect(libelleCourt(libelle, libelle)).toBe(court);
  });
});

describe('presentation of a field', () => {
  it('gives placeholder, hint and tooltip by type', () => {
    const p = (c: Partial<DefinitionChamp> & { cle: string }) => presentationChamp(champ(c));
    expect(p({ cle: 'prix', libelle: 'Prix', type: 'montant' })).toMatchObject({
      placeholder: 'Ex. 25 000',
      aide: 'Chiffres uniquement (espaces auto)',
      infobulle: 'Prix — Chiffres uniquement (espaces auto)',
    });
    expect(p({ cle: 'qte', libelle: 'Quantité', type: 'entier' })).toMatchObject({
      placeholder: 'Ex. 1',
      aide: 'Renseigner : quantité',
    });
    expect(p({ cle: 'tel_contact', libelle: 'Contact' })).toMatchObject({
      placeholder: 'Ex. +242 06 000 00 00',
    });
    expect(
      presentationChamp(champ({ cle: 'whatsapp', libelle: 'Ligne' }), { paysCode: 'CD' })
        .placeholder,
    ).toBe('Ex. +243 06 000 00 00');
    expect(p({ cle: 'notes', libelle: 'Notes', type: 'textarea' })).toMatchObject({
      placeholder: 'Précisions ou notes (facultatif)',
      aide: 'Notes facultatives',
    });
    expect(p({ cle: 'mode', libelle: 'Mode', type: 'select', options: ['A'] }).aide).toBe(
      'Choisir une option',
    );
    expect(p({ cle: 'total', libelle: 'Total', type: 'calcule' }).aide).toBe(
      'Calcul automatique en temps réel',
    );
    expect(p({ cle: 'ville', libelle: 'Ville du site' })).toMatchObject({
      placeholder: 'Saisir ville du site',
      aide: 'Renseigner : ville du site',
    });
  });

  it('takes the hint from a parenthesis that is not a currency', () => {
    const aide = (libelle: string, type: DefinitionChamp['type'] = 'texte') =>
      presentationChamp(champ({ cle: 'x', libelle, type })).aide;
    expect(aide('Durée (en jours ouvrés)')).toBe('En jours ouvrés');
    expect(aide('Prix (FCFA)', 'montant')).toBe('Chiffres uniquement (espaces auto)');
    expect(aide('Référence (auto)')).toBe('Renseigner : référence');
  });

  it('names the currency once, the organisation one, for money fields only', () => {
    const libelle = (c: Partial<DefinitionChamp> & { cle: string }, devise = 'CDF') =>
      presentationChamp(champ(c), { devise }).libelle;
    expect(libelle({ cle: 'prix', libelle: 'Prix (FCFA)', type: 'montant' })).toBe('Prix (CDF)');
    expect(libelle({ cle: 'frais', libelle: 'Frais ( cdf )(CDF)', type: 'montant' })).toBe(
      'Frais (CDF)',
    );
    expect(libelle({ cle: 'gain', libelle: 'Gain en FCFA', type: 'calcule' })).toBe(
      'Gain en FCFA (CDF)',
    );
    expect(libelle({ cle: 'solde_pct', libelle: 'Solde', type: 'calcule' })).toBe('Solde');
    expect(libelle({ cle: 'marge_poste', libelle: 'Marge', type: 'calcule' })).toBe('Marge');
    expect(libelle({ cle: 'note', libelle: 'Note (payée en XOF)' })).toBe('Note');
  });

  it('estimates label widths by character class', () => {
    expect(largeurEstimee('MWi', false)).toBe(2.16);
    expect(largeurEstimee('Iï', false)).toBe(1.24);
    expect(largeurEstimee('Date', true)).toBe(3.1);
  });

  it('allows half columns for short narrow fields only', () => {
    const demi = (c: Partial<DefinitionChamp> & { cle: string }) =>
      presentationChamp(champ(c)).compatibleDemiColonne;
    expect(demi({ cle: 'a', libelle: 'Date', type: 'date' })).toBe(true);
    expect(demi({ cle: 'a', libelle: 'Un libellé bien plus large', type: 'date' })).toBe(false);
    expect(demi({ cle: 'a', libelle: 'Code', court: true })).toBe(true);
    expect(demi({ cle: 'a', libelle: 'Code' })).toBe(false);
    expect(demi({ cle: 'a', libelle: 'Mode', type: 'select', options: ['x'.repeat(20)] })).toBe(
      true,
    );
    expect(demi({ cle: 'a', libelle: 'Mode', type: 'select', options: ['x'.repeat(21)] })).toBe(
      false,
    );
    expect(demi({ cle: 'a', libelle: 'Note', type: 'textarea' })).toBe(false);
  });
});

/** A module's layout written as the rows table: "key pct, key pct / key pct". */
function tableLignes(m: DefinitionModule): string {
  const lignes: string[][] = [];
  for (const { disposition: d } of miseEnPageFormulaire(m.champs)) {
    (lignes[d.ligne] ??= []).push(`${d.cle} ${d.pourcentage}`);
  }
  return lignes.map((l) => l.join(', ')).join(' / ');
}

describe('layout of the five modules', () => {
  it.each([
    [
      'module1',
      'numero_contrat 20, date_facture 20, date_echeance 20, nom_client 40 / type_prestation 34, categorie_site 33, quantite 11, prix_unitaire 22 / montant_total 34, montant_verse 33, reste_a_payer 33 / mode_paiement 50, statut 50 / observations 100',
    ],
    [
      'module2',
      'matricule_agent 20, nom_agent 30, grade_vacation 30, site_affecte 20 / telephone 34, cout_revient 33, prix_unitaire 33 / marge_poste 50, statut 50 / observations 100',
    ],
    [
      'module3',
      'code_equipement 20, designation 40, categorie 30, stock_actuel 10 / seuil_alerte 14, prix_unitaire 29, valeur_stock 29, statut 28 / observations 100',
    ],
    [
      'module4',
      'code_site 22, nom_complet 45, type_client 33 / telephone 25, quartier_zone 25, consigne_acces 25, statut 25 / observations 100',
    ],
    [
      'module5',
      'numero_piece 29, date_operation 28, type_operation 43 / libelle_operation 50, mode_paiement 25, montant_entree 25 / montant_sortie 50, statut 50 / observations 100',
    ],
  ])('%s rows and percentages', (id, table) => {
    expect(tableLignes(module(id))).toBe(table);
  });

  it('gives each field of the five modules its profile', () => {
    const parProfil: Record<string, string[]> = {};
    for (const m of MODULES) {
      for (const { disposition: d } of miseEnPageFormulaire(m.champs)) {
        (parProfil[d.profil] ??= []).push(d.cle);
      }
    }
    expect(parProfil.compact).toEqual(['quantite', 'stock_actuel', 'seuil_alerte']);
    expect(parProfil.etendu).toEqual([
      'nom_client',
      'designation',
      'nom_complet',
      'libelle_operation',
    ]);
    expect(parProfil.genereux).toEqual([
      'type_prestation',
      'categorie_site',
      'nom_agent',
      'grade_vacation',
      'categorie',
      'type_client',
      'type_operation',
    ]);
    expect(parProfil.pleine_largeur).toEqual(MODULES.map(() => 'observations'));
    expect(parProfil.modere).toHaveLength(
      MODULES.reduce((n, m) => n + m.champs.length, 0) - 3 - 4 - 7 - 5,
    );
  });

  it.each([
    ['module1', ['date_facture', 'date_echeance', 'mode_paiement', 'statut']],
    ['module2', []],
    ['module3', ['stock_actuel', 'seuil_alerte', 'valeur_stock', 'statut']],
    ['module4', []],
    ['module5', ['numero_piece', 'date_operation']],
  ])('%s phone half pairs', (id, demis) => {
    const colonnes = miseEnPageFormulaire(module(id).champs).map((c) => c.disposition);
    expect(colonnes.filter((d) => d.colonneMobile === 'half').map((d) => d.cle)).toEqual(demis);
  });

  it('gives phone half fields the width their value needs whole', () => {
    const parCle = new Map(
      miseEnPageFormulaire(module('module1').champs).map((c) => [c.disposition.cle, c]),
    );
    const date = parCle.get('date_facture')!;
    expect(attributsCelluleGrille(date.disposition).style).toEqual({
      '--riviro-ratio': String(date.disposition.pourcentage / 100),
      '--riviro-min-demi': 'calc(10ch + 90px)',
    });
    const statut = parCle.get('statut')!;
    const plusLongue = Math.max(...(statut.champ.options ?? []).map((o) => o.length));
    expect(statut.disposition.largeurMinDemi).toBe(`calc(${plusLongue}ch + 68px)`);
    expect(parCle.get('nom_client')!.disposition.largeurMinDemi).toBeUndefined();
  });

  it('publishes each field layout to the style sheet', () => {
    const [premier] = miseEnPageFormulaire(module('module3').champs);
    expect(attributsCelluleGrille(premier.disposition)).toEqual({
      style: { '--riviro-ratio': '0.2' },
      'data-ratio-pct': '20',
      'data-profil-largeur': 'modere',
      'data-ligne-form': '0',
      'data-mob-col': 'full',
    });
  });
});

describe('profile rules', () => {
  it.each([
    [{ cle: 'description_longue', type: 'texte' }, 'pleine_largeur'],
    [{ cle: 'nb_places', type: 'texte' }, 'compact'],
    [{ cle: 'x', libelle: "Tranche d'age", type: 'texte' }, 'compact'],
    // "\b" only knows ASCII letters: nothing starts a word before "Â".
    [{ cle: 'x', libelle: 'Âge du client', type: 'texte' }, 'genereux'],
    [{ cle: 'kilometrage', type: 'entier' }, 'modere'],
    [{ cle: 'annee_modele', type: 'entier' }, 'genereux'],
    [{ cle: 'reference_lot', type: 'texte' }, 'modere'],
    [{ cle: 'service', type: 'select', options: ['A'] }, 'genereux'],
    [{ cle: 'choix', type: 'select', options: ['A'] }, 'modere'],
    [{ cle: 'x', libelle: 'Nom complet', type: 'texte' }, 'etendu'],
    [{ cle: 'x', libelle: 'Adresse postale', type: 'texte' }, 'genereux'],
    [{ cle: 'x', libelle: 'Téléphone', type: 'texte' }, 'modere'],
    [{ cle: 'x', type: 'texte', court: true }, 'modere'],
    [{ cle: 'x', type: 'texte' }, 'genereux'],
  ] as const)('%j is %s', (partiel, profil) => {
    const c = champ(partiel as Partial<DefinitionChamp> & { cle: string });
    expect(profilChamp(c, c.libelle)).toBe(profil);
  });
});

describe('rows, shares and phone columns', () => {
  it.each([
    [
      [20, 20, 20, 20, 20],
      [
        [0, 1, 2],
        [3, 4],
      ],
    ],
    [[40, 40, 30], [[0, 1, 2]]],
    [
      [40, 40, 40, 30],
      [
        [0, 1],
        [2, 3],
      ],
    ],
    [
      [100, 20],
      [[0], [1]],
    ],
    [
      [20, 100, 20, 30],
      [[0], [1], [2, 3]],
    ],
    [
      [40, 30, 30, 40, 40, 40],
      [[0, 1, 2], [3, 4], [5]],
    ],
    [[40, 40, 20, 10], [[0, 1, 2, 3]]],
    [
      [40, 40, 20, 30],
      [
        [0, 1],
        [2, 3],
      ],
    ],
    [
      [10, 10, 10, 10, 20],
      [
        [0, 1, 2],
        [3, 4],
      ],
    ],
  ])('weights %j make rows %j', (poids, lignes) => {
    expect(repartirLignes(poids)).toEqual(lignes);
  });

  it.each([
    [[20], [100]],
    [
      [0, 0, 0],
      [34, 33, 33],
    ],
    [
      [20, 40, 40],
      [20, 40, 40],
    ],
    [
      [10, 20, 20, 20],
      [14, 29, 29, 28],
    ],
    [
      [30, 30, 10, 20],
      [34, 33, 11, 22],
    ],
    [
      [10, 100, 100, 100],
      [10, 30, 30, 30],
    ],
    [
      [5, 50, 50],
      [10, 45, 45],
    ],
  ])('weights %j share %j', (poids, parts) => {
    const resultat = pourcentagesLigne(poids);
    expect(resultat).toEqual(parts);
    expect(resultat.reduce((s, p) => s + p, 0)).toBe(100);
  });

  it('stops taking points back after four passes', () => {
    // Ten floors of 10 beside one share of 99: only the last field can give points back.
    expect(pourcentagesLigne([...Array(10).fill(1), 1000])).toEqual([...Array(10).fill(10), 95]);
  });

  it('pairs consecutive compatible fields and leaves lone ones full', () => {
    expect(colonnesMobiles([true, false, true, true, true])).toEqual([
      'full',
      'full',
      'half',
      'half',
      'full',
    ]);
  });
});
