// The system opener on Windows: ShellExecuteW on the saved file or the allowed link itself.
// No command interpreter is ever started, so no character of a name or a link is interpreted.
#include "plateforme/ouvreur.hpp"

#include "plateforme/chemins.hpp"
#include "plateforme/texte_windows.hpp"

#include <shellapi.h>

#include <algorithm>
#include <array>

namespace riviro::plateforme {

namespace {

int valeurHexa(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

std::string decoderPourcent(std::string_view texte) {
  std::string octets;
  for (std::size_t i = 0; i < texte.size(); ++i) {
    if (texte[i] == '%' && i + 2 < texte.size() && valeurHexa(texte[i + 1]) >= 0 &&
        valeurHexa(texte[i + 2]) >= 0) {
      octets.push_back(static_cast<char>(valeurHexa(texte[i + 1]) * 16 + valeurHexa(texte[i + 2])));
      i += 2;
    } else {
      octets.push_back(texte[i]);
    }
  }
  return octets;
}

/// Documents the program writes; a file of any other type is not opened, so that a saved
/// program or script can never be started by "open".
constexpr std::array<std::wstring_view, 9> EXTENSIONS_DOCUMENTS = {
    L".pdf", L".csv", L".json", L".txt", L".html", L".png", L".jpg", L".jpeg", L".svg"};

bool extensionDocument(const std::filesystem::path& chemin) {
  std::wstring extension = chemin.extension().wstring();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](wchar_t c) { return c >= L'A' && c <= L'Z' ? c - L'A' + L'a' : c; });
  return std::find(EXTENSIONS_DOCUMENTS.begin(), EXTENSIONS_DOCUMENTS.end(), extension) !=
         EXTENSIONS_DOCUMENTS.end();
}

class OuvreurWindows final : public Ouvreur {
 public:
  std::optional<std::string> ouvrir(const std::string& uri) override {
    const auto cible = cibleOuverture(uri);
    if (!cible)
      return "type de fichier ou adresse non pris en charge";
    const auto resultat = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", cible->c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (resultat > 32)
      return std::nullopt;
    return resultat == SE_ERR_NOASSOC ? "aucun programme n'est associé à ce type de fichier"
                                      : "le programme associé n'a pas pu être lancé (code " +
                                            std::to_string(resultat) + ")";
  }
};

}  // namespace

std::optional<std::wstring> cibleOuverture(std::string_view uri) {
  constexpr std::string_view FICHIER = "file://";
  if (uri.starts_with(FICHIER)) {
    const std::filesystem::path chemin = cheminUtf8(decoderPourcent(uri.substr(FICHIER.size())));
    if (!chemin.is_absolute() || !extensionDocument(chemin))
      return std::nullopt;
    return chemin.lexically_normal().wstring();
  }
  if (uri.starts_with("https://"))
    return versUtf16(uri);
  return std::nullopt;
}

std::shared_ptr<Ouvreur> ouvreurSysteme() { return std::make_shared<OuvreurWindows>(); }

}  // namespace riviro::plateforme
