#pragma once
// The sheet operations on the sheet buffer and the sections file, apart
// from the windows that ask for their parameters: a new sheet, the rename,
// the deletion, the cut in two, and the PR sectioning grid.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/u_sauvegarde.h"
#include "core/u_section.h"

// The 30 records of a new sheet. With abscissa 0 the first is a PR point of
// zero length, every other record a section of 1 km; PKs rounded to 3 decimals.
std::vector<Tsection> construit_nouvelle_feuille(const std::string& voie, const std::string& numero, int situation,
                                                 std::uint8_t sens, std::int16_t pr, std::int16_t abscisse,
                                                 double pk_debut_km);
// The refusal of a new sheet starting at PR 0 in direction "Moins", or empty.
QString refus_nouvelle_feuille(std::uint8_t sens, std::int16_t pr);
// Rounds every PK of the buffer to 3 decimals (fixed text read back).
void arrondit_pk_tampon();

// Splits the buffer at `coupure_km`; returns the last record of the first
// part (the second sheet starts after it), or -1, with a message, when the
// split would pass the buffer's capacity or the cut lies outside the sheet.
int coupe_tampon(double coupure_km);

// Effective operations. Each returns true once sections.dat holds the change.
// `base` brings the trace operations and who follows the save.
// Rename: the trace moved and shifted, the old sheet removed, the buffer
// re-chained from the new start and given the new road, number and situation.
bool renomme_feuille(const QString& nouvelle_voie, const std::string& nouveau_numero, int situation, double nouveau_debut_km,
                     const QString& chemin_sections, bool capture_gps, const OptionsSauvegarde& base = {});
// Delete: the trace and the sheet's records.
bool efface_feuille(const QString& chemin_sections, const OptionsSauvegarde& base = {});
// Cut in two: the buffer split at the cut, the records after it given the
// new number, the trace split through the .gpk, both sheets saved.
bool coupe_feuille_en_deux(double coupure_km, const std::string& nouveau_numero, const QString& chemin_sections,
                           const OptionsSauvegarde& base = {});

// ---- PR sectioning grid ----------------------------------------------------

// Rows of texts "PR Déb", "Abs Déb", "Abs Fin", "Longueur"; row 0 the headings.
using GrillePR = std::vector<std::array<QString, 4>>;
GrillePR remplit_grille_pr();
// Cells the operator may edit: column 0 of every data row, column 1 of row 1.
bool cellule_pr_modifiable(int colonne, int ligne);
// Propagation of an edited start abscissa (column 1, row R) down the rows of the same PR.
void propage_abscisse(GrillePR& grille, int ligne, std::uint8_t sens);
// Propagation of an edited PR number (column 0, row R) down to the next PR crossing.
void propage_pr(GrillePR& grille, int ligne);
// Writes columns 0 and 1 back into the buffer and fixes the first record's
// PR-point flag. Every cell is read first: a cell that is not a whole
// number refuses the write-back with a message and nothing changes.
bool ecrit_grille_pr(const GrillePR& grille);
