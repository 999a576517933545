// The list tools: CSV import and export, list orientation, alignment mode, preview and blank
// form; on phones they sit in a drawer opened by "Outils".

import { useRef, type ReactNode } from 'react';
import { useDialogue } from '../outils/useDialogue';
import type { OrientationA4 } from '../documents/modele';
import { SelecteurOrientation } from '../documents/orientation-selecteur';
import { INFOBULLE_BOUTON_ALIGNEMENT } from '../documents/reglages-tableau-barre';

export interface ProprietesOutils {
  readonly idModule: string;
  readonly telephone: boolean;
  readonly tiroirOuvert: boolean;
  readonly peutEcrire: boolean;
  readonly listeVide: boolean;
  readonly orientationListe: OrientationA4;
  readonly libelleAlignement: string;
  readonly modeAlignement: boolean;
  /** An output (CSV, blank form) runs: their buttons wait. */
  readonly sortieEnCours?: boolean;
  readonly onTiroir: () => void;
  readonly onImporter: (fichier: File) => void;
  readonly onExporterCsv: () => void;
  readonly onOrientation: (o: OrientationA4) => void;
  readonly onAlignement: () => void;
  readonly onApercu: () => void;
  readonly onFicheVierge: () => void;
}

export function OutilsModule(p: ProprietesOutils) {
  const fichier = useRef<HTMLInputElement>(null);
  const id = p.idModule;
  // On phones every tool closes the drawer once chosen.
  const choisir = (action: () => void) => () => {
    if (p.telephone && p.tiroirOuvert) p.onTiroir();
    action();
  };
  const outils = (
    <div className="riviro-outils" role="group" aria-label="Outils">
      {p.peutEcrire ? (
        <>
          <button
            type="button"
            className="riviro-btn"
            data-testid={`csv-import-${id}`}
            onClick={() => fichier.current?.click()}
          >
            Importer CSV
          </button>
          <input
            ref={fichier}
            type="file"
            accept=".csv,text/csv"
            hidden
            data-testid={`csv-fichier-${id}`}
            onChange={(e) => {
              const choisi = e.target.files?.[0];
              e.target.value = '';
              if (choisi) choisir(() => p.onImporter(choisi))();
            }}
          />
        </>
      ) : null}
      <button
        type="button"
        className="riviro-btn"
        data-testid={`csv-export-${id}`}
        disabled={p.listeVide || p.sortieEnCours}
        onClick={choisir(p.onExporterCsv)}
      >
        CSV
      </button>
      <SelecteurOrientation
        type="liste"
        valeur={p.orientationListe}
        onChanger={(o) => choisir(() => p.onOrientation(o))()}
        compact
        prefixe={`orientation-liste-${id}`}
      />
      <button
        type="button"
        className={p.modeAlignement ? 'riviro-btn riviro-alignement-actif' : 'riviro-btn'}
        aria-pressed={p.modeAlignement}
        title={INFOBULLE_BOUTON_ALIGNEMENT}
        data-testid={`alignement-cellules-${id}`}
        onClick={choisir(p.onAlignement)}
      >
        {p.libelleAlignement}
      </button>
      <button
        type="button"
        className="riviro-btn"
        data-testid={`apercu-${id}`}
        disabled={p.listeVide}
        onClick={choisir(p.onApercu)}
      >
        Aperçu
      </button>
      <button
        type="button"
        className="riviro-btn"
        data-testid={`fiche-vierge-${id}`}
        disabled={p.sortieEnCours}
        onClick={choisir(p.onFicheVierge)}
      >
        Fiche vierge
      </button>
    </div>
  );
  if (!p.telephone) return outils;
  return (
    <div className="riviro-outils-tiroir">
      <button
        type="button"
        className="riviro-btn"
        data-testid="btn-outils-mobile"
        aria-expanded={p.tiroirOuvert}
        onClick={p.onTiroir}
      >
        Outils {p.tiroirOuvert ? '▴' : '▾'}
      </button>
      {p.tiroirOuvert ? <TiroirOutils surFermer={p.onTiroir}>{outils}</TiroirOutils> : null}
    </div>
  );
}

/** The phone's open tools drawer: focus moves into it, Escape closes it back onto "Outils". */
function TiroirOutils(p: { surFermer(): void; children: ReactNode }) {
  const racine = useDialogue<HTMLDivElement>(p.surFermer, { piege: false, inerte: false });
  return <div ref={racine}>{p.children}</div>;
}
