// The maker's three pictures, drawn here as SVG: the logo, the manager's signature and the
// round stamp. The same drawings go on screen (as data addresses) and into the PDF titles (as
// vector drawings), so both always match. Text inside them is set in the PDF's own font.

const BLEU = '#1D3F91';
const OR = '#E8A808';
const ENCRE_SIGNATURE = '#1B2F6B';
const ENCRE_CACHET = '#2A4BA0';

/** The maker's logo: a shield with its initial beside the name, 2:1. */
export const LOGO_EDITEUR_SVG = `<svg xmlns="http://www.w3.org/2000/svg" width="240" height="120" viewBox="0 0 240 120">
<path d="M52 14 L88 26 V58 C88 82 72 97 52 107 C32 97 16 82 16 58 V26 Z" fill="${BLEU}" stroke="${OR}" stroke-width="4" stroke-linejoin="round"/>
<path d="M30 36 L52 29 L74 36" fill="none" stroke="${OR}" stroke-width="3" stroke-linecap="round" stroke-linejoin="round"/>
<text x="52" y="80" text-anchor="middle" font-family="Roboto, Arial, sans-serif" font-weight="bold" font-size="42" fill="#FFFFFF">R</text>
<text x="102" y="64" font-family="Roboto, Arial, sans-serif" font-weight="bold" font-size="32" fill="${BLEU}" textLength="128" lengthAdjust="spacingAndGlyphs">RIVIRO</text>
<rect x="102" y="74" width="128" height="3" fill="${OR}"/>
<text x="102" y="94" font-family="Roboto, Arial, sans-serif" font-weight="bold" font-size="12" fill="#475569" textLength="128" lengthAdjust="spacingAndGlyphs">LOGICIELS MÉTIER</text>
</svg>`;

/** The manager's handwritten signature in dark blue ink, about 3:2. */
export const SIGNATURE_MANAGER_SVG = `<svg xmlns="http://www.w3.org/2000/svg" width="236" height="152" viewBox="0 0 236 152">
<g fill="none" stroke="${ENCRE_SIGNATURE}" stroke-linecap="round" stroke-linejoin="round">
<path stroke-width="3.2" d="M34 94 C20 72 34 36 64 40 C88 43 82 72 60 80 C44 86 40 66 58 62 C76 58 84 90 72 110 C63 124 44 119 49 104"/>
<path stroke-width="2.6" d="M72 86 C88 62 97 60 101 78 C105 96 111 70 119 62 C125 56 129 80 135 84 C143 90 147 58 155 56 C163 54 161 86 169 86 C179 86 183 62 193 60 C201 58 199 80 208 77"/>
<path stroke-width="2.2" d="M26 122 C82 110 150 113 216 98"/>
<path stroke-width="2" d="M150 124 C168 120 186 119 204 114"/>
</g>
<circle cx="178" cy="44" r="2.6" fill="${ENCRE_SIGNATURE}"/>
</svg>`;

/** The maker's round stamp: two rings, the legend around, the name in the middle. */
export const CACHET_EDITEUR_SVG = `<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200" viewBox="0 0 200 200">
<defs><path id="riviro-cachet-cercle" d="M100 100 m-71 0 a71 71 0 1 1 142 0 a71 71 0 1 1 -142 0"/></defs>
<g fill="none" stroke="${ENCRE_CACHET}">
<circle cx="100" cy="100" r="94" stroke-width="4"/>
<circle cx="100" cy="100" r="87" stroke-width="1.5"/>
<circle cx="100" cy="100" r="55" stroke-width="1.5"/>
</g>
<text font-family="Roboto, Arial, sans-serif" font-weight="bold" font-size="15" fill="${ENCRE_CACHET}"><textPath href="#riviro-cachet-cercle" textLength="430" lengthAdjust="spacing">RIVIRO • ÉDITEUR OFFICIEL • BRAZZAVILLE •</textPath></text>
<path d="M100 56 L104.5 66 L115 66.5 L107 73 L110 83.5 L100 77.5 L90 83.5 L93 73 L85 66.5 L95.5 66 Z" fill="${OR}" stroke="${ENCRE_CACHET}" stroke-width="1"/>
<text x="100" y="108" text-anchor="middle" font-family="Roboto, Arial, sans-serif" font-weight="bold" font-size="22" fill="${ENCRE_CACHET}">RIVIRO</text>
<text x="100" y="126" text-anchor="middle" font-family="Roboto, Arial, sans-serif" font-weight="bold" font-size="10" fill="${ENCRE_CACHET}">CACHET OFFICIEL</text>
<path d="M70 136 H130" stroke="${ENCRE_CACHET}" stroke-width="1.5"/>
</svg>`;

/** A drawing as a data address for an image element. */
export function adresseSvg(svg: string): string {
  return `data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`;
}
