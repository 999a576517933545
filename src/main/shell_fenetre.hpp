// The GTK window holding the WebKit web view. Only the shell_* files include GTK or WebKit.
#pragma once

#include "main/commandes.hpp"
#include "main/contexte.hpp"
#include "plateforme/chemins.hpp"

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <atomic>
#include <memory>
#include <string>

namespace riviro {

/// The paper orientation of the next print, told by the page before it prints: the engine
/// lays the document out by its CSS page size but takes the paper from the print dialog,
/// which would otherwise start in portrait for a landscape statement.
struct OrientationImpression {
  std::atomic<bool> paysage{false};
};

/// The command the page calls before printing: "preparer_impression" {orientation:
/// "portrait" | "landscape"}.
void enregistrerCommandeImpression(TableCommandes& commandes,
                                   std::shared_ptr<OrientationImpression> orientation);

/// The scheme and host of the documents served to the window. The origin "riviro://app" keys
/// everything the interface stores (IndexedDB, local storage): never change either.
inline constexpr const char* SCHEMA_DOCUMENTS = "riviro";
inline constexpr const char* HOTE_DOCUMENTS = "app";

/// The address of a document of the window, e.g. "riviro://app/index.html".
[[nodiscard]] std::string adresseDocument(const std::string& document);

/// The question asked before the page is unloaded (the window closed, a reload) while it holds
/// unsaved changes: the name of its window, and its text.
inline constexpr const char* NOM_QUESTION_FERMETURE = "question-fermeture";
inline constexpr const char* TEXTE_QUESTION_FERMETURE =
    "Un formulaire contient des modifications non enregistrées. Si vous quittez maintenant, elles "
    "ne seront pas enregistrées : vous les retrouverez en brouillon en rouvrant ce formulaire.";

/// The web view's "script-dialog" handler: answers the engine's before-unload question with a
/// dialog of ours, modal over `fenetre`; every other kind of dialog is left to the engine.
gboolean demanderAvantDechargement(WebKitWebView* vue, WebKitScriptDialog* dialogue,
                                   gpointer fenetre);

/// One window "main" and its web view. Needs GTK initialised; the context and the command
/// table must outlive it.
class ShellFenetre {
 public:
  ShellFenetre(const ContexteApplication& contexte, const TableCommandes& commandes,
               const plateforme::DossiersProfil& profil,
               std::shared_ptr<const OrientationImpression> orientation = nullptr);
  ~ShellFenetre();
  ShellFenetre(const ShellFenetre&) = delete;
  ShellFenetre& operator=(const ShellFenetre&) = delete;

  [[nodiscard]] GtkWindow* fenetre() const { return fenetre_; }
  [[nodiscard]] WebKitWebView* vue() const { return vue_; }

  /// Shows the window and requests the first document.
  void ouvrir();
  /// Runs the event loop until the window is closed.
  void executer();
  /// Closes the window, which ends `executer`.
  void fermer();

  /// How long a close asked by the user waits for the page's close-time work.
  static constexpr guint DELAI_FERMETURE_MS = 10'000;

 private:
  static void surDestruction(GtkWidget* fenetre, gpointer shell);
  static gboolean surDemandeFermeture(GtkWindow* fenetre, gpointer shell);
  static void surReponsePage(GObject* vue, GAsyncResult* resultat, gpointer shell);
  static gboolean surDelaiFermeture(gpointer shell);
  static void surFermeturePermise(WebKitWebView* vue, gpointer shell);
  static gboolean surImpression(WebKitWebView* vue, WebKitPrintOperation* operation,
                                gpointer shell);
  void terminerFermeture();

  const ContexteApplication& contexte_;
  std::shared_ptr<const OrientationImpression> orientation_;
  WebKitWebContext* contexteWeb_ = nullptr;
  WebKitNetworkSession* session_ = nullptr;
  GtkWindow* fenetre_ = nullptr;
  WebKitWebView* vue_ = nullptr;
  GMainLoop* boucle_ = nullptr;
  bool fermee_ = false;
  // A close asked by the user: the page's answer is awaited, at most DELAI_FERMETURE_MS.
  GCancellable* attentePage_ = nullptr;
  guint minuteurFermeture_ = 0;
};

/// Serves the window's documents from the context's table on the "riviro" scheme, registered
/// as secure and CORS-enabled.
void enregistrerSchemaDocuments(WebKitWebContext* contexteWeb, const ContexteApplication& contexte);

/// The command bridge: the page-side call operation injected at document start and the
/// "riviro" message handler answering from the command table.
void installerPont(WebKitUserContentManager* contenu, const TableCommandes& commandes);

/// Keeps the window on the application's own documents: other navigations are refused.
[[nodiscard]] bool navigationPermise(const char* adresse);

}  // namespace riviro
