// The system opener: GIO's default-application launcher. It starts the handler registered for
// the URI's scheme or file type directly, with the URI as one argument; no shell is involved.
#include "plateforme/ouvreur.hpp"

#include <gio/gio.h>

namespace riviro::plateforme {

namespace {

class OuvreurGio final : public Ouvreur {
 public:
  std::optional<std::string> ouvrir(const std::string& uri) override {
    GError* erreur = nullptr;
    if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &erreur)) {
      return std::nullopt;
    }
    std::string texte = erreur != nullptr ? erreur->message : "erreur inconnue";
    g_clear_error(&erreur);
    return texte;
  }
};

}  // namespace

std::shared_ptr<Ouvreur> ouvreurSysteme() { return std::make_shared<OuvreurGio>(); }

}  // namespace riviro::plateforme
