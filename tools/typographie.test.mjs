// The typography check on small sources: what it sets, what it leaves alone as code, and that
// a second pass changes nothing.
//
//   node --test tools/typographie.test.mjs

import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { constatsSource, corrigerSource } from './typographie.mjs';

const N = '\u00a0';
const F = '\u202f';

describe('prose', () => {
  const cas = [
    ["const m = 'Réf. : 12';", `const m = 'Réf.${N}: 12';`],
    ["const m = 'Supprimer ce règlement ?';", `const m = 'Supprimer ce règlement${F}?';`],
    [
      "const m = 'Relancez ; rien n’est perdu !';",
      `const m = 'Relancez${F}; rien n’est perdu${F}!';`,
    ],
    [
      'const m = `Le champ « ${l} » est obligatoire.`;',
      `const m = \`Le champ «${F}\${l}${F}» est obligatoire.\`;`,
    ],
    ["const m = 'N° contrat';", `const m = 'N°${N}contrat';`],
    [
      "const m = 'après 15 minutes, 256 Mo, 50 %';",
      `const m = 'après 15${N}minutes, 256${N}Mo, 50${N}%';`,
    ],
    ['const m = `${n} jours, ${p} %`;', `const m = \`\${n}${N}jours, \${p}${N}%\`;`],
    ["const m = 'PBKDF2 600 000 itérations';", `const m = 'PBKDF2 600${F}000 itérations';`],
    ["const m = 'Total :\\n';", `const m = 'Total${N}:\\n';`],
    ['const m = `${a} : ${b}`;', `const m = \`\${a}${N}: \${b}\`;`],
  ];
  for (const [source, attendu] of cas)
    it(source, () => {
      assert.equal(corrigerSource('a.ts', source), attendu);
      assert.equal(corrigerSource('a.ts', attendu), attendu, 'second pass');
      assert.deepEqual(constatsSource('a.ts', attendu), []);
    });

  it('JSX text, attributes and a line break before the sign', () => {
    const source = [
      'const x = (',
      '  <p title="Orientation :">',
      '    Voulez-vous supprimer <strong>{nom}</strong> ? Cette opération',
      '    est définitive, choisissez la version à conserver',
      '    : aucune donnée n’est écrasée.',
      '    <span aria-hidden="true">',
      '      ?',
      '    </span>',
      '  </p>',
      ');',
    ].join('\n');
    const sortie = corrigerSource('a.tsx', source);
    assert.match(sortie, new RegExp(`title="Orientation${N}:"`));
    assert.match(sortie, new RegExp(`</strong>${F}\\? Cette`));
    assert.match(sortie, new RegExp(`à conserver${N}: aucune`));
    assert.match(sortie, /<span aria-hidden="true">\n {6}\?\n/, 'a lone sign on its own line');
    assert.equal(corrigerSource('a.tsx', sortie), sortie);
  });
});

describe('code left alone', () => {
  const sources = [
    "const u = 'http://127.0.0.1:47820/';",
    "const h = '12:30';",
    'const c = a ? b : c;',
    "const css = 'color: red; margin: 0 !important';",
    "const s = 'input:not([disabled]) , a:focus';",
    "import x from './a : b';",
    "console.error('Échec : journal', e);",
    "const r = new RegExp('^Réf. : (.+)$');",
    'const r = /^Réf\\. : (.+)$/;',
    "const o = { 'clé : x': 1 };",
    'const d = \'<path d="M26 122 C82 110 150 113 216 98"/>\';',
    "const t = 'Ex. +225 06 000 00 00';",
    "const m = { exemples: [{ observations: 'rondes ; 5 min' }] };",
    "it('message : texte', () => {});",
    "screen.getByText('Réf. : 12');",
    "await champ.fill('Note : 5 000');",
  ];
  for (const source of sources)
    it(source, () => assert.deepEqual(constatsSource('a.tsx', source), []));
});

describe('C++', () => {
  it('sets the literals shown, not comments, includes, logs or raw strings', () => {
    const source = [
      '#include "a : b.hpp"',
      '// Commentaire : laissé',
      'std::string m = "Sauvegarde introuvable : " + nom;',
      'std::cerr << "Erreur : " << e.what();',
      'std::printf("fermeture : %d ms\\n", n);',
      'auto j = R"({"erreur":"a : b"})";',
      "char c = ':';",
      'auto t = "table « " + nom + " » : ";',
    ].join('\n');
    const sortie = corrigerSource('a.cpp', source);
    const attendu = source
      .replace('"Sauvegarde introuvable : "', `"Sauvegarde introuvable${N}: "`)
      .replace('"table « " + nom + " » : "', `"table «${F}" + nom + "${F}»${N}: "`);
    assert.equal(sortie, attendu);
    assert.deepEqual(constatsSource('a.cpp', sortie), []);
  });
});
