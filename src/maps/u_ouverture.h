#pragma once
// Opening an application and one of its survey years: the year folders of
// an application, the creation of the current year's folder, the reading of
// the application's settings into the shared variables and the building of
// the map lists. The dialog that drives it (core/d_fichie) only shows lists
// and passes the user's choices here.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

#include "maps/u_carte.h"

// What the open asks of windows that are not part of it: the query
// window's map box, the zoom window, the whole-map drawing and the online
// map tool window. An empty hook does nothing, so the open runs the same
// with or without those windows.
struct CrochetsOuverture {
    // Scroll ranges of the query window's map box (full map image size).
    std::function<void(int maxix, int maxiy)> plages_defilement;
    // Zoom window back to its full view: mode -1, this zoom, zoom buttons on,
    // visible sections picked around this centre (general-map pixels).
    std::function<void(double zoom, int centre_x, int centre_y)> prepare_zoom;
    // Draws the whole map of the opened year.
    std::function<void()> DESSIN_TOTAL_CARTE;
    // Enables or disables the window button of the online-map tool window.
    std::function<void(bool actif)> active_outil_carte_en_ligne;
};
inline CrochetsOuverture crochets_ouverture;

// Year folders of an application folder: sub-folders whose name is four
// digits above 1990, in ascending order (the newest last).
QStringList liste_annees(const QString& repertoire);

// Folder registered for a title in [INITIALISATION] of the product INI,
// walking the keys in file order: the first entry with that title wins.
// Empty when the title is not registered.
QString repertoire_enregistre(const QString& ini_produit, const QString& titre);

// An entry of the register that the open can use: a non-empty title that
// can name a section of configur.ini, and a non-empty folder.
bool entree_utilisable(const QString& titre, const QString& dossier);

// Creates the folder of `annee` in `repertoire`, then records it as the
// capture year in the application's section of configur.ini, then copies
// into it every ordinary file (no sub-folder) of the year folder
// `annee_modele`. False, after "Création sous_répertoire: ..." when the
// folder cannot be created; the settings are then left untouched. Files
// that could not be copied are named in one warning.
bool cree_annee(const QString& repertoire, const QString& section, const QString& annee,
                const QString& annee_modele);

// Choice of an application in the dialog: its folder and year list, after
// the offer to create the current year's folder.
struct ChoixApplication {
    QString repertoire;   // as registered
    QStringList annees;   // ascending; the newest is the one to select
    bool ouvrable = false; // false: "Ouverture impossible" was shown, or the creation failed
};
ChoixApplication choisit_application(const QString& ini_produit, const QString& titre, int annee_courante);

// Decimal whole number of a setting: leading blanks skipped, optional sign,
// the digits up to the first other character; empty or no digit reads 0.
// Values beyond 32 bits are held at the nearest bound.
std::int32_t entier_decimal(const QString& texte);

// Reads the application's section (named `section`) of its configur.ini into
// the shared variables: capture year, map frame, UTM zone and hemisphere,
// class colours, saved palette and class labels. Writes the missing
// "plus_petit_zoom" and road-label font defaults. False, after the
// conversion message, when "fuseau_utm" or "hemisphere_sud" is not a whole
// number; the keys before it have then been read.
bool initialise(const QString& section, QString* titre_affiche = nullptr);

enum class ResultatOuverture {
    Ouverte,
    CadreManquant,   // a limit or the divisor is 0: "Ouverture impossible" shown
    ReglageIllisible // zone or hemisphere not a whole number: message shown
};

// Opens year `annee` of the application `titre` registered in `repertoire`,
// at position `indice` of the list: sets the shared variables, reads the
// settings, repairs the widths of the year's sections once, builds the map
// lists and has the map drawn through the hooks.
ResultatOuverture ouvre_annee(const QString& repertoire, const QString& titre, const QString& annee, int indice,
                              const Jauge& jauge = {}, QString* titre_affiche = nullptr);
