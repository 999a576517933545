// The offline help: "Prise en main" and one guide per module generated from the catalogue.
// It always opens on "Prise en main"; only the current tab is kept.

import { useState } from 'react';
import { APP, type DefinitionModule } from '../domaine/catalogue';
import { Icone } from '../composants/Icone';
import {
  CARTES_PRISE_EN_MAIN,
  ONGLET_PRISE_EN_MAIN,
  etapesModule,
  libelleOnglet,
  ligneObjet,
} from './aide';
import { EDITEUR } from './editeur';
import { TextePhrase } from './Phrase';
import './aide.css';

export interface ProprietesEcranAide {
  readonly modules: readonly DefinitionModule[];
  readonly surModule: (id: string) => void;
  readonly surFormation: () => void;
}

function Onglet(p: {
  actif: boolean;
  testid: string;
  icone?: string;
  libelle: string;
  surClic(): void;
}) {
  return (
    <button
      type="button"
      role="tab"
      aria-selected={p.actif}
      className={`riviro-btn riviro-aide-onglet${p.actif ? ' riviro-btn-principal' : ''}`}
      data-testid={p.testid}
      onClick={p.surClic}
    >
      {p.icone && <Icone nom={p.icone} />}
      {p.libelle}
    </button>
  );
}

function GuideModule({ module, surModule }: { module: DefinitionModule; surModule(): void }) {
  return (
    <article className="riviro-carte riviro-aide-carte" data-testid={`guide-${module.id}`}>
      <h2>Module : {module.nom}</h2>
      <p>
        <TextePhrase phrase={ligneObjet(module)} />
      </p>
      <ol className="riviro-aide-etapes">
        {etapesModule(module).map((etape, i) => (
          <li key={i}>
            <TextePhrase phrase={etape} />
          </li>
        ))}
      </ol>
      <button
        type="button"
        className="riviro-btn riviro-btn-principal"
        data-testid={`ouvrir-module-aide-${module.id}`}
        onClick={surModule}
      >
        <Icone nom={module.icone} />
        Ouvrir {module.nom}
      </button>
    </article>
  );
}

export function EcranAide(p: ProprietesEcranAide) {
  const [onglet, setOnglet] = useState(ONGLET_PRISE_EN_MAIN);
  const module = p.modules.find((m) => m.id === onglet);
  return (
    <section className="riviro-ecran" data-testid="ecran-aide">
      <div className="riviro-carte riviro-aide-ecran">
        <div className="riviro-aide-entete">
          <div>
            <h1 className="riviro-titre-ecran">Aide interactive hors ligne — {APP.nom}</h1>
            <p className="riviro-sous-titre">
              Guide pas-à-pas disponible sans Internet · Assistance WhatsApp :{' '}
              <strong className="riviro-aide-telephone">{EDITEUR.support}</strong>
            </p>
          </div>
          <button
            type="button"
            className="riviro-btn riviro-btn-principal"
            data-testid="ouvrir-formation-aide"
            onClick={p.surFormation}
          >
            <Icone nom="formation" />
            Ouvrir la Formation
          </button>
        </div>

        <div className="riviro-aide-onglets" role="tablist" aria-label="Rubriques de l'aide">
          <Onglet
            actif={onglet === ONGLET_PRISE_EN_MAIN}
            testid="onglet-aide-prise-en-main"
            libelle="Prise en main"
            surClic={() => setOnglet(ONGLET_PRISE_EN_MAIN)}
          />
          {p.modules.map((m) => (
            <Onglet
              key={m.id}
              actif={onglet === m.id}
              testid={`onglet-aide-${m.id}`}
              icone={m.icone}
              libelle={libelleOnglet(m)}
              surClic={() => setOnglet(m.id)}
            />
          ))}
        </div>

        <div role="tabpanel" className="riviro-aide-contenu">
          {module ? (
            <GuideModule module={module} surModule={() => p.surModule(module.id)} />
          ) : (
            <div className="riviro-aide-prise-en-main" data-testid="aide-prise-en-main">
              {CARTES_PRISE_EN_MAIN.map((carte, i) => (
                <article key={carte.titre} className="riviro-carte riviro-aide-carte">
                  <h2>
                    {i + 1}. {carte.titre}
                  </h2>
                  <p>
                    <TextePhrase phrase={carte.texte} />
                  </p>
                </article>
              ))}
            </div>
          )}
        </div>
      </div>
    </section>
  );
}
