/*
 * Turns WebKit's asynchronous script call into a blocking one. The body is wrapped in try/catch,
 * the finish callback fills a record on the caller's stack, and the default main context is
 * iterated until that record is marked done. Other sources of that context, such as timers, keep
 * running meanwhile.
 */
#include "page.hpp"

#include <gtest/gtest.h>

namespace riviro::test {

namespace {

struct Attente {
  bool finie = false;
  boost::json::value resultat;
};

void surResultat(GObject* source, GAsyncResult* asynchrone, gpointer donnees) {
  auto* attente = static_cast<Attente*>(donnees);
  GError* erreur = nullptr;
  JSCValue* valeur = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source),
                                                                           asynchrone, &erreur);
  if (valeur == nullptr) {
    // No value means that the call itself failed, for example because the timer cancelled it.
    attente->resultat = {{"erreur", erreur != nullptr ? erreur->message : "?"}};
    g_clear_error(&erreur);
  } else {
    char* json = jsc_value_to_json(valeur, 0);
    attente->resultat = json != nullptr ? boost::json::parse(json) : boost::json::value();
    g_free(json);
    g_object_unref(valeur);
  }
  attente->finie = true;
}

gboolean annuler(gpointer annulation) {
  g_cancellable_cancel(G_CANCELLABLE(annulation));
  return G_SOURCE_REMOVE;
}

}  // namespace

boost::json::value executerDansPage(WebKitWebView* vue, const std::string& corps, unsigned delaiS) {
  // The page's own failures come back as values, so that a test can compare their text.
  const std::string enveloppe =
      "try { return { valeur: await (async () => { " + corps +
      " })() }; } catch (e) { return { erreur: (e && e.message) ? e.message : String(e) }; }";
  Attente attente;
  GCancellable* annulation = g_cancellable_new();
  const guint minuterie = g_timeout_add_seconds(delaiS, annuler, annulation);
  webkit_web_view_call_async_javascript_function(vue, enveloppe.c_str(), -1, nullptr, nullptr,
                                                 nullptr, annulation, surResultat, &attente);
  while (!attente.finie) {
    // The callback writes into attente on this stack, so the loop must not end before it has run.
    g_main_context_iteration(nullptr, TRUE);
  }
  // A timer that fired has already removed its source through G_SOURCE_REMOVE, so only a pending
  // one is removed.
  if (!g_cancellable_is_cancelled(annulation)) {
    g_source_remove(minuterie);
  }
  g_object_unref(annulation);
  return attente.resultat;
}

}  // namespace riviro::test
