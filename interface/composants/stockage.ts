// Browser storage that never stops anything: a read that fails answers null, a write or a
// removal that fails is skipped.

type NomStockage = 'localStorage' | 'sessionStorage';

function zone(nom: NomStockage): Storage | null {
  try {
    return (globalThis as unknown as Record<NomStockage, Storage | undefined>)[nom] ?? null;
  } catch {
    return null;
  }
}

export function lireStockage(cle: string, nom: NomStockage = 'localStorage'): string | null {
  try {
    return zone(nom)?.getItem(cle) ?? null;
  } catch {
    return null;
  }
}

export function ecrireStockage(
  cle: string,
  valeur: string,
  nom: NomStockage = 'localStorage',
): void {
  try {
    zone(nom)?.setItem(cle, valeur);
  } catch {
    // A full or refused storage keeps its previous value.
  }
}
