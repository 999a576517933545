// The list's alignment mode: the table settings it edits, the cell aimed at and the scope a
// change applies to. While it is on, the screen keeps its desktop table.

import { useState } from 'react';
import type { DefinitionModule } from '../domaine/catalogue';
import type { CibleAlignement, PorteeAlignement } from '../documents/reglages-tableau-barre';
import { porteeDeCible } from '../documents/reglages-tableau-barre';
import { lireReglagesTableau } from '../documents/reglages-tableau-stockage';
import type { FicheLue } from '../magasin/store';

export function useAlignementModule(module: DefinitionModule) {
  const [reglages, setReglages] = useState(() => lireReglagesTableau(module.id));
  const [modeAlignement, setModeAlignement] = useState(false);
  const [cible, setCible] = useState<CibleAlignement | null>(null);
  const [portee, setPortee] = useState<PorteeAlignement>('colonne');

  const cibler = (c: CibleAlignement, activer: boolean) => {
    if (activer) setModeAlignement(true);
    setCible(c);
    setPortee(porteeDeCible(c));
  };
  /** Turns the mode off, or on with the first column of the first visible record aimed at. */
  const basculerAlignement = (premiere: FicheLue | undefined) => {
    if (modeAlignement) {
      setModeAlignement(false);
      setCible(null);
      return;
    }
    setModeAlignement(true);
    const champ = module.champs.find((c) => c.cle === module.colonnes[0]);
    if (premiere && champ) {
      cibler(
        {
          idFiche: String(premiere.id),
          cleColonne: champ.cle,
          typeChamp: champ.type,
          libelleColonne: champ.libelle,
          ligne: 1,
        },
        true,
      );
    }
  };

  return {
    reglages,
    setReglages,
    modeAlignement,
    cible,
    portee,
    setPortee,
    cibler,
    basculerAlignement,
  };
}

export type AlignementModule = ReturnType<typeof useAlignementModule>;
