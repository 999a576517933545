// The page scripts of the benchmarks: how each one is bundled, in one place, so that the
// launchers and the build check (verifier-paquets.mjs) bundle them the same way.
import { build } from 'esbuild';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { construirePaquet } from '../e2e/magasin/paquet.mjs';

const ICI = path.dirname(fileURLToPath(import.meta.url));

/** The module screen's page, built as the application is: React's production build, minified. */
export async function paquetModule() {
  const { outputFiles } = await build({
    entryPoints: [path.join(ICI, 'module', 'mesures.tsx')],
    bundle: true,
    write: false,
    format: 'iife',
    jsx: 'automatic',
    outdir: 'sortie',
    target: 'es2020',
    platform: 'browser',
    minify: true,
    define: { 'process.env.NODE_ENV': '"production"' },
    loader: { '.svg': 'file' },
    logLevel: 'silent',
  });
  return outputFiles.find((f) => f.path.endsWith('.js')).text;
}

/** The documents' page: the PDF engine is the page's own (its loader is exposed by the entry). */
export async function paquetDocuments() {
  const moteurDeLaPage = {
    name: 'moteur-de-la-page',
    setup(b) {
      b.onResolve({ filter: /\/moteurPdf$/ }, () => ({
        path: path.join(ICI, 'documents', 'moteur-page.ts'),
      }));
    },
  };
  const { outputFiles } = await build({
    entryPoints: [path.join(ICI, 'documents', 'mesures.ts')],
    bundle: true,
    write: false,
    format: 'iife',
    target: 'es2020',
    platform: 'browser',
    logLevel: 'silent',
    plugins: [moteurDeLaPage],
  });
  return outputFiles[0].text;
}

/** Every page script of the benchmarks, by name. */
export const PAQUETS_DES_BANCS = {
  magasin: () => construirePaquet(path.join(ICI, 'magasin', 'mesures.ts')),
  csv: () => construirePaquet(path.join(ICI, 'csv', 'mesures.ts')),
  securite: () => construirePaquet(path.join(ICI, 'securite', 'mesures.ts')),
  synchronisation: () => construirePaquet(path.join(ICI, 'synchronisation', 'mesures.ts')),
  'collaboration-cycle': () => construirePaquet(path.join(ICI, 'collaboration', 'cycle.ts')),
  'wifi-telephone': () => construirePaquet(path.join(ICI, 'wifi', 'telephone-proprietaire.ts')),
  module: paquetModule,
  documents: paquetDocuments,
  facturation: () => construirePaquet(path.join(ICI, 'facturation', 'mesures.ts')),
};
