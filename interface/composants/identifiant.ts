// The device short identifier: "SEC-" and the first 8 hex digits, upper-cased, of the SHA-256
// of "{source}|{package identifier}". This platform offers no identifier of its own, so the
// source is "APP-" and a random UUID created once and kept in local storage.

import { empreinteSha256 } from '../domaine/journal-chaine';
import { APP } from '../domaine/catalogue';
import { nouvelUuid } from '../outils/uuid';
import { ecrireStockage, lireStockage } from './stockage';

export const CLE_ID_APPAREIL = 'riviro-device-id';
const SOURCE_VALIDE = /^APP-[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

export async function identifiantCourt(source: string): Promise<string> {
  const empreinte = await empreinteSha256(`${source}|${APP.identifiantPaquet}`);
  return `${APP.prefixeHwid}-${empreinte.slice(0, 8).toUpperCase()}`;
}

/** The stored source, or a new one written for next time. */
export function sourceAppareil(): string {
  const stockee = lireStockage(CLE_ID_APPAREIL);
  if (stockee !== null && SOURCE_VALIDE.test(stockee)) return stockee;
  const nouvelle = `APP-${nouvelUuid()}`;
  ecrireStockage(CLE_ID_APPAREIL, nouvelle);
  return nouvelle;
}

export function identifiantCourtAppareil(): Promise<string> {
  return identifiantCourt(sourceAppareil());
}
