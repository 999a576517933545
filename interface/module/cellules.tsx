// Small pieces shared by the desktop and phone tables and the detail view.

import { couleurStatut } from './couleurs-statut';

export function BadgeStatut({ statut }: { statut: unknown }) {
  const texte = statut === undefined || statut === null ? '' : String(statut);
  if (texte === '') return null;
  return <span className={`riviro-badge riviro-badge-${couleurStatut(texte)}`}>{texte}</span>;
}

export function BadgeExemple({ court = false }: { court?: boolean }) {
  return <span className="riviro-badge riviro-badge-exemple">{court ? 'EX' : 'EXEMPLE'}</span>;
}
