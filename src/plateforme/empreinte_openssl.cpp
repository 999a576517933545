#include "plateforme/empreinte.hpp"

#include <openssl/sha.h>

namespace riviro::plateforme {

std::array<std::uint8_t, 32> sha256(std::string_view octets) {
  std::array<std::uint8_t, 32> empreinte{};
  SHA256(reinterpret_cast<const unsigned char*>(octets.data()), octets.size(), empreinte.data());
  return empreinte;
}

}  // namespace riviro::plateforme
