import { describe, expect, it } from 'vitest';
import { MODULES, type DefinitionModule } from '../domaine/catalogue';
import { etapesModule, libelleOnglet, ligneObjet, texteDe } from './aide';

const module1 = MODULES[0];

function sansObligatoire(): DefinitionModule {
  return { ...module1, champs: module1.champs.map((c) => ({ ...c, obligatoire: false })) };
}

describe('guide of a module', () => {
  it('lists the mandatory fields in bold in step 2', () => {
    const etape2 = etapesModule(module1)[1];
    const libelles = module1.champs.filter((c) => c.obligatoire).map((c) => c.libelle);
    expect(etape2).toEqual([
      { texte: 'Renseignez les champs obligatoires : ' },
      { texte: libelles.join(', '), gras: true },
      { texte: '.' },
    ]);
  });

  it('lists the first four fields when the module has no mandatory field', () => {
    const etape2 = etapesModule(sansObligatoire())[1];
    expect(texteDe(etape2)).toBe(
      'Renseignez les champs obligatoires : N° contrat / facture, Date émission, Date échéance, Client / Site gardé.',
    );
  });

  it('reads the four steps with their bold pieces', () => {
    const etapes = etapesModule(module1);
    expect(etapes.map((e) => e.filter((m) => m.gras).map((m) => m.texte))).toEqual([
      ['« + »'],
      [expect.any(String)],
      ['Ouvrir', 'Aperçu A4', 'Imprimer', 'Exporter en PDF'],
      ['Fiche vierge', 'CSV'],
    ]);
    expect(texteDe(etapes[0])).toBe(
      'Touchez le bouton carré « + » en haut à droite de la liste pour ouvrir le formulaire de création.',
    );
    expect(texteDe(etapes[3])).toBe(
      'Utilisez Fiche vierge pour imprimer un relevé papier à remplir sur le terrain puis reporter sans doublon, ou CSV pour exporter / importer vos tableaux.',
    );
  });

  it.each([
    [
      'with a document',
      module1,
      `Objet géré : Contrat gardiennage · Document associé : ${module1.documents[0].nom}.`,
    ],
    [
      'without a document',
      { ...module1, documents: [] },
      'Objet géré : Contrat gardiennage · Document associé : Document A4.',
    ],
  ])('object line %s', (_cas, module, attendu) => {
    expect(texteDe(ligneObjet(module))).toBe(attendu);
  });

  it('names a tab by the short name, else the name', () => {
    expect(libelleOnglet(module1)).toBe('Contrats & Factures');
    expect(libelleOnglet({ ...module1, nomCourt: '' })).toBe(module1.nom);
  });
});
