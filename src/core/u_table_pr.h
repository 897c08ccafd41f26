#pragma once
// The PR table of a sheet: one row per reference point (PR number, position
// in metres from the origin of the road's PKs). Saving the table rebuilds
// the sheet's records: old PR points removed, the section under each PR
// cut and a PR point inserted there, PRs and abscissas renumbered, short
// neighbouring sections of equal classes merged, a tiny last section
// dropped. The sheet is saved only when its length is unchanged.
#include <QString>
#include <cstdint>
#include <vector>

#include "core/u_section.h"

// Rows the copy of a table holds.
constexpr int kMaxiLignesMemoire = 100;

// A row as typed: PR and metres texts.
struct LignePr {
    QString pr;
    QString metres;
    bool operator==(const LignePr&) const = default;
};

// The sheet's ends, set when it is opened.
struct BornesFeuille {
    std::int32_t abscisse_debut_feuille = 0;
    std::int32_t abscisse_fin_feuille = 0;
    bool debut_est_pr = false;
    bool fin_est_pr = false;
};
BornesFeuille bornes_feuille(const std::vector<Tsection>& feuille);
// One row per PR point of the sheet, in record order.
std::vector<LignePr> lignes_de_feuille(const std::vector<Tsection>& feuille);

// The first faulty cell of the grid, or none.
struct FautePr {
    int ligne = -1;   // 0-based row; -1 when the values are valid
    int colonne = -1; // 0 PR, 1 metres
    QString message;
    bool ok() const { return ligne < 0; }
};
// Checks the grid column by column, row by row. A sheet that starts (ends)
// on a PR point has the metres of its first (last) row set to the sheet's
// start (end) first. PR numbers must hold in the record's 16-bit field.
FautePr verifie_valeurs(std::vector<LignePr>& lignes, const BornesFeuille& bornes);

// The rebuilt sheet and the lengths before and after, as shown.
struct ReconstructionPr {
    std::vector<Tsection> sections;
    QString longueur_avant;
    QString longueur_apres;
    QString refus; // the rebuild cannot be done; nothing changed
    bool ok() const { return refus.isEmpty(); }
    bool longueurs_egales() const { return longueur_avant == longueur_apres; }
};
// Rebuilds the sheet from valid rows (checked by verifie_valeurs).
ReconstructionPr reconstruit_feuille(const std::vector<Tsection>& feuille, const std::vector<LignePr>& lignes);

// The boxes after a rebuild.
QString message_difference(const ReconstructionPr& r);
QString question_sauvegarde(const ReconstructionPr& r);

// Copy and paste of a table between the two carriageways of a road.
class MemoireTable {
public:
    // False, with `refus` set, when the table does not fit.
    bool copie(const std::vector<LignePr>& lignes, QString* refus = nullptr);
    bool vide() const { return lignes_.empty(); }
    int nb_lignes_memoire() const { return static_cast<int>(lignes_.size()); }
    // The message of a paste that does not match the grid; empty when the
    // rows may be overwritten with the copied ones.
    QString refus_collage(const std::vector<LignePr>& grille) const;
    const std::vector<LignePr>& lignes() const { return lignes_; }

private:
    std::vector<LignePr> lignes_;
};
