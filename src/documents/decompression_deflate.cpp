// The embedded table's values are zlib (deflate) streams in the Windows edition.
#include "documents/documents.hpp"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace riviro {

std::optional<std::vector<std::uint8_t>> decompresser(const EntreeDocument& entree) {
  if (entree.taille > UINT_MAX) {
    return std::nullopt;
  }
  z_stream flux{};
  if (inflateInit(&flux) != Z_OK) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> sortie(std::max<std::size_t>(entree.taille * 4, 4096));
  flux.next_in = const_cast<Bytef*>(entree.donnees);
  flux.avail_in = static_cast<uInt>(entree.taille);
  int resultat = Z_OK;
  while (resultat == Z_OK) {
    if (flux.total_out == sortie.size()) {
      sortie.resize(sortie.size() * 2);
    }
    flux.next_out = sortie.data() + flux.total_out;
    flux.avail_out =
        static_cast<uInt>(std::min<std::size_t>(sortie.size() - flux.total_out, UINT_MAX));
    resultat = inflate(&flux, Z_NO_FLUSH);
    if (resultat == Z_BUF_ERROR && flux.avail_out == 0) {
      resultat = Z_OK;  // the output was full: make room and go on
    }
  }
  const bool complet = resultat == Z_STREAM_END && flux.avail_in == 0;
  sortie.resize(flux.total_out);
  inflateEnd(&flux);
  if (!complet) {
    return std::nullopt;  // damaged, cut short, or bytes after the end of the stream
  }
  return sortie;
}

}  // namespace riviro
