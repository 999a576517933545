// A Map-backed storage installed as the page's local storage for unit tests, or one that
// refuses everything.

export class StockageMemoire implements Storage {
  private readonly valeurs = new Map<string, string>();
  get length(): number {
    return this.valeurs.size;
  }
  clear(): void {
    this.valeurs.clear();
  }
  getItem(cle: string): string | null {
    return this.valeurs.get(cle) ?? null;
  }
  key(index: number): string | null {
    return [...this.valeurs.keys()][index] ?? null;
  }
  removeItem(cle: string): void {
    this.valeurs.delete(cle);
  }
  setItem(cle: string, valeur: string): void {
    this.valeurs.set(cle, String(valeur));
  }
}

export const stockageRefusant: Storage = {
  length: 0,
  clear: () => {
    throw new Error('refusé');
  },
  getItem: () => {
    throw new Error('refusé');
  },
  key: () => null,
  removeItem: () => {
    throw new Error('refusé');
  },
  setItem: () => {
    throw new Error('refusé');
  },
};

export function installerStockage(stockage: Storage): void {
  Object.defineProperty(globalThis, 'localStorage', {
    value: stockage,
    configurable: true,
    writable: true,
  });
}
