// Bundles a TypeScript entry of the interface into one script for a page of the test host.
import { build } from 'esbuild';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const ICI = path.dirname(fileURLToPath(import.meta.url));

/** The entry bundled as an immediately run script (no file written). */
export async function construirePaquet(entree = path.join(ICI, 'scenarios.ts')) {
  const resultat = await build({
    entryPoints: [entree],
    bundle: true,
    write: false,
    format: 'iife',
    target: 'es2020',
    platform: 'browser',
    logLevel: 'silent',
  });
  return resultat.outputFiles[0].text;
}

/**
 * Runs the bundle in the page. Through the DevTools protocol, not an inline script tag: the
 * host's Content-Security-Policy refuses inline scripts.
 */
export async function injecterPaquet(page, code) {
  await page.evaluate(code);
  await page.waitForFunction(() => 'riviroMagasin' in window);
}
