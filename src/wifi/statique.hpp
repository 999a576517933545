// The interface's documents as the collaboration server serves them: each document of the
// table is decompressed once (and gzip-compressed once, for clients that accept it) on its
// first request, then its bytes are shared by every answer. Serving takes no lock of the
// state and copies nothing.
#pragma once

#include "documents/documents.hpp"
#include "wifi/http.hpp"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace riviro::wifi {

/// Documents smaller than this are always sent as they are.
inline constexpr std::size_t TAILLE_MIN_GZIP = 1024;

class DocumentsServis {
 public:
  DocumentsServis(std::span<const EntreeDocument> table,
                  std::optional<std::filesystem::path> dossierSecours);
  ~DocumentsServis();
  DocumentsServis(const DocumentsServis&) = delete;
  DocumentsServis& operator=(const DocumentsServis&) = delete;

  /// The answer to GET or HEAD of a path that is not an API route (the same for both): the
  /// entry document for "/", "/rejoindre-equipe…" and client-side screens, else the document,
  /// else 404. `gzip`: the client accepts gzip. Safe from any thread.
  [[nodiscard]] http::Reponse servir(std::string_view chemin, bool gzip) const;

 private:
  struct Prepare;
  /// The prepared form of a table entry (the entry document with the collaboration marker
  /// when `entree`), made on first use.
  [[nodiscard]] std::shared_ptr<Prepare> prepare(const EntreeDocument& document, bool entree) const;
  [[nodiscard]] http::Reponse documentEntree(bool gzip) const;
  /// The document at `relatif` (the entry document with its marker when `entree`), or nothing.
  [[nodiscard]] std::optional<http::Reponse> document(std::string_view relatif, bool gzip,
                                                      bool entree) const;

  std::span<const EntreeDocument> table_;
  std::optional<std::filesystem::path> dossierSecours_;
  mutable std::mutex verrou_;  // guards the map only, never held while a document is prepared
  mutable std::map<std::string, std::shared_ptr<Prepare>, std::less<>> prepares_;
};

}  // namespace riviro::wifi
