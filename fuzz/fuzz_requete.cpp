// Request framing: the header parser, then the whole connection routine over a memory stream
// that hands the bytes out in chunks whose sizes come from the input itself.
#include "wifi/http.hpp"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

class FluxMemoire : public riviro::http::Flux {
 public:
  FluxMemoire(std::string_view octets, std::size_t morceau) : reste_(octets), morceau_(morceau) {}
  std::ptrdiff_t lire(std::span<char> tampon) override {
    const std::size_t n = std::min({tampon.size(), reste_.size(), morceau_});
    std::memcpy(tampon.data(), reste_.data(), n);
    reste_.remove_prefix(n);
    return static_cast<std::ptrdiff_t>(n);
  }
  bool ecrire(std::string_view octets) override {
    ecrit += octets;
    return true;
  }
  std::string ecrit;

 private:
  std::string_view reste_;
  std::size_t morceau_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  using namespace riviro::http;
  if (taille == 0)
    return 0;
  const std::string_view octets(reinterpret_cast<const char*>(donnees) + 1, taille - 1);
  const ResultatAnalyse analyse = analyserEnTetes(octets);
  if (analyse.etat == EtatAnalyse::Complet) {
    const Requete& r = analyse.requete;
    if (r.longueurContenu > CORPS_MAX || r.tailleEnTetes > TAILLE_MAX_EN_TETES ||
        r.tailleEnTetes > octets.size())
      __builtin_trap();
  }
  (void)decoderUrl(octets);
  FluxMemoire flux(octets, 1 + donnees[0] % 64 * 64);
  servirRequete(flux, [](const Requete& r) {
    return Reponse{200, "text/plain", r.chemin + r.corps, {}};
  });
  return 0;
}
