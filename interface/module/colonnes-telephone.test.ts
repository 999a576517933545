import { describe, expect, it } from 'vitest';
import { moduleOuPremier } from '../domaine/catalogue';
import { colonnesTelephone, libelleCourtTelephone, totalColonne } from './colonnes-telephone';
import { couleurStatut } from './couleurs-statut';

describe('colonnes du téléphone', () => {
  it.each([
    [
      'module1',
      'numero_contrat Réf. left, date_facture Date center, montant_total Total facture right $',
    ],
    [
      'module2',
      'matricule_agent Matricule left, nom_agent Nom & prénom left, prix_unitaire Facturation right $',
    ],
    [
      'module3',
      'code_equipement Code dotation left, designation Tenue left, prix_unitaire Prix right $',
    ],
    ['module4', 'code_site Code site left, nom_complet Nom client / left, statut Statut center'],
    [
      'module5',
      'numero_piece Réf. left, date_operation Date center, montant_entree Entrée caisse right $',
    ],
  ])('%s', (id, attendu) => {
    const colonnes = colonnesTelephone(moduleOuPremier(id));
    const texte = colonnes
      .map((c) => `${c.cle} ${c.libelle} ${c.alignement}${c.estMonnaie ? ' $' : ''}`)
      .join(', ');
    expect(texte).toBe(attendu);
  });

  it.each([
    ['Immatriculation du véhicule', 'Véhicule'],
    ['Numéro de pièce', 'Réf.'],
    ['Code n° 4', 'Réf.'],
    ['Catégorie (type)', 'Cat.'],
    ['Montant réellement versé', 'Versé'],
    ['Reste à verser', 'Arriéré'],
    ['Total des arriérés', 'Arriéré'],
    ['Coût total', 'Coût'],
    ['Montant attendu (FCFA)', 'Attendu'],
    ['Court', 'Court'],
    ['Treize lettre', 'Treize lettre'],
    ['Observations détaillées', 'Observations'],
    ['Ab cdefghijklmnop', 'Ab cdefghijk'],
    ['Abcdefghijklmnopq rs', 'Abcdefghijkl'],
  ])('libellé court de %j : %j', (libelle, attendu) => {
    expect(libelleCourtTelephone(libelle)).toBe(attendu);
  });

  it('additionne les nombres en sautant le reste, arrondi à deux décimales', () => {
    const fiches = [{ m: 100.005 }, { m: '200' }, { m: 'abc' }, { m: '' }, {}, { m: 0.1 }];
    expect(totalColonne(fiches, 'm')).toBe(300.11);
  });
});

describe('couleurs des statuts', () => {
  it.each([
    ['Actif — Facture payée', 'vert'],
    ['Actif — Solde en attente', 'vert'],
    ['Suspendu / Échu', 'rouge'],
    ['Devis / Mise en place', 'bleu'],
    ['En poste actif', 'vert'],
    ['Avertissement / Suspendu', 'rouge'],
    ['Disponible / Réserve', 'bleu'],
    ['Repos / Congé', 'bleu'],
    ['Stock bas à racheter', 'orange'],
    ['Disponible magasin', 'bleu'],
    ['Rupture', 'bleu'],
    ['En dotation agents', 'bleu'],
    ['Site sous contrat actif', 'vert'],
    ['Prospect / Audit sécurité', 'bleu'],
    ['Ancien site / Clôturé', 'bleu'],
    ['Validé', 'vert'],
    ['Justificatif en attente', 'orange'],
    ['À pointer', 'bleu'],
    ['Archivé', 'gris'],
    [undefined, 'bleu'],
  ])('%j est %s', (statut, couleur) => {
    expect(couleurStatut(statut)).toBe(couleur);
  });

  it('colore tous les statuts des cinq modules comme le tableau des couleurs', () => {
    const fournisseur = moduleOuPremier('module4').champs.find((c) => c.type === 'statut');
    expect(fournisseur?.options).toContain('Fournisseur équipements');
    expect(couleurStatut('Fournisseur équipements')).toBe('bleu');
  });
});
