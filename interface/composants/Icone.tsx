// A line icon of the "icones" folder drawn in the current text colour (CSS mask).

import type { CSSProperties } from 'react';

export function Icone({ nom, taille }: { nom: string; taille?: number }) {
  const image = `url(icones/${nom}.svg)`;
  const style: CSSProperties = { WebkitMaskImage: image, maskImage: image };
  if (taille) Object.assign(style, { width: taille, height: taille });
  return <span className="riviro-icone" style={style} aria-hidden="true" data-icone={nom} />;
}
