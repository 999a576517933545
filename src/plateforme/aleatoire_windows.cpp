#include "plateforme/aleatoire.hpp"

#include <windows.h>

#include <bcrypt.h>

#include <cstdio>
#include <cstdlib>

namespace riviro::plateforme {

void remplirAleatoire(std::span<std::uint8_t> octets) {
  std::size_t rempli = 0;
  while (rempli < octets.size()) {
    const auto morceau = static_cast<ULONG>(std::min<std::size_t>(octets.size() - rempli, 1 << 20));
    if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, octets.data() + rempli, morceau,
                                        BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
      std::fputs("Source aléatoire du système indisponible\n", stderr);
      std::abort();
    }
    rempli += morceau;
  }
}

}  // namespace riviro::plateforme
