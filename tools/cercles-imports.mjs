#!/usr/bin/env node
// Finds import circles in interface/: between files (type-only imports, re-exports and
// import() included, resolved as the type checker resolves them) and between the folders
// those files sit in. Prints each circle and exits 1 when there is one.
//
//   node tools/cercles-imports.mjs [folder]   (interface by default)

import fs from 'node:fs';
import path from 'node:path';
import ts from 'typescript';

const racine = path.resolve(process.argv[2] ?? 'interface');
const config = ts.readConfigFile(path.resolve('tsconfig.json'), ts.sys.readFile);
const options = ts.parseJsonConfigFileContent(config.config ?? {}, ts.sys, process.cwd()).options;

const fichiers = fs
  .readdirSync(racine, { recursive: true })
  .filter((f) => /\.(ts|tsx)$/.test(f) && !f.endsWith('.d.ts'))
  .map((f) => path.join(racine, f));

/** Every interface file a file imports. */
function importsDe(fichier) {
  const { importedFiles } = ts.preProcessFile(fs.readFileSync(fichier, 'utf8'), true, true);
  const cibles = new Set();
  for (const { fileName } of importedFiles) {
    if (!fileName.startsWith('.')) continue;
    const r = ts.resolveModuleName(fileName, fichier, options, ts.sys).resolvedModule;
    const cible = r?.resolvedFileName && path.resolve(r.resolvedFileName);
    if (cible && cible.startsWith(racine + path.sep) && /\.(ts|tsx)$/.test(cible))
      cibles.add(cible);
  }
  return cibles;
}

/** Tarjan's strongly connected components with more than one member, or a member importing itself. */
function cercles(graphe) {
  let indice = 0;
  const pile = [];
  const surPile = new Set();
  const num = new Map();
  const bas = new Map();
  const res = [];
  const visiter = (v) => {
    num.set(v, indice);
    bas.set(v, indice++);
    pile.push(v);
    surPile.add(v);
    for (const w of graphe.get(v) ?? []) {
      if (!num.has(w)) {
        visiter(w);
        bas.set(v, Math.min(bas.get(v), bas.get(w)));
      } else if (surPile.has(w)) bas.set(v, Math.min(bas.get(v), num.get(w)));
    }
    if (bas.get(v) === num.get(v)) {
      const comp = [];
      let w;
      do {
        w = pile.pop();
        surPile.delete(w);
        comp.push(w);
      } while (w !== v);
      if (comp.length > 1 || graphe.get(v)?.has(v)) res.push(comp.sort());
    }
  };
  for (const v of graphe.keys()) if (!num.has(v)) visiter(v);
  return res;
}

const parFichier = new Map(fichiers.map((f) => [f, importsDe(f)]));
const dossier = (f) => {
  const rel = path.relative(racine, f).split(path.sep);
  return rel.length > 1 ? rel[0] : '.';
};
const parDossier = new Map();
const exemples = new Map();
for (const [f, cibles] of parFichier)
  for (const c of cibles) {
    const a = dossier(f);
    const b = dossier(c);
    if (a === b) continue;
    if (!parDossier.has(a)) parDossier.set(a, new Set());
    parDossier.get(a).add(b);
    if (!exemples.has(`${a}>${b}`))
      exemples.set(`${a}>${b}`, `${path.relative(racine, f)} -> ${path.relative(racine, c)}`);
  }

const nom = (f) => path.relative(racine, f);
const entreFichiers = cercles(parFichier);
const entreDossiers = cercles(parDossier);
for (const c of entreFichiers) console.log(`Cercle entre fichiers : ${c.map(nom).join(' <-> ')}`);
for (const c of entreDossiers) {
  const liens = [];
  for (const a of c)
    for (const b of c) if (parDossier.get(a)?.has(b)) liens.push(exemples.get(`${a}>${b}`));
  console.log(`Cercle entre dossiers : ${c.join(' <-> ')} (${liens.join(' ; ')})`);
}
const aretes = [...parFichier.values()].reduce((n, s) => n + s.size, 0);
console.log(
  `${fichiers.length} fichiers, ${aretes} imports : ${entreFichiers.length} cercle(s) entre fichiers, ${entreDossiers.length} entre dossiers`,
);
process.exit(entreFichiers.length || entreDossiers.length ? 1 : 0);
