// Bundles a TypeScript entry of the interface into one script for a page of the test host.
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { paqueterEntree } from '../outils/paquet.mjs';

const ICI = path.dirname(fileURLToPath(import.meta.url));

/** The entry bundled as an immediately run script (no file written). */
export async function construirePaquet(entree = path.join(ICI, 'scenarios.ts')) {
  return (await paqueterEntree(entree)).script;
}

/**
 * Runs the bundle in the page. Through the DevTools protocol, not an inline script tag: the
 * host's Content-Security-Policy refuses inline scripts.
 */
export async function injecterPaquet(page, code) {
  await page.evaluate(code);
  await page.waitForFunction(() => 'riviroMagasin' in window);
}
