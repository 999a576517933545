// A stand-in for the window's browser, for the Windows edition's tests under Wine (which has no
// Edge): registered as msedge.exe in App Paths, it writes its command line to the file named by
// RIVIRO_JOURNAL_NAVIGATEUR. The first one then stays until the file RIVIRO_FIN_NAVIGATEUR
// exists, like a window the user keeps open; a later one ends at once, as a browser started
// again on a profile already open hands its window to the running one.
#include <windows.h>

#include <string>

namespace {

std::wstring variable(const wchar_t* nom) {
  wchar_t valeur[4096];
  const DWORD n = GetEnvironmentVariableW(nom, valeur, 4096);
  return n > 0 && n < 4096 ? std::wstring(valeur, n) : std::wstring();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const std::wstring journal = variable(L"RIVIRO_JOURNAL_NAVIGATEUR");
  const std::wstring fin = variable(L"RIVIRO_FIN_NAVIGATEUR");
  if (journal.empty() || fin.empty())
    return 2;
  const HANDLE fichier = CreateFileW(journal.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                                     OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (fichier == INVALID_HANDLE_VALUE)
    return 3;
  LARGE_INTEGER taille{};
  GetFileSizeEx(fichier, &taille);
  const bool premier = taille.QuadPart == 0;
  const std::wstring ligne = std::wstring(GetCommandLineW()) + L"\n";
  const int n = WideCharToMultiByte(CP_UTF8, 0, ligne.data(), static_cast<int>(ligne.size()),
                                    nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, ligne.data(), static_cast<int>(ligne.size()), utf8.data(), n,
                      nullptr, nullptr);
  DWORD ecrits = 0;
  WriteFile(fichier, utf8.data(), static_cast<DWORD>(utf8.size()), &ecrits, nullptr);
  CloseHandle(fichier);
  if (!premier)
    return 0;
  while (GetFileAttributesW(fin.c_str()) == INVALID_FILE_ATTRIBUTES)
    Sleep(100);
  return 0;
}
