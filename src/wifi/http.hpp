// HTTP/1.1 request framing of the collaboration server: one request per connection, then close.
//
// Everything here is a function of bytes, except `servirConnexion`, which drives a `Flux` (a
// small stream interface) so that the same routine runs over a socket and over memory in tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace boost::json {
class object;
}

namespace riviro::http {

/// Largest header block accepted, terminator "\r\n\r\n" included.
inline constexpr std::size_t TAILLE_MAX_EN_TETES = 65535;
/// Largest body read; a larger Content-Length is capped to it.
inline constexpr std::size_t CORPS_MAX = 4 * 1024 * 1024;
/// Size of one read from the connection.
inline constexpr std::size_t TAILLE_LECTURE = 4096;
/// Read and write time-out of a connection.
inline constexpr int DELAI_ES_MS = 5000;

/// A request as the routes see it.
struct Requete {
  std::string methode;
  std::string chemin;               // URL-decoded, valid UTF-8, without the query
  std::string requete;              // the raw query (after the first "?"), empty when absent
  std::string jeton;                // the bearer token of "authorization", empty when absent
  std::size_t longueurContenu = 0;  // announced body length, capped at CORPS_MAX
  std::size_t tailleEnTetes = 0;    // bytes of the header block, terminator included
  std::string hote;                 // the last "host" header, trimmed; empty when absent
  /// How many "host" headers the request carried (a request built by code rather than parsed
  /// stands for one, `hote`).
  std::size_t enTetesHote = 1;
  std::string typeContenu;    // the "content-type" header, trimmed; empty when absent
  std::string enTetes;        // the header lines (after the request line), raw
  std::string corps;          // filled once the whole body has arrived
  std::string adresseClient;  // the peer's IP address, set by the server
  /// The body read as a JSON object before the state is locked; null when it was not read
  /// yet (the routes then read it themselves).
  std::shared_ptr<const boost::json::object> corpsJson;
};

enum class EtatAnalyse {
  Incomplet,  // no terminator yet and still within the limit: read more
  Invalide,   // close the connection without a response
  Complet,
};

struct ResultatAnalyse {
  EtatAnalyse etat = EtatAnalyse::Incomplet;
  Requete requete;  // meaningful only when Complet
};

/// Frames the header block at the start of `octets` (the bytes received so far).
[[nodiscard]] ResultatAnalyse analyserEnTetes(std::string_view octets);

/// Calls `visiter(nom, valeur)` for every header line of a raw header block, in order: lines
/// without ":" are skipped, the name is trimmed and lower-cased (ASCII), the value trimmed.
void pourChaqueEnTete(std::string_view enTetes,
                      const std::function<void(std::string_view, std::string_view)>& visiter);

/// The value of the last header named `nom` (lower case), empty when absent.
[[nodiscard]] std::string valeurEnTete(std::string_view enTetes, std::string_view nom);

/// "+" becomes a space, "%" and two hexadecimal digits the byte, any other "%" stays; the
/// result has its invalid UTF-8 replaced.
[[nodiscard]] std::string decoderUrl(std::string_view texte);

/// Replaces every maximal invalid UTF-8 sequence by U+FFFD.
[[nodiscard]] std::string remplacerUtf8Invalide(std::string_view octets);

/// An optional "+" then decimal digits; anything else, or an overflow, is 0. Capped at `plafond`.
[[nodiscard]] std::size_t lireLongueurContenu(std::string_view valeur,
                                              std::size_t plafond = CORPS_MAX);

/// The token of an "authorization" value: "Bearer " or "bearer " then the token, trimmed.
[[nodiscard]] std::string lireJetonPorteur(std::string_view valeur);

/// The reason phrase of a status code ("Internal Server Error" for unknown codes).
[[nodiscard]] std::string_view raison(int code);

struct EnTete {
  std::string_view nom;
  std::string_view valeur;
};

/// A complete response: status line, Content-Type, Content-Length, "Cache-Control: no-store",
/// "Connection: close", then the extra headers in order (none for the collaboration server),
/// an empty line and the body.
[[nodiscard]] std::string construireReponse(int code, std::string_view type, std::string_view corps,
                                            std::span<const EnTete> supplementaires = {});

/// The connection as the framing routine sees it. Time-outs are the stream's business.
class Flux {
 public:
  virtual ~Flux() = default;
  /// Reads at most `tampon.size()` bytes: their count, 0 when the peer closed, or -1 when the
  /// read failed or timed out.
  virtual std::ptrdiff_t lire(std::span<char> tampon) = 0;
  /// Writes all the bytes; false when that failed.
  virtual bool ecrire(std::string_view octets) = 0;
  /// Writes the parts one after the other, as one stream of bytes; false when that failed.
  virtual bool ecrireParties(std::span<const std::string_view> parties);
};

/// A response whose body is `corps` followed by the bytes of each of `blocs` (cached blocks
/// shared between responses and never copied; a null block is skipped).
struct Reponse {
  int code = 200;
  std::string type;
  std::string corps;
  std::vector<std::shared_ptr<const std::string>> blocs;
  /// Headers written after the fixed ones (ETag, Content-Encoding, Vary).
  std::vector<std::pair<std::string, std::string>> enTetes = {};

  [[nodiscard]] std::size_t tailleCorps() const;
  /// The whole body in one text (tests, and small responses).
  [[nodiscard]] std::string corpsComplet() const;
};

/// The complete bytes of a response, as construireReponse builds them.
[[nodiscard]] std::string enOctets(const Reponse& reponse);

/// The status line and headers of a response, its body not included.
[[nodiscard]] std::string enTeteReponse(const Reponse& reponse);

/// Writes the response's status line, headers and body parts; false when writing failed.
bool ecrireReponse(Flux& flux, const Reponse& reponse);

/// Reads one request (header block in chunks of TAILLE_LECTURE, then the body). Empty when the
/// header block is malformed, oversized or interrupted: the connection is then closed without
/// a response. A short body is kept as received.
[[nodiscard]] std::optional<Requete> lireRequete(Flux& flux);

/// Answers one complete request with a structured response.
using GestionnaireReponse = std::function<Reponse(const Requete&)>;

/// lireRequete, then the handler's response written back; an exception in the handler answers
/// 500. Returns true when the handler ran.
bool servirRequete(Flux& flux, const GestionnaireReponse& gestionnaire);

/// Answers one complete request with the response bytes to send.
using GestionnaireRequete = std::function<std::string(const Requete&)>;

/// Reads the header block in chunks of TAILLE_LECTURE, then the body, and writes the handler's
/// response. A malformed, oversized or interrupted header block is closed without a response;
/// a short body is handled as received. Returns true when the handler ran.
bool servirConnexion(Flux& flux, const GestionnaireRequete& gestionnaire);

}  // namespace riviro::http
