// Running automatic backups while the application is open: a check at start and every quarter
// of an hour for the daily one, and the close-time one the window asks for before closing
// (`window.riviroAvantFermeture`), with a veil "Sauvegarde automatique…" while it runs.

import {
  sauvegardesAutoDisponibles,
  sauvegarderAutomatiquement,
  type ResultatSauvegardeAuto,
} from './sauvegarde-auto';
import './SauvegardesAuto.css';

const INTERVALLE_MS = 15 * 60_000;
const PREMIER_ESSAI_MS = 60_000;
export const TEXTE_VOILE = 'Sauvegarde automatique…';

declare global {
  interface Window {
    riviroAvantFermeture?: () => Promise<ResultatSauvegardeAuto>;
  }
}

function montrerVoile(): () => void {
  const voile = document.createElement('div');
  voile.className = 'riviro-voile riviro-sauvegarde-auto-voile';
  voile.dataset.testid = 'voile-sauvegarde-auto';
  const boite = document.createElement('div');
  boite.className = 'riviro-dialogue';
  boite.setAttribute('role', 'status');
  const roue = document.createElement('progress');
  const texte = document.createElement('p');
  texte.textContent = TEXTE_VOILE;
  boite.append(roue, texte);
  voile.append(boite);
  document.body.append(voile);
  return () => voile.remove();
}

/** What the window calls before closing: the close-time backup when due, under the veil. */
export async function avantFermeture(): Promise<ResultatSauvegardeAuto> {
  let retirer: (() => void) | null = null;
  // The veil only when something will actually run a while.
  const minuteur = setTimeout(() => {
    retirer = montrerVoile();
  }, 150);
  try {
    return await sauvegarderAutomatiquement('fermeture');
  } finally {
    clearTimeout(minuteur);
    (retirer as (() => void) | null)?.();
  }
}

/** Starts the checks on the main device; returns what stops them. */
export function demarrerSauvegardesAuto(): () => void {
  if (!sauvegardesAutoDisponibles()) return () => undefined;
  const quotidienne = () => void sauvegarderAutomatiquement('quotidienne');
  const premier = setTimeout(quotidienne, PREMIER_ESSAI_MS);
  const intervalle = setInterval(quotidienne, INTERVALLE_MS);
  window.riviroAvantFermeture = avantFermeture;
  return () => {
    clearTimeout(premier);
    clearInterval(intervalle);
    if (window.riviroAvantFermeture === avantFermeture) delete window.riviroAvantFermeture;
  };
}
