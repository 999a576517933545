// The countries an organisation can be set in, with their dialling codes and the currency its
// amounts are shown in. Order matters: country pickers list the rows as they are here.

export interface Pays {
  readonly nom: string;
  /** ISO 3166 alpha-2. */
  readonly code: string;
  readonly indicatif: string;
  /** ISO 4217. */
  readonly devise: string;
  /** Code written after amounts. */
  readonly deviseAffichee: string;
}

export const PAYS: readonly Pays[] = Object.freeze([
  { nom: 'Cameroun', code: 'CM', indicatif: '+237', devise: 'XAF', deviseAffichee: 'FCFA' },
  {
    nom: 'République centrafricaine',
    code: 'CF',
    indicatif: '+236',
    devise: 'XAF',
    deviseAffichee: 'FCFA',
  },
  {
    nom: 'République du Congo',
    code: 'CG',
    indicatif: '+242',
    devise: 'XAF',
    deviseAffichee: 'FCFA',
  },
  { nom: 'Gabon', code: 'GA', indicatif: '+241', devise: 'XAF', deviseAffichee: 'FCFA' },
  { nom: 'Tchad', code: 'TD', indicatif: '+235', devise: 'XAF', deviseAffichee: 'FCFA' },
  { nom: 'Bénin', code: 'BJ', indicatif: '+229', devise: 'XOF', deviseAffichee: 'FCFA' },
  { nom: 'Burkina Faso', code: 'BF', indicatif: '+226', devise: 'XOF', deviseAffichee: 'FCFA' },
  { nom: "Côte d'Ivoire", code: 'CI', indicatif: '+225', devise: 'XOF', deviseAffichee: 'FCFA' },
  { nom: 'Mali', code: 'ML', indicatif: '+223', devise: 'XOF', deviseAffichee: 'FCFA' },
  { nom: 'Niger', code: 'NE', indicatif: '+227', devise: 'XOF', deviseAffichee: 'FCFA' },
  { nom: 'Sénégal', code: 'SN', indicatif: '+221', devise: 'XOF', deviseAffichee: 'FCFA' },
  { nom: 'Togo', code: 'TG', indicatif: '+228', devise: 'XOF', deviseAffichee: 'FCFA' },
  {
    nom: 'République démocratique du Congo',
    code: 'CD',
    indicatif: '+243',
    devise: 'CDF',
    deviseAffichee: 'CDF',
  },
]);

export const CODE_PAYS_DEFAUT = 'CG';

/** The row with this code, or the Republic of the Congo's row when no row has it. */
export function paysParCode(code: string | null | undefined): Pays {
  return (
    PAYS.find((p) => p.code === code) ?? (PAYS.find((p) => p.code === CODE_PAYS_DEFAUT) as Pays)
  );
}

/** A country as country pickers show it: "République du Congo (+242 — FCFA)". */
export function libellePays(pays: Pays): string {
  return `${pays.nom} (${pays.indicatif} — ${pays.deviseAffichee})`;
}
