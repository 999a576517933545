// Team invitations as values: the 6-digit code, the join link, the 15-minute validity, the
// stored list (newest first, 30 kept) and the message sent to the collaborator.

export type StatutInvitation = 'active' | 'reservee' | 'consommee' | 'expiree' | 'annulee';

export interface Invitation {
  /** 6 digits, leading zeros kept. */
  code: string;
  collaborateur_id: string;
  identifiant: string;
  nom_complet: string;
  /** May be empty. */
  telephone_whatsapp: string;
  /** "{base}/rejoindre-equipe?invite={code}". */
  lien_local: string;
  /** ISO 8601 UTC. */
  cree_le: string;
  expire_le: string;
  expire_le_ms: number;
  statut: StatutInvitation | string;
}

/** Meta key of the stored list. */
export const CLE_INVITATIONS = 'invitations_equipe';
export const MAX_INVITATIONS = 30;
export const DUREE_INVITATION_MS = 15 * 60 * 1000;
export const CHEMIN_REJOINDRE = '/rejoindre-equipe?invite=';

export const RAISON_ANNULEE = 'Cette invitation a été annulée.';
export const RAISON_UTILISEE = 'Cette invitation a déjà été utilisée.';
export const RAISON_EXPIREE =
  'Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire.';
export const RAISON_CODE_INCORRECT = "Code d'invitation incorrect.";

export type ValidationInvitation = { valide: true } | { valide: false; raison: string };

/** A random unsigned 32-bit value modulo 1,000,000, as 6 digits. */
export function codeInvitation(aleatoire32: number): string {
  return String((aleatoire32 >>> 0) % 1000000).padStart(6, '0');
}

export function tirerCodeInvitation(): string {
  const valeur = new Uint32Array(1);
  crypto.getRandomValues(valeur);
  return codeInvitation(valeur[0]);
}

/** The base address without its trailing "/", then the join path and the code. */
export function lienInvitation(urlBase: string, code: string): string {
  return urlBase.replace(/\/+$/, '') + CHEMIN_REJOINDRE + code;
}

export interface Invite {
  readonly collaborateur_id: string;
  readonly identifiant: string;
  readonly nom_complet: string;
  readonly telephone_whatsapp?: string;
}

/** A new "active" invitation valid 15 minutes from `maintenant`. */
export function creerInvitation(
  invite: Invite,
  urlBase: string,
  maintenant: Date,
  code: string = tirerCodeInvitation(),
): Invitation {
  const expire = maintenant.getTime() + DUREE_INVITATION_MS;
  return {
    code,
    collaborateur_id: invite.collaborateur_id,
    identifiant: invite.identifiant,
    nom_complet: invite.nom_complet,
    telephone_whatsapp: invite.telephone_whatsapp ?? '',
    lien_local: lienInvitation(urlBase, code),
    cree_le: maintenant.toISOString(),
    expire_le: new Date(expire).toISOString(),
    expire_le_ms: expire,
    statut: 'active',
  };
}

/** The deadline in milliseconds: `expire_le`, else `expire_le_ms`; NaN when neither reads. */
export function echeanceMs(invitation: Pick<Invitation, 'expire_le' | 'expire_le_ms'>): number {
  const lue = Date.parse(invitation.expire_le);
  if (Number.isFinite(lue)) return lue;
  return Number.isFinite(invitation.expire_le_ms) ? invitation.expire_le_ms : NaN;
}

/** First failing rule wins: cancelled, used, expired, wrong code. A deadline that does not read counts as passed. */
export function validerInvitation(
  invitation: Invitation,
  codeSaisi: string,
  maintenantMs: number,
): ValidationInvitation {
  if (invitation.statut === 'annulee') return { valide: false, raison: RAISON_ANNULEE };
  if (invitation.statut === 'consommee') return { valide: false, raison: RAISON_UTILISEE };
  const echeance = echeanceMs(invitation);
  if (!(maintenantMs <= echeance)) return { valide: false, raison: RAISON_EXPIREE };
  if (invitation.code !== codeSaisi.trim()) return { valide: false, raison: RAISON_CODE_INCORRECT };
  return { valide: true };
}

/** The new invitation first, then the older ones; 30 at most. */
export function ajouterInvitation(
  liste: readonly Invitation[],
  invitation: Invitation,
): Invitation[] {
  return [invitation, ...liste].slice(0, MAX_INVITATIONS);
}

/**
 * How far a status has gone: an invitation only moves forward (made, a device joined, then
 * used, expired or cancelled), so the status further on is the newer one.
 */
const AVANCEE_STATUT: Record<string, number> = {
  active: 0,
  reservee: 1,
  expiree: 2,
  consommee: 3,
  annulee: 4,
};

function avancee(statut: string): number {
  return AVANCEE_STATUT[statut] ?? 0;
}

/**
 * The owner's list and the one the collaboration server changed, merged by code: every code of
 * either side is kept, with the further status of the two (the owner's entry otherwise, its
 * link included); newest first by creation, 30 at most. An invitation made on one side while
 * the other changed a status is never lost.
 */
export function fusionnerInvitations(
  locales: readonly Invitation[],
  distantes: readonly Invitation[],
): Invitation[] {
  const parCode = new Map<string, Invitation>();
  for (const i of locales) if (!parCode.has(i.code)) parCode.set(i.code, i);
  for (const d of distantes) {
    const l = parCode.get(d.code);
    if (!l) parCode.set(d.code, d);
    else if (avancee(d.statut) > avancee(l.statut)) parCode.set(d.code, { ...l, statut: d.statut });
  }
  const ordre = (i: Invitation) => {
    const t = Date.parse(i.cree_le);
    return Number.isFinite(t) ? t : -Infinity;
  };
  return [...parCode.values()]
    .map((i, rang) => ({ i, rang }))
    .sort((a, b) => ordre(b.i) - ordre(a.i) || a.rang - b.rang)
    .map((e) => e.i)
    .slice(0, MAX_INVITATIONS);
}

/** Every invitation with this code marked "consommee". */
export function consommerCode(liste: readonly Invitation[], code: string): Invitation[] {
  return liste.map((i) => (i.code === code ? { ...i, statut: 'consommee' } : i));
}

function texte(valeur: unknown): string {
  return typeof valeur === 'string' ? valeur : '';
}

/**
 * A stored value as an invitation list: not a list gives none; entries without a 6-digit code
 * are dropped; missing texts read as empty; a missing `expire_le_ms` comes from `expire_le`.
 */
export function lireInvitations(valeur: unknown): Invitation[] {
  if (!Array.isArray(valeur)) return [];
  const liste: Invitation[] = [];
  for (const v of valeur) {
    if (typeof v !== 'object' || v === null || Array.isArray(v)) continue;
    const e = v as Record<string, unknown>;
    const code = texte(e.code);
    if (!/^\d{6}$/.test(code)) continue;
    const expire_le = texte(e.expire_le);
    const ms = typeof e.expire_le_ms === 'number' ? e.expire_le_ms : Date.parse(expire_le);
    liste.push({
      code,
      collaborateur_id: texte(e.collaborateur_id),
      identifiant: texte(e.identifiant),
      nom_complet: texte(e.nom_complet),
      telephone_whatsapp: texte(e.telephone_whatsapp),
      lien_local: texte(e.lien_local),
      cree_le: texte(e.cree_le),
      expire_le,
      expire_le_ms: ms,
      statut: texte(e.statut) || 'active',
    });
    if (liste.length === MAX_INVITATIONS) break;
  }
  return liste;
}

/** Local time as two-digit hours and minutes: "09:05". */
export function heureLocale(instant: string): string {
  const date = new Date(instant);
  if (Number.isNaN(date.getTime())) return '--:--';
  const deux = (n: number) => String(n).padStart(2, '0');
  return `${deux(date.getHours())}:${deux(date.getMinutes())}`;
}

export const WIFI_PAR_DEFAUT = "le réseau Wi-Fi de l'équipe";

/** The 18-line message sent to the collaborator (asterisks are WhatsApp's bold markers). */
export function messageInvitation(
  application: string,
  invitation: Invitation,
  wifi: string,
  proprietaire: string,
): string {
  const reseau = wifi.trim() || WIFI_PAR_DEFAUT;
  return [
    "*RIVIRO | Invitation à rejoindre l'équipe*",
    '',
    `Bonjour *${invitation.nom_complet}*,`,
    '',
    `Votre accès collaborateur à *${application}* est prêt.`,
    '',
    "*1. Rejoignez le Wi-Fi de l'équipe*",
    `Connectez votre appareil à ${reseau}. L'appareil maître doit être allumé et le partage local actif.`,
    '',
    '*2. Ouvrez votre invitation*',
    invitation.lien_local,
    `Code d'invitation : *${invitation.code}*`,
    `Valable jusqu'à *${heureLocale(invitation.expire_le)}*, soit 15 minutes après sa génération.`,
    '',
    '*3. Connectez-vous à votre compte*',
    `Sur « Rejoindre l'équipe », saisissez le code d'invitation. Sur « Connexion collaborateur », utilisez votre identifiant *${invitation.identifiant}*, votre mot de passe et votre PIN personnel à six chiffres.`,
    '',
    `Si votre invitation a expiré, demandez-en une nouvelle à ${proprietaire}.`,
  ].join('\n');
}
