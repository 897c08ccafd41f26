#pragma once
// The listing over the opened year and the main window's two whole-year
// exports: every section record as a CSV line, and per class the road
// stretches that carry it. Plain code over the shared state; the windows
// only choose the file and show the progress.
#include <QString>
#include <functional>
#include <optional>

#include "outputs/u_listin.h"

// The listing of the current query over the opened year: reads the query
// colours of the section nodes and the records of sections.dat, through
// the shared file variable (a variable left open first gets the warning
// "erreur 516 d_LISTIN"). `signale_vide`: an empty sections file is told
// with "Repertoire vide". `pr_positifs_sens_moins`: the multiple query's
// choice of positive abscissas in the minus direction.
ResultatListing complete_tableau_annee(bool pr_positifs_sens_moins,
                                       const std::optional<ClasseExport>& classe = std::nullopt,
                                       bool signale_vide = true);

using Progression = std::function<void(const QString& texte)>;

// "Fichier sectionné ...": every record of the year's sections.dat. False
// when the sections file cannot be read or the export file written.
bool exporte_fichier_sectionne(const QString& chemin, const Progression& progression = {});

// "Fichier par classe ...": for each non-empty row of the multiple-query
// list, a multiple query of that one class over every road, both
// directions and every situation, then one TAB-separated line per
// stretch, abscissas in the minus direction re-based on the PR before.
// The classes are queried apart from the query on show, which stays as it
// was. False when the export file cannot be written.
bool exporte_fichier_par_classe(const QString& chemin, const Progression& progression = {});
