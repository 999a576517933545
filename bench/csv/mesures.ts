// Page side of the CSV benchmark: export of a large visible list through the real save flow
// (host command included), and import of a large file through the real save path with a
// progress bar drawn in the page while it runs. Exposed as window.riviroBenchCsv.

import { moduleParId } from '../../interface/domaine/catalogue';
import { texteCsv } from '../../interface/domaine/csv';
import { exporterCsv, importerCsv } from '../../interface/module/operations-csv';
import { configurerMagasin, enregistrerFiche, lireTable } from '../../interface/magasin/store';
import { magasin } from '../../interface/magasin/store-base';
import { fichesGenerees } from '../magasin/donnees';

const module1 = moduleParId('module1')!;

/** Records of module1 as a visible list; every tenth one has a multi-line observation. */
function listeVisible(nombre: number) {
  return fichesGenerees(module1, nombre).map((f, i) =>
    i % 10 === 0 ? { ...f, observations: `Relève 06h ; "main courante"\nRonde ${i}` } : f,
  );
}

/** Frames painted while a task runs: their count and the longest gap between two of them. */
function suivreImages() {
  let actif = true;
  let nombre = 0;
  let ecartMax = 0;
  let derniere = performance.now();
  const image = (t: number) => {
    if (!actif) return;
    nombre += 1;
    ecartMax = Math.max(ecartMax, t - derniere);
    derniere = t;
    requestAnimationFrame(image);
  };
  requestAnimationFrame(image);
  return () => {
    actif = false;
    return { images: nombre, ecartMaxMs: ecartMax };
  };
}

function barreProgression(): { barre: HTMLProgressElement; texte: HTMLElement } {
  document.getElementById('bench-csv')?.remove();
  const bloc = document.createElement('div');
  bloc.id = 'bench-csv';
  const barre = document.createElement('progress');
  const texte = document.createElement('span');
  bloc.append(barre, texte);
  document.body.append(bloc);
  return { barre, texte };
}

const bench = {
  /** The file text alone, then the whole export (text, base64, host command writing it). */
  async exporter(nombre: number) {
    const fiches = listeVisible(nombre);
    const t0 = performance.now();
    const texte = texteCsv(module1, fiches);
    const t1 = performance.now();
    const resultat = await exporterCsv(module1, fiches);
    const t2 = performance.now();
    return { texteMs: t1 - t0, totalMs: t2 - t1, octets: texte.length, ...resultat };
  },

  /**
   * The store's own cost for the same lines: `nombre` sequential enregistrerFiche of the
   * records the import would build, in a fresh database, without CSV. Milliseconds per line.
   */
  async enregistrementsNus(nom: string, nombre: number) {
    configurerMagasin({ nom });
    await magasin().open();
    const fiches = listeVisible(nombre).map(({ id: _id, op_uuid: _op, ...valeurs }) => valeurs);
    const debut = performance.now();
    for (const fiche of fiches) await enregistrerFiche(module1.table, fiche, 'bench');
    const duree = performance.now() - debut;
    configurerMagasin();
    return duree / nombre;
  },

  /**
   * Imports `nombre` lines (exported from generated records) into an empty database, every
   * line through enregistrerFiche with its journal entry. The progress callback updates a
   * progress bar; the frames painted meanwhile show it moving.
   */
  async importer(nom: string, nombre: number) {
    configurerMagasin({ nom });
    await magasin().open();
    const fichier = new Blob([texteCsv(module1, listeVisible(nombre))], { type: 'text/csv' });
    const { barre, texte } = barreProgression();
    const vues: string[] = [];
    const progression = (faites: number, total: number) => {
      barre.max = total;
      barre.value = faites;
      texte.textContent = `Import CSV : ${faites} / ${total}`;
      vues.push(texte.textContent);
    };
    const arreter = suivreImages();
    const debut = performance.now();
    const resultat = await importerCsv(fichier, {
      module: module1,
      peutEcrire: true,
      utilisateur: 'bench',
      formation: false,
      progression,
    });
    const duree = performance.now() - debut;
    const images = arreter();
    const enTable = (await lireTable(module1.table)).length;
    configurerMagasin();
    return { duree, ...images, mises: vues.length, derniere: vues.at(-1), enTable, ...resultat };
  },
};

Object.assign(window, { riviroBenchCsv: bench });
