// The browser that shows the Windows edition's window: Microsoft Edge in application mode, else
// Google Chrome, each found through the registry's App Paths or its standard folders.
#pragma once

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace riviro::fenetre {

struct Navigateur {
  std::filesystem::path executable;
  std::wstring nom;  // "Microsoft Edge", "Google Chrome"
};

/// Edge, else Chrome; nothing when neither is installed.
[[nodiscard]] std::optional<Navigateur> trouverNavigateur();

/// One argument quoted so that the program's command-line parser reads it back as it is.
[[nodiscard]] std::wstring argumentCite(std::wstring_view argument);

/// The command line that opens `adresse` as an application window of its own profile
/// (`profil`), with nothing that syncs, signs in or asks questions at first start.
[[nodiscard]] std::wstring ligneCommande(const Navigateur& navigateur, std::string_view adresse,
                                         const std::filesystem::path& profil);

/// Starts the browser; its process handle (to be closed by the caller), or null with the
/// system's error in GetLastError().
[[nodiscard]] HANDLE lancerNavigateur(const Navigateur& navigateur, std::string_view adresse,
                                      const std::filesystem::path& profil);

}  // namespace riviro::fenetre
