// What a failure of the local database means for the user, in French. The database layer and
// the browser report failures as English names and texts ("QuotaExceededError", "Internal
// error opening backing store", "Transaction aborted"); every screen that writes or reads the
// store shows them through `messageErreurMagasin` instead. No database import here: errors are
// recognised by their names, including the cause a wrapping error keeps in `inner` or `cause`.

export type CauseMagasin =
  | 'espace'
  | 'interrompue'
  | 'ouverture'
  | 'fermee'
  | 'lecture-seule'
  | 'version'
  | 'doublon'
  | 'valeur'
  | 'delai';

export const MESSAGES_MAGASIN: Readonly<Record<CauseMagasin, string>> = {
  espace:
    "Espace de stockage insuffisant sur cet appareil : rien n'a été enregistré. Libérez de l'espace disque puis réessayez.",
  interrompue:
    "L'écriture dans la base locale a été interrompue : rien n'a été enregistré. Réessayez.",
  ouverture:
    "La base de données locale ne peut pas être ouverte ou lue (erreur interne du stockage). Fermez puis relancez l'application.",
  fermee: "La base de données locale a été fermée. Relancez l'application puis réessayez.",
  'lecture-seule':
    "La base de données locale est en lecture seule sur cet appareil : rien n'a été enregistré.",
  version:
    "La base de données locale a été créée par une version plus récente de l'application. Installez cette version pour ouvrir vos données.",
  doublon: 'Un enregistrement portant le même identifiant existe déjà : rien n’a été enregistré.',
  valeur: "Une valeur ne peut pas être enregistrée dans la base locale : rien n'a été enregistré.",
  delai: "La base de données locale n'a pas répondu à temps. Réessayez.",
};

/** Message for a failure that is not recognised and carries no French text of ours. */
export const MESSAGE_MAGASIN_INCONNU =
  "Erreur de la base de données locale : l'opération n'a pas pu être menée à bien. Réessayez.";

// Names given by IndexedDB (DOMException) and by the database layer's own error classes.
const CAUSES_PAR_NOM: Readonly<Record<string, CauseMagasin>> = {
  QuotaExceededError: 'espace',
  AbortError: 'interrompue',
  TransactionInactiveError: 'interrompue',
  PrematureCommitError: 'interrompue',
  UnknownError: 'ouverture',
  OpenFailedError: 'ouverture',
  MissingAPIError: 'ouverture',
  NotFoundError: 'ouverture',
  UpgradeError: 'ouverture',
  SecurityError: 'ouverture',
  DatabaseClosedError: 'fermee',
  InvalidStateError: 'fermee',
  ReadOnlyError: 'lecture-seule',
  VersionError: 'version',
  ConstraintError: 'doublon',
  DataCloneError: 'valeur',
  DataError: 'valeur',
  InvalidAccessError: 'valeur',
  TimeoutError: 'delai',
};

// Texts that name a full disk even when the error's name does not.
const TEXTE_ESPACE = /quota|disk (is )?full|no[ _]space|not enough space|ENOSPC/i;

function nomDe(erreur: unknown): string {
  if (typeof erreur !== 'object' || erreur === null) return '';
  const nom = (erreur as { name?: unknown }).name;
  return typeof nom === 'string' ? nom : '';
}

function texteDe(erreur: unknown): string {
  if (typeof erreur === 'string') return erreur;
  if (typeof erreur !== 'object' || erreur === null) return '';
  const texte = (erreur as { message?: unknown }).message;
  return typeof texte === 'string' ? texte : '';
}

/** The error and the causes it wraps, outermost first (a bounded walk: causes may loop). */
function chaine(erreur: unknown): unknown[] {
  const liste: unknown[] = [];
  let courante: unknown = erreur;
  while (courante != null && liste.length < 8 && !liste.includes(courante)) {
    liste.push(courante);
    if (typeof courante !== 'object') break;
    const o = courante as { inner?: unknown; cause?: unknown };
    courante = o.inner ?? o.cause;
  }
  return liste;
}

/**
 * The cause of a database failure, or null when the error does not come from the store. A
 * wrapped cause wins over its wrapper (an aborted transaction whose cause is the quota is a
 * full disk), and a text naming a full disk wins over every name.
 */
export function causeErreurMagasin(erreur: unknown): CauseMagasin | null {
  const liste = chaine(erreur);
  if (liste.some((e) => TEXTE_ESPACE.test(texteDe(e)))) return 'espace';
  for (let i = liste.length - 1; i >= 0; i--) {
    const cause = CAUSES_PAR_NOM[nomDe(liste[i])];
    if (cause) return cause;
  }
  return null;
}

/**
 * One French sentence for the user about any failure of a store operation: the cause when
 * the store failed, the text of our own errors (plain `Error`s, written in French), and a
 * generic sentence for anything else, never the system's English text.
 */
export function messageErreurMagasin(erreur: unknown): string {
  const cause = causeErreurMagasin(erreur);
  if (cause) return MESSAGES_MAGASIN[cause];
  if (erreur instanceof Error && erreur.name === 'Error' && erreur.message.trim() !== '') {
    return erreur.message;
  }
  return MESSAGE_MAGASIN_INCONNU;
}
