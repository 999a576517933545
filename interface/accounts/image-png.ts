// Pictures the user imports (logo, signature, stamp) are stored as PNG. The PDF engine draws
// PNG and JPEG only, while the preview and the printable page draw whatever the browser
// decodes: a WebP kept as it came would show on screen and be missing from the PDF. Decoding
// the file once and storing the canvas's PNG makes every output show the same picture.

/** Largest canvas area the supported web views accept (WebKit's limit: 4096 × 4096). */
export const PIXELS_MAX_CANEVAS = 4096 * 4096;

/** The drawn size: the picture's own, scaled down (proportions kept) when over the limit. */
export function dimensionsCanevas(
  largeur: number,
  hauteur: number,
): { largeur: number; hauteur: number } {
  const aire = largeur * hauteur;
  if (aire <= PIXELS_MAX_CANEVAS) return { largeur, hauteur };
  const echelle = Math.sqrt(PIXELS_MAX_CANEVAS / aire);
  return {
    largeur: Math.max(1, Math.floor(largeur * echelle)),
    hauteur: Math.max(1, Math.floor(hauteur * echelle)),
  };
}

interface ImageDecodee {
  readonly source: CanvasImageSource;
  readonly largeur: number;
  readonly hauteur: number;
  liberer(): void;
}

async function decoder(fichier: Blob): Promise<ImageDecodee> {
  if (typeof createImageBitmap === 'function') {
    const bitmap = await createImageBitmap(fichier);
    return {
      source: bitmap,
      largeur: bitmap.width,
      hauteur: bitmap.height,
      liberer: () => bitmap.close(),
    };
  }
  const adresse = URL.createObjectURL(fichier);
  try {
    const image = new Image();
    image.src = adresse;
    await image.decode();
    return {
      source: image,
      largeur: image.naturalWidth,
      hauteur: image.naturalHeight,
      liberer: () => URL.revokeObjectURL(adresse),
    };
  } catch (erreur) {
    URL.revokeObjectURL(adresse);
    throw erreur;
  }
}

/**
 * The picture of the file as a PNG data address. Rejects when the browser cannot decode it (a
 * HEIC photo, a damaged or non-image file) or cannot draw it.
 */
export async function imageEnPng(fichier: Blob): Promise<string> {
  const image = await decoder(fichier);
  try {
    if (image.largeur < 1 || image.hauteur < 1) throw new Error('Image vide.');
    const { largeur, hauteur } = dimensionsCanevas(image.largeur, image.hauteur);
    const canevas = document.createElement('canvas');
    canevas.width = largeur;
    canevas.height = hauteur;
    const contexte = canevas.getContext('2d');
    if (!contexte) throw new Error("Dessin de l'image impossible.");
    contexte.drawImage(image.source, 0, 0, largeur, hauteur);
    const png = canevas.toDataURL('image/png');
    if (!png.startsWith('data:image/png;base64,')) throw new Error('Conversion PNG impossible.');
    return png;
  } finally {
    image.liberer();
  }
}
