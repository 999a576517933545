#include "plateforme/empreinte.hpp"

#include <windows.h>

#include <bcrypt.h>

#include <cstdio>
#include <cstdlib>

namespace riviro::plateforme {

namespace {

BCRYPT_ALG_HANDLE algorithme() {
  static const BCRYPT_ALG_HANDLE poignee = [] {
    BCRYPT_ALG_HANDLE h = nullptr;
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&h, BCRYPT_SHA256_ALGORITHM, nullptr, 0))) {
      std::fputs("SHA-256 du système indisponible\n", stderr);
      std::abort();
    }
    return h;
  }();
  return poignee;
}

}  // namespace

std::array<std::uint8_t, 32> sha256(std::string_view octets) {
  std::array<std::uint8_t, 32> empreinte{};
  BCRYPT_HASH_HANDLE calcul = nullptr;
  bool ok = BCRYPT_SUCCESS(BCryptCreateHash(algorithme(), &calcul, nullptr, 0, nullptr, 0, 0));
  for (std::size_t fait = 0; ok && fait < octets.size();) {
    const auto morceau = static_cast<ULONG>(std::min<std::size_t>(octets.size() - fait, 1 << 30));
    ok = BCRYPT_SUCCESS(BCryptHashData(
        calcul, reinterpret_cast<PUCHAR>(const_cast<char*>(octets.data() + fait)), morceau, 0));
    fait += morceau;
  }
  ok = ok && BCRYPT_SUCCESS(BCryptFinishHash(calcul, empreinte.data(), 32, 0));
  if (calcul != nullptr)
    BCryptDestroyHash(calcul);
  if (!ok) {
    std::fputs("SHA-256 du système indisponible\n", stderr);
    std::abort();
  }
  return empreinte;
}

}  // namespace riviro::plateforme
