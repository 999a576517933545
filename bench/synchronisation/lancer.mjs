// Backup, synchronisation package and CSV import benchmark in headless Chromium, on the test
// host's page: every figure beside a bare bulk write of the same records measured in the same
// run. Prints the figures; asserts nothing.
//   node bench/synchronisation/lancer.mjs [--par-module 10000] [--csv 5000]
import path from 'node:path';
import { parseArgs } from 'node:util';
import { fileURLToPath } from 'node:url';
import { demarrerHote } from '../../e2e/outils/hote.mjs';
import { lancerNavigateur } from '../../e2e/outils/navigateur.mjs';
import { construirePaquet } from '../../e2e/magasin/paquet.mjs';

const { values } = parseArgs({
  options: {
    'par-module': { type: 'string', default: '10000' },
    csv: { type: 'string', default: '5000' },
  },
});
const PAR_MODULE = Number(values['par-module']);
const CSV = Number(values.csv);

const ms = (x) => `${(x / 1000).toFixed(2)} s`;
const ratio = (a, b) => (a / b).toFixed(2);
const mo = (octets) => `${(octets / 1e6).toFixed(1)} Mo`;

const ici = path.dirname(fileURLToPath(import.meta.url));
const code = await construirePaquet(path.join(ici, 'mesures.ts'));

const hote = await demarrerHote();
const navigateur = await lancerNavigateur();
try {
  const page = navigateur.page;
  page.setDefaultTimeout(0);
  await page.goto(hote.url, { waitUntil: 'load' });
  await page.evaluate(code);
  const jouer = (nom, ...args) =>
    page.evaluate(([n, a]) => window.riviroBenchSync[n](...a), [nom, args]);

  const total = await jouer('preparer', PAR_MODULE);
  console.log(`Sauvegardes, paquets et import CSV — Chromium headless, ${total} fiches`);

  const nu1 = await jouer('ecritureNue', 'bench_sync_nu1');
  console.log(`écriture nue (bulkPut par table, une transaction) : ${ms(nu1)}`);

  const s = await jouer(
    'sauvegardeRestauration',
    'bench_sync_sauvegarde',
    'bench_sync_restauration',
  );
  console.log(
    `dérivation de clé PBKDF2 600 000 : ${ms(s.derivation)}\n` +
      `lecture des tables depuis IndexedDB (au démarrage de l'application) : ${ms(s.lectureFroide)}\n` +
      `sauvegarde hors dérivation, copies en mémoire, voie du bureau (JSON, AES-GCM, parties de ` +
      `l'enveloppe en base64 pour l'hôte) : ${ms(s.sauvegardeBureau)} (cible < 5 s), ` +
      `${mo(s.pourHote)} de base64 pour l'hôte\n` +
      `même sauvegarde, texte de l'enveloppe écrit par la page puis base64 (mobile, navigateur) : ` +
      `${ms(s.sauvegarde)}, fichier ${mo(s.octets)}\n` +
      `  étapes (base rouverte) : lecture des tables ${ms(s.etapes.lecture)}, JSON fiche par ` +
      `fiche en octets ${ms(s.etapes.json)} (${mo(s.etapes.clair)} ; texte entier puis ` +
      `encodage ${ms(s.etapes.jsonEntier)}, mêmes octets : ${s.etapes.memesOctets}), ` +
      `AES-GCM ${ms(s.etapes.chiffrement)} ; ` +
      `parties pour l'hôte ${ms(s.etapes.parties)} (${mo(s.etapes.pourHote)}) ; ou texte de ` +
      `l'enveloppe ${ms(s.etapes.texte)} et base64 ${ms(s.etapes.base64)}\n` +
      `sauvegarde automatique hors dérivation (construction, déchiffrement de contrôle, ` +
      `empreinte, écriture, rotation ; disque et pont exclus) : ${ms(s.auto.ms)}, ` +
      `${s.auto.fiches} fiches ` +
      `(hôte simulé ${ms(s.auto.hoteMs)} exclu ; tables lues avant, ${ms(s.auto.lecture)})\n` +
      `restauration dans un profil vide (dérivation comprise) : ${ms(s.restauration)}, ${s.fiches} fiches, ` +
      `ratio / écriture nue ${ratio(s.restauration, nu1)} (cible ≤ 1.3) ; ` +
      `sans la dérivation ${ratio(s.restauration - s.derivation, nu1)} ; tables identiques : ${s.identique}`,
  );

  const nu2 = await jouer('ecritureNue', 'bench_sync_nu2');
  const p = await jouer('paquet', 'bench_sync_source', 'bench_sync_cible');
  console.log(
    `écriture nue (second tour) : ${ms(nu2)}\n` +
      `export du paquet (lecture, JSON indenté, base64) : ${ms(p.exportMs)}, ${mo(p.octets)}\n` +
      `import du paquet dans un profil vide : ${ms(p.importMs)}, ratio / écriture nue ` +
      `${ratio(p.importMs, nu2)} (cible ≤ 1.3) ; tables identiques : ${p.identique}\n` +
      `  message : ${p.message}`,
  );

  const c = await jouer('csv', 'bench_sync_csv', 'bench_sync_csv_nu', CSV);
  console.log(
    `import CSV de ${CSV} lignes : ${ms(c.importMs)} ; écriture nue des ${c.fiches} fiches et ` +
      `${c.entrees} entrées de journal : ${ms(c.nuMs)} ; ratio ${ratio(c.importMs, c.nuMs)} ` +
      `(cible ≤ 1.5)\n  message : ${c.message}`,
  );
} finally {
  await navigateur.fermer();
  await hote.arreter();
}
