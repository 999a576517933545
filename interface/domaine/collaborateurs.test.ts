import { describe, expect, it } from 'vitest';
import {
  MESSAGE_CODE_INCOMPLET,
  MESSAGE_CODE_INCONNU,
  MESSAGE_IDENTIFIANT_EXISTANT,
  MESSAGE_SAISIE_INCOMPLETE,
  compteCollaborateur,
  numeroWhatsApp,
  verifierCodeInvitation,
  verifierSaisieCollaborateur,
  type SaisieCollaborateur,
} from './collaborateurs';
import type { Compte } from './comptes';
import { RAISON_EXPIREE, RAISON_UTILISEE, creerInvitation, type Invitation } from './invitations';

const PROPRIETAIRE: Compte = {
  id: 'p',
  identifiant: 'Patron',
  nom_affiche: 'Patron',
  nom_complet: 'Jean Mbemba',
  role: 'proprietaire',
  sel_hex: '00',
  pin_hash_hex: '00',
  actif: true,
  cree_le: '2026-01-01T00:00:00.000Z',
};
const AGENT: Compte = { ...PROPRIETAIRE, id: 'a', identifiant: 'agent1', role: 'operateur' };

function saisie(valeurs: Partial<SaisieCollaborateur> = {}): SaisieCollaborateur {
  return {
    nom_complet: '  Awa Diop ',
    identifiant: ' Agent2 ',
    mot_de_passe: 'secret',
    pin: '012345',
    role: 'gestionnaire',
    telephone_whatsapp: ' +242 06 555 01 00 ',
    ...valeurs,
  };
}

describe('checking the new-collaborator form', () => {
  it.each([
    ['empty name', { nom_complet: '   ' }],
    ['empty identifier', { identifiant: ' ' }],
    ['password of 5 characters', { mot_de_passe: 'abcde' }],
    ['PIN of 5 digits', { pin: '12345' }],
    ['PIN with a letter', { pin: '12345a' }],
    ['PIN of 7 digits', { pin: '1234567' }],
  ])('%s gives the one combined message', (_, valeurs) => {
    expect(verifierSaisieCollaborateur(saisie(valeurs), [PROPRIETAIRE])).toEqual({
      valide: false,
      erreur: MESSAGE_SAISIE_INCOMPLETE,
    });
  });

  it.each(['Agent1', ' AGENT1 ', 'patron', 'PATRON'])(
    '%j is refused when an account has it, case ignored',
    (identifiant) => {
      expect(verifierSaisieCollaborateur(saisie({ identifiant }), [PROPRIETAIRE, AGENT])).toEqual({
        valide: false,
        erreur: MESSAGE_IDENTIFIANT_EXISTANT,
      });
    },
  );

  it('trims, lower-cases the identifier and keeps a six-character password with spaces', () => {
    expect(
      verifierSaisieCollaborateur(saisie({ mot_de_passe: ' é  ü ' }), [PROPRIETAIRE, AGENT]),
    ).toEqual({
      valide: true,
      collaborateur: {
        nom_complet: 'Awa Diop',
        identifiant: 'agent2',
        role: 'gestionnaire',
        telephone_whatsapp: '+242 06 555 01 00',
      },
    });
  });

  it.each(['proprietaire', 'admin', ''])('never gives the role %j (operateur instead)', (role) => {
    const r = verifierSaisieCollaborateur(saisie({ role }), []);
    expect(r.valide && r.collaborateur.role).toBe('operateur');
  });

  it('builds an active account whose first access is still to personalise', () => {
    const r = verifierSaisieCollaborateur(saisie(), []);
    if (!r.valide) throw new Error(r.erreur);
    const compte = compteCollaborateur(
      r.collaborateur,
      { id: 'u', sel_hex: 'ab', pin_hash_hex: 'cd', mot_de_passe_hash_hex: 'ef' },
      new Date('2026-03-01T08:00:00.000Z'),
    );
    expect(compte).toEqual({
      id: 'u',
      identifiant: 'agent2',
      nom_affiche: 'agent2',
      nom_complet: 'Awa Diop',
      role: 'gestionnaire',
      sel_hex: 'ab',
      pin_hash_hex: 'cd',
      mot_de_passe_hash_hex: 'ef',
      actif: true,
      premier_acces: true,
      telephone_whatsapp: '+242 06 555 01 00',
      cree_le: '2026-03-01T08:00:00.000Z',
    });
  });
});

describe('checking a typed invitation code', () => {
  const T0 = Date.parse('2026-03-01T08:00:00.000Z');
  const inviter = (code: string, minute: number, identifiant = 'agent1'): Invitation =>
    creerInvitation(
      { collaborateur_id: identifiant, identifiant, nom_complet: 'Awa Diop' },
      'http://h',
      new Date(T0 + minute * 60000),
      code,
    );
  // Two invitations of the same collaborator, and one of another with the same code.
  const liste = [inviter('000777', 5), inviter('004217', 0), inviter('000777', 0, 'agent9')];

  it.each([
    ['', MESSAGE_CODE_INCOMPLET],
    ['12345', MESSAGE_CODE_INCOMPLET],
    ['abc', MESSAGE_CODE_INCOMPLET],
    ['999999', MESSAGE_CODE_INCONNU],
  ])('%j → %s', (saisi, message) => {
    expect(verifierCodeInvitation(liste, saisi, T0)).toEqual({ ok: false, message });
  });

  it('validates both invitations of a collaborator, then refuses a used one', () => {
    const premiere = verifierCodeInvitation(liste, '004-217', T0 + 60000);
    expect(premiere).toMatchObject({
      ok: true,
      message:
        "Invitation 004217 vérifiée et validée pour Awa Diop (agent1). Ce code est maintenant utilisé : sur son appareil, ce collaborateur se connecte avec l'onglet « Connexion directe » (identifiant agent1, mot de passe et PIN), sans code d'invitation.",
    });
    if (!premiere.ok) return;
    expect(premiere.liste.map((i) => i.statut)).toEqual(['active', 'consommee', 'active']);
    expect(verifierCodeInvitation(premiere.liste, '004217', T0 + 60000)).toEqual({
      ok: false,
      message: RAISON_UTILISEE,
    });
    // The newer invitation of the same collaborator is still valid; every entry with its code is used.
    const seconde = verifierCodeInvitation(premiere.liste, '000777', T0 + 6 * 60000);
    expect(seconde.ok && seconde.invitation.identifiant).toBe('agent1');
    expect(seconde.ok && seconde.liste.map((i) => i.statut)).toEqual([
      'consommee',
      'consommee',
      'consommee',
    ]);
  });

  it('refuses a code checked 15 minutes and 1 second after its creation', () => {
    expect(verifierCodeInvitation(liste, '004217', T0 + 15 * 60000 + 1000)).toEqual({
      ok: false,
      message: RAISON_EXPIREE,
    });
  });
});

describe('the WhatsApp number', () => {
  it.each([
    ['+221 ', ''],
    ['+242', ''],
    ['00221', ''],
    ['  ', ''],
    ['pas de numéro', ''],
    [' +221 77 123 45 67 ', '+221 77 123 45 67'],
    ['771234567', '771234567'],
  ])('%j is stored as %j (a dialling prefix alone is no number)', (saisi, stocke) => {
    expect(numeroWhatsApp(saisi)).toBe(stocke);
  });
});
