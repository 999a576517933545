// The table of native commands the interface calls through the command bridge.
//
// Every command declares its arguments; a call is checked against the declaration before the
// command runs (every declared argument present and of its type), so a handler only ever sees
// well-formed arguments. A command answers one JSON value (a text or null) or one French error.
#pragma once

#include <boost/json.hpp>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace riviro {

enum class TypeArgument { Texte, Booleen, Entier };

struct DeclarationArgument {
  std::string nom;
  TypeArgument type;
};

/// The answer of a command: its value when `ok`, else the French error text.
struct ResultatCommande {
  bool ok = true;
  boost::json::value valeur;  // a string or null
  std::string erreur;

  static ResultatCommande succes(boost::json::value valeur = nullptr) {
    return {true, std::move(valeur), {}};
  }
  static ResultatCommande echec(std::string erreur) { return {false, nullptr, std::move(erreur)}; }
};

/// Handlers receive the argument object already checked against their declaration.
using GestionnaireCommande = std::function<ResultatCommande(const boost::json::object& arguments)>;

class TableCommandes {
 public:
  /// Adds a command. Registering the same name twice is a programming error (aborts).
  void enregistrer(std::string nom, std::vector<DeclarationArgument> arguments,
                   GestionnaireCommande gestionnaire);

  /// Checks the arguments, then runs the command. Never throws: an unknown command, a missing
  /// or mistyped argument and an exception escaping the handler all become French errors.
  [[nodiscard]] ResultatCommande appeler(std::string_view nom,
                                         const boost::json::value& arguments) const;

  [[nodiscard]] bool contient(std::string_view nom) const;
  [[nodiscard]] std::vector<std::string> noms() const;

 private:
  struct Commande {
    std::vector<DeclarationArgument> arguments;
    GestionnaireCommande gestionnaire;
  };
  std::map<std::string, Commande, std::less<>> commandes_;
};

}  // namespace riviro
