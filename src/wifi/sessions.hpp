// Keeping the session list small: sessions that can never serve again are dropped (only their
// token's fingerprint and the refusal they would get are remembered, for a while), and an
// account keeps at most SESSIONS_PAR_COMPTE_MAX live sessions.
#pragma once

#include "wifi/wifi_runtime.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace riviro::wifi {

/// Live sessions one account may hold; a new login beyond it ends the oldest one.
inline constexpr std::size_t SESSIONS_PAR_COMPTE_MAX = 20;
/// Ended sessions remembered (fingerprint and refusal message only), newest kept.
inline constexpr std::size_t SESSIONS_TERMINEES_MAX = 512;

inline constexpr std::string_view MESSAGE_SESSION_REVOQUEE =
    "Session révoquée par le Propriétaire.";
inline constexpr std::string_view MESSAGE_SESSION_24H =
    "Session expirée (durée maximale de 24 heures atteinte).";
inline constexpr std::string_view MESSAGE_SESSION_INACTIVE =
    "Session expirée après 5 minutes d'inactivité.";
inline constexpr std::string_view MESSAGE_SESSION_REMPLACEE =
    "Session fermée : ce compte a ouvert trop de sessions, la plus ancienne a été remplacée.";

/// Drops the sessions that are revoked, past their 24 hours or idle for more than 5 minutes
/// (none of them can ever be accepted again), remembering the refusal each one would get;
/// ended sessions older than 24 hours are forgotten.
void elaguerSessions(WifiState& etat, std::int64_t maintenant_ms);

/// Ends the oldest live sessions of the account until a new one fits under
/// SESSIONS_PAR_COMPTE_MAX.
void fairePlaceSessionCompte(WifiState& etat, std::string_view compteId,
                             std::int64_t maintenant_ms);

/// The refusal for an ended session's token fingerprint, when it is remembered.
[[nodiscard]] std::optional<std::string> messageSessionTerminee(const WifiState& etat,
                                                                std::string_view empreinte);

}  // namespace riviro::wifi
