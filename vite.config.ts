import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import { readFileSync } from 'node:fs';

// The maker's web host names are build-time values shared with the host (CMake reads
// the same file), so the page policy and the host's header never disagree.
const editeur = JSON.parse(readFileSync(new URL('./editeur.json', import.meta.url), 'utf8')) as {
  domaine: string;
  sousDomaine: string;
};

// The build must hold exactly the entry script, its style sheet and the PDF engine's two
// on-demand chunks, and nothing loaded at start-up may import the engine. A shared module
// (such as the CommonJS helpers) could otherwise land in a chunk of its own or drag an engine
// chunk into the entry's static imports.
function verifierMorceaux() {
  return {
    name: 'riviro-verifier-morceaux',
    generateBundle(
      this: { error: (message: string) => never },
      _options: unknown,
      bundle: Record<string, { type: string; name?: string; isEntry?: boolean; imports?: string[] }>,
    ) {
      const morceaux = Object.entries(bundle).filter(([, sortie]) => sortie.type === 'chunk');
      const noms = morceaux.map(([, morceau]) => morceau.name).sort();
      if (noms.join(',') !== 'index,pdfmake,vfs_fonts') {
        this.error(`Morceaux inattendus dans le build : ${noms.join(', ')}`);
      }
      for (const [fichier, morceau] of morceaux) {
        if (morceau.isEntry && (morceau.imports ?? []).length > 0) {
          this.error(`${fichier} importe au démarrage : ${(morceau.imports ?? []).join(', ')}`);
        }
      }
    },
  };
}

function hotesEditeur() {
  return {
    name: 'riviro-hotes-editeur',
    transformIndexHtml: (html: string) =>
      html
        .replaceAll('%RIVIRO_DOMAINE_EDITEUR%', editeur.domaine)
        .replaceAll('%RIVIRO_SOUS_DOMAINE_EDITEUR%', editeur.sousDomaine),
  };
}

// The host embeds dist/ into its executable and serves it from a custom scheme or
// from the collaboration server, so every address in the built files stays relative.
export default defineConfig({
  root: 'interface',
  base: './',
  publicDir: 'public',
  plugins: [react(), hotesEditeur(), verifierMorceaux()],
  build: {
    outDir: '../dist',
    emptyOutDir: true,
    target: 'es2020',
    modulePreload: { polyfill: false },
    chunkSizeWarningLimit: 4096,
    rollupOptions: {
      // The entry's exports stay, so the PDF engine's on-demand chunks are emitted.
      preserveEntrySignatures: 'exports-only',
      output: {
        entryFileNames: 'assets/index-[hash].js',
        chunkFileNames: 'assets/[name]-[hash].js',
        assetFileNames: 'assets/[name]-[hash][extname]',
      },
    },
  },
  test: {
    root: '.',
    include: ['interface/**/*.test.{ts,tsx}', 'tools/**/*.test.ts'],
    environment: 'node',
    setupFiles: ['interface/outils/essais-configuration.ts'],
    testTimeout: 20000,
  },
});
