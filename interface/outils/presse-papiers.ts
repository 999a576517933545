// Copying a text to the system clipboard: the Clipboard API where the page may use it, else a
// hidden text area selected and copied the older way (plain-http pages of secondary devices
// have no Clipboard API). Reports whether anything was copied; never throws.

function copierParSelection(texte: string): boolean {
  if (typeof document === 'undefined' || !document.body) return false;
  const zone = document.createElement('textarea');
  zone.value = texte;
  zone.setAttribute('readonly', '');
  zone.setAttribute('aria-hidden', 'true');
  Object.assign(zone.style, { position: 'fixed', top: '0', left: '-9999px', opacity: '0' });
  const actif = document.activeElement as HTMLElement | null;
  document.body.appendChild(zone);
  try {
    zone.select();
    return document.execCommand('copy');
  } catch {
    return false;
  } finally {
    zone.remove();
    actif?.focus?.();
  }
}

export async function copierTexte(texte: string): Promise<boolean> {
  try {
    if (typeof navigator !== 'undefined' && navigator.clipboard?.writeText) {
      await navigator.clipboard.writeText(texte);
      return true;
    }
  } catch {
    // Refused (no permission, page without focus): the older way may still work.
  }
  return copierParSelection(texte);
}
