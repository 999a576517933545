// gzip bodies assembled from pieces compressed separately: each piece is a raw deflate stream
// ended on a byte boundary (sync flush), so that a large piece shared by many answers is
// compressed once and only the small pieces around it are compressed per answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace riviro::wifi {

/// One piece of a body: its deflate bytes (not final), the CRC-32 and length of its text.
struct MorceauDeflate {
  std::string octets;
  std::uint32_t crc = 0;
  std::size_t taille = 0;
};

/// Compresses `texte` as a non-final piece (fast level: the big pieces are compressed once per
/// revision while phones wait).
[[nodiscard]] MorceauDeflate deflaterMorceau(std::string_view texte);

/// The gzip file of the pieces' texts in order: header, the pieces, a final empty block, then
/// the combined CRC-32 and the length.
[[nodiscard]] std::string assemblerGzip(std::span<const MorceauDeflate* const> morceaux);

/// `texte` as one whole gzip file, at zlib's default level (for documents compressed once and
/// served many times).
[[nodiscard]] std::string gzipEntier(std::string_view texte);

/// True when an "accept-encoding" value accepts gzip (a "gzip" or "*" entry whose q is not 0).
[[nodiscard]] bool accepteGzip(std::string_view acceptEncoding);

}  // namespace riviro::wifi
