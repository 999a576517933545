import js from '@eslint/js';
import reactHooks from 'eslint-plugin-react-hooks';
import tseslint from 'typescript-eslint';

// Floors of interface/, bottom to top: a folder imports only its own floor and the floors below
// it (each folder's README.md says what it owns). Files at the root (main.tsx) sit on top.
const ETAGES = [
  'hote',
  'outils',
  'domaine',
  'magasin',
  'serveur-wifi',
  'composants',
  'documents',
  'accounts',
  'facturation',
  'module',
  'collaboration',
  'training',
  'shell',
];

// Modules that must stay functions of values: no React, no store, no PDF engine.
const MODULES_PURS = [
  'interface/domaine/**/*.{ts,tsx}',
  'interface/module/{liste-visible,colonnes-telephone,couleurs-statut,formulaire-valeurs}*.ts',
  'interface/documents/{modele,qr,reglages-tableau,composition}*.ts',
  'interface/accounts/{sync-paquet,sauvegarde-enveloppe,sauvegarde-chiffrement}*.ts',
  'interface/facturation/documents-facturation*.ts',
  'interface/hote/*.ts',
  'interface/training/{quiz,aide,editeur,images-editeur}.ts',
];

const MESSAGE_PUR =
  'Module pur : ni React, ni Dexie, ni pdfmake ici ; passez par le composant, le store ou le moteur PDF.';
const INTERDITS = ['react', 'react-dom', 'dexie', 'pdfmake'];
const MESSAGE_DEXIE =
  'IndexedDB ne se touche que dans interface/magasin/ : appelez une opération du magasin.';

/** The import rules of one folder's files: no floor above it, no Dexie outside the store. */
function reglesImports(dossier, pur) {
  const dessus = ETAGES.slice(ETAGES.indexOf(dossier) + 1);
  const message = `Étage « ${dossier} » : n'importe que son étage et ceux du dessous (${ETAGES.slice(0, ETAGES.indexOf(dossier)).join(', ') || 'aucun'}) ; un morceau partagé descend à l'étage de son utilisateur le plus bas.`;
  const versLeHaut = dessus.length ? `^(\\.\\./)+(${dessus.join('|')})(/|$)` : null;
  const paquets = pur ? INTERDITS : dossier === 'magasin' ? [] : ['dexie'];
  const messagePaquet = pur ? MESSAGE_PUR : MESSAGE_DEXIE;
  const syntaxe = [];
  if (versLeHaut)
    syntaxe.push({
      selector: `ImportExpression[source.value=/${versLeHaut.replaceAll('/', '\\u002F')}/]`,
      message,
    });
  if (paquets.length)
    syntaxe.push({
      selector: `ImportExpression[source.value=/^(${paquets.join('|')})(\\u002F|$)/]`,
      message: messagePaquet,
    });
  return {
    'no-restricted-imports': [
      'error',
      {
        paths: paquets.map((name) => ({ name, message: messagePaquet })),
        patterns: [
          ...(paquets.length
            ? [{ group: paquets.map((nom) => `${nom}/*`), message: messagePaquet }]
            : []),
          ...(versLeHaut ? [{ regex: versLeHaut, message }] : []),
        ],
      },
    ],
    // import('...') escapes the rule above.
    'no-restricted-syntax': syntaxe.length ? ['error', ...syntaxe] : 'off',
    'no-restricted-globals':
      dossier === 'magasin' ? 'off' : ['error', { name: 'indexedDB', message: MESSAGE_DEXIE }],
  };
}

/** One block per floor, then one per floor's pure files (the later block wins for them). */
const REGLES_ETAGES = [
  ...ETAGES.map((dossier) => ({
    files: [`interface/${dossier}/**/*.{ts,tsx}`],
    rules: reglesImports(dossier, false),
  })),
  ...ETAGES.flatMap((dossier) => {
    const purs = MODULES_PURS.filter((g) => g.startsWith(`interface/${dossier}/`));
    return purs.length ? [{ files: purs, rules: reglesImports(dossier, true) }] : [];
  }),
];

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
      // French texts hold no-break spaces on purpose (tools/typographie.mjs); code does not.
      'no-irregular-whitespace': [
        'error',
        { skipStrings: true, skipTemplates: true, skipJSXText: true },
      ],
    },
  },
  ...REGLES_ETAGES,
  {
    files: ['e2e/**/*.mjs'],
    extends: [js.configs.recommended],
    languageOptions: { ecmaVersion: 2022, sourceType: 'module', globals: GLOBALES_E2E },
    rules: {
      'no-irregular-whitespace': [
        'error',
        { skipStrings: true, skipTemplates: true, skipRegExps: true },
      ],
    },
  },
);
