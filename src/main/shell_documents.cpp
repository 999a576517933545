// The window's documents: "riviro://app/{path}" answered from the embedded table.
#include "main/shell_fenetre.hpp"

#include <libsoup/soup.h>

#include <string>
#include <utility>
#include <vector>

namespace riviro {

namespace {

// Ends the request with a "not found" error. WebKit does not take ownership of the `GError`, so it
// is freed here.
void refuser(WebKitURISchemeRequest* requete, const char* raison) {
  GError* erreur = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, raison);
  webkit_uri_scheme_request_finish_error(requete, erreur);
  g_error_free(erreur);
}

void libererOctets(gpointer octets) { delete static_cast<std::vector<std::uint8_t>*>(octets); }

// Hands the bytes to GLib without copying them. The vector moves to the heap, the `GBytes` points
// into it, and `libererOctets` deletes it when the last reference goes. The stream holds its own
// reference, so the local one is dropped.
GInputStream* fluxOctets(std::vector<std::uint8_t>&& octets) {
  auto* tenus = new std::vector<std::uint8_t>(std::move(octets));
  GBytes* donnees = g_bytes_new_with_free_func(tenus->data(), tenus->size(), libererOctets, tenus);
  GInputStream* flux = g_memory_input_stream_new_from_bytes(donnees);
  g_bytes_unref(donnees);
  return flux;
}

WebKitURISchemeResponse* reponseDocument(Document&& document, const std::string& politique) {
  // The size is read before the bytes are moved out; afterwards the vector could no longer give
  // the length.
  const auto taille = static_cast<gint64>(document.octets.size());
  GInputStream* flux = fluxOctets(std::move(document.octets));
  WebKitURISchemeResponse* reponse = webkit_uri_scheme_response_new(flux, taille);
  // The response keeps its own reference to the stream.
  g_object_unref(flux);
  webkit_uri_scheme_response_set_status(reponse, 200, "OK");
  webkit_uri_scheme_response_set_content_type(reponse, document.mime.c_str());
  SoupMessageHeaders* entetes = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(entetes, "Content-Type", document.mime.c_str());
  soup_message_headers_append(entetes, "Content-Security-Policy", politique.c_str());
  webkit_uri_scheme_response_set_http_headers(reponse, entetes);  // takes the headers
  return reponse;
}

void repondre(WebKitURISchemeRequest* requete, gpointer donnees) {
  const auto* contexte = static_cast<const ContexteApplication*>(donnees);
  // Kept percent-encoded: the lookup decodes the path itself.
  GUri* adresse =
      g_uri_parse(webkit_uri_scheme_request_get_uri(requete), G_URI_FLAGS_ENCODED, nullptr);
  if (adresse == nullptr) {
    refuser(requete, "Adresse de document invalide");
    return;
  }
  const char* hote = g_uri_get_host(adresse);
  const bool hoteConnu = hote != nullptr && std::string_view(hote) == HOTE_DOCUMENTS;
  // The host and path strings belong to `adresse`, so the host is compared and the path copied
  // before the release below.
  std::string chemin = g_uri_get_path(adresse);
  g_uri_unref(adresse);
  if (!hoteConnu) {
    refuser(requete, "Hôte de document inconnu");
    return;
  }
  auto document = chercherDocument(chemin, contexte->documents);
  if (!document) {
    refuser(requete, "Document introuvable");
    return;
  }
  WebKitURISchemeResponse* reponse =
      reponseDocument(std::move(*document), contexte->politiqueContenu);
  webkit_uri_scheme_request_finish_with_response(requete, reponse);
  g_object_unref(reponse);
}

}  // namespace

// WebKit keeps only the raw address of `contexte` for later requests, so the context must stay
// alive and in place as long as documents can be requested. The `const_cast` merely fits the
// callback's pointer type; `repondre` reads it back as const.
void enregistrerSchemaDocuments(WebKitWebContext* contexteWeb,
                                const ContexteApplication& contexte) {
  WebKitSecurityManager* securite = webkit_web_context_get_security_manager(contexteWeb);
  webkit_security_manager_register_uri_scheme_as_secure(securite, SCHEMA_DOCUMENTS);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(securite, SCHEMA_DOCUMENTS);
  webkit_web_context_register_uri_scheme(contexteWeb, SCHEMA_DOCUMENTS, repondre,
                                         const_cast<ContexteApplication*>(&contexte), nullptr);
}

}  // namespace riviro
