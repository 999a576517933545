// UTF-8 inside the program, UTF-16 at the Windows boundary. Included by Windows files only.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace riviro::plateforme {

/// UTF-16 of a UTF-8 text; an invalid sequence becomes U+FFFD.
inline std::wstring versUtf16(std::string_view texte) {
  if (texte.empty())
    return {};
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, texte.data(), static_cast<int>(texte.size()), nullptr, 0);
  std::wstring large(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, texte.data(), static_cast<int>(texte.size()), large.data(), n);
  return large;
}

/// UTF-8 of a UTF-16 text; a lone surrogate becomes U+FFFD.
inline std::string depuisUtf16(std::wstring_view large) {
  if (large.empty())
    return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, large.data(), static_cast<int>(large.size()),
                                    nullptr, 0, nullptr, nullptr);
  std::string texte(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, large.data(), static_cast<int>(large.size()), texte.data(), n,
                      nullptr, nullptr);
  return texte;
}

/// The path in the "\\?\" form for an absolute drive or network path, so that the file calls
/// accept paths longer than MAX_PATH; any other path as it is.
inline std::wstring cheminLong(const std::filesystem::path& chemin) {
  std::wstring texte = chemin.lexically_normal().wstring();
  for (wchar_t& c : texte) {
    if (c == L'/')
      c = L'\\';
  }
  if (texte.starts_with(LR"(\\?\)"))
    return texte;
  if (texte.size() >= 3 && texte[1] == L':' && texte[2] == L'\\')
    return LR"(\\?\)" + texte;
  if (texte.starts_with(LR"(\\)"))
    return LR"(\\?\UNC\)" + texte.substr(2);
  return texte;
}

}  // namespace riviro::plateforme
