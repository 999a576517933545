#include "wifi/etat_fichier.hpp"

#include "wifi/securite.hpp"
#include "wifi/valeurs.hpp"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace riviro::wifi {

namespace json = boost::json;

std::string empreinteSession(const json::object& session) {
  const std::string_view empreinte = texte(session, "token_sha256");
  if (!empreinte.empty())
    return std::string(empreinte);
  return sha256Hexa(texte(session, "token"));
}

std::string serialiserEtatFichier(const WifiState& etat) {
  json::array appliques;
  appliques.reserve(etat.applied_op_uuids.size());
  for (const std::string& op : etat.applied_op_uuids)
    appliques.emplace_back(op);
  json::array sessions;
  for (const json::value& valeur : etat.sessions) {
    if (!valeur.is_object())
      continue;
    const json::object& session = valeur.get_object();
    json::object stockee;
    stockee["token_sha256"] = empreinteSession(session);
    for (const auto& membre : session) {
      if (membre.key() != "token" && membre.key() != "token_sha256")
        stockee[membre.key()] = membre.value();
    }
    sessions.emplace_back(std::move(stockee));
  }
  json::object fichier;
  fichier["applied_op_uuids"] = std::move(appliques);
  fichier["revision"] = etat.revision;
  fichier["sessions"] = std::move(sessions);
  return json::serialize(fichier);
}

namespace {

std::optional<json::object> sessionRestaurable(const json::value& valeur,
                                               std::int64_t maintenant_ms) {
  if (!valeur.is_object())
    return std::nullopt;
  const json::object& session = valeur.get_object();
  const json::value* revoquee = session.if_contains("revoquee");
  const auto expire = entier(session, "expire_le_ms");
  if (revoquee == nullptr || !revoquee->is_bool() || revoquee->get_bool() || !expire ||
      *expire <= maintenant_ms)
    return std::nullopt;
  std::string empreinte(texte(session, "token_sha256"));
  if (empreinte.empty() && !texte(session, "token").empty())
    empreinte = sha256Hexa(texte(session, "token"));  // a file written with tokens in the clear
  if (!estHexa64(empreinte))
    return std::nullopt;
  json::object restauree;
  restauree["token"] = empreinte;
  for (const auto& membre : session) {
    if (membre.key() != "token" && membre.key() != "token_sha256")
      restauree[membre.key()] = membre.value();
  }
  restauree["token_sha256"] = empreinte;
  return restauree;
}

}  // namespace

std::optional<EtatFichier> lireEtatFichier(std::string_view texteFichier,
                                           std::int64_t maintenant_ms) {
  boost::system::error_code erreur;
  const json::value valeur = json::parse(texteFichier, erreur);
  if (erreur || !valeur.is_object())
    return std::nullopt;
  const json::object& objet = valeur.get_object();
  EtatFichier fichier;
  if (const json::value* appliques = objet.if_contains("applied_op_uuids");
      appliques != nullptr && appliques->is_array()) {
    fichier.applied_op_uuids.emplace();
    for (const json::value& op : appliques->get_array()) {
      if (op.is_string())
        fichier.applied_op_uuids->emplace_back(op.get_string());
    }
  }
  fichier.revision = entierNonSigne(objet, "revision");
  if (const json::value* sessions = objet.if_contains("sessions");
      sessions != nullptr && sessions->is_array()) {
    fichier.sessions.emplace();
    for (const json::value& session : sessions->get_array()) {
      if (auto restauree = sessionRestaurable(session, maintenant_ms))
        fichier.sessions->emplace_back(std::move(*restauree));
    }
  }
  return fichier;
}

void restaurerEtatFichier(WifiState& etat, EtatFichier&& fichier) {
  if (fichier.sessions)
    etat.sessions = std::move(*fichier.sessions);
  if (fichier.applied_op_uuids)
    etat.applied_op_uuids = std::move(*fichier.applied_op_uuids);
  if (fichier.revision && *fichier.revision > etat.revision)
    etat.revision = *fichier.revision;
}

bool ecrireFichierAtomique(const std::filesystem::path& chemin, std::string_view contenu) {
  std::error_code erreur;
  std::filesystem::create_directories(chemin.parent_path(), erreur);
  if (erreur)
    return false;
  std::filesystem::path temporaire = chemin;
  temporaire += ".tmp";
  const int descripteur = open(temporaire.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (descripteur < 0)
    return false;
  bool ok = true;
  while (ok && !contenu.empty()) {
    const ssize_t ecrit = write(descripteur, contenu.data(), contenu.size());
    if (ecrit < 0 && errno == EINTR)
      continue;
    ok = ecrit > 0;
    if (ok)
      contenu.remove_prefix(static_cast<std::size_t>(ecrit));
  }
  ok = ok && fsync(descripteur) == 0;
  ok = close(descripteur) == 0 && ok;
  if (ok)
    ok = rename(temporaire.c_str(), chemin.c_str()) == 0;
  if (!ok)
    unlink(temporaire.c_str());
  return ok;
}

}  // namespace riviro::wifi
