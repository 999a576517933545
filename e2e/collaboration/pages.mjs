// Page objects and fixtures of team work over the office Wi-Fi: the owner's local-network card,
// a phone's join screen and collaboration banner, and accounts written straight into the
// owner's database (the team screen that creates them is tested on its own).
import { pbkdf2Sync, randomBytes, randomUUID } from 'node:crypto';
import { createServer } from 'node:net';
import { construirePaquet } from '../magasin/paquet.mjs';
import { lancerNavigateur } from '../outils/navigateur.mjs';

const BASE = 'riviro_com_riviro_zurovaro_zeriro';

function hacher(secret, sel) {
  return pbkdf2Sync(secret, Buffer.from(sel, 'hex'), 600000, 32, 'sha256').toString('hex');
}

/** A collaborator account as the team screen stores it, with its hashes. */
export function collaborateur({ identifiant, nom, role, pin, motDePasse = '', premierAcces }) {
  const sel = randomBytes(16).toString('hex');
  return {
    id: randomUUID(),
    identifiant,
    nom_affiche: nom,
    nom_complet: nom,
    role,
    sel_hex: sel,
    pin_hash_hex: hacher(pin, sel),
    ...(motDePasse ? { mot_de_passe_hash_hex: hacher(motDePasse, sel) } : {}),
    actif: true,
    premier_acces: premierAcces,
    cree_le: new Date().toISOString(),
  };
}

export function invitation(compte, code) {
  const maintenant = Date.now();
  return {
    id: randomUUID(),
    code,
    collaborateur_id: compte.id,
    identifiant: compte.identifiant,
    statut: 'active',
    cree_le: new Date(maintenant).toISOString(),
    expire_le: new Date(maintenant + 15 * 60000).toISOString(),
    expire_le_ms: maintenant + 15 * 60000,
  };
}

/** Puts rows into one store of the owner's database (the page must reload to see them). */
export function ecrireBase(page, table, lignes) {
  return page.evaluate(
    ({ base, table, lignes }) =>
      new Promise((resolve, reject) => {
        const ouverture = window.indexedDB.open(base);
        ouverture.onerror = () => reject(ouverture.error);
        ouverture.onsuccess = () => {
          const db = ouverture.result;
          const tx = db.transaction([table], 'readwrite');
          for (const l of lignes) tx.objectStore(table).put(l);
          tx.oncomplete = () => {
            db.close();
            resolve();
          };
          tx.onerror = () => reject(tx.error);
        };
      }),
    { base: BASE, table, lignes },
  );
}

export class CarteReseau {
  constructor(page) {
    this.page = page;
    this.badge = page.getByTestId('badge-serveur-wifi');
    this.bouton = page.getByTestId('btn-toggle-wifi');
    this.message = page.getByTestId('message-equipe');
  }

  /** Starts sharing; returns the server's port. */
  async activer() {
    await this.bouton.click();
    await this.badge.getByText(/^Actif · http:\/\//).waitFor();
    const texte = await this.badge.innerText();
    return Number(/:(\d+)$/.exec(texte)[1]);
  }

  async arreter() {
    await this.bouton.click();
    await this.badge.getByText('Serveur Wi-Fi arrêté').waitFor();
  }

  lignes() {
    return this.page.getByTestId('ligne-session-wifi');
  }
}

export class EcranRejoindre {
  constructor(page) {
    this.page = page;
    this.racine = page.getByTestId('ecran-rejoindre-equipe');
    this.erreur = page.getByTestId('erreur-rejoindre');
    this.info = page.getByTestId('info-rejoindre');
  }

  champ(id) {
    return this.page.getByTestId(id);
  }

  async validerCode() {
    await this.champ('btn-verifier-invitation-wifi').click();
    await this.champ('form-connexion-collaborateur').waitFor();
  }

  async remplir(valeurs) {
    for (const [id, valeur] of Object.entries(valeurs)) await this.champ(id).fill(valeur);
  }

  async connecter() {
    await this.champ('btn-connexion-collaborateur-wifi').click();
  }

  /** Signs in from the direct login tab once the join screen is shown. */
  async connexionDirecte(identifiant, pin) {
    await this.racine.waitFor();
    await this.champ('onglet-connexion-directe').click();
    await this.remplir({ 'wifi-login-identifiant': identifiant, 'wifi-login-pin': pin });
    await this.connecter();
  }
}

export class Banniere {
  constructor(page) {
    this.page = page;
    this.racine = page.getByTestId('banniere-wifi-secondaire');
    this.statut = page.getByTestId('statut-wifi-secondaire');
    this.compteur = page.getByTestId('compteur-brouillons-wifi');
  }
}

/** Runs the owner's store driver (magasin-proprietaire.ts) in the owner's page. */
export async function brancherMagasinProprietaire(page) {
  const entree = new URL('./magasin-proprietaire.ts', import.meta.url).pathname;
  const code = await construirePaquet(entree);
  await page.evaluate(code);
  await page.waitForFunction(() => 'riviroProprietaire' in window);
}

/**
 * Makes the phone's collaboration session reachable from the test as
 * `window.riviroSessionTelephone`: found in the page's component tree (the object the shell
 * keeps with `useMemo`, recognised by its methods), so that nothing in the application exposes it.
 */
export async function exposerSessionTelephone(page) {
  const trouvee = await page.evaluate(() => {
    const racine = document.getElementById('root');
    const cle = Object.keys(racine ?? {}).find((k) => k.startsWith('__reactContainer$'));
    const pile = cle ? [racine[cle]] : [];
    while (pile.length > 0) {
      const fibre = pile.pop();
      let crochet = fibre.memoizedState;
      while (crochet && typeof crochet === 'object' && 'next' in crochet) {
        const valeur = Array.isArray(crochet.memoizedState) ? crochet.memoizedState[0] : null;
        if (
          valeur &&
          typeof valeur.soumettreChangement === 'function' &&
          typeof valeur.lire === 'function' &&
          typeof valeur.sonder === 'function'
        ) {
          window.riviroSessionTelephone = valeur;
          return true;
        }
        crochet = crochet.next;
      }
      if (fibre.sibling) pile.push(fibre.sibling);
      if (fibre.child) pile.push(fibre.child);
    }
    return false;
  });
  if (!trouvee) throw new Error('session du téléphone introuvable dans la page');
}

/**
 * A change through the phone's submit path (what its form calls), the record completed as the
 * form completes it from the copy the phone shows: `valeurs` laid over that record, the base
 * version the phone holds (or `base`). Needs `exposerSessionTelephone` first.
 */
export function soumettreSurTelephone(
  tel,
  { table, type = 'upsert', id, valeurs = {}, opUuid, base: baseDonnee },
) {
  return tel.evaluate(
    async ({ table, type, id, valeurs, opUuid, baseDonnee }) => {
      const session = window.riviroSessionTelephone;
      let changement = { type, table, id };
      if (type !== 'delete') {
        const vue = session.lire().tables[table].find((f) => f.id === id);
        const maintenant = new Date().toISOString();
        // A form opened earlier holds an older version than the copy shows now.
        const base = baseDonnee ?? (vue ? vue.version_enregistrement : 0);
        const record = {
          ...vue,
          ...valeurs,
          id,
          op_uuid: opUuid ?? `op-${Date.now().toString(36)}-${Math.random().toString(36).slice(2)}`,
          version_enregistrement: base + 1,
          cree_le: vue?.cree_le ?? maintenant,
          modifie_le: maintenant,
          est_formation: false,
        };
        changement = { type: 'upsert', table, record, ...(vue ? { base_version: base } : {}) };
      }
      const r = await session.soumettreChangement(changement);
      return {
        ok: r.ok,
        horsLigne: r.horsLigne === true,
        conflit: r.conflit === true,
        message: r.message ?? '',
      };
    },
    { table, type, id, valeurs, opUuid, baseDonnee },
  );
}

/** A phone: its own Chromium, the owner's computer reached through `nomHote` (a ".local" name). */
export function lancerTelephone(nomHote, { largeur = 390, hauteur = 844 } = {}) {
  return lancerNavigateur({
    largeur,
    hauteur,
    arguments: [`--host-resolver-rules=MAP ${nomHote} 127.0.0.1`],
  });
}

/** Small seeded generator (mulberry32), so that a random run can be replayed. */
export function generateur(graine) {
  let a = graine >>> 0;
  const suivant = () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const entier = (n) => Math.floor(suivant() * n);
  const hex = (n) => Array.from({ length: n }, () => entier(16).toString(16)).join('');
  return {
    suivant,
    entier,
    choisir: (liste) => liste[entier(liste.length)],
    uuid: () => `${hex(8)}-${hex(4)}-4${hex(3)}-8${hex(3)}-${hex(12)}`,
  };
}

/** The business fields of a guarding contract the record form accepts as they are. */
export function champsContrat(nom, numero = nom.replace(/\W/g, '').slice(-6)) {
  return {
    numero_contrat: `CTR-${numero}`,
    date_facture: '01/10/2026',
    date_echeance: '01/11/2026',
    nom_client: nom,
    type_prestation: 'Poste de nuit (18h–06h)',
    categorie_site: 'Bureaux / Entreprise / ONG',
    quantite: 1,
    prix_unitaire: 1000,
    montant_total: 1000,
    montant_verse: 0,
    reste_a_payer: 1000,
    mode_paiement: 'Espèces',
    statut: 'Actif — Facture payée',
  };
}

/** A stored guarding contract at version 1, as the owner's table holds it. */
export function contratStocke(id, nom) {
  return {
    id,
    op_uuid: `10000000-0000-4000-8000-${id.slice(-12)}`,
    version_enregistrement: 1,
    cree_le: '2026-01-01T00:00:00.000Z',
    modifie_le: '2026-01-01T00:00:00.000Z',
    est_exemple: false,
    est_formation: false,
    ...champsContrat(nom),
  };
}

/** Polls a condition checked from the test (a page function's promise is not awaited). */
export async function attendreQue(condition, delaiMs = 20000, quoi = 'condition') {
  const fin = Date.now() + delaiMs;
  while (!(await condition())) {
    if (Date.now() > fin) throw new Error(`${quoi} : non remplie à temps`);
    await new Promise((r) => setTimeout(r, 300));
  }
}

/** The first-access login of a collaborator invited with "Initial1" / "111111". */
export const PREMIER_ACCES = {
  'wifi-login-mdp': 'Initial1',
  'wifi-login-pin': '111111',
  'wifi-new-mdp': 'Perso2026',
  'wifi-new-mdp-confirm': 'Perso2026',
  'wifi-new-pin': '935172',
  'wifi-new-pin-confirm': '935172',
};

/** Holds a TCP port on every interface, as another program would; returns its release. */
export async function occuperPort(port) {
  const serveur = createServer();
  await new Promise((resolve, reject) => {
    serveur.once('error', reject);
    serveur.listen(port, '0.0.0.0', resolve);
  });
  return () => new Promise((resolve) => serveur.close(resolve));
}
