// The lookup of a requested path in the embedded document table, and the decompression.
#include "documents/documents.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>

namespace riviro {

namespace {

constexpr std::string_view DOCUMENT_ENTREE = "index.html";

struct LibererDecodeur {
  void operator()(BrotliDecoderState* etat) const { BrotliDecoderDestroyInstance(etat); }
};

const EntreeDocument* trouverCle(std::span<const EntreeDocument> table, std::string_view cle) {
  const auto it = std::lower_bound(
      table.begin(), table.end(), cle,
      [](const EntreeDocument& entree, std::string_view valeur) { return entree.cle < valeur; });
  return it != table.end() && it->cle == cle ? &*it : nullptr;
}

/// The requested path as the lookup compares it: one trailing "/" dropped, decoded, one leading
/// "/" dropped; empty means the entry document.
std::string cheminRelatif(std::string_view chemin) {
  if (chemin.ends_with('/')) {
    chemin.remove_suffix(1);
  }
  std::string decode = decoderPourcent(chemin);
  if (decode.starts_with('/')) {
    decode.erase(0, 1);
  }
  return decode.empty() ? std::string(DOCUMENT_ENTREE) : decode;
}

}  // namespace

const EntreeDocument* resoudreDocument(std::string_view chemin,
                                       std::span<const EntreeDocument> table) {
  const std::string relatif = cheminRelatif(chemin);
  const std::array<std::string, 4> candidats{
      "/" + relatif,
      "/" + relatif + ".html",
      "/" + relatif + "/index.html",
      "/" + std::string(DOCUMENT_ENTREE),
  };
  for (const std::string& cle : candidats) {
    if (const EntreeDocument* entree = trouverCle(table, cle)) {
      return entree;
    }
  }
  return nullptr;
}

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

std::optional<Document> chercherDocument(std::string_view chemin,
                                         std::span<const EntreeDocument> table) {
  const EntreeDocument* entree = resoudreDocument(chemin, table);
  if (entree == nullptr) {
    return std::nullopt;
  }
  auto octets = decompresser(*entree);
  if (!octets) {
    return std::nullopt;
  }
  return Document{std::string(entree->cle), typeMime(entree->cle), std::move(*octets)};
}

}  // namespace riviro
