/*
 * Builds the inline script through which a page calls the host's commands, and puts it into an
 * HTML document. The script is two constant halves with the token between them; scriptPont joins
 * them and injecterPont chooses the place. In the page, invoke posts the command and its arguments
 * as JSON, then returns the value or throws a text.
 */
#include "hote_test_pont.hpp"

namespace riviro::hote_test {
namespace {

// Defined before the page's own module runs; the rejection of a call is always one text.
constexpr std::string_view SCRIPT_AVANT_JETON = R"JS(<script>
(() => {
  const jeton = ")JS";

constexpr std::string_view SCRIPT_APRES_JETON = R"JS(";
  const enTexte = (erreur) =>
    typeof erreur === 'string' ? erreur : String(erreur && erreur.message ? erreur.message : erreur);
  const invoke = async (commande, args) => {
    let reponse;
    try {
      reponse = await fetch('/__riviro/invoke', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', 'X-Riviro-Jeton': jeton },
        body: JSON.stringify({ commande, arguments: args === undefined ? {} : args }),
      });
    } catch (erreur) {
      throw 'Hôte de test injoignable : ' + enTexte(erreur);
    }
    let resultat;
    try {
      resultat = await reponse.json();
    } catch (erreur) {
      throw 'Réponse de l\'hôte de test illisible : HTTP ' + reponse.status;
    }
    if (resultat && resultat.ok === true) return resultat.valeur;
    throw resultat && typeof resultat.erreur === 'string' ? resultat.erreur : 'Erreur inconnue';
  };
  const pont = Object.freeze({ invoke });
  for (const nom of ['__RIVIRO_INTERNE__', '__RIVIRO__']) {
    Object.defineProperty(window, nom, { value: pont, writable: false, configurable: false });
  }
})();
</script>
)JS";

}  // namespace

// The token lands unescaped in a JavaScript string, so it must contain no quote, backslash or line
// break; hexadecimal digits meet this.
std::string scriptPont(std::string_view jeton) {
  std::string script(SCRIPT_AVANT_JETON);
  script += jeton;
  script += SCRIPT_APRES_JETON;
  return script;
}

std::string injecterPont(std::string_view html, std::string_view jeton) {
  // The tag is sought without its closing bracket so that attributes do not matter: in
  // "<head><script src=" the position is 6. The search is case-sensitive.
  std::size_t position = html.find("<script");
  if (position == std::string_view::npos)
    position = html.find("</head>");
  if (position == std::string_view::npos)
    position = 0;
  std::string resultat(html.substr(0, position));
  resultat += scriptPont(jeton);
  resultat += html.substr(position);
  return resultat;
}

}  // namespace riviro::hote_test
