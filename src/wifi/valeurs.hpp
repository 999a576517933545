// Reading members of untrusted JSON objects, and the small text rules of the collaboration API.
#pragma once

#include <boost/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace riviro::wifi {

/// The member as a text; the empty text when it is missing or not a text.
[[nodiscard]] std::string_view texte(const boost::json::object& objet, std::string_view cle);

/// True only when the member is the boolean true.
[[nodiscard]] bool estVrai(const boost::json::object& objet, std::string_view cle);

/// The member as a signed integer (an unsigned one above INT64_MAX saturates); empty when it is
/// missing or not an integer.
[[nodiscard]] std::optional<std::int64_t> entier(const boost::json::object& objet,
                                                 std::string_view cle);

/// The member as an unsigned integer; empty when it is missing, negative or not an integer.
[[nodiscard]] std::optional<std::uint64_t> entierNonSigne(const boost::json::object& objet,
                                                          std::string_view cle);

/// White space trimmed at both ends (ASCII white space).
[[nodiscard]] std::string_view rogner(std::string_view texte);

/// Unicode simple lower case of a UTF-8 text (invalid sequences replaced by U+FFFD).
[[nodiscard]] std::string minuscules(std::string_view texte);

/// The first `n` code points of a UTF-8 text.
[[nodiscard]] std::string premiersCaracteres(std::string_view texte, std::size_t n);

/// ISO 8601 UTC with milliseconds and "Z", e.g. "2026-12-01T11:31:59.123Z".
[[nodiscard]] std::string horodatageIso(std::int64_t ms);

/// Lower-case hexadecimal digits of the bytes.
[[nodiscard]] std::string enHexa(std::string_view octets);

}  // namespace riviro::wifi
