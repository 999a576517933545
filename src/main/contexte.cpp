#include "main/contexte.hpp"

#include "main/identite.hpp"
#include "plateforme/fil_pile.hpp"

#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <vector>

namespace riviro {

namespace {

constexpr std::size_t PILE_CONSTRUCTION = 8 * 1024 * 1024;

// The separator goes in only once some text exists: "a" and "b" with "; " give "a; b", with
// nothing leading or trailing.
std::string joindre(const std::vector<std::string>& morceaux, std::string_view separateur) {
  std::string texte;
  for (const std::string& morceau : morceaux) {
    if (!texte.empty()) {
      texte += separateur;
    }
    texte += morceau;
  }
  return texte;
}

std::string connectSrc() {
  using namespace identite;
  return joindre(
      {"connect-src 'self'", "https://" + std::string(DOMAINE_EDITEUR),
       "https://" + std::string(SOUS_DOMAINE_EDITEUR),
       // the bridge's origins, then the document protocol's, then loopback
       "ipc:", "http://ipc.localhost", "https://ipc.localhost", "http://riviro.localhost",
       "https://riviro.localhost", "http://127.0.0.1:*", "http://localhost:*",
       // the collaboration server's port range, where a phone's page (the same
       // document) looks for a server that came back on another port
       "http://*:47820", "http://*:47821", "http://*:47822", "http://*:47823", "http://*:47824",
       "http://*:47825", "http://*:47826", "http://*:47827", "http://*:47828", "http://*:47829"},
      " ");
}

ContexteApplication construire(std::span<const EntreeDocument> documents) {
  if (!chercherDocument(identite::PREMIER_DOCUMENT, documents)) {
    throw std::runtime_error("document d'entrée absent de la table");
  }
  using namespace identite;
  // The fields are filled by position, and the four sizes are all `int`: swapping two of them
  // would still compile. The document span is a view, so the table must outlive the context.
  return ContexteApplication{DescriptionFenetre{std::string(ETIQUETTE_FENETRE),
                                                std::string(TITRE_FENETRE),
                                                std::string(PREMIER_DOCUMENT), LARGEUR_INITIALE,
                                                HAUTEUR_INITIALE, LARGEUR_MIN, HAUTEUR_MIN},
                             politiqueContenu(), documents};
}

}  // namespace

// A specific directive replaces `default-src` for its kind of request instead of adding to it, so
// a source needed for images, fonts or connections must be listed in that directive too.
std::string politiqueContenu() {
  return joindre({"default-src 'self' 'unsafe-inline' 'unsafe-eval' data: blob:",
                  "img-src 'self' data: blob:", "font-src 'self' data:", connectSrc()},
                 "; ");
}

ContexteApplication construireContexte(std::span<const EntreeDocument> documents) {
  try {
    std::optional<ContexteApplication> contexte;
    // The lambda can write to the local `contexte` by reference because the thread is joined
    // before this call returns.
    executerAvecPile(PILE_CONSTRUCTION, [&] { contexte = construire(documents); });
    return std::move(*contexte);
  } catch (const std::exception& e) {
    std::cerr << "Erreur à la construction du contexte de l'application RIVIRO : " << e.what()
              << std::endl;
    std::exit(EXIT_FAILURE);
  } catch (...) {
    std::cerr << "Erreur à la construction du contexte de l'application RIVIRO" << std::endl;
    std::exit(EXIT_FAILURE);
  }
}

}  // namespace riviro
