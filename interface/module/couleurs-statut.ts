// Badge colour of a status text, by the words it contains; the tests run in a fixed order.

export type CouleurStatut = 'vert' | 'orange' | 'rouge' | 'gris' | 'bleu';

const REGLES: readonly (readonly [CouleurStatut, readonly string[]])[] = [
  ['vert', ['pay', 'valid', 'term', 'actif', 'service', 'confirm']],
  ['orange', ['attent', 'cours', 'bas', 'planif', 'garage', 'suivi']],
  ['rouge', ['annul', 'rejet', 'retard', 'suspend']],
  ['gris', ['archiv']],
];

export function couleurStatut(statut: unknown): CouleurStatut {
  const texte = String(statut ?? '').toLowerCase();
  for (const [couleur, mots] of REGLES) {
    if (mots.some((mot) => texte.includes(mot))) return couleur;
  }
  return 'bleu';
}
