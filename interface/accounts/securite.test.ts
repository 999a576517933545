import { pbkdf2Sync } from 'node:crypto';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { chiffresPin, depuisHex, estPinValide, genererSelHex, hacherSecret } from './securite';

describe('genererSelHex', () => {
  it('gives 16 random bytes as 32 lowercase hex digits by default, or the asked count', () => {
    const sels = Array.from({ length: 50 }, () => genererSelHex());
    for (const sel of sels) expect(sel).toMatch(/^[0-9a-f]{32}$/);
    expect(new Set(sels).size).toBe(50);
    expect(genererSelHex(4)).toMatch(/^[0-9a-f]{8}$/);
  });
});

describe('hacherSecret', () => {
  it('matches the published PBKDF2-HMAC-SHA-256 vector (passwd / salt / 1 iteration)', async () => {
    const sel = Buffer.from('salt').toString('hex');
    expect(await hacherSecret('passwd', sel, 1)).toBe(
      '55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc',
    );
  });

  it('uses 600,000 iterations, the UTF-8 secret and the hex-decoded salt by default', async () => {
    const sel = 'a1b2c3d4e5f60718293a4b5c6d7e8f90';
    const attendu = pbkdf2Sync('é123456', Buffer.from(sel, 'hex'), 600000, 32, 'sha256');
    expect(await hacherSecret('é123456', sel)).toBe(attendu.toString('hex'));
  });

  it('accepts upper-case salts and refuses malformed ones', async () => {
    expect(await hacherSecret('x', 'ABCD', 1)).toBe(await hacherSecret('x', 'abcd', 1));
    await expect(hacherSecret('x', 'abc', 1)).rejects.toThrow();
    await expect(hacherSecret('x', 'zz', 1)).rejects.toThrow();
  });

  describe('without Web Crypto (a page that is not a secure context)', () => {
    afterEach(() => vi.unstubAllGlobals());

    it('gives the same 64 hex digits in pure JS as Web Crypto, for a PIN and a password', async () => {
      const sel = genererSelHex();
      const secrets = ['482916', 'Mot de passe é'];
      const webCrypto = await Promise.all(secrets.map((s) => hacherSecret(s, sel, 4096)));
      vi.stubGlobal('crypto', { getRandomValues: crypto.getRandomValues.bind(crypto) });
      expect(globalThis.crypto.subtle).toBeUndefined();
      const purJs = await Promise.all(secrets.map((s) => hacherSecret(s, sel, 4096)));
      expect(purJs).toEqual(webCrypto);
      expect(purJs[0]).toMatch(/^[0-9a-f]{64}$/);
      expect(genererSelHex()).toMatch(/^[0-9a-f]{32}$/);
    });
  });

  it('decodes two hex digits per byte', () => {
    expect(Array.from(depuisHex('00ff10'))).toEqual([0, 255, 16]);
  });
});

describe('PIN field', () => {
  it.each([
    ['12a3b4', '1234'],
    ['1234567', '123456'],
    [' 12 34 56 ', '123456'],
    ['abc', ''],
  ])('keeps the digits of %j in order, at most 6', (saisi, garde) => {
    expect(chiffresPin(saisi)).toBe(garde);
  });

  it.each([
    ['123456', true],
    ['12345', false],
    ['1234567', false],
    ['12345a', false],
  ])('%j is a valid PIN: %s', (pin, valide) => {
    expect(estPinValide(pin)).toBe(valide);
  });
});
