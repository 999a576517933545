// The requests of the test host: the embedded documents (GET, HEAD) and the bridge's command
// route, dispatched to the same command table as the window.
#pragma once

#include "main/commandes.hpp"
#include "wifi/http.hpp"

#include <mutex>
#include <string>

namespace riviro::hote_test {

class ServiceHoteTest {
 public:
  /// `jeton`: the run's secret, which every command call must carry.
  explicit ServiceHoteTest(std::string jeton);

  /// The complete response to one request. Never throws.
  [[nodiscard]] std::string repondre(const http::Requete& requete);

 private:
  [[nodiscard]] std::string servirDocument(const http::Requete& requete) const;
  [[nodiscard]] std::string invoquer(const http::Requete& requete);

  std::string jeton_;
  TableCommandes commandes_;
  std::mutex verrouCommandes_;  // commands run one at a time, as on the window's main thread
};

/// True when both texts are equal, in a time that does not depend on where they differ.
[[nodiscard]] bool egaliteConstante(std::string_view a, std::string_view b);

}  // namespace riviro::hote_test
