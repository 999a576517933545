// A sentence made of plain and bold pieces.

import type { Phrase } from './aide';

export function TextePhrase({ phrase }: { phrase: Phrase }) {
  return (
    <>
      {phrase.map((m, i) =>
        m.gras ? <strong key={i}>{m.texte}</strong> : <span key={i}>{m.texte}</span>,
      )}
    </>
  );
}
