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

#include "core/u_annees.h"
#include "maps/u_carte.h"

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
// lists. The windows draw the opened year when the program tells them. The
// jauge shows progress only: it must not let events run, since the map
// lists and the shared variables change under it.
ResultatOuverture ouvre_annee(const QString& repertoire, const QString& titre, const QString& annee, int indice,
                              const Jauge& jauge = {}, QString* titre_affiche = nullptr);

// The zoom map's view of a freshly opened year: the zoom of its frame,
// centred on the middle of the general map.
struct VueOuverture {
    double zoom = 1;
    int centre_x = 0;
    int centre_y = 0;
};
VueOuverture vue_ouverture();
