import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import { readFileSync } from 'node:fs';

// The maker's web host names are build-time values shared with the host (CMake reads
// the same file), so the page policy and the host's header never disagree.
const editeur = JSON.parse(readFileSync(new URL('./editeur.json', import.meta.url), 'utf8')) as {
  domaine: string;
  sousDomaine: string;
};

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
  plugins: [react(), hotesEditeur()],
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
        // The CommonJS helpers the two engine files share travel with the engine, so the
        // build holds exactly the entry script, its style sheet and the two engine chunks.
        manualChunks: (id: string) => {
          if (id.includes('/pdfmake/build/vfs_fonts')) return 'vfs_fonts';
          if (id.includes('/pdfmake/build/pdfmake') || id.includes('commonjsHelpers')) {
            return 'pdfmake';
          }
          return undefined;
        },
      },
    },
  },
  test: {
    root: '.',
    include: ['interface/**/*.test.{ts,tsx}', 'tools/**/*.test.ts'],
    environment: 'node',
  },
});
