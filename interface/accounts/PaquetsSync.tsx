// The synchronisation package buttons of the team screen: export to a file, import a chosen
// file (its conflicts go to the shell's pending list), with progress while an import runs.

import { useRef, useState } from 'react';
import { importerPaquet, exporterPaquet } from './sync';
import type { ConflitSync } from '../magasin/conflit-sync';

export interface ProprietesPaquetsSync {
  /** The device short identifier written into packages. */
  identifiantCourt: string;
  utilisateur: string;
  /** Shows a message in the team screen's line. */
  signaler(message: string): void;
  /** Appends new conflicts to the pending list. */
  surConflits(conflits: ConflitSync[]): void;
  /** Called after an import, whatever its outcome, so that counts are redone. */
  surRecompter?(): void;
}

export function PaquetsSync(p: ProprietesPaquetsSync) {
  const [enCours, setEnCours] = useState<'export' | 'import' | null>(null);
  const [avancement, setAvancement] = useState({ faites: 0, total: 0 });
  const [imports, setImports] = useState(0);
  const choix = useRef<HTMLInputElement>(null);

  async function exporter() {
    if (enCours) return;
    setEnCours('export');
    try {
      p.signaler((await exporterPaquet(p.identifiantCourt)).message);
    } finally {
      setEnCours(null);
    }
  }

  async function importer(fichier: File | undefined) {
    if (choix.current) choix.current.value = '';
    if (!fichier || enCours) return;
    setEnCours('import');
    setAvancement({ faites: 0, total: 0 });
    try {
      let texte: string;
      try {
        texte = await fichier.text();
      } catch {
        texte = '';
      }
      const r = await importerPaquet(
        texte,
        p.utilisateur,
        (faites, total) => setAvancement({ faites, total }),
        p.identifiantCourt,
      );
      if (r.conflits.length > 0) p.surConflits(r.conflits);
      p.surRecompter?.();
      p.signaler(r.message);
    } finally {
      setEnCours(null);
      setImports((n) => n + 1);
    }
  }

  return (
    <div className="riviro-paquets-sync" data-testid="paquets-sync" data-imports={imports}>
      <div className="riviro-parametres-actions">
        <button
          type="button"
          className="riviro-btn riviro-btn-secondaire"
          data-testid="exporter-paquet"
          disabled={enCours !== null}
          onClick={() => void exporter()}
        >
          Exporter paquet sync (.json)
        </button>
        <button
          type="button"
          className="riviro-btn riviro-btn-secondaire"
          data-testid="importer-paquet"
          disabled={enCours !== null}
          onClick={() => choix.current?.click()}
        >
          Importer paquet sync (.json)
        </button>
        <input
          ref={choix}
          type="file"
          accept="application/json"
          hidden
          data-testid="fichier-paquet"
          onChange={(e) => void importer(e.target.files?.[0])}
        />
      </div>
      {enCours === 'import' && (
        <p role="status" data-testid="avancement-paquet">
          <progress
            max={avancement.total || undefined}
            value={avancement.total ? avancement.faites : undefined}
          />{' '}
          Import en cours : {avancement.faites} / {avancement.total} fiche(s)…
        </p>
      )}
    </div>
  );
}
