import { describe, expect, it } from 'vitest';
import type { IdEcran } from './ecrans';
import {
  MAX_HISTORIQUE,
  continuerSaisie,
  depiler,
  ecranAccessible,
  ecranEntree,
  etapeRetour,
  etatInitial,
  naviguer,
  pousserHistorique,
  profondeurRetour,
  quitterSansEnregistrer,
  basculerPlus,
  basculerTiroir,
  type Acces,
  type EtatNavigation,
} from './navigation';

const PROPRIETAIRE: Acces = {
  droits: { peutGererEquipe: true, peutGererParametres: true, peutVoirAudit: true },
  estSecondaire: false,
};
const sans = { peutGererEquipe: false, peutGererParametres: false, peutVoirAudit: false };
const GESTIONNAIRE: Acces = { droits: { ...sans, peutVoirAudit: true }, estSecondaire: false };
const LECTEUR: Acces = { droits: sans, estSecondaire: false };

const ecran = (e: IdEcran, reinitialiser = false) =>
  ({ type: 'ecran', ecran: e, reinitialiser }) as const;
const module = (moduleId: string) => ({ type: 'module', moduleId }) as const;

function parcours(...demandes: Parameters<typeof naviguer>[1][]): EtatNavigation {
  return demandes.reduce((e, d) => naviguer(e, d, PROPRIETAIRE), etatInitial('module1'));
}

describe('historique', () => {
  it('ajoute l’entrée courante, une seule fois pour le même écran ouvert deux fois', () => {
    const e = parcours(module('module2'), ecran('aide'), ecran('aide'));
    expect(e.ecran).toBe('aide');
    expect(e.historique).toEqual([{ ecran: 'accueil' }, { ecran: 'module', moduleId: 'module2' }]);
  });

  it('distingue deux modules et ne garde que les 40 dernières entrées après 41 déplacements', () => {
    const demandes = Array.from({ length: 41 }, (_, i) =>
      i % 2 === 0 ? module(`module${(i % 5) + 1}`) : ecran(i % 4 === 1 ? 'aide' : 'apropos'),
    );
    const e = parcours(...demandes);
    expect(e.historique).toHaveLength(MAX_HISTORIQUE);
    expect(e.historique[0]).not.toEqual({ ecran: 'accueil' });
  });

  it('pousserHistorique compare le module, absent valant vide', () => {
    expect(pousserHistorique([], { ecran: 'aide' }, { ecran: 'aide', moduleId: '' })).toEqual([]);
    expect(
      pousserHistorique([], { ecran: 'module', moduleId: 'a' }, { ecran: 'module', moduleId: 'b' }),
    ).toEqual([{ ecran: 'module', moduleId: 'a' }]);
  });

  it.each([
    ['bouton accueil', ecran('accueil')],
    ['réinitialisation', ecran('aide', true)],
  ])('vide l’historique (%s)', (_, demande) => {
    const e = parcours(module('module1'), ecran('journal'), demande);
    expect(e.historique).toEqual([]);
  });

  it('ouvrir un écran remet la vue liste, l’indicateur de saisie et ferme les menus', () => {
    const avant = { ...basculerTiroir(etatInitial('module1')), vueModule: 'fiche' as const };
    const e = naviguer(avant, ecran('aide'), PROPRIETAIRE);
    expect(e).toMatchObject({ vueModule: 'liste', tiroirOuvert: false, defilerEnHaut: true });
    expect(e.numero).toBe(avant.numero + 1);
  });

  it('rouvrir le module affiché le fait repartir de sa liste ; un retour ne le fait pas', () => {
    const avant = { ...parcours(module('module2')), vueModule: 'fiche' as const };
    const e = naviguer(avant, module('module2'), PROPRIETAIRE);
    expect(e).toMatchObject({ ecran: 'module', moduleId: 'module2', vueModule: 'liste' });
    expect(e.ouvertureModule).toBe(avant.ouvertureModule + 1);
    const retour = depiler(parcours(module('module2'), ecran('aide')));
    expect(retour.ouvertureModule).toBe(parcours(module('module2')).ouvertureModule);
  });
});

describe('droits des écrans', () => {
  it.each<[string, Acces, IdEcran[], IdEcran[]]>([
    ['proprietaire', PROPRIETAIRE, ['parametres', 'equipe', 'journal'], []],
    ['gestionnaire', GESTIONNAIRE, ['journal'], ['parametres', 'equipe']],
    ['lecteur', LECTEUR, [], ['parametres', 'equipe', 'journal']],
    [
      'proprietaire sur un appareil secondaire',
      { ...PROPRIETAIRE, estSecondaire: true },
      [],
      ['parametres', 'equipe', 'journal'],
    ],
  ])('%s', (_, acces, ouverts, fermes) => {
    for (const e of ouverts) expect(ecranAccessible(e, acces)).toBe(true);
    for (const e of fermes) {
      expect(ecranAccessible(e, acces)).toBe(false);
      const depart = etatInitial('module1');
      expect(naviguer(depart, ecran(e), acces)).toBe(depart);
    }
    for (const e of ['accueil', 'formation', 'aide', 'apropos'] as const) {
      expect(ecranAccessible(e, acces)).toBe(true);
    }
  });
});

describe('modifications non enregistrées', () => {
  const enSaisie = (): EtatNavigation => ({
    ...basculerPlus(parcours(module('module3'))),
    modifsNonEnregistrees: true,
    vueModule: 'formulaire',
  });

  it('retient toute navigation et ferme les menus', () => {
    const e = naviguer(enSaisie(), ecran('accueil'), PROPRIETAIRE);
    expect(e).toMatchObject({ ecran: 'module', enAttente: ecran('accueil'), plusOuvert: false });
    expect(naviguer(enSaisie(), module('module1'), PROPRIETAIRE).enAttente).toEqual(
      module('module1'),
    );
  });

  it('« Continuer la saisie » garde le formulaire', () => {
    const e = continuerSaisie(naviguer(enSaisie(), ecran('aide'), PROPRIETAIRE));
    expect(e).toMatchObject({ ecran: 'module', enAttente: null, modifsNonEnregistrees: true });
    expect(e.vueModule).toBe('formulaire');
  });

  it('« Quitter sans enregistrer » effectue la navigation', () => {
    const e = quitterSansEnregistrer(naviguer(enSaisie(), ecran('aide'), PROPRIETAIRE));
    expect(e).toMatchObject({ ecran: 'aide', enAttente: null, modifsNonEnregistrees: false });
    expect(e.historique).toEqual([{ ecran: 'accueil' }, { ecran: 'module', moduleId: 'module3' }]);
  });

  it('une navigation refusée n’ouvre pas le dialogue', () => {
    const depart = enSaisie();
    expect(naviguer(depart, ecran('equipe'), LECTEUR)).toBe(depart);
  });
});

describe('retour', () => {
  const rien = {
    calendrierOuvert: false,
    dialogueSauvegardeOuvert: false,
    conflitsEnAttente: false,
  };

  it('à l’accueil avec un historique vide ne fait rien', () => {
    const e = etatInitial('module1');
    expect(depiler(e)).toBe(e);
  });

  it('ailleurs avec un historique vide mène à l’accueil', () => {
    const e = depiler(parcours(ecran('aide', true)));
    expect(e.ecran).toBe('accueil');
  });

  it('dépile dans l’ordre, resélectionne le module et garde la vue', () => {
    let e = parcours(module('module2'), module('module4'), ecran('apropos'));
    e = depiler(e);
    expect(e).toMatchObject({ ecran: 'module', moduleId: 'module4', defilerEnHaut: false });
    e = depiler({ ...e, vueModule: 'fiche', modifsNonEnregistrees: true });
    expect(e).toMatchObject({
      moduleId: 'module2',
      vueModule: 'fiche',
      modifsNonEnregistrees: true,
    });
    e = depiler(e);
    expect(e).toMatchObject({ ecran: 'accueil', historique: [] });
  });

  it.each([
    [{ ...rien, calendrierOuvert: true }, {}, 'fermer-calendrier'],
    [rien, { enAttente: ecran('aide') }, 'fermer-dialogue-modifications'],
    [
      { ...rien, dialogueSauvegardeOuvert: true },
      { tiroirOuvert: true },
      'fermer-dialogue-sauvegarde',
    ],
    [{ ...rien, conflitsEnAttente: true }, { plusOuvert: true }, 'effacer-conflits'],
    [rien, { plusOuvert: true }, 'fermer-menus'],
    [rien, {}, 'module-puis-depiler'],
  ] as const)('choisit la première étape applicable (%#)', (situation, etat, attendu) => {
    expect(etapeRetour({ ...etatInitial('module1'), ...etat }, situation)).toBe(attendu);
  });
});

describe('écran d’entrée', () => {
  it.each([
    [{ charge: false, estSecondaire: true, aCompteSession: true, verrouille: true }, 'chargement'],
    [{ charge: true, estSecondaire: true, aCompteSession: false, verrouille: false }, 'rejoindre'],
    [
      { charge: true, estSecondaire: false, aCompteSession: false, verrouille: true },
      'initialisation',
    ],
    [{ charge: true, estSecondaire: false, aCompteSession: true, verrouille: true }, 'connexion'],
    [
      { charge: true, estSecondaire: false, aCompteSession: true, verrouille: false },
      'application',
    ],
  ] as const)('%o → %s', (situation, attendu) => {
    expect(ecranEntree(situation)).toBe(attendu);
  });
});

describe('profondeur de retour (entrées d’historique du navigateur)', () => {
  it.each([
    ['tableau de bord', parcours(), 0],
    ['écran ouvert par le tiroir, historique vidé', parcours(ecran('aide', true)), 1],
    ['accueil → module → aide', parcours(module('module2'), ecran('aide')), 2],
    [
      'fiche ouverte dans le module',
      { ...parcours(module('module2')), vueModule: 'fiche' as const },
      2,
    ],
  ])('%s', (_, etat, attendue) => {
    expect(profondeurRetour(etat)).toBe(attendue);
  });

  it('compte autant de pas que de retours mènent à la racine, même après 41 déplacements', () => {
    const demandes = Array.from({ length: 41 }, (_, i) =>
      i % 2 === 0 ? module(`module${(i % 5) + 1}`) : ecran('aide'),
    );
    let e = parcours(...demandes);
    const profondeur = profondeurRetour(e);
    for (let i = 0; i < profondeur; i += 1) e = depiler(e);
    expect(e.ecran).toBe('accueil');
    expect(depiler(e)).toBe(e);
  });
});
