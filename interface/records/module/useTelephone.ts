// Whether the module screen uses its phone layout: the compact test of the device, evaluated
// again on every resize and orientation change.

import { useEffect, useState } from 'react';
import { estCompact } from '../../shell/appareil';

export function useTelephone(): boolean {
  const [telephone, setTelephone] = useState(() => estCompact());
  useEffect(() => {
    const maj = () => setTelephone(estCompact());
    window.addEventListener('resize', maj);
    window.addEventListener('orientationchange', maj);
    return () => {
      window.removeEventListener('resize', maj);
      window.removeEventListener('orientationchange', maj);
    };
  }, []);
  return telephone;
}
