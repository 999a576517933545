// The registry of state objects shared with the commands, one object per type.
#pragma once

#include <map>
#include <memory>
#include <typeindex>

namespace riviro {

class EtatsPartages {
 public:
  /// Registers the shared object of type T. A second registration of the same type is a
  /// programming error: the program stops, in every build.
  template <typename T>
  void gerer(std::shared_ptr<T> objet) {
    inserer(std::type_index(typeid(T)), std::move(objet));
  }

  template <typename T>
  [[nodiscard]] std::shared_ptr<T> obtenir() const {
    return std::static_pointer_cast<T>(trouver(std::type_index(typeid(T))));
  }

 private:
  void inserer(std::type_index type, std::shared_ptr<void> objet);
  [[nodiscard]] std::shared_ptr<void> trouver(std::type_index type) const;
  std::map<std::type_index, std::shared_ptr<void>> objets_;
};

}  // namespace riviro
