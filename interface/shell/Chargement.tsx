import { APP } from '../domaine/catalogue';

/** The loading line shown while the application boots. */
export function Chargement() {
  return (
    <div className="riviro-chargement" role="status" aria-live="polite">
      Chargement de {APP.nom}...
    </div>
  );
}

/** The boot failed (the local database cannot be opened or read): why, and a new attempt. */
export function EchecDemarrage(p: { raison: string; surReessayer: () => void }) {
  return (
    <main className="riviro-chargement riviro-echec-demarrage" data-testid="echec-demarrage">
      <div className="riviro-carte" role="alert">
        <h1>Impossible de démarrer {APP.nom}</h1>
        <p>{p.raison}</p>
        <p>Vos données restent sur cet appareil : rien n&apos;a été modifié.</p>
        <button type="button" className="riviro-btn riviro-btn-principal" onClick={p.surReessayer}>
          Réessayer
        </button>
      </div>
    </main>
  );
}
