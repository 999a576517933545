import { describe, expect, it } from 'vitest';
import { PIXELS_MAX_CANEVAS, dimensionsCanevas } from './image-png';

describe('dimensionsCanevas', () => {
  it.each([
    [120, 60, 120, 60],
    [4096, 4096, 4096, 4096],
    [8192, 8192, 4096, 4096],
    [20000, 1000, 18317, 915],
  ])('%i × %i is drawn %i × %i', (largeur, hauteur, l, h) => {
    const d = dimensionsCanevas(largeur, hauteur);
    expect(d).toEqual({ largeur: l, hauteur: h });
    expect(d.largeur * d.hauteur).toBeLessThanOrEqual(PIXELS_MAX_CANEVAS);
  });
});
