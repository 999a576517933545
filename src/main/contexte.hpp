// The application context: identity, window description, document policy and document table,
// built once at start-up and then only read.
#pragma once

#include "documents/documents.hpp"

#include <span>
#include <string>

namespace riviro {

struct DescriptionFenetre {
  std::string etiquette;
  std::string titre;
  std::string premierDocument;
  int largeur;
  int hauteur;
  int largeurMin;
  int hauteurMin;
};

struct ContexteApplication {
  DescriptionFenetre fenetre;
  std::string politiqueContenu;  // the Content-Security-Policy header value
  std::span<const EntreeDocument> documents;
};

/// The Content-Security-Policy header the host sends with every document it serves the window.
[[nodiscard]] std::string politiqueContenu();

/// Builds the context on a dedicated thread with an 8 MiB stack, joined before returning.
[[nodiscard]] ContexteApplication construireContexte(std::span<const EntreeDocument> documents);

}  // namespace riviro
