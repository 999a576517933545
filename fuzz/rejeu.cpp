// Replays a fuzz target on every file of the folders (or files) given, for builds without
// libFuzzer: the corpus becomes a regression test.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille);

namespace {

void rejouer(const std::filesystem::path& fichier, int& nombre) {
  std::ifstream flux(fichier, std::ios::binary);
  const std::vector<char> octets((std::istreambuf_iterator<char>(flux)), {});
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(octets.data()), octets.size());
  ++nombre;
}

}  // namespace

int main(int argc, char** argv) {
  int nombre = 0;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path chemin(argv[i]);
    if (std::filesystem::is_directory(chemin)) {
      for (const auto& entree : std::filesystem::recursive_directory_iterator(chemin)) {
        if (entree.is_regular_file())
          rejouer(entree.path(), nombre);
      }
    } else {
      rejouer(chemin, nombre);
    }
  }
  std::printf("%d entrées rejouées\n", nombre);
  return nombre > 0 ? 0 : 1;
}
