// The desktop bridge of the test host: an inline script put into the entry document.
#pragma once

#include <string>
#include <string_view>

namespace riviro::hote_test {

/// The route the bridge posts its calls to, and the header that carries the run's token.
inline constexpr std::string_view ROUTE_INVOCATION = "/__riviro/invoke";
inline constexpr std::string_view EN_TETE_JETON = "x-riviro-jeton";

/// The inline script defining window.__RIVIRO_INTERNE__ and window.__RIVIRO__ (one frozen
/// object whose invoke(commande, args) posts to ROUTE_INVOCATION with `jeton`).
[[nodiscard]] std::string scriptPont(std::string_view jeton);

/// The entry document with the bridge script before its first "<script", else before
/// "</head>", else at its start.
[[nodiscard]] std::string injecterPont(std::string_view html, std::string_view jeton);

}  // namespace riviro::hote_test
