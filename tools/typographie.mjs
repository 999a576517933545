#!/usr/bin/env node
// French typography of the texts the program shows: the spaces that must not break.
//
//   node tools/typographie.mjs [--corriger] [fichier...]
//
// Without files it looks at every tracked source of interface/ (tests aside) and the host's
// C++ sources (src/, the test host in tools/). Each finding is printed as "file:line:col" with
// the text around it; the exit code is 1 when there is one. With --corriger the files are
// rewritten in place (running it twice changes nothing more).
//
// The rules, for the texts we write (labels, messages, titles, aria-labels, documents):
//   - U+00A0 (no-break space) before ":";
//   - U+202F (narrow no-break space) before ";", "!", "?", after "«" and before "»";
//   - U+00A0 after "N°" / "n°";
//   - U+00A0 between a number and its unit ("10 minutes", "256 Mo", "50 %", "6 chiffres"),
//     U+202F between groups of three digits ("5 000 caractères").
// Amounts built by formatMontant already carry these spaces. The rules only replace a space
// that is there: "a: b" or "http://" are left as they are.
//
// Looked at: string literals, template literal parts and JSX text (TypeScript's parser); in
// C++, the "..." literals outside comments, raw strings and preprocessor lines. Left alone,
// because they are not the program's prose: import paths, regular expressions and their
// sources, CSS selectors, object keys, class names and other code-like JSX attributes, the
// example records (data, like what a user types), developers' output (console.*, std::cerr,
// printf). In tests, also the names of test cases, text typed into fields and Testing Library
// queries. CSV headers keep plain spaces: the CSV writer turns these spaces back (enteteCsv).

import fs from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import ts from 'typescript';

const NBSP = '\u00a0';
const FINE = '\u202f';
const ESPACE = '[ \u00a0\u202f]';

// Units written after a number by hand. The first ones are also recognised at the start of a
// template part that follows an interpolation (`${n} minutes`), where the number cannot be
// seen; the short ones only after digits.
const UNITES_APRES_EXPRESSION = [
  '%',
  'FCFA',
  'Ko',
  'Mo',
  'Go',
  'Kio',
  'Mio',
  'Gio',
  'octets?',
  'minutes?',
  'secondes?',
  'heures?',
  'jours?',
  'semaines?',
  'caractères?',
  'chiffres?',
  'px',
  'dp',
];
const UNITES = [
  ...UNITES_APRES_EXPRESSION,
  'CDF',
  'XOF',
  '€',
  'ms',
  's',
  'min',
  'h',
  'mois',
  'ans?',
  'mm',
  'cm',
  'km',
];
const FIN_UNITE = '(?![\\p{L}\\p{N}_])';

// After a sign of prose comes white space, a closing mark, an escape or the end of the text
// (or of the template part): "a ? b" is prose, "?x=1" and " !important" are not.
const APRES_SIGNE = `(?=[\\s"'’)\\]}»…,.\\\\]|$)`;
/** Each rule: a regular expression whose group 1 is the space to set, and the space it wants. */
const REGLES = [
  {
    nom: 'espace avant « : »',
    re: new RegExp(`(?<=\\S)(${ESPACE}+):${APRES_SIGNE}`, 'gu'),
    espace: NBSP,
  },
  { nom: 'espace avant « : »', re: new RegExp(`^(${ESPACE}+):${APRES_SIGNE}`, 'gu'), espace: NBSP },
  {
    nom: 'espace avant « ; ! ? »',
    re: new RegExp(`(?<=\\S|^)(${ESPACE}+)[;!?]+${APRES_SIGNE}`, 'gu'),
    espace: FINE,
  },
  { nom: 'espace après « « »', re: new RegExp(`«(${ESPACE}+)`, 'gu'), espace: FINE },
  { nom: 'espace avant « » »', re: new RegExp(`(?<=\\S|^)(${ESPACE}+)»`, 'gu'), espace: FINE },
  {
    nom: 'espace après « N° »',
    re: new RegExp(`(?<![\\p{L}])[Nn]°(${ESPACE}+)(?=\\S|$)`, 'gu'),
    espace: NBSP,
  },
  {
    nom: 'espace entre un nombre et son unité',
    re: new RegExp(`(?<=\\d)(${ESPACE}+)(?:${UNITES.join('|')})${FIN_UNITE}`, 'gu'),
    espace: NBSP,
  },
  {
    nom: 'espace entre un nombre et son unité',
    re: new RegExp(`^(${ESPACE}+)(?:${UNITES_APRES_EXPRESSION.join('|')})${FIN_UNITE}`, 'gu'),
    espace: NBSP,
    apresExpression: true,
  },
  {
    nom: 'espace entre les milliers',
    re: new RegExp(
      `(?<![\\p{L}\\d.,:/-]|(?<!\\p{L})\\d+${ESPACE})\\d{1,3}((?:${ESPACE}\\d{3})+)(?![\\d.,:/]\\d|\\d|${ESPACE}\\d)`,
      'gu',
    ),
    espace: FINE,
    milliers: true,
  },
];

/**
 * Calls whose string arguments are not shown to anyone; in tests, the names of test cases, the
 * text typed into fields and the Testing Library queries (they compare with the page's white
 * space folded to plain spaces).
 */
const APPELS_IGNORES =
  /^(console\.\w+|(new )?RegExp|\w+\.(querySelector|querySelectorAll|matches|closest)|require|import|(\w+\.)?(get|find|query)(All)?By(Text|LabelText|PlaceholderText|Title|DisplayValue|AltText)|\w+\.(fill|type|pressSequentially|selectOption)|(it|describe|test)(\.\w+)?)$/;

/**
 * The findings in one piece of text: [{debut, fin, attendu, nom}], offsets in the text.
 * `debutApresExpression`: the text directly follows an interpolation.
 */
export function constats(texte, debutApresExpression = false) {
  const res = [];
  for (const regle of REGLES) {
    if (regle.apresExpression && !debutApresExpression) continue;
    regle.re.lastIndex = 0;
    for (const m of texte.matchAll(regle.re)) {
      if (regle.milliers) {
        // Every space between the groups, in the digits matched.
        const groupes = m[1];
        const debutGroupes = m.index + m[0].length - groupes.length;
        for (let i = 0; i < groupes.length; i++) {
          const c = groupes[i];
          if (/[ \u00a0\u202f]/.test(c) && c !== regle.espace)
            res.push({
              debut: debutGroupes + i,
              fin: debutGroupes + i + 1,
              attendu: regle.espace,
              nom: regle.nom,
            });
        }
        continue;
      }
      const espaces = m[1];
      if (espaces === regle.espace) continue;
      const debut = m.index + m[0].indexOf(espaces);
      res.push({ debut, fin: debut + espaces.length, attendu: regle.espace, nom: regle.nom });
    }
  }
  // One change per place: two rules cannot want the same space.
  res.sort((a, b) => a.debut - b.debut);
  return res.filter((c, i) => i === 0 || c.debut >= res[i - 1].fin);
}

/** JSX text: a line break and its indent before a sign are the space the reader sees. */
function constatsJsx(texte) {
  const replie = [];
  // Offsets of the folded text back into the source: each run of white space with a line
  // break folds to one space, as React renders it.
  const origines = [];
  // A run at either end of the text that holds a line break is not rendered at all.
  const re = /[ \t]*\r?\n\s*/g;
  let dernier = 0;
  for (const m of texte.matchAll(re)) {
    for (let i = dernier; i < m.index; i++) {
      replie.push(texte[i]);
      origines.push([i, i + 1]);
    }
    if (m.index > 0 && m.index + m[0].length < texte.length) {
      replie.push(' ');
      origines.push([m.index, m.index + m[0].length]);
    }
    dernier = m.index + m[0].length;
  }
  for (let i = dernier; i < texte.length; i++) {
    replie.push(texte[i]);
    origines.push([i, i + 1]);
  }
  const plat = replie.join('');
  return constats(plat, false)
    .filter((c) => c.debut < origines.length)
    .map((c) => ({ ...c, debut: origines[c.debut][0], fin: origines[c.fin - 1][1] }));
}

function nomAppel(expr) {
  if (ts.isIdentifier(expr)) return expr.text;
  if (ts.isPropertyAccessExpression(expr)) {
    const gauche = ts.isIdentifier(expr.expression)
      ? expr.expression.text
      : ts.isPropertyAccessExpression(expr.expression)
        ? expr.expression.name.text
        : 'x';
    return `${gauche}.${expr.name.text}`;
  }
  return '';
}

/** Whether a literal sits where its text is code, not prose. */
function horsProse(noeud) {
  for (let p = noeud.parent, enfant = noeud; p; enfant = p, p = p.parent) {
    if (ts.isImportDeclaration(p) || ts.isExportDeclaration(p) || ts.isImportTypeNode(p))
      return true;
    if (ts.isPropertyAssignment(p) && p.name === enfant) return true;
    // The examples' records are data, like what a user types, not the program's texts.
    if (ts.isPropertyAssignment(p) && p.name.getText() === 'exemples') return true;
    if (ts.isCallExpression(p) || ts.isNewExpression(p)) {
      const nom = (ts.isNewExpression(p) ? 'new ' : '') + nomAppel(p.expression);
      if (APPELS_IGNORES.test(nom) || APPELS_IGNORES.test(nomAppel(p.expression))) return true;
    }
    if (ts.isTaggedTemplateExpression(p)) return true;
    if (ts.isJsxAttribute(p)) {
      const nom = p.name.getText();
      if (/^(className|class|style|href|src|id|key|type|name|htmlFor|data-[\w-]+)$/.test(nom))
        return true;
      return false;
    }
    if (ts.isBlock(p) || ts.isSourceFile(p) || ts.isFunctionLike(p)) return false;
  }
  return false;
}

/** Findings in a TypeScript file: [{debut, fin, attendu, nom}], offsets in the source. */
function constatsTs(fichier, source) {
  const ast = ts.createSourceFile(
    fichier,
    source,
    ts.ScriptTarget.Latest,
    true,
    fichier.endsWith('.tsx')
      ? ts.ScriptKind.TSX
      : /\.m?js$/.test(fichier)
        ? ts.ScriptKind.JS
        : ts.ScriptKind.TS,
  );
  const res = [];
  const ajouter = (debutTexte, texte, trouves) => {
    for (const c of trouves)
      res.push({ ...c, debut: debutTexte + c.debut, fin: debutTexte + c.fin, extrait: texte });
  };
  const visiter = (noeud) => {
    if (ts.isStringLiteral(noeud) || ts.isNoSubstitutionTemplateLiteral(noeud)) {
      if (!horsProse(noeud)) {
        const debut = noeud.getStart(ast) + 1;
        const brut = source.slice(debut, noeud.end - 1);
        ajouter(debut, brut, constats(brut));
      }
    } else if (ts.isTemplateExpression(noeud)) {
      if (!horsProse(noeud)) {
        const parties = [noeud.head, ...noeud.templateSpans.map((s) => s.literal)];
        parties.forEach((partie, i) => {
          const debut = partie.getStart(ast) + (i === 0 ? 1 : 1);
          const fin = partie.end - (ts.isTemplateTail(partie) ? 1 : 2);
          const brut = source.slice(debut, fin);
          ajouter(debut, brut, constats(brut, i > 0));
        });
      }
    } else if (ts.isJsxText(noeud)) {
      const debut = noeud.pos;
      const brut = source.slice(debut, noeud.end);
      ajouter(debut, brut, constatsJsx(brut));
    }
    ts.forEachChild(noeud, visiter);
  };
  visiter(ast);
  return res;
}

/** Findings in a C++ file: its "..." literals outside comments, #include and log lines. */
function constatsCpp(source) {
  const res = [];
  const re =
    /\/\/[^\n]*|\/\*[\s\S]*?\*\/|R"([^(\s]*)\([\s\S]*?\)\1"|'(?:\\.|[^'\\\n])*'|"((?:\\.|[^"\\\n])*)"/g;
  for (const m of source.matchAll(re)) {
    if (m[2] === undefined) continue;
    const debutLigne = source.lastIndexOf('\n', m.index) + 1;
    const ligne = source.slice(debutLigne, source.indexOf('\n', m.index));
    if (/^\s*#/.test(ligne)) continue;
    if (/std::(cerr|clog)|g_(printerr|warning|message|debug)|\bf?printf\s*\(/.test(ligne)) continue;
    const debut = m.index + 1;
    for (const c of constats(m[2]))
      res.push({ ...c, debut: debut + c.debut, fin: debut + c.fin, extrait: m[2] });
  }
  return res;
}

function fichiersParDefaut() {
  const suivis = execFileSync('git', ['ls-files', 'interface', 'src', 'tools'], {
    encoding: 'utf8',
  }).split('\n');
  const montres = (f) =>
    (/^interface\/.*\.(ts|tsx)$/.test(f) && !/\.(test|d)\.tsx?$/.test(f)) ||
    /^src\/.*\.(cpp|hpp)$/.test(f) ||
    /^tools\/hote_test.*\.(cpp|hpp)$/.test(f);
  return suivis.filter(montres);
}

/** The findings in a file's source, in order; none for a kind of file it does not read. */
export function constatsSource(fichier, source) {
  const trouves = /\.(cpp|hpp|h|cc)$/.test(fichier)
    ? constatsCpp(source)
    : /\.(ts|tsx|mts|mjs)$/.test(fichier)
      ? constatsTs(fichier, source)
      : [];
  return trouves.sort((a, b) => a.debut - b.debut);
}

/** The source with every finding set right. */
export function corrigerSource(fichier, source) {
  let sortie = source;
  for (const c of constatsSource(fichier, source).reverse())
    sortie = sortie.slice(0, c.debut) + c.attendu + sortie.slice(c.fin);
  return sortie;
}

function principal() {
  const args = process.argv.slice(2);
  const corrige = args.includes('--corriger');
  const donnes = args.filter((a) => a !== '--corriger');
  const fichiers = donnes.length ? donnes : fichiersParDefaut();
  let total = 0;
  let modifies = 0;
  for (const fichier of fichiers) {
    if (!fs.existsSync(fichier)) continue;
    const source = fs.readFileSync(fichier, 'utf8');
    const trouves = constatsSource(fichier, source);
    if (!trouves.length) continue;
    total += trouves.length;
    if (corrige) {
      fs.writeFileSync(fichier, corrigerSource(fichier, source));
      modifies++;
      continue;
    }
    for (const c of trouves) {
      const avant = source.slice(0, c.debut);
      const ligne = avant.split('\n').length;
      const colonne = c.debut - avant.lastIndexOf('\n');
      const contexte = source
        .slice(Math.max(0, c.debut - 30), c.fin + 30)
        .replace(/\n/g, '⏎')
        .replace(/\u00a0/g, '⍽')
        .replace(/\u202f/g, '·');
      console.log(`${path.normalize(fichier)}:${ligne}:${colonne}: ${c.nom} : …${contexte}…`);
    }
  }
  if (corrige) {
    console.log(`${total} espace(s) corrigée(s) dans ${modifies} fichier(s)`);
    return 0;
  }
  console.log(
    total
      ? `${total} espace(s) à rendre insécable(s) ; node tools/typographie.mjs --corriger les pose`
      : `Typographie : ${fichiers.length} fichiers, aucune espace sécable à corriger`,
  );
  return total ? 1 : 0;
}

if (process.argv[1]?.endsWith('typographie.mjs')) process.exit(principal());
