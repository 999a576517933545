// The embedded table's values are Brotli streams in the Linux build.
#include "documents/documents.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace riviro {

namespace {

struct LibererDecodeur {
  void operator()(BrotliDecoderState* etat) const { BrotliDecoderDestroyInstance(etat); }
};

}  // namespace

std::optional<std::vector<std::uint8_t>> decompresser(const EntreeDocument& entree) {
  const std::unique_ptr<BrotliDecoderState, LibererDecodeur> etat(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!etat) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> sortie(std::max<std::size_t>(entree.taille * 4, 4096));
  std::size_t disponibleEntree = entree.taille;
  const std::uint8_t* suivantEntree = entree.donnees;
  std::size_t ecrits = 0;
  for (;;) {
    std::size_t disponibleSortie = sortie.size() - ecrits;
    std::uint8_t* suivantSortie = sortie.data() + ecrits;
    const BrotliDecoderResult resultat = BrotliDecoderDecompressStream(
        etat.get(), &disponibleEntree, &suivantEntree, &disponibleSortie, &suivantSortie, nullptr);
    ecrits = static_cast<std::size_t>(suivantSortie - sortie.data());
    if (resultat == BROTLI_DECODER_RESULT_SUCCESS) {
      if (disponibleEntree != 0) {
        return std::nullopt;  // bytes after the end of the stream: the value is damaged
      }
      sortie.resize(ecrits);
      return sortie;
    }
    if (resultat != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
      return std::nullopt;  // error, or a stream cut short (all the input was given)
    }
    sortie.resize(sortie.size() * 2);
  }
}

}  // namespace riviro
