// Remembered A4 orientation of each kind of document, kept in the device's local storage.
// Storage that cannot be read or written never stops anything: the defaults apply.

import { LIBELLES_ORIENTATION_COURTS, orientationRecommandee, type OrientationA4 } from './modele';

export const CLE_ORIENTATIONS = 'riviro-doc-orientation-v1';

export interface PreferencesOrientation {
  fiche: OrientationA4;
  liste: OrientationA4;
  vierge: OrientationA4;
  contrat: OrientationA4;
  /** The orientation chosen most recently, whatever the kind. */
  derniere: OrientationA4;
}

export type TypeOrientation = Exclude<keyof PreferencesOrientation, 'derniere'>;

const TYPES: readonly (keyof PreferencesOrientation)[] = [
  'fiche',
  'liste',
  'vierge',
  'contrat',
  'derniere',
];

export function orientationsParDefaut(): PreferencesOrientation {
  return {
    fiche: orientationRecommandee('fiche'),
    liste: orientationRecommandee('liste'),
    vierge: orientationRecommandee('vierge'),
    contrat: orientationRecommandee('contrat'),
    derniere: 'portrait',
  };
}

export function estOrientation(valeur: unknown): valeur is OrientationA4 {
  return valeur === 'portrait' || valeur === 'landscape';
}

/** A stored value over the defaults: every member that is not an orientation takes its default. */
export function normaliserOrientations(valeur: unknown): PreferencesOrientation {
  const preferences = orientationsParDefaut();
  if (typeof valeur !== 'object' || valeur === null || Array.isArray(valeur)) return preferences;
  const source = valeur as Record<string, unknown>;
  for (const type of TYPES) {
    const membre = source[type];
    if (estOrientation(membre)) preferences[type] = membre;
  }
  return preferences;
}

function stockageLocal(): Storage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

export function lireOrientations(): PreferencesOrientation {
  try {
    const texte = stockageLocal()?.getItem(CLE_ORIENTATIONS);
    return normaliserOrientations(texte ? JSON.parse(texte) : null);
  } catch {
    return orientationsParDefaut();
  }
}

export function orientationDe(type: TypeOrientation): OrientationA4 {
  return lireOrientations()[type];
}

/** Remembers the orientation of a kind, and as the most recent choice; returns the record. */
export function memoriserOrientation(
  type: TypeOrientation,
  orientation: OrientationA4,
): PreferencesOrientation {
  const preferences = { ...lireOrientations(), [type]: orientation, derniere: orientation };
  try {
    stockageLocal()?.setItem(CLE_ORIENTATIONS, JSON.stringify(preferences));
  } catch {
    // A full or refused storage keeps the choice for this visit only.
  }
  return preferences;
}

/** Forgets every remembered orientation; returns the recommendations. */
export function retablirOrientations(): PreferencesOrientation {
  try {
    stockageLocal()?.removeItem(CLE_ORIENTATIONS);
  } catch {
    // Nothing stored can be removed; the defaults apply anyway.
  }
  return orientationsParDefaut();
}

export function libelleCourt(orientation: OrientationA4): string {
  return LIBELLES_ORIENTATION_COURTS[orientation];
}
