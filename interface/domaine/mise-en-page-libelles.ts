// Short form labels: a dictionary of known labels, then rewrite rules, a cut at the first
// punctuation sign of long labels and a shortening by whole words to 22 characters.

/** Rows of the label dictionary: a pattern anchored at both ends, and the short label. */
const LIGNES_DICTIONNAIRE: readonly (readonly [string, string])[] = [
  ['num[ée]ro\\s+interne', 'N° interne'],
  ['cat[ée]gorie\\s+(?:du\\s+)?v[ée]hicule', 'Catégorie'],
  ["(?:num[ée]ro\\s+d['’])?immatriculation", 'Immatriculation'],
  ['marque\\s*(?:/|et|&)\\s*mod[èe]le', 'Marque / Modèle'],
  ['num[ée]ro\\s+(?:de\\s+|du\\s+)?ch[âa]ssis', 'N° châssis'],
  ["date\\s+d['’]acquisition", 'Date achat'],
  ["valeur\\s+d['’](?:achat|acquisition)", 'Valeur achat'],
  ['conducteur\\s+principal', 'Conducteur'],
  ['nom\\s+du\\s+conducteur', 'Conducteur'],
  ['chauffeur\\s+(?:attitr[ée]|affect[ée])', 'Conducteur'],
  ['contr[ôo]leur\\s+(?:attitr[ée]|affect[ée])', 'Contrôleur'],
  ['v[ée]hicule\\s+(?:concern[ée]|affect[ée])', 'Véhicule'],
  ['whats\\s*app', 'WhatsApp'],
  ['num[ée]ro\\s+whats\\s*app', 'N° WhatsApp'],
  ['t[ée]l[ée]phone\\s+whats\\s*app', 'N° WhatsApp'],
  ['num[ée]ro\\s+de\\s+t[ée]l[ée]phone', 'Téléphone'],
  ['num[ée]ro\\s+(?:de\\s+|du\\s+)?permis(?:\\s+de\\s+conduire)?', 'N° permis'],
  ["date\\s+(?:d['’]expiration|de\\s+fin)\\s+(?:de\\s+l['’])?assurance", 'Fin assurance'],
  ["[ée]ch[ée]ance\\s+(?:de\\s+l['’])?assurance", 'Fin assurance'],
  ["date\\s+(?:d['’]expiration|de\\s+fin)\\s+(?:de\\s+la\\s+)?visite\\s+technique", 'Fin visite'],
  ['[ée]ch[ée]ance\\s+(?:de\\s+la\\s+)?visite\\s+technique', 'Fin visite'],
  ['kilom[ée]trage(?:\\s+actuel)?(?:\\s*\\(\\s*km\\s*\\))?', 'Kilométrage (km)'],
  ['affectations?\\s+(?:en\\s+cours|actuelles?)', 'Affectations'],
  ['statut\\s+actuel', 'Statut'],
  ['statut\\s+du\\s+v[ée]hicule', 'Statut'],
  ['num[ée]ro\\s+(?:de\\s+|du\\s+)?contrat', 'N° contrat'],
  ["date\\s+(?:de\\s+)?prise\\s+d['’]effet", "Prise d'effet"],
  ['date\\s+(?:de\\s+)?fin\\s+pr[ée]vue', 'Fin prévue'],
  ['modalit[ée]\\s+de\\s+(?:versement|paiement)', 'Modalité'],
  ['r[ée]f[ée]rence\\s+(?:du\\s+)?contrat', 'Référence'],
  ['moyenne\\s+par\\s+jour\\s+ouvr[ée]', 'Moy./jour ouvré'],
  ['(?:nombre\\s+de\\s+)?jours\\s+r[ée]serv[ée]s', 'Jours réservés'],
  [
    '(?:dur[ée]e\\s+(?:de\\s+)?)?pr[ée][-\\s]?acquisition(?:\\s*\\(\\s*mois\\s*\\))?',
    'Préacquisition (mois)',
  ],
  ['part\\s+propri[ée]taire\\s*\\(\\s*%\\s*\\)', 'Propriétaire (%)'],
  ['part\\s+chauffeur\\s*\\(\\s*%\\s*\\)', 'Chauffeur (%)'],
  ['part\\s+contr[ôo]leur\\s*\\(\\s*%\\s*\\)', 'Contrôleur (%)'],
  ['pourcentage\\s+(?:du\\s+)?propri[ée]taire', 'Propriétaire (%)'],
  ['pourcentage\\s+(?:du\\s+)?chauffeur', 'Chauffeur (%)'],
  ['pourcentage\\s+(?:du\\s+)?contr[ôo]leur', 'Contrôleur (%)'],
  ["prix\\s+d['’]acquisition", 'Prix acquis.'],
  ['apport\\s+initial', 'Apport'],
  ['dur[ée]e\\s+(?:du\\s+contrat\\s+)?(?:en\\s+mois|\\(\\s*mois\\s*\\))', 'Durée (mois)'],
  ["nombre\\s+d['’][ée]ch[ée]ances", 'Échéances'],
  ['(?:montant\\s+)?total\\s+planifi[ée]', 'Total planifié'],
  ['cat[ée]gorie\\s+c', 'Cat. C'],
  ['cat[ée]gorie\\s+b', 'Cat. B'],
  ['cat[ée]gorie\\s+a', 'Cat. A'],
  [
    '(?:prise\\s+en\\s+charge\\s+des\\s+)?r[ée]parations\\s+(?:[àa]\\s+charge|pr[ée]vues)',
    'Réparations',
  ],
  ['conditions\\s+particuli[èe]res', 'Conditions'],
  ['avenants?\\s+(?:au\\s+contrat|sign[ée]s)', 'Avenants'],
  ['r[ée]f[ée]rence\\s+(?:du\\s+)?versement', 'Référence'],
  ['compte\\s+(?:de\\s+)?(?:r[ée]ception|b[ée]n[ée]ficiaire)', 'Compte'],
  ['contrat\\s+(?:concern[ée]|associ[ée]|li[ée])', 'Contrat'],
  ['p[ée]riode\\s+(?:concern[ée]e|couverte)', 'Période'],
  ['date\\s+(?:du\\s+|de\\s+)?versement', 'Date versement'],
  ["date\\s+d['’]enregistrement", 'Enregistré le'],
  ['recette\\s+(?:du\\s+jour|journali[èe]re)', 'Recette'],
  ['charges\\s+(?:du\\s+jour|journali[èe]res)', 'Charges'],
  ['montant\\s+attendu', 'Attendu'],
  ['montant\\s+vers[ée]', 'Versé'],
  ['part\\s+(?:du\\s+)?propri[ée]taire', 'Propriétaire'],
  ['part\\s+(?:du\\s+)?chauffeur', 'Chauffeur'],
  ['part\\s+(?:du\\s+)?contr[ôo]leur', 'Contrôleur'],
  ['arri[ée]r[ée]s?\\s+cumul[ée]s?', 'Arriérés'],
  ['montant\\s+des\\s+arri[ée]r[ée]s', 'Arriérés'],
  ['avances?\\s+cumul[ée]es?', 'Avances'],
  ['montant\\s+des\\s+avances', 'Avances'],
  ['trop[-\\s]per[çc]u', 'Trop-perçu'],
  ['type\\s+de\\s+mouvement', 'Mouvement'],
  ['mode\\s+de\\s+r[èe]glement', 'Règlement'],
  ["justification\\s+(?:de\\s+l['’])?[ée]cart", 'Justification'],
  ["motif\\s+(?:de\\s+l['’])?[ée]cart", 'Justification'],
  ['num[ée]ro\\s+(?:de\\s+)?(?:la\\s+)?facture', 'N° facture'],
  ['r[ée]f[ée]rence\\s+(?:de\\s+la\\s+)?facture', 'N° facture'],
  ["type\\s+d['’]intervention", 'Intervention'],
  ["date\\s+(?:de\\s+l['’])?intervention", 'Date'],
  ["niveau\\s+d['’]urgence", 'Urgence'],
  ['garage\\s*(?:/|ou)\\s*prestataire', 'Prestataire'],
  ['co[ûu]t\\s+des\\s+pi[èe]ces', 'Pièces'],
  ["co[ûu]t\\s+(?:de\\s+la\\s+)?main[-\\s]d['’](?:œ|oe)uvre", "Main-d'œuvre"],
  ["co[ûu]t\\s+total\\s+(?:de\\s+l['’])?intervention", 'Total'],
  ['prise\\s+en\\s+charge\\s+par', 'Prise en charge'],
  ["date\\s+(?:de\\s+)?d[ée]but\\s+(?:d['’])?(?:arr[êe]t|immobilisation)", 'Début arrêt'],
  ['date\\s+(?:de\\s+)?remise\\s+en\\s+service', 'Remise service'],
  ["[ée]ch[ée]ances\\s+(?:[àa]\\s+venir|d['’]entretien)", 'Échéances'],
  ['(?:date\\s+(?:du\\s+)?)?prochain\\s+entretien', 'Prochain entretien'],
  ['op[ée]rations\\s+(?:r[ée]alis[ée]es|effectu[ée]es)', 'Opérations'],
  ['r[ée]f[ée]rence\\s+(?:du\\s+)?dossier', 'Réf. dossier'],
  ['cat[ée]gorie\\s+(?:de\\s+)?(?:d[ée]pense|charge)', 'Catégorie'],
  ['date\\s+(?:de\\s+la\\s+)?d[ée]pense', 'Date'],
  ['(?:pi[èe]ce\\s+)?justificative?\\s+(?:jointe?|fournie?)', 'Justificatif'],
  ['cat[ée]gorie\\s+(?:du\\s+)?sinistre', 'Catégorie'],
  ['b[ée]n[ée]ficiaire\\s+(?:du\\s+)?(?:paiement|versement)', 'Bénéficiaire'],
  ['montant\\s+convenu', 'Convenu'],
  ['d[ée]j[àa]\\s+vers[ée]', 'Versé'],
  ['solde\\s+(?:restant\\s+)?d[ûu]', 'Solde dû'],
  ['circonstances\\s+(?:du\\s+)?(?:sinistre|accident)', 'Circonstances'],
  ['reste\\s+[àa]\\s+(?:payer|verser)', 'Reste dû'],
  ['montant\\s+restant\\s+d[ûu]', 'Reste dû'],
  ['d[ée]penses\\s+(?:engag[ée]es|r[ée]alis[ée]es)', 'Dépenses'],
  ['quantit[ée]\\s+command[ée]e', 'Qté commandée'],
  ['quantit[ée]\\s+livr[ée]e', 'Qté livrée'],
  ['mode\\s+de\\s+livraison', 'Livraison'],
  ['date\\s+(?:de\\s+|du\\s+)?retrait', 'Date retrait'],
  ['date\\s+(?:de\\s+)?(?:la\\s+)?livraison', 'Date livraison'],
  ['date\\s+(?:de\\s+)?(?:la\\s+)?r[ée]ception', 'Date réception'],
  ["date\\s+d['’]expiration", 'Expiration'],
  ['nom\\s+du\\s+signataire', 'Signataire'],
  ['fonction\\s+du\\s+signataire', 'Fonction'],
  ["nom\\s+de\\s+l['’](?:entreprise|organisme)", 'Entreprise'],
  ['ville\\s+(?:de\\s+)?(?:la\\s+)?signature', 'Ville'],
  ["mentions?\\s+(?:d['’])?en[-\\s]t[êe]te", 'Mentions en-tête'],
  ['(?:dur[ée]e\\s+de\\s+)?validit[ée]\\s+(?:en\\s+jours|\\(\\s*jours\\s*\\))', 'Validité (jours)'],
  ['nom\\s+du\\s+b[ée]n[ée]ficiaire', 'Bénéficiaire'],
  ["identifiant\\s+(?:de\\s+l['’])?application", 'ID application'],
  ['r[ée]f[ée]rence\\s+(?:du\\s+)?document', 'Réf. document'],
  ['(?:nombre\\s+)?total\\s+(?:des\\s+)?clients', 'Total clients'],
  ['observations?\\s+g[ée]n[ée]rales?', 'Observations'],
  ['mot\\s+de\\s+passe\\s+(?:initial|administrateur)', 'Mot de passe'],
  ['code\\s+pin\\s+initial', 'PIN initial'],
  ['code\\s+pin\\s+(?:[àa]\\s+6\\s+chiffres|personnel)', 'Code PIN'],
  ['nom\\s+(?:du\\s+)?(?:r[ée]seau\\s+)?wi[-\\s]?fi', 'Nom Wi-Fi'],
  ['phrase\\s+secr[èe]te(?:\\s+de\\s+sauvegarde)?', 'Phrase secrète'],
];

export interface LigneDictionnaire {
  readonly motif: RegExp;
  readonly libelleCourt: string;
}

export const DICTIONNAIRE_LIBELLES: readonly LigneDictionnaire[] = LIGNES_DICTIONNAIRE.map(
  ([motif, libelleCourt]) => ({ motif: new RegExp(`^${motif}$`, 'i'), libelleCourt }),
);

/** Rewrite rules, in order, each applied to every occurrence. */
const REGLES_REECRITURE: readonly (readonly [RegExp, string])[] = [
  [/\s*\([^)]*(?:FCFA|XAF|XOF|CDF|USD|EUR|F\s*CFA)[^)]*\)/gi, ''],
  [/\s*\([^)]*\)/g, ''],
  [/\bNum[ée]ro\s+d['’]/gi, 'N° '],
  [/\bNum[ée]ro\s+de\s+la\s+/gi, 'N° '],
  [/\bNum[ée]ro\s+du\s+/gi, 'N° '],
  [/\bNum[ée]ro\s+de\s+/gi, 'N° '],
  [/\bNum[ée]ro\s+/gi, 'N° '],
  [/\bDate\s+d['’]expiration\s+(?:de\s+l['’]|de\s+la\s+|du\s+)?/gi, 'Fin '],
  [/\bDate\s+de\s+mise\s+en\s+/gi, 'Date '],
  [/\bDate\s+pr[ée]vue\s+de\s+/gi, 'Date '],
  [/\bMontant\s+total\s+/gi, 'Total '],
  [/\bMontant\s+restant\s+[àa]\s+/gi, 'Reste à '],
  [/\bMontant\s+du\s+/gi, ''],
  [/\bMontant\s+de\s+la\s+/gi, ''],
  [/\bMontant\s+des\s+/gi, ''],
  [/\bQuantit[ée]\s+totale\s+/gi, 'Qté '],
  [/\bNombre\s+total\s+de\s+/gi, 'Nb '],
  [/\bNombre\s+de\s+/gi, 'Nb '],
  [/\bR[ée]f[ée]rence\s+(?:du\s+|de\s+la\s+|d['’])?/gi, 'Réf. '],
  [/\br[ée]capitulative\s+/gi, ''],
  [/\bd[ée]ductibles\s+admises\b/gi, 'déductibles'],
  [/\br[ée]elle\s+du\s+/gi, ''],
  [/\bcalcul[ée]e?\b/gi, ''],
  [/\bactuellement\s+/gi, ''],
  [/\bconcern[ée]e?s?\b/gi, ''],
  [/\bofficielle?\b/gi, ''],
  [/\bconstat[ée]e?s?\b/gi, ''],
  [/\benregistr[ée]e?s?\b/gi, ''],
  [/\s{2,}/g, ' '],
];

export function reecrireLibelle(texte: string): string {
  return REGLES_REECRITURE.reduce(
    (t, [motif, remplacement]) => t.replace(motif, remplacement),
    texte,
  );
}

export const LONGUEUR_COUPE_PONCTUATION = 24;
export const LONGUEUR_MAX_LIBELLE_COURT = 22;
const LONGUEUR_MIN_PRISE = 6;
const LONGUEUR_MIN_RACCOURCI = 5;
const MOTS_FINAUX_EVITES = new Set([
  'de',
  'du',
  'des',
  'la',
  'le',
  'les',
  "d'",
  "l'",
  'et',
  'ou',
  'en',
  'à',
  'pour',
]);

function majusculeInitiale(texte: string): string {
  return texte.charAt(0).toUpperCase() + texte.slice(1);
}

function couperALaPonctuation(texte: string): string {
  if (texte.length <= LONGUEUR_COUPE_PONCTUATION) return texte;
  return texte.replace(/\s*[,;:][\s\S]*$/, '');
}

/**
 * Words taken from the start while they fit in 22 characters (a short start always grows);
 * a no-break space ("N° permis") holds its two words together.
 */
function raccourcirParMots(texte: string): string {
  if (texte.length <= LONGUEUR_MAX_LIBELLE_COURT) return texte;
  const pris: string[] = [];
  for (const mot of texte.split(/[^\S\u00a0\u202f]+/).filter((m) => m !== '')) {
    const courant = pris.join(' ');
    const avec = pris.length === 0 ? mot : `${courant} ${mot}`;
    if (avec.length <= LONGUEUR_MAX_LIBELLE_COURT || courant.length < LONGUEUR_MIN_PRISE) {
      pris.push(mot);
    } else {
      break;
    }
  }
  if (pris.join(' ').length < LONGUEUR_MIN_RACCOURCI) return texte;
  if (pris.length > 1 && MOTS_FINAUX_EVITES.has(pris[pris.length - 1].toLowerCase())) pris.pop();
  return pris.join(' ');
}

/** The short label of a field from its base text (currencies removed) and its full label. */
export function libelleCourt(texteBase: string, libelleComplet: string): string {
  const ligne = DICTIONNAIRE_LIBELLES.find(
    (l) => l.motif.test(texteBase) || l.motif.test(libelleComplet),
  );
  if (ligne) return ligne.libelleCourt;
  const reecrit = majusculeInitiale(couperALaPonctuation(reecrireLibelle(texteBase)).trim());
  const court = raccourcirParMots(reecrit);
  return court === '' ? texteBase : court;
}
