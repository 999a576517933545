import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { App } from './shell/App';
import { chargerMoteurPdf } from './documents/moteurPdf';
import { recevoirRelais } from './collaboration/serveur-deplace';

// A phone that followed the collaboration server to its new address takes its session first.
recevoirRelais();

const racine = document.getElementById('root');
if (racine) {
  createRoot(racine).render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
}

// Until the document screens exist, the PDF engine is reachable from the page itself so that
// the build emits its on-demand chunks and the tests can check that nothing loads it early.
(globalThis as { riviroChargerMoteurPdf?: typeof chargerMoteurPdf }).riviroChargerMoteurPdf =
  chargerMoteurPdf;
