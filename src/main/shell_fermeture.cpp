// The question asked when the page holds unsaved changes and something would unload it (the
// window's close button, a reload): the engine's "before unload" dialog, drawn here in French
// instead of the engine's own.
#include "main/shell_fenetre.hpp"

namespace riviro {

namespace {

struct QuestionFermeture {
  WebKitScriptDialog* dialogue;
  GtkWindow* fenetre;
};

void repondre(QuestionFermeture* question, bool quitter) {
  if (question->dialogue == nullptr) {
    return;
  }
  webkit_script_dialog_confirm_set_confirmed(question->dialogue, quitter ? TRUE : FALSE);
  webkit_script_dialog_close(question->dialogue);
  webkit_script_dialog_unref(question->dialogue);
  question->dialogue = nullptr;
  gtk_window_destroy(question->fenetre);
}

void surRester(GtkButton*, gpointer question) {
  repondre(static_cast<QuestionFermeture*>(question), false);
}

void surQuitter(GtkButton*, gpointer question) {
  repondre(static_cast<QuestionFermeture*>(question), true);
}

// The window manager's close button and Escape both mean "stay".
gboolean surFermetureQuestion(GtkWindow*, gpointer question) {
  repondre(static_cast<QuestionFermeture*>(question), false);
  return TRUE;
}

void liberer(gpointer question) {
  auto* q = static_cast<QuestionFermeture*>(question);
  if (q->dialogue != nullptr) {
    webkit_script_dialog_confirm_set_confirmed(q->dialogue, FALSE);
    webkit_script_dialog_close(q->dialogue);
    webkit_script_dialog_unref(q->dialogue);
  }
  delete q;
}

GtkWidget* bouton(const char* nom, const char* texte, GCallback action, QuestionFermeture* q) {
  GtkWidget* b = gtk_button_new_with_label(texte);
  gtk_widget_set_name(b, nom);
  g_signal_connect(b, "clicked", action, q);
  return b;
}

}  // namespace

gboolean demanderAvantDechargement(WebKitWebView* vue, WebKitScriptDialog* dialogue,
                                   gpointer fenetre) {
  if (webkit_script_dialog_get_dialog_type(dialogue) !=
      WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
    return FALSE;
  }
  (void)vue;
  auto* question = new QuestionFermeture{webkit_script_dialog_ref(dialogue), nullptr};
  GtkWindow* q = GTK_WINDOW(gtk_window_new());
  question->fenetre = q;
  gtk_widget_set_name(GTK_WIDGET(q), NOM_QUESTION_FERMETURE);
  gtk_window_set_title(q, "Modifications non enregistrées");
  gtk_window_set_transient_for(q, GTK_WINDOW(fenetre));
  gtk_window_set_modal(q, TRUE);
  gtk_window_set_resizable(q, FALSE);
  gtk_window_set_destroy_with_parent(q, TRUE);

  GtkWidget* boite = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_set_margin_top(boite, 18);
  gtk_widget_set_margin_bottom(boite, 18);
  gtk_widget_set_margin_start(boite, 18);
  gtk_widget_set_margin_end(boite, 18);
  GtkWidget* titre = gtk_label_new("Modifications non enregistrées");
  gtk_widget_add_css_class(titre, "title-3");
  gtk_label_set_xalign(GTK_LABEL(titre), 0);
  GtkWidget* texte = gtk_label_new(TEXTE_QUESTION_FERMETURE);
  gtk_label_set_wrap(GTK_LABEL(texte), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(texte), 56);
  gtk_label_set_xalign(GTK_LABEL(texte), 0);
  GtkWidget* boutons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_halign(boutons, GTK_ALIGN_END);
  GtkWidget* rester =
      bouton("question-fermeture-rester", "Continuer la saisie", G_CALLBACK(surRester), question);
  GtkWidget* quitter =
      bouton("question-fermeture-quitter", "Fermer quand même", G_CALLBACK(surQuitter), question);
  gtk_widget_add_css_class(quitter, "destructive-action");
  gtk_box_append(GTK_BOX(boutons), quitter);
  gtk_box_append(GTK_BOX(boutons), rester);
  gtk_box_append(GTK_BOX(boite), titre);
  gtk_box_append(GTK_BOX(boite), texte);
  gtk_box_append(GTK_BOX(boite), boutons);
  gtk_window_set_child(q, boite);

  // Escape stays, like the dialog's own "Continuer la saisie".
  GtkEventController* touches = gtk_shortcut_controller_new();
  gtk_shortcut_controller_add_shortcut(
      GTK_SHORTCUT_CONTROLLER(touches),
      gtk_shortcut_new(gtk_keyval_trigger_new(GDK_KEY_Escape, static_cast<GdkModifierType>(0)),
                       gtk_callback_action_new(
                           [](GtkWidget*, GVariant*, gpointer d) -> gboolean {
                             repondre(static_cast<QuestionFermeture*>(d), false);
                             return TRUE;
                           },
                           question, nullptr)));
  gtk_widget_add_controller(GTK_WIDGET(q), touches);
  g_signal_connect(q, "close-request", G_CALLBACK(surFermetureQuestion), question);
  g_object_set_data_full(G_OBJECT(q), "question", question, liberer);
  gtk_window_set_default_widget(q, rester);
  gtk_window_present(q);
  gtk_widget_grab_focus(rester);
  return TRUE;
}

}  // namespace riviro
