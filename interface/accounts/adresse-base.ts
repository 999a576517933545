// The address the interface was loaded from, as the base of invitation links while the
// collaboration server is stopped: the page's origin ("http://127.0.0.1:8080",
// "riviro://app"), rebuilt from the scheme and host where the browser reports an opaque one.

export function adresseInterface(
  emplacement: Pick<Location, 'origin' | 'protocol' | 'host'>,
): string {
  if (emplacement.origin && emplacement.origin !== 'null') return emplacement.origin;
  return `${emplacement.protocol}//${emplacement.host}`;
}
