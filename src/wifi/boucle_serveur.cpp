#include "wifi/boucle_serveur.hpp"

#include "wifi/http_socket.hpp"

#include <arpa/inet.h>
#include <cerrno>
#include <fstream>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

#include <array>
#include <optional>

namespace riviro::wifi {

namespace {

constexpr std::uint64_t ID_ECOUTEUR = 0;
constexpr std::uint64_t ID_REVEIL = 1;
/// Connections accepted in one turn of the loop, so that a flood cannot starve the others.
constexpr int ACCEPTATIONS_PAR_TOUR = 64;
constexpr std::size_t CONNEXIONS_MIN = 16;

using Horloge = std::chrono::steady_clock;

std::string adresseTexte(const sockaddr_in& adresse) {
  std::array<char, INET_ADDRSTRLEN> texte{};
  if (inet_ntop(AF_INET, &adresse.sin_addr, texte.data(), texte.size()) == nullptr)
    return {};
  return texte.data();
}

void ajouter(int epoll, int descripteur, std::uint32_t evenements, std::uint64_t id) {
  epoll_event evenement{};
  evenement.events = evenements;
  evenement.data.u64 = id;
  if (epoll_ctl(epoll, EPOLL_CTL_ADD, descripteur, &evenement) != 0)
    throw std::system_error(errno, std::generic_category(), "epoll_ctl");
}

}  // namespace

std::size_t releverLimiteDescripteurs() {
  static std::once_flag fait;
  std::call_once(fait, [] {
    rlimit limite{};
    if (getrlimit(RLIMIT_NOFILE, &limite) != 0 || limite.rlim_cur >= limite.rlim_max)
      return;
    rlimit relevee = limite;
    relevee.rlim_cur = limite.rlim_max;
    if (limite.rlim_max == RLIM_INFINITY) {
      std::ifstream maximum("/proc/sys/fs/nr_open");
      rlim_t valeur = 0;
      relevee.rlim_cur = maximum >> valeur ? valeur : 1 << 20;
    }
    setrlimit(RLIMIT_NOFILE, &relevee);
  });
  rlimit limite{};
  if (getrlimit(RLIMIT_NOFILE, &limite) != 0)
    return 1024;
  return limite.rlim_cur == RLIM_INFINITY ? SIZE_MAX : static_cast<std::size_t>(limite.rlim_cur);
}

// ---------------------------------------------------------------------------------------------

PoolTravailleurs::PoolTravailleurs(std::size_t nombre) {
  try {
    for (std::size_t i = 0; i < std::max<std::size_t>(nombre, 1); ++i)
      fils_.emplace_back([this] { travailler(); });
  } catch (...) {
    {
      const std::lock_guard<std::mutex> garde(verrou_);
      fin_ = true;
    }
    signal_.notify_all();
    for (std::thread& fil : fils_)
      fil.join();
    throw;
  }
}

PoolTravailleurs::~PoolTravailleurs() {
  {
    const std::lock_guard<std::mutex> garde(verrou_);
    fin_ = true;
    taches_.clear();
  }
  signal_.notify_all();
  for (std::thread& fil : fils_)
    fil.join();
}

void PoolTravailleurs::soumettre(std::function<void()> tache) {
  {
    const std::lock_guard<std::mutex> garde(verrou_);
    if (fin_)
      return;
    taches_.push_back(std::move(tache));
  }
  signal_.notify_one();
}

void PoolTravailleurs::travailler() {
  for (;;) {
    std::function<void()> tache;
    {
      std::unique_lock<std::mutex> garde(verrou_);
      signal_.wait(garde, [this] { return fin_ || !taches_.empty(); });
      if (fin_)
        return;
      tache = std::move(taches_.front());
      taches_.pop_front();
    }
    tache();
  }
}

// ---------------------------------------------------------------------------------------------

struct ServeurConnexions::Entree {
  Entree(int descripteur, Instant ouverture, const http::LimitesConnexion& limites,
         std::string adresseClient, ServeurConnexions& serveur)
      : flux(descripteur),
        connexion(flux, ouverture, limites,
                  [this, &serveur](std::size_t longueur) {
                    if (longueur == 0)
                      return true;
                    if (serveur.corpsEnCours_ + longueur > serveur.reglages_.corpsEnCoursMax)
                      return false;
                    serveur.corpsEnCours_ += longueur;
                    reserve = longueur;
                    return true;
                  }),
        adresse(std::move(adresseClient)) {}

  http::FluxSocketNonBloquant flux;
  http::Connexion connexion;
  std::string adresse;
  std::size_t reserve = 0;  // body bytes counted in corpsEnCours_
  bool soumise = false;     // handed to a worker
  /// Set when the connection is closed: a worker that has not started its request skips it.
  std::shared_ptr<std::atomic<bool>> abandonnee = std::make_shared<std::atomic<bool>>(false);
};

ServeurConnexions::ServeurConnexions(int ecouteur, ReglagesServeur reglages, Traitement traiter)
    : reglages_(reglages), traiter_(std::move(traiter)), ecouteur_(ecouteur) {
  const std::size_t limite = releverLimiteDescripteurs();
  const std::size_t disponibles = limite > DESCRIPTEURS_RESERVES + CONNEXIONS_MIN
                                      ? limite - DESCRIPTEURS_RESERVES
                                      : CONNEXIONS_MIN;
  connexionsMax_ = std::max<std::size_t>(1, std::min(reglages_.connexionsMax, disponibles));
  try {
    epoll_ = epoll_create1(EPOLL_CLOEXEC);
    reveil_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (epoll_ < 0 || reveil_ < 0)
      throw std::system_error(errno, std::generic_category(), "epoll");
    ajouter(epoll_, ecouteur_, EPOLLIN, ID_ECOUTEUR);
    ajouter(epoll_, reveil_, EPOLLIN, ID_REVEIL);
    travailleurs_ = std::make_unique<PoolTravailleurs>(reglages_.travailleurs);
    fil_ = std::thread([this] { boucle(); });
  } catch (...) {
    travailleurs_.reset();
    for (int descripteur : {epoll_, reveil_, ecouteur_}) {
      if (descripteur >= 0)
        close(descripteur);
    }
    throw;
  }
}

ServeurConnexions::~ServeurConnexions() { arreter(); }

void ServeurConnexions::arreter() {
  std::call_once(arrete_, [this] {
    arret_.store(true);
    const std::uint64_t un = 1;
    (void)!write(reveil_, &un, sizeof un);
    if (fil_.joinable())
      fil_.join();
    travailleurs_.reset();
    close(epoll_);
    close(reveil_);
  });
}

void ServeurConnexions::boucle() {
  std::array<epoll_event, 256> evenements{};
  Instant derniereVerification = Horloge::now();
  Instant finArret{};
  bool enArret = false;
  for (;;) {
    const int nombre = epoll_wait(epoll_, evenements.data(), static_cast<int>(evenements.size()),
                                  static_cast<int>(PAS_VERIFICATION.count()));
    const Instant maintenant = Horloge::now();
    for (int i = 0; i < nombre; ++i) {
      const std::uint64_t id = evenements[i].data.u64;
      const std::uint32_t quoi = evenements[i].events;
      if (id == ID_ECOUTEUR) {
        if (!enArret)
          accepter(maintenant);
      } else if (id == ID_REVEIL) {
        std::uint64_t compte = 0;
        (void)!read(reveil_, &compte, sizeof compte);
        prendreReponses(maintenant);
      } else if (const auto trouve = connexions_.find(id); trouve != connexions_.end()) {
        http::Connexion& connexion = trouve->second->connexion;
        if ((quoi & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) != 0)
          connexion.lisible(maintenant);
        if ((quoi & (EPOLLOUT | EPOLLHUP | EPOLLERR)) != 0)
          connexion.inscriptible(maintenant);
        suivre(id, maintenant);
      }
    }
    if (arret_.load() && !enArret) {
      enArret = true;
      finArret = maintenant + DELAI_FIN_ARRET;
      fermerEcouteur();
      std::vector<std::uint64_t> enLecture;
      for (const auto& [id, entree] : connexions_) {
        if (entree->connexion.etape() == http::EtapeConnexion::Lecture)
          enLecture.push_back(id);
      }
      for (const std::uint64_t id : enLecture)
        fermer(id);
    }
    if (ecouteSuspendue_ && !enArret && maintenant >= pauseEcouteJusqua_) {
      ecouteSuspendue_ = false;
      epoll_event evenement{};
      evenement.events = EPOLLIN;
      evenement.data.u64 = ID_ECOUTEUR;
      epoll_ctl(epoll_, EPOLL_CTL_ADD, ecouteur_, &evenement);
    }
    if (maintenant - derniereVerification >= PAS_VERIFICATION) {
      derniereVerification = maintenant;
      verifierDelais(maintenant);
    }
    if (enArret && (connexions_.empty() || maintenant >= finArret))
      break;
  }
  connexions_.clear();
  corpsEnCours_ = 0;
  fermerEcouteur();
}

void ServeurConnexions::fermerEcouteur() {
  if (ecouteur_ < 0)
    return;
  close(ecouteur_);  // also leaves the epoll set
  ecouteur_ = -1;
}

void ServeurConnexions::accepter(Instant maintenant) {
  for (int k = 0; k < ACCEPTATIONS_PAR_TOUR && ecouteur_ >= 0; ++k) {
    sockaddr_in adresse{};
    socklen_t taille = sizeof adresse;
    const int descripteur = accept4(ecouteur_, reinterpret_cast<sockaddr*>(&adresse), &taille,
                                    SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (descripteur < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK)
        return;
      if (errno == EINTR || errno == ECONNABORTED)
        continue;
      if ((errno == EMFILE || errno == ENFILE) && !connexions_.empty()) {
        faireDeLaPlace();
        continue;
      }
      // Anything else: let the listener rest a moment instead of spinning on it.
      epoll_ctl(epoll_, EPOLL_CTL_DEL, ecouteur_, nullptr);
      ecouteSuspendue_ = true;
      pauseEcouteJusqua_ = maintenant + PAUSE_APRES_ERREUR;
      return;
    }
    if (connexions_.size() >= connexionsMax_)
      faireDeLaPlace();
    if (connexions_.size() >= connexionsMax_) {
      close(descripteur);
      continue;
    }
    const std::uint64_t id = prochainId_++;
    auto entree = std::make_unique<Entree>(descripteur, maintenant, reglages_.limites,
                                           adresseTexte(adresse), *this);
    epoll_event evenement{};
    evenement.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET;
    evenement.data.u64 = id;
    if (epoll_ctl(epoll_, EPOLL_CTL_ADD, descripteur, &evenement) != 0)
      continue;  // the entry closes the socket
    connexions_.emplace(id, std::move(entree));
  }
}

void ServeurConnexions::faireDeLaPlace() {
  // Oldest first: a connection that sent nothing, else one still sending its request, else the
  // oldest of all, whether its answer is awaited or being written. No state is exempt, so a
  // flood of requests cannot fill the table with connections nobody will read from.
  const auto premiere = [this](auto&& critere) -> std::optional<std::uint64_t> {
    for (const auto& [id, entree] : connexions_) {
      if (critere(entree->connexion))
        return id;
    }
    return std::nullopt;
  };
  auto choisie = premiere([](const http::Connexion& c) { return c.inactive(); });
  if (!choisie) {
    choisie = premiere(
        [](const http::Connexion& c) { return c.etape() == http::EtapeConnexion::Lecture; });
  }
  if (!choisie && !connexions_.empty())
    choisie = connexions_.begin()->first;
  if (choisie)
    fermer(*choisie);
}

void ServeurConnexions::suivre(std::uint64_t id, Instant) {
  const auto trouve = connexions_.find(id);
  if (trouve == connexions_.end())
    return;
  Entree& entree = *trouve->second;
  switch (entree.connexion.etape()) {
  case http::EtapeConnexion::Lecture:
    return;
  case http::EtapeConnexion::Traitement: {
    if (entree.soumise)
      return;
    entree.soumise = true;
    http::Requete requete = entree.connexion.prendreRequete();
    requete.adresseClient = entree.adresse;
    travailleurs_->soumettre(
        [this, id, requete = std::move(requete), abandonnee = entree.abandonnee]() mutable {
          if (abandonnee->load())
            return;  // closed while it waited: nobody reads the answer
          http::Reponse reponse;
          try {
            reponse = traiter_(std::move(requete));
          } catch (...) {
            reponse = http::Reponse{500, "text/plain", std::string(http::raison(500)), {}};
          }
          {
            const std::lock_guard<std::mutex> garde(verrouReponses_);
            reponses_.emplace_back(id, std::move(reponse));
          }
          const std::uint64_t un = 1;
          (void)!write(reveil_, &un, sizeof un);
        });
    return;
  }
  case http::EtapeConnexion::Ecriture:
    corpsEnCours_ -= entree.reserve;  // the request's body is gone
    entree.reserve = 0;
    return;
  case http::EtapeConnexion::Terminee:
    fermer(id);
    return;
  }
}

void ServeurConnexions::prendreReponses(Instant maintenant) {
  std::vector<std::pair<std::uint64_t, http::Reponse>> pretes;
  {
    const std::lock_guard<std::mutex> garde(verrouReponses_);
    pretes.swap(reponses_);
  }
  for (auto& [id, reponse] : pretes) {
    const auto trouve = connexions_.find(id);
    if (trouve == connexions_.end())
      continue;
    trouve->second->connexion.repondre(std::move(reponse), maintenant);
    suivre(id, maintenant);
  }
}

void ServeurConnexions::verifierDelais(Instant maintenant) {
  std::vector<std::uint64_t> changees;
  for (const auto& [id, entree] : connexions_) {
    const http::EtapeConnexion avant = entree->connexion.etape();
    entree->connexion.verifierDelais(maintenant);
    if (entree->connexion.etape() != avant)
      changees.push_back(id);
  }
  for (const std::uint64_t id : changees)
    suivre(id, maintenant);
}

void ServeurConnexions::fermer(std::uint64_t id) {
  const auto trouve = connexions_.find(id);
  if (trouve == connexions_.end())
    return;
  corpsEnCours_ -= trouve->second->reserve;
  trouve->second->abandonnee->store(true);
  connexions_.erase(trouve);  // closes the socket, which leaves the epoll set
}

}  // namespace riviro::wifi
