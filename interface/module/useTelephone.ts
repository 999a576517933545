// Whether the module screen uses its phone layout (the compact test of the device), evaluated
// again on every resize and orientation change. Wider windows keep the desktop table, which
// leaves out the columns it cannot fit.

import { useEffect, useState } from 'react';
import { estCompact } from '../composants/appareil';

export function useTelephone(): boolean {
  const [valeur, setValeur] = useState(estCompact);
  useEffect(() => {
    const maj = () => setValeur(estCompact());
    window.addEventListener('resize', maj);
    window.addEventListener('orientationchange', maj);
    return () => {
      window.removeEventListener('resize', maj);
      window.removeEventListener('orientationchange', maj);
    };
  }, []);
  return valeur;
}
