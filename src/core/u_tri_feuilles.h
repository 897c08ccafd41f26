#pragma once
// The sheet order of a survey year: the list of every sheet of sections.dat
// (one row per sheet, in file order), the moves of a sheet within its road,
// the link flags ("O" the sheet continues the one above, "N" it does not),
// and the rewrite of sections.dat with the sheets in the new order, each
// road's PKs chained again from 0 and a linked sheet starting where the
// sheet above it ends. A sheet whose start moves takes its GPS trace along.
//
// Every row keeps its sheet's key (road bytes and number) and the range of
// its records in the file, read when the list is made: the rewrite reads
// each sheet by that range and checks every record's key, so a row can
// never stand for another sheet, and a file that changed since is refused.
#include <QMargins>
#include <QRect>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/u_sauvegarde.h"
#include "core/u_section.h"

class QPainter;
class TracesFeuille;

// The most sheets the list holds.
constexpr int kMaxiFeuillesTri = 800;
constexpr int kColonnesTri = 10;

// One sheet of the file, as listed.
struct EntreeTri {
    std::int32_t numero_voie = 0;      // 0 for the first road of the file, +1 at each change of road
    std::int32_t numero_dans_voie = 0; // 0 for the first sheet of a road
    std::string voie;                  // key: road bytes and sheet number
    std::string numero;
    std::int64_t premier = 0;          // first record (0-based) in the file
    std::int64_t nombre = 0;           // its record count
    std::int64_t debut_voie = 0;       // first record of its road
    Tsection debut;                    // its first and last records
    Tsection fin;
};

struct LectureFeuilles {
    std::vector<EntreeTri> entrees;
    std::int64_t enregistrements = 0; // whole records of the file
    bool erreur = false;              // read error
};

// The sheets of a sections file: each run of records of equal road and
// number. No bound on the count: the caller decides what it can hold.
LectureFeuilles lit_feuilles(SourceFusion& source);
LectureFeuilles lit_feuilles(const QString& chemin_sections);

// The refusal shown when a year holds more sheets than the list; empty when it fits.
QString refus_nombre_feuilles(std::size_t nombre);

// Where the list's window stands on a screen whose usable area is `zone`:
// the rectangle inside its frame (title bar and borders), the frame whole on
// the area, from its top and centred across, the window as high as the rest
// allows. `cadre`: the frame's margins, or none while the window manager has
// not told them: room for a title bar and a border is then kept.
QRect place_liste_feuilles(const QRect& zone, int largeur, const QMargins& cadre);

// Shown distance between two points: the distance rounded, 1 (coincident
// points) shown as 0.
std::int64_t ecart_metres(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);

// The list as the dialog's grid shows it; row 0 is the header, row k the
// sheet of entry k.
class GrilleTri {
public:
    GrilleTri();
    void remplit(std::vector<EntreeTri> entrees);

    int lignes() const { return static_cast<int>(cellules_.size()); } // header included
    int feuilles() const { return lignes() - 1; }
    const QString& texte(int ligne, int colonne) const { return cellules_.at(static_cast<size_t>(ligne))[static_cast<size_t>(colonne)]; }
    const EntreeTri& entree(int ligne) const { return entrees_.at(static_cast<size_t>(ligne - 1)); }

    bool premiere_de_voie(int ligne) const { return ligne >= 1 && !texte(ligne, 0).isEmpty(); }
    bool peut_monter(int ligne) const;
    bool peut_descendre(int ligne) const;
    // Moves the sheet of a row one row up or down within its road; the road
    // name stays on the road's top row. False when the move is not allowed.
    bool monte(int ligne);
    bool descend(int ligne);
    // "N"/"n" unlinks an "O"; "O"/"o" links an "N"; a blank flag stays blank.
    bool touche(int ligne, QChar c);
    // The direction differs from the row above, within a road: shown in red with " ?".
    bool sens_douteux(int ligne) const;
    bool liee(int ligne) const { return ligne >= 1 && !premiere_de_voie(ligne) && texte(ligne, 7) == QStringLiteral("O"); }

private:
    void echange(int a, int b);
    void recalcule_ecarts(std::int32_t numero_voie);
    std::vector<std::array<QString, kColonnesTri>> cellules_;
    std::vector<EntreeTri> entrees_;
};

// One sheet of the new order.
struct EtapeTri {
    EntreeTri entree;
    bool lier = false; // starts at the end point of the sheet written before it, same road only
};
std::vector<EtapeTri> ordre_de(const GrilleTri& grille);

// Where a sheet started before the rewrite and where it starts after (km).
struct DebutFeuilleTri {
    std::string voie;
    std::string numero;
    float ancien = 0;
    float nouveau = 0;
};

struct ResultatTri {
    QString code_erreur;  // step code of a failed read or write
    QString refus;        // the list no longer matches the file; nothing may replace it
    std::int64_t ecrits = 0;
    std::vector<DebutFeuilleTri> debuts; // one per sheet written, in the new order
    bool ok() const { return code_erreur.isEmpty() && refus.isEmpty(); }
};

// Writes the sheets of `ordre` from `source` (the old file) into
// `destination`: each read by its range and checked record by record, PKs
// chained from 0 along each road, linked sheets moved to the end point of
// the sheet above. Refused when a range or key no longer matches, when a
// sheet comes twice, or when the records written are not all those of the
// source. `progression` is told after each sheet (k from 1, total).
ResultatTri ecrit_ordre_feuilles(SourceFusion& source, DestinationFusion& destination, const std::vector<EtapeTri>& ordre,
                                 const std::function<void(int, int)>& progression = {});

// Rewrites sections.dat in the new order through the save's file steps:
// backup copy made and checked first, temporary file, flush, rename. A disk
// fault stops the program with its step code (as the join); a backup that
// cannot be made or a list that no longer matches the file is refused with
// a message, and sections.dat stays as it was. True when sections.dat holds
// the new order. `ouvert`: the sections file the caller keeps open (the
// sheet window's), closed before the rewrite and opened again after it,
// whatever the outcome short of a stop.
//
// `traces`: the trace of each sheet whose start moved is shifted to its new
// start as the rename shifts it (a sheet whose start stays at the same metre
// keeps its trace as it is; none: the traces are left alone). The shifted traces are all
// written aside before sections.dat is replaced: one that cannot be written
// refuses the whole order with a message, and sections.dat and every trace
// stay as they were. Once sections.dat holds the new order each takes its
// trace's place in one rename; one that cannot keeps its old trace, the
// shifted one kept beside it, and the operator is told both names.
bool sauvegarde_tri(const QString& chemin_sections, const std::vector<EtapeTri>& ordre, FichiersSauvegarde* fichiers = nullptr,
                    const std::function<void(int, int)>& progression = {}, RecordFile* ouvert = nullptr,
                    TracesFeuille* traces = nullptr);

// The drawing of one cell of the list: right-aligned numbers, PR numbers in
// red on yellow, the link brackets in green, a doubtful direction in red.
void dessine_cellule_tri(QPainter& p, const QRect& cellule, const GrilleTri& grille, int ligne, int colonne,
                         bool selectionnee = false);
