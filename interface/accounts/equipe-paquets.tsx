// The team screen's last section: the synchronisation package buttons (export, import and the
// conflicts they raise) under their title.

import type { ReactNode } from 'react';

export function SectionPaquetsSync(p: { children?: ReactNode }) {
  return (
    <section
      className="riviro-carte riviro-equipe-carte"
      aria-labelledby="titre-paquets-sync"
      data-testid="section-paquets-sync"
    >
      <h2 id="titre-paquets-sync">Paquets de synchronisation (.json)</h2>
      {p.children}
    </section>
  );
}
