// The module screen: one generic screen for every module of the catalogue, with its three views
// (list, form, detail), its dialogs and its answer to the back protocol.

import { MEMOIRE_SHELL } from './contexte';
import { EcranModuleVues } from './EcranModuleVues';
import type { ProprietesEcranModule } from './proprietes-ecran';
import './EcranModule.css';

/** Opening the screen, changing module or switching training mode starts afresh. */
export function EcranModule(p: ProprietesEcranModule) {
  return (
    <EcranModuleVues
      key={`${p.module.id}|${p.formation ? 'formation' : 'reel'}`}
      {...p}
      memoire={p.memoire ?? MEMOIRE_SHELL}
    />
  );
}
