// Payment terms: a default number of days and one per client, kept with the organisation's
// settings. Read laid over the default of 30 days; a malformed term is dropped.

import { cleClient } from './factures';

export const DELAI_DEFAUT_JOURS = 30;
export const DELAI_MAX_JOURS = 365;

export interface DelaisPaiement {
  defaut: number;
  clients: Record<string, number>;
}

const delaiValide = (v: unknown): v is number =>
  typeof v === 'number' && Number.isInteger(v) && v >= 0 && v <= DELAI_MAX_JOURS;

export function lireDelais(valeur: unknown): DelaisPaiement {
  const delais: DelaisPaiement = { defaut: DELAI_DEFAUT_JOURS, clients: {} };
  if (typeof valeur !== 'object' || valeur === null || Array.isArray(valeur)) return delais;
  const source = valeur as Record<string, unknown>;
  if (delaiValide(source.defaut)) delais.defaut = source.defaut;
  const clients = source.clients;
  if (typeof clients === 'object' && clients !== null && !Array.isArray(clients)) {
    for (const [nom, jours] of Object.entries(clients as Record<string, unknown>)) {
      const cle = cleClient(nom);
      if (cle !== '' && delaiValide(jours)) delais.clients[cle] = jours;
    }
  }
  return delais;
}

export function delaiClient(delais: DelaisPaiement, client: string): number {
  return delais.clients[cleClient(client)] ?? delais.defaut;
}

/** The terms with one client's term set; `null` gives the client the default again. */
export function avecDelaiClient(
  delais: DelaisPaiement,
  client: string,
  jours: number | null,
): DelaisPaiement {
  const clients = { ...delais.clients };
  const cle = cleClient(client);
  if (jours === null) delete clients[cle];
  else clients[cle] = jours;
  return { defaut: delais.defaut, clients };
}

/** A typed term: a whole number of days from 0 to 365, or the French reason it is refused. */
export function lireDelaiSaisi(
  texte: string,
): { valide: true; jours: number } | { valide: false; erreur: string } {
  const propre = texte.trim();
  const jours = Number(propre);
  if (propre === '' || !/^\d+$/.test(propre) || !delaiValide(jours)) {
    return {
      valide: false,
      erreur: `Le délai de paiement est un nombre entier de jours, de 0 à ${DELAI_MAX_JOURS}.`,
    };
  }
  return { valide: true, jours };
}
