// The command bridge between the page and the command table.
#include "main/shell_fenetre.hpp"

#include <boost/json.hpp>

#include <string>

namespace riviro {

namespace {

constexpr const char* NOM_CANAL = "riviro";
constexpr const char* MESSAGE_INVALIDE = "Message du pont invalide";

// Defined before any script of the page runs. `__RIVIRO__` is the public namespace and
// `__RIVIRO_INTERNE__` the internal bridge object; both hold the same frozen object. Arguments
// go through JSON so that a value that cannot be cloned never leaves the promise pending, and a
// rejection is always the error's text.
constexpr const char* SCRIPT_PONT = R"JS((() => {
  const canal = window.webkit.messageHandlers.riviro;
  const pont = Object.freeze({
    invoke: async (commande, args) => {
      try {
        const texte = JSON.stringify(args ?? {});
        const argumentsJson = texte === undefined ? null : JSON.parse(texte);
        return await canal.postMessage({ commande, arguments: argumentsJson });
      } catch (e) {
        throw (e && e.message) ? e.message : String(e);
      }
    },
  });
  for (const nom of ["__RIVIRO_INTERNE__", "__RIVIRO__"]) {
    Object.defineProperty(window, nom, { value: pont, writable: false, configurable: false });
  }
})();)JS";

// The message is {commande: text, arguments: object}; missing arguments count as none.
ResultatCommande traiterMessage(const TableCommandes& commandes, const char* json) {
  if (json == nullptr) {
    return ResultatCommande::echec(MESSAGE_INVALIDE);
  }
  boost::system::error_code erreur;
  boost::json::value message = boost::json::parse(json, erreur);
  const auto* objet = erreur ? nullptr : message.if_object();
  const auto* commande = objet == nullptr ? nullptr : objet->if_contains("commande");
  if (commande == nullptr || !commande->is_string()) {
    return ResultatCommande::echec(MESSAGE_INVALIDE);
  }
  const auto* arguments = objet->if_contains("arguments");
  const boost::json::value aucun = boost::json::object{};
  return commandes.appeler(commande->get_string(), arguments != nullptr ? *arguments : aucun);
}

gboolean surMessage(WebKitUserContentManager*, JSCValue* valeur, WebKitScriptMessageReply* reponse,
                    gpointer donnees) {
  const auto* commandes = static_cast<const TableCommandes*>(donnees);
  char* json = jsc_value_to_json(valeur, 0);
  const ResultatCommande resultat = traiterMessage(*commandes, json);
  g_free(json);
  if (!resultat.ok) {
    webkit_script_message_reply_return_error_message(reponse, resultat.erreur.c_str());
    return TRUE;
  }
  const std::string texte = boost::json::serialize(resultat.valeur);
  JSCValue* retour = jsc_value_new_from_json(jsc_value_get_context(valeur), texte.c_str());
  webkit_script_message_reply_return_value(reponse, retour);
  g_object_unref(retour);
  return TRUE;
}

}  // namespace

void installerPont(WebKitUserContentManager* contenu, const TableCommandes& commandes) {
  WebKitUserScript* script =
      webkit_user_script_new(SCRIPT_PONT, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(contenu, script);
  webkit_user_script_unref(script);
  webkit_user_content_manager_register_script_message_handler_with_reply(contenu, NOM_CANAL,
                                                                         nullptr);
  const std::string signal = std::string("script-message-with-reply-received::") + NOM_CANAL;
  g_signal_connect(contenu, signal.c_str(), G_CALLBACK(surMessage),
                   const_cast<TableCommandes*>(&commandes));
}

}  // namespace riviro
