// The encrypted backup file's text written by the host from its parts: the page hands over the
// encrypted bytes, the salt, the vector and the iteration count (about 3.5 times less to carry
// over the bridge than the finished text), and the host writes the envelope byte for byte as the
// page's own writer does: two-space indentation, each byte array on one line.
#pragma once

#include <boost/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace riviro::fichiers {

inline constexpr std::string_view ERREUR_ENVELOPPE = "Sauvegarde chiffrée invalide";
inline constexpr std::int64_t ITERATIONS_ENVELOPPE_MAX = 10'000'000;
inline constexpr std::size_t OCTETS_IV_ENVELOPPE = 12;

/// What the envelope holds besides its fixed members.
struct PartiesEnveloppe {
  std::int64_t iterations = 0;
  std::string sel;
  std::string iv;
  std::string donnees;
};

/// The parts from a command's "iterations", "selBase64", "ivBase64" and "donneesBase64"
/// (already checked as an integer and texts). Empty, with the French error in `erreur`, when a
/// text is not base64, the salt or the data is empty, the vector is not 12 bytes long or the
/// iteration count is outside 1..10,000,000: such a file could never be restored.
[[nodiscard]] std::optional<PartiesEnveloppe>
lirePartiesEnveloppe(const boost::json::object& arguments, std::string& erreur);

/// The envelope's JSON text: version, algorithm, key derivation, iterations, salt, vector and
/// data, in that order.
[[nodiscard]] std::string texteEnveloppe(const PartiesEnveloppe& parties);

}  // namespace riviro::fichiers
