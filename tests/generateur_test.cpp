// The build-time table generator, run on small folders.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The temporary stream closes at the end of the statement, so the content is on file before the
// generator is started.
void ecrire(const fs::path& chemin, std::string_view contenu) {
  fs::create_directories(chemin.parent_path());
  std::ofstream(chemin, std::ios::binary) << contenu;
}

std::string lire(const fs::path& chemin) {
  std::ifstream flux(chemin, std::ios::binary);
  std::ostringstream texte;
  texte << flux.rdbuf();
  return texte.str();
}

class Generateur : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number and the test's name keep tests that run at the same time out of each
    // other's folder. The removal below clears what an earlier run with the same number may have
    // left.
    dossier_ = fs::temp_directory_path() /
               ("riviro-generateur-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dossier_);
    fs::create_directories(dossier_ / "dist");
  }
  void TearDown() override { fs::remove_all(dossier_); }

  /// Runs the generator on dist/ into `sortie`; returns its exit status, stderr into `erreurs_`.
  int generer(const fs::path& sortie) {
    const fs::path journal = dossier_ / "stderr.txt";
    // The single quotes make the shell take spaces in the paths literally; only stderr is
    // redirected.
    const std::string commande = std::string("'") + RIVIRO_GENERATEUR + "' '" +
                                 (dossier_ / "dist").string() + "' '" + sortie.string() + "' 2>'" +
                                 journal.string() + "'";
    const int statut = std::system(commande.c_str());
    erreurs_ = lire(journal);
    // std::system gives a wait status, not an exit code. An end by signal becomes -1, so it can't
    // pass for success.
    return WIFEXITED(statut) ? WEXITSTATUS(statut) : -1;
  }

  fs::path dossier_;
  std::string erreurs_;
};

TEST_F(Generateur, ClesTrieesEtContenusIdentiquesPartages) {
  const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
  ecrire(dossier_ / "dist/index.html", "<!doctype html>");
  ecrire(dossier_ / "dist/favicon.svg", svg);
  ecrire(dossier_ / "dist/medias/logos/logo-securite-privee-hdr.svg", svg);
  ecrire(dossier_ / "dist/assets/index-abc.js", "console.log(1)");
  ecrire(dossier_ / "dist/vide.txt", "");
  ASSERT_EQ(generer(dossier_ / "table.cpp"), 0) << erreurs_;

  const std::string source = lire(dossier_ / "table.cpp");
  // Matches one table row: the key, the name of its byte array and the size. Matches are found in
  // source order, so the list of keys shows the order in which the generator wrote them.
  const std::regex ligne(R"re(\{"([^"]*)", (D\d+), (\d+)\})re");
  std::vector<std::string> cles;
  std::map<std::string, std::string> tableaux;
  for (std::sregex_iterator it(source.begin(), source.end(), ligne), fin; it != fin; ++it) {
    cles.push_back((*it)[1]);
    tableaux[(*it)[1]] = (*it)[2];
  }
  EXPECT_EQ(cles,
            (std::vector<std::string>{"/assets/index-abc.js", "/favicon.svg", "/index.html",
                                      "/medias/logos/logo-securite-privee-hdr.svg", "/vide.txt"}));
  // Two files with the same bytes must point to the same array name.
  EXPECT_EQ(tableaux["/favicon.svg"], tableaux["/medias/logos/logo-securite-privee-hdr.svg"]);
  std::set<std::string> distincts;
  for (const auto& [cle, tableau] : tableaux) {
    distincts.insert(tableau);
  }
  // Five files, of which two are the same SVG, leave four arrays; the empty file has one of its
  // own.
  EXPECT_EQ(distincts.size(), 4u);  // one array per distinct content
}

// The two runs differ only in the output path, so equal bytes also show that this path doesn't get
// into the generated text.
TEST_F(Generateur, SortieIdentiqueDUneConstructionALAutre) {
  ecrire(dossier_ / "dist/index.html", "<!doctype html><title>x</title>");
  ecrire(dossier_ / "dist/b/c.css", "body{}");
  ecrire(dossier_ / "dist/a.js", std::string(100000, 'a'));
  ASSERT_EQ(generer(dossier_ / "un.cpp"), 0) << erreurs_;
  ASSERT_EQ(generer(dossier_ / "deux.cpp"), 0) << erreurs_;
  EXPECT_EQ(lire(dossier_ / "un.cpp"), lire(dossier_ / "deux.cpp"));
}

// An index.html in a subfolder does not count as the entry document. The failure must name the
// file that is needed and leave no output behind, so a build can't pick up a partial table.
TEST_F(Generateur, EchoueSansDocumentEntree) {
  ecrire(dossier_ / "dist/assets/index-abc.js", "1");
  ecrire(dossier_ / "dist/sous/index.html", "pas à la racine");
  EXPECT_NE(generer(dossier_ / "table.cpp"), 0);
  EXPECT_NE(erreurs_.find("index.html"), std::string::npos) << erreurs_;
  EXPECT_FALSE(fs::exists(dossier_ / "table.cpp"));
}

}  // namespace
