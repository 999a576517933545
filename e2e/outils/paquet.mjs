// Bundles an entry of the interface (TypeScript or TSX) into one script, and its style sheet,
// for a page of the test host: the way the browser tests and benchmarks mount a piece of the
// interface on its own.
import { build } from 'esbuild';

/** The entry bundled as an immediately run script and its CSS (no file written). */
export async function paqueterEntree(entree, { developpement = false } = {}) {
  const resultat = await build({
    entryPoints: [entree],
    bundle: true,
    write: false,
    format: 'iife',
    jsx: 'automatic',
    outdir: 'sortie',
    target: 'es2020',
    platform: 'browser',
    loader: { '.svg': 'file' },
    define: developpement ? { 'process.env.NODE_ENV': '"development"' } : {},
    logLevel: 'silent',
  });
  const texte = (fin) => resultat.outputFiles.find((f) => f.path.endsWith(fin))?.text ?? '';
  return { script: texte('.js'), style: texte('.css') };
}
