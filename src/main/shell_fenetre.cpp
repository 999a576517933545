#include "main/shell_fenetre.hpp"

#include "main/identite.hpp"

#include <boost/json.hpp>

#include <array>
#include <string_view>

namespace riviro {

namespace {

// The caller owns the returned settings. Developer tools are available only in builds without
// `NDEBUG`.
WebKitSettings* creerReglages() {
  WebKitSettings* reglages = webkit_settings_new();
#ifdef NDEBUG
  constexpr gboolean outilsDeveloppement = FALSE;
#else
  constexpr gboolean outilsDeveloppement = TRUE;
#endif
  webkit_settings_set_enable_developer_extras(reglages, outilsDeveloppement);
  webkit_settings_set_javascript_can_open_windows_automatically(reglages, FALSE);
  return reglages;
}

gboolean surDecisionNavigation(WebKitWebView*, WebKitPolicyDecision* decision,
                               WebKitPolicyDecisionType type, gpointer) {
  // Returning TRUE tells WebKit the decision has been taken; FALSE leaves it to the default
  // handling. New windows are refused whatever their address.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    return FALSE;
  }
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(navigation);
  const char* adresse = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (!navigationPermise(adresse)) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  return FALSE;
}

WebKitWebView* creerVue(WebKitWebContext* contexteWeb, WebKitNetworkSession* session,
                        const TableCommandes& commandes) {
  WebKitUserContentManager* contenu = webkit_user_content_manager_new();
  installerPont(contenu, commandes);
  WebKitSettings* reglages = creerReglages();
  // These objects are passed at construction because the context, session and content manager
  // cannot be replaced on an existing view. The view takes its own references, so the local ones
  // are dropped below. The view itself is returned with a floating reference, which the window
  // takes when it becomes its child.
  auto* vue = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", contexteWeb,
                                           "network-session", session, "user-content-manager",
                                           contenu, "settings", reglages, nullptr));
  g_object_unref(reglages);
  g_object_unref(contenu);
  g_signal_connect(vue, "decide-policy", G_CALLBACK(surDecisionNavigation), nullptr);
  return vue;
}

}  // namespace

std::string adresseDocument(const std::string& document) {
  return std::string(SCHEMA_DOCUMENTS) + "://" + HOTE_DOCUMENTS + "/" + document;
}

bool navigationPermise(const char* adresse) {
  if (adresse == nullptr) {
    return false;
  }
  const std::string_view vue(adresse);
  const std::string racine = adresseDocument("");
  if (vue.starts_with(racine) || vue == racine.substr(0, racine.size() - 1)) {
    return true;
  }
  // Pages the interface builds itself (print preview frames, generated files).
  constexpr std::array<std::string_view, 3> internes = {"about:", "blob:riviro://app/", "data:"};
  for (std::string_view prefixe : internes) {
    if (vue.starts_with(prefixe)) {
      return true;
    }
  }
  return false;
}

ShellFenetre::ShellFenetre(const ContexteApplication& contexte, const TableCommandes& commandes,
                           const plateforme::DossiersProfil& profil,
                           std::shared_ptr<const OrientationImpression> orientation)
    : contexte_(contexte), orientation_(std::move(orientation)) {
  contexteWeb_ = webkit_web_context_new();
  enregistrerSchemaDocuments(contexteWeb_, contexte_);
  session_ = webkit_network_session_new(profil.donnees.c_str(), profil.cache.c_str());

  // Owned by GTK's list of windows; destroying it (closing it) releases it.
  fenetre_ = GTK_WINDOW(gtk_window_new());
  gtk_widget_set_name(GTK_WIDGET(fenetre_), contexte_.fenetre.etiquette.c_str());
  gtk_window_set_title(fenetre_, contexte_.fenetre.titre.c_str());
  gtk_window_set_default_size(fenetre_, contexte_.fenetre.largeur, contexte_.fenetre.hauteur);

  vue_ = creerVue(contexteWeb_, session_, commandes);
  // The minimum inner size: the window can never be made smaller than its web view's request.
  gtk_widget_set_size_request(GTK_WIDGET(vue_), contexte_.fenetre.largeurMin,
                              contexte_.fenetre.hauteurMin);
  gtk_window_set_child(fenetre_, GTK_WIDGET(vue_));

  boucle_ = g_main_loop_new(nullptr, FALSE);
  g_signal_connect(fenetre_, "destroy", G_CALLBACK(surDestruction), this);
  g_signal_connect(fenetre_, "close-request", G_CALLBACK(surDemandeFermeture), this);
  g_signal_connect(vue_, "script-dialog", G_CALLBACK(demanderAvantDechargement), fenetre_);
  g_signal_connect(vue_, "close", G_CALLBACK(surFermeturePermise), this);
  g_signal_connect(vue_, "print", G_CALLBACK(surImpression), this);
}

// A print the page asked for: A4 in the orientation it told, then the engine's own print
// dialog (returning FALSE), which prints the frame that asked.
gboolean ShellFenetre::surImpression(WebKitWebView*, WebKitPrintOperation* operation,
                                     gpointer shell) {
  const auto* lui = static_cast<ShellFenetre*>(shell);
  const bool paysage = lui->orientation_ != nullptr && lui->orientation_->paysage.load();
  const GtkPageOrientation sens =
      paysage ? GTK_PAGE_ORIENTATION_LANDSCAPE : GTK_PAGE_ORIENTATION_PORTRAIT;
  GtkPaperSize* a4 = gtk_paper_size_new(GTK_PAPER_NAME_A4);
  GtkPageSetup* page = gtk_page_setup_new();
  gtk_page_setup_set_paper_size(page, a4);
  gtk_page_setup_set_orientation(page, sens);
  webkit_print_operation_set_page_setup(operation, page);
  GtkPrintSettings* reglages = webkit_print_operation_get_print_settings(operation);
  reglages = reglages != nullptr ? gtk_print_settings_copy(reglages) : gtk_print_settings_new();
  gtk_print_settings_set_paper_size(reglages, a4);
  gtk_print_settings_set_orientation(reglages, sens);
  webkit_print_operation_set_print_settings(operation, reglages);
  g_object_unref(reglages);
  g_object_unref(page);
  gtk_paper_size_free(a4);
  return FALSE;
}

void enregistrerCommandeImpression(TableCommandes& commandes,
                                   std::shared_ptr<OrientationImpression> orientation) {
  commandes.enregistrer(
      "preparer_impression", {{"orientation", TypeArgument::Texte}},
      [orientation](const boost::json::object& arguments) {
        const std::string_view sens = arguments.at("orientation").as_string();
        if (sens != "portrait" && sens != "landscape") {
          return ResultatCommande::echec(
              "Orientation d'impression inconnue : « portrait » ou « landscape » attendu.");
        }
        orientation->paysage.store(sens == "landscape");
        return ResultatCommande::succes();
      });
}

ShellFenetre::~ShellFenetre() {
  // The timer and the pending script call both carry `this`. The timer is removed, and the call is
  // cancelled so that its callback leaves the shell alone.
  if (minuteurFermeture_ != 0) {
    g_source_remove(minuteurFermeture_);
  }
  if (attentePage_ != nullptr) {
    g_cancellable_cancel(attentePage_);
    g_object_unref(attentePage_);
  }
  if (!fermee_) {
    // Disconnecting first keeps `surDestruction` from running on an object that is being
    // destroyed.
    g_signal_handlers_disconnect_by_data(fenetre_, this);
    gtk_window_destroy(fenetre_);
  }
  g_main_loop_unref(boucle_);
  g_object_unref(session_);
  g_object_unref(contexteWeb_);
}

void ShellFenetre::ouvrir() {
  gtk_window_present(fenetre_);
  webkit_web_view_load_uri(vue_, adresseDocument(contexte_.fenetre.premierDocument).c_str());
}

void ShellFenetre::executer() {
  // Quitting a loop that is not yet running has no lasting effect, so running it after the window
  // has closed would block forever.
  if (!fermee_) {
    g_main_loop_run(boucle_);
  }
}

void ShellFenetre::fermer() {
  if (!fermee_) {
    gtk_window_destroy(fenetre_);
  }
}

// The page's close-time work (an automatic backup) before a close the user asked for: the page's
// `riviroAvantFermeture` is awaited, after DELAI_FERMETURE_MS at the latest; then the engine is
// asked to close the page, which first asks the user when a form holds unsaved changes (the
// page's "beforeunload"), and the window closes unless the user stays. `fermer()` closes at once.
namespace {
// This is the body of an async function, hence the `await`. A page without the hook returns at
// once, and a rejected hook is swallowed.
constexpr const char* AVANT_FERMETURE =
    "if (typeof window.riviroAvantFermeture === 'function') {"
    "  try { await window.riviroAvantFermeture(); } catch (e) {}"
    "}"
    "return true;";
}  // namespace

// Returning TRUE stops GTK from destroying the window immediately. A non-null `attentePage_` marks
// a close in progress, so repeated clicks start neither a second call nor a second timer.
gboolean ShellFenetre::surDemandeFermeture(GtkWindow*, gpointer shell) {
  auto* lui = static_cast<ShellFenetre*>(shell);
  if (lui->attentePage_ != nullptr) {
    return TRUE;  // already waiting for the page
  }
  lui->attentePage_ = g_cancellable_new();
  webkit_web_view_call_async_javascript_function(lui->vue_, AVANT_FERMETURE, -1, nullptr, nullptr,
                                                 nullptr, lui->attentePage_, surReponsePage, lui);
  lui->minuteurFermeture_ = g_timeout_add(DELAI_FERMETURE_MS, surDelaiFermeture, lui);
  return TRUE;
}

void ShellFenetre::surReponsePage(GObject* vue, GAsyncResult* resultat, gpointer shell) {
  GError* erreur = nullptr;
  JSCValue* valeur = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(vue),
                                                                           resultat, &erreur);
  // A cancelled call may report back after the shell is gone, so `shell` is not touched in that
  // case. Any other error still closes the window.
  const bool annule =
      erreur != nullptr && g_error_matches(erreur, G_IO_ERROR, G_IO_ERROR_CANCELLED);
  g_clear_error(&erreur);
  g_clear_object(&valeur);
  if (!annule) {
    static_cast<ShellFenetre*>(shell)->terminerFermeture();
  }
}

gboolean ShellFenetre::surDelaiFermeture(gpointer shell) {
  auto* lui = static_cast<ShellFenetre*>(shell);
  // Returning `G_SOURCE_REMOVE` already removes this timer; zeroing the id first keeps
  // `terminerFermeture` from removing it a second time.
  lui->minuteurFermeture_ = 0;
  lui->terminerFermeture();
  return G_SOURCE_REMOVE;
}

void ShellFenetre::terminerFermeture() {
  if (minuteurFermeture_ != 0) {
    g_source_remove(minuteurFermeture_);
    minuteurFermeture_ = 0;
  }
  if (attentePage_ != nullptr) {
    g_cancellable_cancel(attentePage_);
    g_clear_object(&attentePage_);
  }
  if (vue_ != nullptr) {
    webkit_web_view_try_close(vue_);  // "close" follows, unless the user stays
  }
}

void ShellFenetre::surFermeturePermise(WebKitWebView*, gpointer shell) {
  static_cast<ShellFenetre*>(shell)->fermer();
}

void ShellFenetre::surDestruction(GtkWidget*, gpointer shell) {
  auto* lui = static_cast<ShellFenetre*>(shell);
  // GTK is releasing the widgets, so the pointers are cleared and the flag tells the destructor
  // not to destroy the window again.
  lui->fermee_ = true;
  lui->fenetre_ = nullptr;
  lui->vue_ = nullptr;
  g_main_loop_quit(lui->boucle_);
}

}  // namespace riviro
