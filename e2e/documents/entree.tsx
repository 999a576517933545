// A small page for the browser tests of the documents: the "Exporter PDF" action of a record
// sheet with its status line, the output flows, and the A4 preview mounted on demand.

import { useState } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { structureParDefaut } from '../../interface/domaine/structure';
import { moduleParId } from '../../interface/domaine/catalogue';
import type { Fiche } from '../../interface/domaine/types';
import { Apercu } from '../../interface/documents/Apercu';
import { composerDocumentA4 } from '../../interface/documents/composition';
import type { DocumentA4, OrientationA4 } from '../../interface/documents/modele';
import { reglagesParDefaut } from '../../interface/documents/reglages-tableau';
import * as sorties from '../../interface/documents/sorties';
import {
  exporterPdfA4,
  messageAvecOrientation,
  nomExportPdf,
} from '../../interface/documents/sorties-documents';

const module1 = moduleParId('module1')!;
const structure = { ...structureParDefaut(), nomOrganisme: 'Garde Plus Sécurité' };

function ficheExemple(): Fiche {
  const valeurs = module1.exemples[0] ?? {};
  return {
    id: '3f1c2a9e-0000-4000-8000-000000000001',
    op_uuid: '3f1c2a9e-0000-4000-8000-000000000002',
    version_enregistrement: 1,
    cree_le: '2026-03-01T08:00:00.000Z',
    modifie_le: '2026-03-01T08:00:00.000Z',
    est_exemple: false,
    est_formation: false,
    ...valeurs,
  } as Fiche;
}

function documentFiche(orientation: OrientationA4): DocumentA4 {
  return composerDocumentA4(
    module1,
    [ficheExemple()],
    module1.objetCentral,
    orientation,
    'fiche',
    reglagesParDefaut(),
    structure.devise,
    structure,
  );
}

/** A statement of n rows with a totals row, as the preview receives it. */
function etat(lignes: number): DocumentA4 {
  return {
    titre: `État — ${module1.nom}`,
    dateDocument: '12/03/2026',
    structure,
    entetes: ['N° contrat', 'Client', 'Site', 'Montant'],
    lignes: Array.from({ length: lignes }, (_, i) => [
      `CT-${String(i + 1).padStart(3, '0')}`,
      `Client ${i + 1}`,
      `Site ${i + 1}`,
      '185 000 FCFA',
    ]),
    ligneTotaux: [`TOTAL (${lignes})`, '', '', `${lignes * 185} 000 FCFA`],
    alignements: ['center', 'left', 'left', 'right'],
    signable: true,
  };
}

function FicheTest() {
  const [message, setMessage] = useState('');
  const exporter = async () => {
    const orientation: OrientationA4 = 'portrait';
    try {
      const { resultat } = await exporterPdfA4(
        documentFiche(orientation),
        nomExportPdf(module1.id, orientation),
      );
      setMessage(messageAvecOrientation(resultat.message, orientation));
    } catch (erreur) {
      setMessage(`Erreur export PDF : ${String(erreur)}`);
    }
  };
  return (
    <main style={{ padding: 16 }}>
      <button type="button" data-testid="pdf-module1" onClick={() => void exporter()}>
        Exporter PDF
      </button>
      <p data-testid="message-info-module">{message}</p>
    </main>
  );
}

let racineApercu: Root | null = null;

function ouvrirApercu(lignes: number, orientation: OrientationA4 = 'portrait') {
  const hote = document.createElement('div');
  document.body.appendChild(hote);
  racineApercu = createRoot(hote);
  const fermer = () => {
    window.riviroFermetures += 1;
    racineApercu?.unmount();
    hote.remove();
  };
  const Etat = () => {
    const [o, setO] = useState(orientation);
    return (
      <Apercu
        document={etat(lignes)}
        orientation={o}
        typeDocument="liste"
        onChangerOrientation={setO}
        onImprimer={() => undefined}
        onTelechargerPdf={() => undefined}
        onFermer={fermer}
      />
    );
  };
  racineApercu.render(<Etat />);
}

declare global {
  interface Window {
    riviroDocuments: unknown;
    riviroFermetures: number;
    riviroEchappements: number;
  }
}

window.riviroFermetures = 0;
window.riviroEchappements = 0;
window.addEventListener('keydown', (e) => {
  if (e.key === 'Escape') window.riviroEchappements += 1;
});
window.riviroDocuments = { ...sorties, ouvrirApercu };

const racine = document.getElementById('racine-test');
if (racine) createRoot(racine).render(<FicheTest />);
