/*
 * Keeps shared objects as untyped pointers keyed by their type; registering a type twice aborts,
 * and looking up an unregistered one gives null, which callers must expect.
 */
#include "main/etats_partages.hpp"

#include <cstdlib>
#include <iostream>

namespace riviro {

void EtatsPartages::inserer(std::type_index type, std::shared_ptr<void> objet) {
  if (objets_.contains(type)) {
    std::cerr << "État partagé enregistré deux fois : " << type.name() << std::endl;
    std::abort();
  }
  objets_.emplace(type, std::move(objet));
}

std::shared_ptr<void> EtatsPartages::trouver(std::type_index type) const {
  const auto it = objets_.find(type);
  return it == objets_.end() ? nullptr : it->second;
}

}  // namespace riviro
