#include "wifi/origines.hpp"

#include <cctype>

namespace riviro::wifi {

namespace {

bool memeNom(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

/// The host name of a "host" value: without its port; a bracketed IPv6 literal kept whole.
std::string_view nomDHote(std::string_view hote) {
  if (!hote.empty() && hote.front() == '[') {
    const std::size_t fin = hote.find(']');
    return fin == std::string_view::npos ? std::string_view() : hote.substr(0, fin + 1);
  }
  return hote.substr(0, hote.rfind(':'));
}

}  // namespace

bool origineAppareil(std::string_view origine, std::string_view hote) {
  constexpr std::string_view SCHEMA = "http://";
  if (!origine.starts_with(SCHEMA))
    return false;
  origine.remove_prefix(SCHEMA.size());
  const std::size_t deuxPoints = origine.rfind(':');
  if (deuxPoints == std::string_view::npos || (origine.front() == '[' && origine.back() == ']'))
    return false;
  const std::string_view nom = origine.substr(0, deuxPoints);
  const std::string_view chiffres = origine.substr(deuxPoints + 1);
  if (chiffres.empty() || chiffres.size() > 5 || chiffres.front() == '0' ||
      chiffres.find_first_not_of("0123456789") != std::string_view::npos)
    return false;
  unsigned long port = 0;
  for (const char c : chiffres)
    port = port * 10 + static_cast<unsigned long>(c - '0');
  const std::string_view nomRequete = nomDHote(hote);
  return port >= PREMIER_PORT_PLAGE && port < PREMIER_PORT_PLAGE + PORTS_PLAGE && !nom.empty() &&
         memeNom(nom, nomRequete);
}

void ajouterEntetesOrigine(const http::Requete& requete, http::Reponse& reponse) {
  const std::string origine = http::valeurEnTete(requete.enTetes, "origin");
  if (origine.empty() || !origineAppareil(origine, requete.hote))
    return;
  reponse.enTetes.emplace_back("Access-Control-Allow-Origin", origine);
  reponse.enTetes.emplace_back("Vary", "Origin");
  if (requete.methode == "OPTIONS") {
    reponse.enTetes.emplace_back("Access-Control-Allow-Methods", "GET, POST");
    reponse.enTetes.emplace_back("Access-Control-Allow-Headers",
                                 "authorization, content-type, if-none-match");
    reponse.enTetes.emplace_back("Access-Control-Max-Age", "600");
  }
}

}  // namespace riviro::wifi
