// @vitest-environment jsdom
// The interface's icon set and logos: exact names, a safe and consistent SVG shape, and the
// two pairs of files the host stores as one document each.
import { describe, expect, it } from "vitest";
import { readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

const PUBLIC = join(
  fileURLToPath(import.meta.url),
  "../../../interface/public/",
);

const NOMS_ICONES = [
  "accueil",
  "aide",
  "ajouter",
  "alerte",
  "annuler",
  "apercu",
  "archive",
  "balance",
  "banque",
  "billet",
  "bouton-plus",
  "cadenas",
  "calendrier",
  "camion",
  "carte",
  "categorie",
  "certificat",
  "check",
  "chevron-bas",
  "chevron-droite",
  "chevron-gauche",
  "cle",
  "client",
  "cloche",
  "code-qr",
  "colis",
  "compte",
  "copier",
  "corbeille",
  "crayon",
  "dashboard",
  "deconnexion",
  "diplome",
  "document",
  "dossier",
  "entrepot",
  "equipe",
  "exporter",
  "facture",
  "fermer",
  "filtre",
  "formation",
  "horloge",
  "importer",
  "imprimer",
  "info",
  "inventaire",
  "journal",
  "liste",
  "menu",
  "mode-clair",
  "mode-sombre",
  "paiement",
  "parametres",
  "partage",
  "recherche",
];

// Drawing elements only: anything else (script, image, use, foreignObject, style...) is refused.
const ELEMENTS_PERMIS = new Set([
  "svg",
  "g",
  "path",
  "circle",
  "ellipse",
  "rect",
  "line",
  "polyline",
  "polygon",
]);

function lire(chemin: string): Buffer {
  return readFileSync(PUBLIC + chemin);
}

/** Parses the text as XML; a malformed file throws with the parser's message. */
function analyserSvg(texte: string): Element {
  const doc = new DOMParser().parseFromString(texte, "image/svg+xml");
  const erreur = doc.getElementsByTagName("parsererror")[0];
  if (erreur) throw new Error(`SVG mal formé : ${erreur.textContent}`);
  return doc.documentElement;
}

/** Every element below the root, the root included. */
function elements(racine: Element): Element[] {
  return [racine, ...Array.from(racine.getElementsByTagName("*"))];
}

function verifierSansRisque(racine: Element): void {
  expect(racine.namespaceURI).toBe("http://www.w3.org/2000/svg");
  for (const el of elements(racine)) {
    expect(ELEMENTS_PERMIS, `<${el.localName}>`).toContain(el.localName);
    for (const attr of Array.from(el.attributes)) {
      expect(attr.localName, "references or handlers").not.toMatch(
        /^(href|on)/i,
      );
      expect(attr.value, `${attr.name} on <${el.localName}>`).not.toMatch(
        /url\(\s*['"]?(?!#)/i,
      );
    }
  }
}

describe("icon set", () => {
  it("holds exactly one SVG file per name", () => {
    const fichiers = readdirSync(PUBLIC + "icones").sort();
    expect(fichiers).toEqual(NOMS_ICONES.map((n) => `${n}.svg`).sort());
    expect(new Set(NOMS_ICONES).size).toBe(NOMS_ICONES.length);
  });

  it.each(NOMS_ICONES)(
    "%s is a well-formed line icon sized by the interface",
    (nom) => {
      const racine = analyserSvg(lire(`icones/${nom}.svg`).toString("utf8"));
      expect(racine.localName).toBe("svg");
      expect(racine.getAttribute("viewBox")).toBe("0 0 24 24");
      expect(racine.getAttribute("fill")).toBe("none");
      expect(racine.getAttribute("stroke")).toBe("currentColor");
      expect(["2", "1.75"]).toContain(racine.getAttribute("stroke-width"));
      expect(
        racine.hasAttribute("width") || racine.hasAttribute("height"),
      ).toBe(false);
      expect(racine.children.length).toBeGreaterThan(0);
      verifierSansRisque(racine);
      // Colour comes from the surrounding text only.
      for (const el of elements(racine).slice(1)) {
        for (const attr of ["fill", "stroke", "style", "color"]) {
          const valeur = el.getAttribute(attr);
          if (valeur !== null)
            expect(["none", "currentColor"], `${nom}: ${attr}`).toContain(
              valeur,
            );
        }
      }
    },
  );
});

describe("logos and application icons", () => {
  it("the header logo is a safe square SVG and the favicon is the same bytes", () => {
    const logo = lire("medias/logos/logo-securite-privee-hdr.svg");
    expect(lire("favicon.svg").equals(logo)).toBe(true);
    const racine = analyserSvg(logo.toString("utf8"));
    const [, , largeur, hauteur] = (racine.getAttribute("viewBox") ?? "").split(
      /\s+/,
    );
    expect(largeur).toBe(hauteur);
    verifierSansRisque(racine);
  });

  it.each([
    ["icon-256.png", 256],
    ["icon-512.png", 512],
    ["medias/logos/logo-securite-privee-512.png", 512],
  ])("%s is a %i-pixel square PNG", (chemin, cote) => {
    const png = lire(chemin);
    expect(
      png.subarray(0, 8).equals(Buffer.from([137, 80, 78, 71, 13, 10, 26, 10])),
    ).toBe(true);
    expect([png.readUInt32BE(16), png.readUInt32BE(20)]).toEqual([cote, cote]);
  });

  it("the 512-pixel logo and icon-512.png are the same bytes", () => {
    expect(
      lire("medias/logos/logo-securite-privee-512.png").equals(
        lire("icon-512.png"),
      ),
    ).toBe(true);
  });
});
