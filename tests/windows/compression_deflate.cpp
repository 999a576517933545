#include "compression_essai.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>

namespace riviro::essais {

std::vector<std::uint8_t> compresserValeur(std::string_view brut, int qualite) {
  uLongf taille = compressBound(static_cast<uLong>(brut.size()));
  std::vector<std::uint8_t> sortie(taille);
  EXPECT_EQ(compress2(sortie.data(), &taille, reinterpret_cast<const Bytef*>(brut.data()),
                      static_cast<uLong>(brut.size()), std::clamp(qualite * 9 / 11, 1, 9)),
            Z_OK);
  sortie.resize(taille);
  return sortie;
}

}  // namespace riviro::essais
