// Table settings in local storage: one entry mapping each module id to its settings. A storage
// that cannot be read gives the defaults, one that cannot be written is skipped.

import {
  CLE_STOCKAGE_REGLAGES,
  normaliserReglages,
  poserPropre,
  reglagesParDefaut,
  type ReglagesTableau,
} from './reglages-tableau';

/** The part of a key-value storage used here (local storage in the page). */
export interface StockageCleValeur {
  getItem(cle: string): string | null;
  setItem(cle: string, valeur: string): void;
}

function stockageLocal(): StockageCleValeur | null {
  try {
    return (globalThis as { localStorage?: StockageCleValeur }).localStorage ?? null;
  } catch {
    return null;
  }
}

/** The stored map, every module's value normalised; empty when missing or unreadable. */
export function lireCarteReglages(
  stockage: StockageCleValeur | null = stockageLocal(),
): Record<string, ReglagesTableau> {
  const carte: Record<string, ReglagesTableau> = {};
  try {
    const texte = stockage?.getItem(CLE_STOCKAGE_REGLAGES);
    if (!texte) return carte;
    const valeur: unknown = JSON.parse(texte);
    if (typeof valeur !== 'object' || valeur === null || Array.isArray(valeur)) return carte;
    for (const [idModule, reglages] of Object.entries(valeur)) {
      poserPropre(carte, idModule, normaliserReglages(reglages));
    }
  } catch {
    return {};
  }
  return carte;
}

export function lireReglagesTableau(
  idModule: string,
  stockage: StockageCleValeur | null = stockageLocal(),
): ReglagesTableau {
  const carte = lireCarteReglages(stockage);
  return Object.hasOwn(carte, idModule) ? carte[idModule] : reglagesParDefaut();
}

/** Normalises and stores one module's settings, other modules untouched; returns what was kept. */
export function enregistrerReglagesTableau(
  idModule: string,
  reglages: ReglagesTableau,
  stockage: StockageCleValeur | null = stockageLocal(),
): ReglagesTableau {
  const normalises = normaliserReglages(reglages);
  const carte = lireCarteReglages(stockage);
  poserPropre(carte, idModule, normalises);
  try {
    stockage?.setItem(CLE_STOCKAGE_REGLAGES, JSON.stringify(carte));
  } catch {
    // Storage full or unavailable: the screen keeps the edited settings for this visit.
  }
  return normalises;
}

export function reinitialiserReglagesTableau(
  idModule: string,
  stockage: StockageCleValeur | null = stockageLocal(),
): ReglagesTableau {
  return enregistrerReglagesTableau(idModule, reglagesParDefaut(), stockage);
}
