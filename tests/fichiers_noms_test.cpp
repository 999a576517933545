// Name cleaning, the base64 decoder and UTF-8 repair of enregistrer_fichier_local.
#include "fichiers/base64.hpp"
#include "fichiers/nom_fichier.hpp"
#include "fichiers/utf8.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace riviro::fichiers {
namespace {

// The default is held as a view, so a row must name text that outlives the table.
struct CasNom {
  std::string nom;
  std::string_view defaut;
  std::string attendu;
};

TEST(FichiersNettoyerNom, Exemples) {
  const std::string_view F = NOM_FICHIER_DEFAUT;
  const std::vector<CasNom> cas{
      {"Facture n°12/2026.pdf", F, "Facture n_12_2026.pdf"},  // "°" is two bytes, one "_"
      {"..\\secret", F, "_secret"},
      {"..", F, std::string(F)},
      {"a..b.pdf", F, std::string(F)},
      {"rapport.pdf.", F, "rapport.pdf"},
      {"   .pdf", F, "pdf"},
      {"", F, std::string(F)},
      {"   ", DOSSIER_APP_DEFAUT, "RIVIRO"},
      {"RIVIRO Zurovaro Zeriro Pro", DOSSIER_APP_DEFAUT, "RIVIRO Zurovaro Zeriro Pro"},
      {"/etc/passwd", F, "_etc_passwd"},
      {"C:\\Users\\x", F, "C__Users_x"},
      {".cache", F, "cache"},
      {"...", F, std::string(F)},
      {"été.pdf", F, "_t_.pdf"},
      {"\xF0\x9F\x98\x80.pdf", F, "_.pdf"},  // a four-byte character
      {"\xFF\xFE"
       "a",
       F, "__a"},                       // each invalid byte
      {"a\xC3", F, "a_"},               // a sequence cut off at the end
      {"\xE0\x80\x80", F, "___"},       // an overlong form is three invalid bytes
      {"\trapport\n", F, "_rapport_"},  // replaced before trimming
      {"  ok-1_2 ", F, "ok-1_2"},
      // what Windows forbids or rewrites: device names with or without an extension, a dot
      // or a space left at the end, the reserved characters
      {"CON", F, "_CON"},
      {"nul.pdf", F, "_nul.pdf"},
      {"Com1.tar.gz", F, "_Com1.tar.gz"},
      {"LPT9", F, "_LPT9"},
      {"AUX .txt", F, "_AUX .txt"},
      {"CONSOLE.pdf", F, "CONSOLE.pdf"},
      {"COM10.pdf", F, "COM10.pdf"},
      {"rapport . ", F, "rapport"},
      {"<a>:\"b\"|c?*.csv", F, "_a___b__c__.csv"},
      {std::string(300, 'x') + ".csv", F, std::string(146, 'x') + ".csv"},
      {std::string(200, 'y'), F, std::string(150, 'y')},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(nettoyerNom(c.nom, c.defaut), c.attendu) << "nom: " << c.nom;
  }
}

// Valid text comes back unchanged, and each rejected byte becomes the three-byte U+FFFD. The last
// input has four rejected bytes, hence 4 * 3 = 12 bytes.
TEST(FichiersUtf8Valide, RemplaceLesOctetsInvalides) {
  EXPECT_EQ(utf8Valide("/home/é/Documents"), "/home/é/Documents");
  EXPECT_EQ(utf8Valide("/home/\xFF/a"), "/home/\xEF\xBF\xBD/a");
  EXPECT_EQ(utf8Valide("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // surrogate
  EXPECT_EQ(utf8Valide("\xF4\x90\x80\x80").size(), 12u);                          // above U+10FFFF
}

/// Standard base64 with a line break every 76 characters, as mail encoders write it.
std::string encoderAvecLignes(const std::string& octets) {
  constexpr std::string_view ALPHABET =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string texte;
  std::size_t colonne = 0;
  auto ajouter = [&](char c) {
    texte.push_back(c);
    // Padding counts towards the column as well, and a text that ends exactly on the 76th
    // character still gets its line break.
    if (++colonne == 76) {
      texte += "\r\n";
      colonne = 0;
    }
  };
  for (std::size_t i = 0; i < octets.size(); i += 3) {
    std::uint32_t bloc = static_cast<unsigned char>(octets[i]) << 16;
    const std::size_t n = std::min<std::size_t>(3, octets.size() - i);
    if (n > 1) {
      bloc |= static_cast<unsigned char>(octets[i + 1]) << 8;
    }
    if (n > 2) {
      bloc |= static_cast<unsigned char>(octets[i + 2]);
    }
    for (std::size_t k = 0; k < 4; ++k) {
      // A group of n bytes fills n + 1 characters and the rest is padding: for the single byte
      // "A", k = 0 and 1 give "QQ" and k = 2 and 3 give "==".
      ajouter(k <= n ? ALPHABET[(bloc >> (18 - 6 * k)) & 0x3F] : '=');
    }
  }
  return texte;
}

struct CasBase64 {
  std::string texte;
  std::optional<std::string> attendu;  // empty: "Caractère base64 invalide"
};

// Success with an empty string and failure (nullopt) are different results: "=QUJD" stops at once
// and succeeds. Leftover bits that fill no byte are dropped, so the 18 bits of "QUI" give two
// bytes.
TEST(FichiersBase64, Exemples) {
  const std::vector<CasBase64> cas{
      {"QUJD", "ABC"},
      {"QUJD=xyz", "ABC"},
      {"QU*D", std::nullopt},
      {"", ""},
      {"QQ==", "A"},
      {"QQ", "A"},
      {"QUI", "AB"},
      {"Q", ""},  // six bits make no byte
      {" Q U\tJ\r\nD\f", "ABC"},
      {"QUJD\v", std::nullopt},  // vertical tab is not skipped
      {"=QUJD", ""},
      {"QUJD=*", "ABC"},       // nothing after "=" is read
      {"QU-_", std::nullopt},  // no URL-safe alphabet
      {"+/+/", "\xFB\xFF\xBF"},
      {"QUJDé", std::nullopt},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(decoderBase64(c.texte), c.attendu) << "texte: " << c.texte;
  }
}

TEST(FichiersBase64, LignesDe76CaracteresIgnorees) {
  std::string octets;
  for (int i = 0; i < 3000; ++i) {
    // Since 7 is odd, each full run of 256 bytes holds every byte value; i / 256 shifts the
    // sequence from one run to the next.
    octets.push_back(static_cast<char>((i * 7 + i / 256) & 0xFF));
  }
  // 3000, 2999 and 2998 bytes leave 0, 2 and 1 bytes in the last group, which covers no padding,
  // one "=" and two.
  for (const std::size_t taille : {octets.size(), octets.size() - 1, octets.size() - 2}) {
    const std::string original = octets.substr(0, taille);
    const std::string texte = encoderAvecLignes(original);
    ASSERT_NE(texte.find("\r\n"), std::string::npos);
    EXPECT_EQ(decoderBase64(texte), original) << "taille " << taille;
  }
}

}  // namespace
}  // namespace riviro::fichiers
