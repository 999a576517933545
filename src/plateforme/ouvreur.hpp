// Hands a file or a link to the user's default application. The command handlers receive an
// Ouvreur so tests can observe every call; the system one never goes through a shell.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace riviro::plateforme {

class Ouvreur {
 public:
  virtual ~Ouvreur() = default;

  /// Starts the default application of `uri` (a "file://" or "https://" address) as one
  /// argument, without waiting for it. The system's error text when it cannot be started.
  [[nodiscard]] virtual std::optional<std::string> ouvrir(const std::string& uri) = 0;
};

/// The desktop's default-application launcher.
[[nodiscard]] std::shared_ptr<Ouvreur> ouvreurSysteme();

#ifdef _WIN32
/// What the Windows opener hands to ShellExecuteW for `uri`: the file's path (absolute, of a
/// document type: PDF, CSV, JSON, text, HTML or image) or the "https://" link; nothing for
/// anything else.
[[nodiscard]] std::optional<std::wstring> cibleOuverture(std::string_view uri);
#endif

}  // namespace riviro::plateforme
