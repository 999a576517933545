#include "plateforme/aleatoire.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/random.h>

namespace riviro::plateforme {

void remplirAleatoire(std::span<std::uint8_t> octets) {
  std::size_t rempli = 0;
  while (rempli < octets.size()) {
    const ssize_t lu = getrandom(octets.data() + rempli, octets.size() - rempli, 0);
    if (lu < 0) {
      if (errno == EINTR)
        continue;
      std::fputs("Source aléatoire du système indisponible\n", stderr);
      std::abort();
    }
    rempli += static_cast<std::size_t>(lu);
  }
}

}  // namespace riviro::plateforme
