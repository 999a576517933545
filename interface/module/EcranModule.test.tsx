// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { droitsRole } from '../domaine/droits';
import { structureParDefaut } from '../domaine/structure';
import { moduleOuPremier } from '../domaine/catalogue';
import { enregistrerFiche, lireTable, lireTombstones, supprimerFiches } from '../magasin/store';
import { configurerMagasin } from '../magasin/store-base';
import { journalBrut, nouveauMagasin, T1 } from '../magasin/store-test-outils';
import type { ContexteListe } from './contexte';
import { EcranModule } from './EcranModule';
import type { ProprietesEcranModule } from './proprietes-ecran';
import type { Changement, ReponseSoumission } from './formulaire-valeurs';

const m1 = moduleOuPremier('module1');
let contextes: Map<string, ContexteListe>;

beforeEach(() => {
  nouveauMagasin();
  localStorage.clear();
  contextes = new Map();
  Object.defineProperty(window, 'innerWidth', { value: 1280, configurable: true });
  window.scrollTo = vi.fn();
});
afterEach(() => {
  cleanup();
  configurerMagasin();
});

function afficher(role = 'proprietaire', autres: Partial<ProprietesEcranModule> = {}) {
  const rapports = { vues: [] as string[], sale: [] as boolean[], donnees: 0 };
  render(
    <EcranModule
      module={m1}
      compte={{ identifiant: 'Patron', role }}
      droits={droitsRole(role)}
      structure={structureParDefaut()}
      formation={false}
      appareil="principal"
      memoire={{
        lire: (id) => contextes.get(id) ?? null,
        enregistrer: (id, c) => contextes.set(id, c),
      }}
      surVue={(vue, titre) => rapports.vues.push(`${vue}:${titre}`)}
      surModifications={(s) => rapports.sale.push(s)}
      surDonneesModifiees={() => (rapports.donnees += 1)}
      {...autres}
    />,
  );
  return rapports;
}

const champ = (cle: string) => screen.getByTestId(`champ-${cle}`) as HTMLInputElement;

async function remplirContrat(nom = 'Villa Bleue') {
  fireEvent.click(await screen.findByTestId('ajouter-module1'));
  fireEvent.change(champ('nom_client'), { target: { value: nom } });
  fireEvent.change(champ('quantite'), { target: { value: '2' } });
  fireEvent.change(champ('prix_unitaire'), { target: { value: '185 000' } });
  fireEvent.change(champ('montant_verse'), { target: { value: '0' } });
}

describe('formulaire d’un contrat', () => {
  it('calcule à la frappe, enregistre, journalise et revient à la liste', async () => {
    const rapports = afficher();
    await remplirContrat();
    expect(champ('montant_total').value).toBe('370\u202f000\u00a0FCFA');
    expect(champ('reste_a_payer').value).toBe('370\u202f000\u00a0FCFA');
    expect(rapports.sale.at(-1)).toBe(true);
    expect(rapports.vues.at(-1)).toBe('formulaire:Nouveau — Contrat gardiennage');
    fireEvent.click(screen.getByTestId('bouton-enregistrer'));
    await screen.findByText('Enregistrement créé avec succès.');
    const [fiche] = await lireTable(T1);
    expect(fiche).toMatchObject({
      nom_client: 'Villa Bleue',
      montant_total: 370000,
      est_exemple: false,
    });
    expect((await journalBrut()).map((e) => e.action)).toEqual(['CREATION']);
    expect(rapports.donnees).toBe(1);
    expect(rapports.sale.at(-1)).toBe(false);
    expect(await screen.findByText('1 élément')).toBeTruthy();
    expect(screen.getByTestId('liste-module1')).toBeTruthy();
    expect(localStorage.getItem('riviro-draft-module1-op')).toBeNull();
  });

  it('sélectionne le montant au focus, sauf si la frappe a devancé la sélection', async () => {
    afficher();
    fireEvent.click(await screen.findByTestId('ajouter-module1'));
    const select = vi.spyOn(HTMLInputElement.prototype, 'select');
    const prix = champ('prix_unitaire');
    prix.focus();
    await waitFor(() => expect(select).toHaveBeenCalledTimes(1));
    prix.blur();

    champ('quantite').focus();
    fireEvent.change(champ('quantite'), { target: { value: '18' } });
    await new Promise((fin) => setTimeout(fin, 20));
    expect(select).toHaveBeenCalledTimes(1);
    expect(champ('quantite').value).toBe('18');
    select.mockRestore();
  });

  it('montre les messages sous les champs et ne sauve rien', async () => {
    afficher();
    await remplirContrat();
    fireEvent.change(champ('quantite'), { target: { value: '' } });
    fireEvent.change(champ('montant_verse'), { target: { value: '-5' } });
    fireEvent.click(screen.getByTestId('bouton-enregistrer'));
    expect(
      await screen.findByText('Le champ « Nb postes / agents » est obligatoire.'),
    ).toBeTruthy();
    expect(
      screen.getByText('Le champ « Montant encaissé » ne peut pas être négatif.'),
    ).toBeTruthy();
    expect(await lireTable(T1)).toHaveLength(0);
  });

  it('garde le brouillon abandonné pour le prochain « + »', async () => {
    afficher();
    await remplirContrat('Brouillon SA');
    fireEvent.click(screen.getByText('Annuler'));
    const dialogue = screen.getByRole('dialog', { name: 'Modifications non enregistrées' });
    fireEvent.click(within(dialogue).getByTestId('btn-abandonner-saisie'));
    expect(screen.queryByTestId('champ-nom_client')).toBeNull();
    fireEvent.click(screen.getByTestId('ajouter-module1'));
    expect(champ('nom_client').value).toBe('Brouillon SA');
    expect(champ('quantite').value).toBe('2');
  });

  it('fait d’un exemple modifié une fiche ordinaire en version 2', async () => {
    await enregistrerFiche(T1, { ...m1.exemples[0], est_exemple: true }, 'Patron');
    afficher();
    expect(await screen.findByText('1 élément (exemples)')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Modifier' }));
    expect(screen.getByTestId('bouton-enregistrer').textContent).toBe('Mettre à jour');
    fireEvent.click(screen.getByTestId('bouton-enregistrer'));
    await screen.findByText('Modifications enregistrées.');
    const [fiche] = await lireTable(T1);
    expect(fiche).toMatchObject({ est_exemple: false, version_enregistrement: 2 });
  });
});

describe('fiche changée sous le formulaire ouvert', () => {
  async function ouvrirEnEdition() {
    const fiche = await enregistrerFiche(T1, { ...m1.exemples[0], nom_client: 'Avant' }, 'Patron');
    afficher();
    fireEvent.click(await screen.findByRole('button', { name: 'Modifier' }));
    fireEvent.change(champ('nom_client'), { target: { value: 'Ma saisie' } });
    return fiche;
  }

  it.each([
    ['modifiée', 'Garder ma saisie', 'Ma saisie', 3],
    ['modifiée', 'Garder la version enregistrée', 'Ailleurs', 2],
    ['supprimée', 'Garder ma saisie', 'Ma saisie', 1],
    ['supprimée', 'Laisser la fiche supprimée', null, 0],
  ])('%s ailleurs : le choix « %s » est respecté', async (cas, bouton, nom, version) => {
    const fiche = await ouvrirEnEdition();
    const ailleurs = { ...fiche, nom_client: 'Ailleurs', op_uuid: 'autre-fenetre' };
    if (cas === 'modifiée') await enregistrerFiche(T1, ailleurs, 'mia');
    else await supprimerFiches(T1, [String(fiche.id)], 'mia');
    fireEvent.click(screen.getByTestId('bouton-enregistrer'));
    const dialogue = await screen.findByTestId('modal-conflit-formulaire');
    expect(within(dialogue).getByTestId('comparaison-conflit-formulaire').textContent).toContain(
      cas === 'modifiée' ? 'AilleursMa saisie' : 'Ma saisie',
    );
    fireEvent.click(within(dialogue).getByText(bouton));
    await waitFor(() => expect(screen.queryByTestId('modal-conflit-formulaire')).toBeNull());
    const [stockee] = await lireTable(T1);
    if (nom === null) expect(stockee).toBeUndefined();
    else expect(stockee).toMatchObject({ nom_client: nom, version_enregistrement: version });
  });
});

describe('droits', () => {
  it('lecteur : aucune commande d’écriture, « Lecture seule »', async () => {
    await enregistrerFiche(T1, { ...m1.exemples[0] }, 'Patron');
    afficher('lecteur');
    expect(await screen.findByText('1 élément · Lecture seule')).toBeTruthy();
    expect(screen.queryByTestId('ajouter-module1')).toBeNull();
    expect(screen.queryByTestId('csv-import-module1')).toBeNull();
    expect(screen.queryByRole('button', { name: 'Modifier' })).toBeNull();
    fireEvent.click(screen.getByLabelText('Tout sélectionner'));
    expect(screen.queryByText('Supprimer (1)')).toBeNull();
    expect(screen.getByText('Exporter PDF sélection')).toBeTruthy();
    fireEvent.click(screen.getByText('Ouvrir'));
    expect(screen.queryByTestId('supprimer-fiche-module1')).toBeNull();
    expect(screen.queryByTestId('modifier-fiche-module1')).toBeNull();
  });

  it('opérateur : ajoute et modifie, ne supprime pas', async () => {
    await enregistrerFiche(T1, { ...m1.exemples[0] }, 'Patron');
    afficher('operateur');
    fireEvent.click(await screen.findByText('Ouvrir'));
    expect(screen.getByTestId('modifier-fiche-module1')).toBeTruthy();
    expect(screen.queryByTestId('supprimer-fiche-module1')).toBeNull();
  });
});

describe('liste', () => {
  it('cherche, filtre, vide les filtres et se souvient du contexte', async () => {
    for (const e of m1.exemples) await enregistrerFiche(T1, { ...e }, 'Patron');
    afficher();
    const recherche = await screen.findByTestId('recherche-module1');
    fireEvent.change(recherche, { target: { value: 'etoile' } });
    expect(screen.getByText('1 élément')).toBeTruthy();
    fireEvent.change(screen.getByTestId('filtre-module1'), {
      target: { value: 'Suspendu / Échu' },
    });
    expect(
      screen.getByText('Aucun résultat ne correspond à votre recherche ou à vos filtres.'),
    ).toBeTruthy();
    expect(contextes.get('module1')).toMatchObject({
      recherche: 'etoile',
      filtreStatut: 'Suspendu / Échu',
    });
    fireEvent.click(screen.getByText('Effacer les filtres'));
    expect(screen.getByText(`${m1.exemples.length} éléments`)).toBeTruthy();
    const entete = (texte: string) =>
      screen.getByText((_, el) => el?.tagName === 'TH' && el.textContent === texte);
    fireEvent.click(entete('Date émission [Z-A]'));
    expect(entete('Date émission [A-Z]')).toBeTruthy();
    expect(contextes.get('module1')).toMatchObject({
      recherche: '',
      triColonne: 'date_facture',
      triSens: 'asc',
    });
  });

  it('supprime la sélection après confirmation : marques et journal', async () => {
    for (const e of m1.exemples.slice(0, 2)) await enregistrerFiche(T1, { ...e }, 'Patron');
    const rapports = afficher();
    fireEvent.click(await screen.findByLabelText('Tout sélectionner'));
    fireEvent.click(screen.getByText('Supprimer (2)'));
    const dialogue = screen.getByRole('dialog', { name: 'Confirmer la suppression' });
    expect(dialogue.textContent).toContain('2 élément(s) sélectionné(s)');
    fireEvent.click(screen.getByTestId('confirmer-suppression'));
    await screen.findByText('2 élément(s) supprimé(s) définitivement.');
    expect(await lireTable(T1)).toHaveLength(0);
    expect(await lireTombstones()).toHaveLength(2);
    expect((await journalBrut()).at(-1)?.action).toBe('SUPPRESSION_GROUPEE');
    expect(rapports.donnees).toBe(1);
  });

  it('le retour ferme la vue détaillée puis laisse passer', async () => {
    await enregistrerFiche(T1, { ...m1.exemples[0] }, 'Patron');
    afficher();
    fireEvent.click(await screen.findByText('Ouvrir'));
    expect(screen.getByTestId('fiche-module1')).toBeTruthy();
    const premier = new Event('riviro-back-module', { cancelable: true });
    expect(window.dispatchEvent(premier)).toBe(false);
    await waitFor(() => expect(screen.queryByTestId('fiche-module1')).toBeNull());
    expect(window.dispatchEvent(new Event('riviro-back-module', { cancelable: true }))).toBe(true);
  });
});

describe('appareil secondaire', () => {
  const fiches = m1.exemples.slice(0, 3).map((e, i) => ({
    ...e,
    id: `s${i}`,
    version_enregistrement: 1,
    modifie_le: `2026-01-0${i + 1}T00:00:00.000Z`,
  }));

  function secondaire(reponses: (c: Changement) => ReponseSoumission) {
    const envoyes: Changement[] = [];
    const rapports = afficher('gestionnaire', {
      appareil: 'secondaire',
      tablesSnapshot: { [T1]: fiches as never },
      soumettreChangement: async (c) => {
        envoyes.push(c);
        return reponses(c);
      },
    });
    return { envoyes, rapports };
  }

  it('hors ligne : message d’attente et retour à la liste', async () => {
    const { envoyes } = secondaire(() => ({ horsLigne: true }));
    await remplirContrat();
    fireEvent.click(screen.getByTestId('bouton-enregistrer'));
    await screen.findByText(
      'Hors ligne : fiche enregistrée en brouillon et mise en attente de synchronisation.',
    );
    expect(screen.queryByTestId('bouton-enregistrer')).toBeNull();
    expect(envoyes[0]).toMatchObject({ type: 'upsert', table: T1 });
    expect(envoyes[0]).not.toHaveProperty('base_version');
    expect(await lireTable(T1)).toHaveLength(0);
  });

  it('conflit : message et retour à la liste sans brouillon sale', async () => {
    const { envoyes, rapports } = secondaire(() => ({ conflit: true }));
    fireEvent.click((await screen.findAllByRole('button', { name: 'Modifier' }))[0]);
    fireEvent.change(champ('nom_client'), { target: { value: 'Autre' } });
    fireEvent.click(screen.getByTestId('bouton-enregistrer'));
    await screen.findByText(
      'Conflit détecté : choisissez la version dans la fenêtre de résolution.',
    );
    expect(envoyes[0]).toMatchObject({ base_version: 1, record: { version_enregistrement: 2 } });
    expect(rapports.sale.at(-1)).toBe(false);
    expect(screen.getByTestId('liste-module1')).toBeTruthy();
  });

  it('sans soumetteur, refuse au lieu d’écrire dans le magasin local', async () => {
    afficher('gestionnaire', { appareil: 'secondaire', tablesSnapshot: { [T1]: fiches as never } });
    await remplirContrat();
    fireEvent.click(screen.getByTestId('bouton-enregistrer'));
    await screen.findByText("Enregistrement refusé par l'appareil maître.");
    expect(await lireTable(T1)).toHaveLength(0);
  });

  it('suppression de trois fiches : s’arrête au refus de la deuxième', async () => {
    const { envoyes } = secondaire((c) =>
      c.type === 'delete' && c.id === fiches[1].id ? { ok: false, message: 'Refus' } : { ok: true },
    );
    fireEvent.click(await screen.findByLabelText('Tout sélectionner'));
    fireEvent.click(screen.getByText('Supprimer (3)'));
    fireEvent.click(screen.getByTestId('confirmer-suppression'));
    await screen.findByText('Refus');
    expect(envoyes).toHaveLength(2);
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});
