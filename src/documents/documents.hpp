// The interface's documents, compiled into the executable as a compressed table (Brotli; zlib
// deflate in the Windows edition, whose compiler has no Brotli library).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace riviro {

/// One key of the table. Keys begin with "/" ("/index.html"); identical files share `donnees`.
struct EntreeDocument {
  std::string_view cle;
  const std::uint8_t* donnees;  // compressed stream
  std::size_t taille;
};

/// A document found by the lookup, decompressed.
struct Document {
  std::string cle;   // the key that answered, e.g. "/index.html"
  std::string mime;  // from the key's extension
  std::vector<std::uint8_t> octets;
};

/// The table generated from dist/ at build time, sorted by key. The lookup expects any table it
/// is given to be sorted by key in the same way.
[[nodiscard]] std::span<const EntreeDocument> tableDocuments();

/// The lookup: one trailing "/" dropped, percent-decoded (invalid UTF-8 replaced), one leading
/// "/" dropped; then the path, path + ".html", path + "/index.html", and "index.html".
/// Empty only when the table holds no entry document (or a value fails to decompress).
[[nodiscard]] std::optional<Document> chercherDocument(std::string_view chemin,
                                                       std::span<const EntreeDocument> table);

/// The table entry the lookup answers with for `chemin` (same rules as chercherDocument),
/// without decompressing it; null when the table holds no entry document.
[[nodiscard]] const EntreeDocument* resoudreDocument(std::string_view chemin,
                                                     std::span<const EntreeDocument> table);

/// Percent-decodes a path ("%" followed by two hex digits; any other "%" stays as it is) and
/// replaces each maximal invalid UTF-8 sequence of the result by U+FFFD.
[[nodiscard]] std::string decoderPourcent(std::string_view chemin);

/// Decompresses one table value. Empty when the stream is damaged or incomplete.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> decompresser(const EntreeDocument& entree);

/// The MIME type for a key, from its extension.
[[nodiscard]] std::string typeMime(std::string_view cle);

}  // namespace riviro
