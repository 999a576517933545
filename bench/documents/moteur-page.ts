// In the benchmark page, the PDF engine comes from the application itself: its own on-demand
// loader fetches the engine and font chunks from the host, exactly as in the application.

import type { MoteurPdf } from '../../interface/documents/moteurPdf';

export function chargerMoteurPdf(): Promise<MoteurPdf> {
  const charger = (window as { riviroChargerMoteurPdf?: () => Promise<MoteurPdf> })
    .riviroChargerMoteurPdf;
  if (!charger) return Promise.reject(new Error('riviroChargerMoteurPdf absent de la page'));
  return charger();
}
