import { describe, expect, it } from 'vitest';
import {
  DUREE_INVITATION_MS,
  MAX_INVITATIONS,
  RAISON_ANNULEE,
  RAISON_CODE_INCORRECT,
  RAISON_EXPIREE,
  RAISON_UTILISEE,
  ajouterInvitation,
  codeInvitation,
  fusionnerInvitations,
  creerInvitation,
  lienInvitation,
  lireInvitations,
  messageInvitation,
  tirerCodeInvitation,
  validerInvitation,
  type Invitation,
} from './invitations';

const CREATION = new Date('2026-03-01T08:00:00.000Z');
const T0 = CREATION.getTime();

function invitation(valeurs: Partial<Invitation> = {}): Invitation {
  return {
    ...creerInvitation(
      { collaborateur_id: 'c1', identifiant: 'agent1', nom_complet: 'Awa Diop' },
      'http://192.168.1.20:47820/',
      CREATION,
      '004217',
    ),
    ...valeurs,
  };
}

describe('invitation code', () => {
  it.each([
    [0, '000000'],
    [42, '000042'],
    [999999, '999999'],
    [1000000, '000000'],
    [1234567, '234567'],
    [4294967295, '967295'],
  ])('%i → %s', (valeur, code) => expect(codeInvitation(valeur)).toBe(code));

  it('draws 6 digits every time', () => {
    for (let i = 0; i < 200; i++) expect(tirerCodeInvitation()).toMatch(/^\d{6}$/);
  });
});

describe('creating an invitation', () => {
  it('lasts 15 minutes, starts active and links to the base address without trailing "/"', () => {
    expect(invitation()).toEqual({
      code: '004217',
      collaborateur_id: 'c1',
      identifiant: 'agent1',
      nom_complet: 'Awa Diop',
      telephone_whatsapp: '',
      lien_local: 'http://192.168.1.20:47820/rejoindre-equipe?invite=004217',
      cree_le: '2026-03-01T08:00:00.000Z',
      expire_le: '2026-03-01T08:15:00.000Z',
      expire_le_ms: T0 + 900000,
      statut: 'active',
    });
    expect(lienInvitation('riviro://app///', '000001')).toBe(
      'riviro://app/rejoindre-equipe?invite=000001',
    );
  });
});

describe('validating an invitation', () => {
  const MINUTE = 60000;
  it.each([
    ['valid at creation', {}, '004217', T0, null],
    ['valid at exactly 15 minutes', {}, '004217', T0 + DUREE_INVITATION_MS, null],
    ['typed code trimmed', {}, ' 004217 ', T0 + MINUTE, null],
    ['reserved by a device, still valid', { statut: 'reservee' }, '004217', T0, null],
    ['expired at 15 min 1 s', {}, '004217', T0 + DUREE_INVITATION_MS + 1000, RAISON_EXPIREE],
    ['used', { statut: 'consommee' }, '004217', T0, RAISON_UTILISEE],
    ['cancelled', { statut: 'annulee' }, '004217', T0, RAISON_ANNULEE],
    ['wrong code', {}, '004218', T0, RAISON_CODE_INCORRECT],
    ['leading zeros matter', {}, '4217', T0, RAISON_CODE_INCORRECT],
    ['cancelled wins over expired', { statut: 'annulee' }, '1', T0 + 99 * MINUTE, RAISON_ANNULEE],
    ['used wins over expired', { statut: 'consommee' }, '0', T0 + 99 * MINUTE, RAISON_UTILISEE],
    ['expired wins over wrong code', {}, '111111', T0 + 16 * MINUTE, RAISON_EXPIREE],
    [
      'unreadable deadline counts as passed',
      { expire_le: 'demain', expire_le_ms: NaN },
      '004217',
      T0,
      RAISON_EXPIREE,
    ],
  ] as const)('%s', (_, valeurs, saisi, maintenant, raison) => {
    const resultat = validerInvitation(invitation(valeurs), saisi, maintenant);
    expect(resultat).toEqual(raison === null ? { valide: true } : { valide: false, raison });
  });
});

describe('merging the list the server changed', () => {
  const a = (code: string, statut: string, cree_le: string, lien = 'local') =>
    invitation({ code, statut, cree_le, lien_local: lien });

  it('keeps every code of both sides, the further status of each, newest first', () => {
    const locales = [
      a('000003', 'active', '2026-10-01T10:03:00.000Z'), // made after the server's copy
      a('000002', 'active', '2026-10-01T10:02:00.000Z'),
      a('000001', 'annulee', '2026-10-01T10:01:00.000Z'),
    ];
    const distantes = [
      a('000002', 'reservee', '2026-10-01T10:02:00.000Z', 'serveur'),
      a('000001', 'consommee', '2026-10-01T10:01:00.000Z'),
      a('000000', 'expiree', '2026-10-01T10:00:00.000Z'),
    ];
    expect(
      fusionnerInvitations(locales, distantes).map((i) => [i.code, i.statut, i.lien_local]),
    ).toEqual([
      ['000003', 'active', 'local'],
      ['000002', 'reservee', 'local'],
      ['000001', 'annulee', 'local'],
      ['000000', 'expiree', 'local'],
    ]);
  });

  it('keeps 30', () => {
    const liste = Array.from({ length: 40 }, (_, i) =>
      a(codeInvitation(i), 'active', new Date(Date.UTC(2026, 9, 1, 0, i)).toISOString()),
    );
    const fusion = fusionnerInvitations(liste.slice(0, 20), liste.slice(20));
    expect(fusion).toHaveLength(MAX_INVITATIONS);
    expect(fusion[0].code).toBe('000039');
  });
});

describe('the stored list', () => {
  it('puts the newest first and keeps 30', () => {
    let liste: Invitation[] = [];
    for (let i = 0; i < 35; i++)
      liste = ajouterInvitation(liste, invitation({ code: codeInvitation(i) }));
    expect(liste).toHaveLength(MAX_INVITATIONS);
    expect(liste[0].code).toBe('000034');
    expect(liste[29].code).toBe('000005');
  });

  it('reads old, partial and hostile values', () => {
    expect(lireInvitations(null)).toEqual([]);
    expect(lireInvitations({ code: '123456' })).toEqual([]);
    const lues = lireInvitations([
      'texte',
      null,
      [],
      { code: 123456 },
      { code: '12345' },
      { code: '012345', expire_le: '2026-03-01T08:15:00.000Z', identifiant: 7 },
    ]);
    expect(lues).toEqual([
      {
        code: '012345',
        collaborateur_id: '',
        identifiant: '',
        nom_complet: '',
        telephone_whatsapp: '',
        lien_local: '',
        cree_le: '',
        expire_le: '2026-03-01T08:15:00.000Z',
        expire_le_ms: T0 + 900000,
        statut: 'active',
      },
    ]);
    expect(lireInvitations(Array.from({ length: 40 }, () => invitation()))).toHaveLength(30);
  });
});

describe('the invitation message', () => {
  it('is the 18 lines, with the local time of the deadline', () => {
    const expire = new Date(2026, 2, 1, 9, 5, 30);
    const inv = invitation({ expire_le: expire.toISOString() });
    const texte = messageInvitation('RIVIRO Sécurité Privée Pro', inv, 'Bureau-5G', 'Jean Mbemba');
    expect(texte.split('\n')).toEqual([
      "*RIVIRO | Invitation à rejoindre l'équipe*",
      '',
      'Bonjour *Awa Diop*,',
      '',
      'Votre accès collaborateur à *RIVIRO Sécurité Privée Pro* est prêt.',
      '',
      "*1. Rejoignez le Wi-Fi de l'équipe*",
      "Connectez votre appareil à Bureau-5G. L'appareil maître doit être allumé et le partage local actif.",
      '',
      '*2. Ouvrez votre invitation*',
      'http://192.168.1.20:47820/rejoindre-equipe?invite=004217',
      "Code d'invitation : *004217*",
      "Valable jusqu'à *09:05*, soit 15 minutes après sa génération.",
      '',
      '*3. Connectez-vous à votre compte*',
      "Sur « Rejoindre l'équipe », saisissez le code d'invitation. Sur « Connexion collaborateur », utilisez votre identifiant *agent1*, votre mot de passe et votre PIN personnel à six chiffres.",
      '',
      'Si votre invitation a expiré, demandez-en une nouvelle à Jean Mbemba.',
    ]);
    expect(texte.endsWith('\n')).toBe(false);
  });

  it('names the team network when no Wi-Fi name is given', () => {
    const texte = messageInvitation('App', invitation(), '   ', 'Patron');
    expect(texte.split('\n')[7]).toBe(
      "Connectez votre appareil à le réseau Wi-Fi de l'équipe. L'appareil maître doit être allumé et le partage local actif.",
    );
  });
});
