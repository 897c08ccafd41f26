#pragma once
// The wiring of each area, called once by the start after the long-lived
// windows exist. Each connects signals of one window to methods of another
// with the receiving window as context.
#include <QString>

class TFenetre_Principale;

// The main window's "Application" menu: the open of a year and the exports.
void relie_ouverture(TFenetre_Principale& f);
// The query window, its zoom map and listing.
void relie_requetes(TFenetre_Principale& f);
// The recording window, its sheet strip and sheets dialog, and the reload of
// the maps after a save.
void relie_saisie(TFenetre_Principale& f);

// "&Ouvrir ...": the dialog modally over the main window, then the open of
// the chosen year.
void ouvre_dialogue_fichiers(TFenetre_Principale& f);
// Opens a year as chosen in the dialog and tells the program: the main
// window's gauge follows the load, which lets no event through.
void ouvre_annee_choisie(TFenetre_Principale& f, const QString& repertoire, const QString& titre,
                         const QString& annee, int indice);
// The section lists of the maps read again from sections.dat, the whole map drawn.
void recharge_sections_cartes();
