// The module screen's views over their shared state, with its answers to the back protocol
// and the keyboard shortcuts; mounted afresh for each module and training mode.

import { DialoguesModule } from './DialoguesModule';
import { EnTeteModule, MessageModule } from './EnTeteModule';
import { FicheModule } from './FicheModule';
import { Formulaire } from './Formulaire';
import { ListeModule } from './ListeModule';
import type { ProprietesVuesModule } from './proprietes-ecran';
import { useEcranModule } from './useEcranModule';
import { useRaccourcisModule } from './useRaccourcisModule';
import { useRetourModule } from './useRetourModule';

export function EcranModuleVues(p: ProprietesVuesModule) {
  const ecran = useEcranModule(p);
  const { module, vue, formulaire, sorties, feuille, suppression, ouverte, message } = ecran;
  const id = module.id;

  useRetourModule({
    dialogueSaisie: formulaire.etat?.dialogue === true,
    fermerDialogueSaisie: formulaire.fermerDialogue,
    tiroir: ecran.tiroir,
    fermerTiroir: () => ecran.setTiroir(false),
    suppression: suppression.demande !== null,
    fermerSuppression: suppression.annuler,
    apercu: sorties.apercu !== null,
    fermerApercu: sorties.fermerApercu,
    feuille: feuille !== null,
    fermerFeuille: () => ecran.setFeuille(null),
    vue,
    quitterFormulaire: () => formulaire.quitter(false),
    quitterFiche: ecran.revenirListe,
  });

  useRaccourcisModule({
    vue,
    peutEnregistrer: formulaire.etat !== null && !formulaire.etat.conflit,
    enregistrer: () => void formulaire.enregistrer(),
    nouveau: ecran.droits.peutEcrire ? ecran.ouvrirNouveau : undefined,
    fermerVue: ecran.fermerVue,
  });

  const messageInfo = message ? (
    <MessageModule message={message} surFermer={() => ecran.setMessage('')} />
  ) : null;

  return (
    <section className="riviro-module" data-testid={`module-${id}`}>
      <EnTeteModule ecran={ecran} />
      {vue === 'liste' ? <ListeModule ecran={ecran} message={messageInfo} /> : messageInfo}
      {vue === 'formulaire' && formulaire.etat ? (
        <Formulaire
          module={module}
          structure={ecran.structure}
          etat={formulaire.etat}
          controle={formulaire}
          formation={ecran.formation}
          surEntrainement={p.surEntrainement ? () => p.surEntrainement?.(id) : undefined}
        />
      ) : null}
      {vue === 'fiche' && ouverte ? <FicheModule ecran={ecran} fiche={ouverte} /> : null}
      {ecran.facturation.fenetre}
      <DialoguesModule ecran={ecran} />
    </section>
  );
}
