// Random version-4 UUIDs. Secondary devices open the interface over plain http on the local
// network, which is not a secure context: browsers hide crypto.randomUUID there, while
// crypto.getRandomValues stays available, so the UUID is then built from 16 random bytes.

const HEX = Array.from({ length: 256 }, (_, i) => i.toString(16).padStart(2, '0'));

/** A v4 UUID from 16 random bytes (version and variant bits set as RFC 9562 asks). */
export function uuidDepuisOctets(octets: Uint8Array): string {
  if (octets.length !== 16) throw new Error('16 octets attendus');
  const b = Uint8Array.from(octets);
  b[6] = (b[6] & 0x0f) | 0x40;
  b[8] = (b[8] & 0x3f) | 0x80;
  const h = Array.from(b, (x) => HEX[x]);
  return (
    h.slice(0, 4).join('') +
    '-' +
    h.slice(4, 6).join('') +
    '-' +
    h.slice(6, 8).join('') +
    '-' +
    h.slice(8, 10).join('') +
    '-' +
    h.slice(10, 16).join('')
  );
}

/** A new random v4 UUID, in canonical lower-case form (36 characters). */
export function nouvelUuid(): string {
  const c = globalThis.crypto;
  if (typeof c.randomUUID === 'function') return c.randomUUID();
  return uuidDepuisOctets(c.getRandomValues(new Uint8Array(16)));
}
