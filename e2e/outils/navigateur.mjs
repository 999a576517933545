// Launches Debian's Chromium, headless, on a fresh profile folder removed at close.
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

export const CHEMIN_CHROMIUM = process.env.RIVIRO_CHROMIUM ?? '/usr/bin/chromium';
export const ARGUMENTS_CHROMIUM = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
];

/**
 * @param {{largeur?: number, hauteur?: number, arguments?: string[]}} [options]
 * @returns {Promise<{contexte: import('playwright-core').BrowserContext,
 *   page: import('playwright-core').Page, fermer: () => Promise<void>}>}
 */
export async function lancerNavigateur({
  largeur = 1440,
  hauteur = 900,
  arguments: extra = [],
} = {}) {
  const profil = await mkdtemp(path.join(tmpdir(), 'riviro-chromium-'));
  let contexte;
  try {
    contexte = await chromium.launchPersistentContext(profil, {
      executablePath: CHEMIN_CHROMIUM,
      headless: true,
      args: [...ARGUMENTS_CHROMIUM, ...extra],
      viewport: { width: largeur, height: hauteur },
      locale: 'fr-FR',
    });
  } catch (erreur) {
    await rm(profil, { recursive: true, force: true });
    throw erreur;
  }
  const page = contexte.pages()[0] ?? (await contexte.newPage());
  const fermer = async () => {
    await contexte.close();
    await rm(profil, { recursive: true, force: true });
  };
  return { contexte, page, fermer };
}
