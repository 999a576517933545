// The interface's documents, compiled into the executable as a Brotli-compressed table.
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
  const std::uint8_t* donnees;  // Brotli stream
  std::size_t taille;
};

/// A document found by the lookup, decompressed.
struct Document {
  std::string cle;   // the key that answered, e.g. "/index.html"
  std::string mime;  // from the key's extension
  std::vector<std::uint8_t> octets;
};

/// The table generated from dist/ at build time.
[[nodiscard]] std::span<const EntreeDocument> tableDocuments();

/// The lookup: one trailing "/" dropped, percent-decoded (invalid UTF-8 replaced), one leading
/// "/" dropped; then the path, path + ".html", path + "/index.html", and "index.html".
/// Empty only when the table holds no entry document (or a value fails to decompress).
[[nodiscard]] std::optional<Document> chercherDocument(std::string_view chemin,
                                                       std::span<const EntreeDocument> table);

/// The MIME type for a key, from its extension.
[[nodiscard]] std::string typeMime(std::string_view cle);

}  // namespace riviro
