#include "compression_essai.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

namespace riviro::essais {

std::vector<std::uint8_t> compresserValeur(std::string_view brut, int qualite) {
  std::size_t taille = BrotliEncoderMaxCompressedSize(brut.size()) + 16;
  std::vector<std::uint8_t> sortie(taille);
  EXPECT_TRUE(BrotliEncoderCompress(qualite, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                                    brut.size(), reinterpret_cast<const std::uint8_t*>(brut.data()),
                                    &taille, sortie.data()));
  sortie.resize(taille);
  return sortie;
}

}  // namespace riviro::essais
