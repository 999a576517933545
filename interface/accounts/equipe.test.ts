import { beforeEach, describe, expect, it, vi } from 'vitest';
import { lireComptes, enregistrerCompte } from '../magasin/store-comptes';
import { lireInvitationsStockees } from '../magasin/store-equipe';
import { journalBrut, nouveauMagasin } from '../magasin/store-test-outils';
import { MESSAGE_IDENTIFIANT_EXISTANT, MESSAGE_SAISIE_INCOMPLETE } from '../domaine/collaborateurs';
import type { Compte } from '../domaine/comptes';
import {
  basculerCollaborateur,
  creerCollaborateur,
  inviterCollaborateur,
  verifierCode,
  type ContexteEquipe,
} from './equipe';
import { RAISON_UTILISEE } from '../domaine/invitations';
import { hacherSecret } from './securite';

// Each creation hashes a PIN and a password with 600,000 PBKDF2 iterations.
vi.setConfig({ testTimeout: 60_000 });

const PROPRIETAIRE: Compte = {
  id: '0-proprietaire',
  identifiant: 'Patron',
  nom_affiche: 'Patron',
  nom_complet: 'Jean Mbemba',
  role: 'proprietaire',
  sel_hex: '00'.repeat(16),
  pin_hash_hex: '11'.repeat(32),
  actif: true,
  cree_le: '2026-01-01T00:00:00.000Z',
};
const MAINTENANT = new Date('2026-03-01T08:00:00.000Z');
const CONTEXTE: ContexteEquipe = {
  utilisateur: 'Patron',
  urlBase: 'http://192.168.1.20:47820/',
  maintenant: () => MAINTENANT,
};
const SAISIE = {
  nom_complet: 'Awa Diop',
  identifiant: 'Agent1',
  mot_de_passe: 'secret1',
  pin: '024680',
  role: 'operateur',
  telephone_whatsapp: '+242 06 555 01 00',
};

const lignesJournal = async () =>
  (await journalBrut()).map((e) => [e.utilisateur, e.action, e.cible, e.details]);

beforeEach(async () => {
  nouveauMagasin();
  await enregistrerCompte(PROPRIETAIRE);
});

async function creerAgent1(): Promise<Compte> {
  const r = await creerCollaborateur(SAISIE, [PROPRIETAIRE], CONTEXTE);
  if (!r.ok) throw new Error(r.message);
  return (await lireComptes()).find((c) => c.identifiant === 'agent1') as Compte;
}

describe('creating a collaborator', () => {
  it('stores the account in lower case with its hashes, its invitation and the journal entry', async () => {
    const r = await creerCollaborateur(SAISIE, [PROPRIETAIRE], CONTEXTE);
    expect(r.ok).toBe(true);
    if (!r.ok) return;
    const code = r.invitation?.code ?? '';
    expect(r.message).toBe(
      `Collaborateur créé (premier accès protégé). Invitation ${code} valable 15 minutes prête.`,
    );
    const agent = (await lireComptes()).find((c) => c.id !== PROPRIETAIRE.id) as Compte;
    expect(agent).toMatchObject({
      identifiant: 'agent1',
      nom_affiche: 'agent1',
      nom_complet: 'Awa Diop',
      role: 'operateur',
      actif: true,
      premier_acces: true,
      telephone_whatsapp: '+242 06 555 01 00',
      cree_le: MAINTENANT.toISOString(),
    });
    expect(agent.sel_hex).toMatch(/^[0-9a-f]{32}$/);
    expect(agent.pin_hash_hex).toBe(await hacherSecret('024680', agent.sel_hex));
    expect(agent.mot_de_passe_hash_hex).toBe(await hacherSecret('secret1', agent.sel_hex));
    expect(await lireInvitationsStockees()).toEqual([r.invitation]);
    expect(r.invitation).toMatchObject({
      collaborateur_id: agent.id,
      lien_local: `http://192.168.1.20:47820/rejoindre-equipe?invite=${code}`,
      telephone_whatsapp: '+242 06 555 01 00',
    });
    expect(await lignesJournal()).toEqual([
      ['Patron', 'AJOUT_COLLABORATEUR', 'agent1', 'operateur'],
    ]);
  });

  it('refuses a second agent1 and a short password without storing anything', async () => {
    const agent = await creerAgent1();
    for (const [saisie, message] of [
      [{ ...SAISIE, identifiant: 'agent1' }, MESSAGE_IDENTIFIANT_EXISTANT],
      [{ ...SAISIE, identifiant: 'agent2', mot_de_passe: '12345' }, MESSAGE_SAISIE_INCOMPLETE],
    ] as const) {
      expect(await creerCollaborateur(saisie, [PROPRIETAIRE, agent], CONTEXTE)).toEqual({
        ok: false,
        message,
      });
    }
    // A list read before agent1 existed is caught again by the store.
    expect(await creerCollaborateur(SAISIE, [PROPRIETAIRE], CONTEXTE)).toEqual({
      ok: false,
      message: MESSAGE_IDENTIFIANT_EXISTANT,
    });
    expect(await lireComptes()).toHaveLength(2);
    expect(await lireInvitationsStockees()).toHaveLength(1);
    expect(await journalBrut()).toHaveLength(1);
  });
});

describe('invitations, revocation and code check', () => {
  it('invites again without journaling, keeping the earlier invitation valid', async () => {
    const agent = await creerAgent1();
    const r = await inviterCollaborateur(agent, { ...CONTEXTE, urlBase: 'riviro://app' });
    expect(r.ok && r.message).toBe(
      `Nouvelle invitation 15 minutes générée pour Awa Diop : code ${r.ok && r.invitation?.code}.`,
    );
    const liste = await lireInvitationsStockees();
    expect(liste.map((i) => i.statut)).toEqual(['active', 'active']);
    expect(liste[0].lien_local).toMatch(/^riviro:\/\/app\/rejoindre-equipe\?invite=\d{6}$/);
    expect(await journalBrut()).toHaveLength(1);
  });

  it('revokes then reactivates with both journal entries; the owner is left alone', async () => {
    const agent = await creerAgent1();
    expect(await basculerCollaborateur(agent, 'Patron')).toEqual({
      ok: true,
      message: 'Accès de agent1 révoqué immédiatement.',
    });
    expect((await lireComptes()).find((c) => c.id === agent.id)?.actif).toBe(false);
    expect(await basculerCollaborateur(agent, '')).toEqual({
      ok: true,
      message: 'Compte agent1 réactivé.',
    });
    expect(await basculerCollaborateur(PROPRIETAIRE, 'Patron')).toBeNull();
    expect((await lignesJournal()).slice(1)).toEqual([
      ['Patron', 'REVOCATION_COLLAB', 'agent1', 'operateur'],
      ['proprietaire', 'REACTIVATION_COLLAB', 'agent1', 'operateur'],
    ]);
    expect((await lireComptes()).every((c) => c.actif)).toBe(true);
  });

  it("validates a code once, in the collaborator's name", async () => {
    await creerAgent1();
    const [invitation] = await lireInvitationsStockees();
    const maintenant = MAINTENANT.getTime() + 60000;
    expect(await verifierCode(invitation.code, maintenant)).toMatchObject({
      ok: true,
      message: `Invitation ${invitation.code} vérifiée et validée pour Awa Diop (agent1). Ce code est maintenant utilisé : sur son appareil, ce collaborateur se connecte avec l'onglet « Connexion directe » (identifiant agent1, mot de passe et PIN), sans code d'invitation.`,
    });
    expect((await lireInvitationsStockees())[0].statut).toBe('consommee');
    expect(await verifierCode(invitation.code, maintenant)).toEqual({
      ok: false,
      message: RAISON_UTILISEE,
    });
    expect((await lignesJournal())[1]).toEqual([
      'agent1',
      'INVITATION_VALIDEE',
      invitation.code,
      '15min_ok',
    ]);
  });
});
