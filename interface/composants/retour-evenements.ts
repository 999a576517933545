// The back protocol's names, shared by the shell that runs it and the screens and dialogs
// that answer it: the window event of the back action, the date picker's and the module
// screen's own events, and the class by which an open date picker is found.

export const EVENEMENT_RETOUR = 'riviro-back';
export const EVENEMENT_RETOUR_CALENDRIER = 'riviro-back-cal';
export const EVENEMENT_RETOUR_MODULE = 'riviro-back-module';
export const CLASSE_CALENDRIER = 'riviro-cal-popover';
