import js from '@eslint/js';
import reactHooks from 'eslint-plugin-react-hooks';
import tseslint from 'typescript-eslint';

// Modules that must stay functions of values: no React, no store, no PDF engine.
const MODULES_PURS = [
  'interface/records/catalogue*.ts',
  'interface/records/{dates,nombres,pays,mise-en-page,csv}*.ts',
  'interface/facturation/{factures,numerotation,delais,tournee,mouvements,creances,relances,releve,poste,documents-facturation,droits-facturation}*.ts',
  'interface/records/module/{liste-visible,colonnes-telephone,couleurs-statut,formulaire-valeurs}*.ts',
  'interface/documents/{modele,qr,reglages-tableau,composition}*.ts',
  'interface/accounts/{journal-chaine,droits,comptes,structure,invitations,collaborateurs}*.ts',
  'interface/accounts/{sync-paquet,sauvegarde-enveloppe,sauvegarde-chiffrement}*.ts',
  'interface/hote/*.ts',
  'interface/training/{quiz,aide,editeur,images-editeur}.ts',
];

const MESSAGE_PUR =
  'Module pur : ni React, ni Dexie, ni pdfmake ici ; passez par le composant, le store ou le moteur PDF.';
const INTERDITS = ['react', 'react-dom', 'dexie', 'pdfmake'];

const globalesLecture = (noms) => Object.fromEntries(noms.map((nom) => [nom, 'readonly']));

// Browser tests run in Node, and the callbacks they hand to the page run in the browser.
const GLOBALES_E2E = globalesLecture([
  'AbortController',
  'AbortSignal',
  'Buffer',
  'URL',
  'TextDecoder',
  'TextEncoder',
  'clearInterval',
  'clearTimeout',
  'console',
  'document',
  'fetch',
  'globalThis',
  'location',
  'navigator',
  'process',
  'setInterval',
  'setTimeout',
  'window',
]);

export default tseslint.config(
  {
    ignores: [
      'dist/',
      'build/',
      'build-*/',
      'node_modules/',
      'test-results/',
      'playwright-report/',
    ],
  },
  {
    files: ['interface/**/*.{ts,tsx}'],
    extends: [js.configs.recommended, ...tseslint.configs.recommended],
    plugins: { 'react-hooks': reactHooks },
    rules: {
      ...reactHooks.configs.flat.recommended.rules,
      '@typescript-eslint/no-unused-vars': [
        'error',
        { argsIgnorePattern: '^_', varsIgnorePattern: '^_' },
      ],
    },
  },
  {
    files: MODULES_PURS,
    rules: {
      'no-restricted-imports': [
        'error',
        {
          paths: INTERDITS.map((name) => ({ name, message: MESSAGE_PUR })),
          patterns: [{ group: INTERDITS.map((nom) => `${nom}/*`), message: MESSAGE_PUR }],
        },
      ],
      // import('pdfmake/...') escapes the rule above.
      'no-restricted-syntax': [
        'error',
        {
          selector: `ImportExpression[source.value=/^(${INTERDITS.join('|')})(\\u002F|$)/]`,
          message: MESSAGE_PUR,
        },
      ],
    },
  },
  {
    files: ['e2e/**/*.mjs'],
    extends: [js.configs.recommended],
    languageOptions: { ecmaVersion: 2022, sourceType: 'module', globals: GLOBALES_E2E },
  },
);
