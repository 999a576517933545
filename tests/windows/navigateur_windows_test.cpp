// The command line that starts the window's browser: each argument read back as it was given.
#include "main/navigateur_windows.hpp"

#include <gtest/gtest.h>

#include <shellapi.h>

#include <vector>

namespace riviro::fenetre {
namespace {

std::vector<std::wstring> relire(const std::wstring& ligne) {
  int nombre = 0;
  wchar_t** arguments = CommandLineToArgvW(ligne.c_str(), &nombre);
  std::vector<std::wstring> resultat(arguments, arguments + nombre);
  LocalFree(arguments);
  return resultat;
}

TEST(WindowsNavigateur, ArgumentsRelusTelsQuels) {
  for (const std::wstring argument :
       {L"simple", L"avec espace", L"C:\\Program Files\\x\\", L"guillemet \" dedans",
        L"\\\\serveur\\partage\\", L"", L"fin\\\\\"", L"Agnès Dupré"}) {
    const std::wstring ligne = L"programme.exe " + argumentCite(argument);
    const auto relu = relire(ligne);
    ASSERT_EQ(relu.size(), 2u) << ligne;
    EXPECT_EQ(relu[1], argument) << ligne;
  }

  const Navigateur edge{L"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe",
                        L"Microsoft Edge"};
  const auto relu = relire(ligneCommande(
      edge, "http://127.0.0.1:47851/#jeton=ab",
      L"C:\\Users\\Agnès Dupré\\AppData\\Local\\RIVIRO\\com.riviro.zurovaro_zeriro\\Navigateur"));
  const std::vector<std::wstring> attendus = {
      edge.executable.wstring(),
      L"--app=http://127.0.0.1:47851/#jeton=ab",
      L"--user-data-dir=C:\\Users\\Agnès Dupré\\AppData\\Local\\RIVIRO\\"
      L"com.riviro.zurovaro_zeriro\\Navigateur",
      L"--window-size=1200,800",
      L"--no-first-run",
      L"--no-default-browser-check",
      L"--disable-sync",
      L"--disable-background-mode",
      L"--no-pings",
  };
  EXPECT_EQ(relu, attendus);
}

}  // namespace
}  // namespace riviro::fenetre
