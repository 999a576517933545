// A screen whose content is not part of this version yet: a clearly marked empty card under
// the screen's title.

import { Icone } from '../composants/Icone';

export function EcranAVenir(p: { id: string; titre: string; icone: string; sousTitre?: string }) {
  return (
    <section className="riviro-ecran" data-testid={`ecran-${p.id}`}>
      <h1 className="riviro-titre-ecran">{p.titre}</h1>
      {p.sousTitre && <p className="riviro-sous-titre">{p.sousTitre}</p>}
      <div className="riviro-carte riviro-carte-vide" data-testid="carte-a-venir">
        <span className="riviro-carte-vide-icone">
          <Icone nom={p.icone} taille={28} />
        </span>
        <strong>Écran en préparation</strong>
        <span>Cette section sera disponible dans une prochaine version.</span>
      </div>
    </section>
  );
}
