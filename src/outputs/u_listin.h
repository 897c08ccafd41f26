#pragma once
// The listing of a query: the section nodes a query kept are merged into
// road stretches (same road, touching PKs, same colour, same situation),
// each given by PR + abscissa at both ends with its length and surface;
// every road ends with a sub-total and the table with a grand total. The
// same builder writes, for the per-class export, one TAB-separated line
// per stretch. Also the two CSV writers of the listing and of the whole
// sections file. Texts are Windows-1252 bytes, as the files hold them.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/u_fonpro.h"
#include "core/u_section.h"

// What the builder reads of the map lists (their nodes carry more).
struct NoeudListing {
    std::int32_t numero_enregistrement = 0; // 0-based record index in sections.dat
    std::uint8_t couleur = 13;              // palette index of the query colour
    double surface = 0;                     // m x km
};
struct VoieListing {
    std::string nom_voie;                   // raw bytes
    std::int32_t premier_enregistrement = 0;
};
struct PosteListing {
    std::int16_t numero_pr = 0;
    std::uint8_t sens = 0;
    std::string voie;                       // raw bytes
    std::int32_t numero_enregistrement = 0;
    std::int32_t metres_cumules = 0;        // direction 1: metres since the previous post
};

// Class written on each export line of the per-class export.
struct ClasseExport {
    std::string nom_caracteristique;        // as stored, Windows-1252
    std::int32_t code_caracteristique = 0;
    std::string libelle_classe;
    std::int32_t code_classe = 0;
};

struct EntreesListing {
    std::vector<NoeudListing> noeuds;
    std::vector<VoieListing> voies;
    std::vector<PosteListing> postes;
    // Record i (0-based) of sections.dat; false when it cannot be read.
    std::function<bool(std::int32_t, Tsection&)> lit_enregistrement;
    std::int64_t nb_enregistrements = 0;
    bool pr_positifs_sens_moins = false;
    // Node colours the listing leaves out: not queried (13) and filtered
    // in without a class (14).
    std::set<std::uint8_t> couleurs_ignorees{13, 14};
    // Set for the per-class export: one line per stretch is then produced.
    std::optional<ClasseExport> classe_export;
};

constexpr int kColonnesListing = 7;
using LigneListing = std::array<std::string, kColonnesListing>;

struct ResultatListing {
    std::vector<LigneListing> lignes;       // row 0 is the header
    std::vector<std::string> lignes_export; // each line ends with CR LF
    bool repertoire_vide = false;           // sections.dat holds no record
};

// Column widths of the grid in pixels and the header texts (Windows-1252).
extern const std::array<int, kColonnesListing> kLargeursListing;
extern const std::array<const char*, kColonnesListing> kEntetesListing;

ResultatListing complete_tableau(const EntreesListing& entrees);

// "005", "-005", "1234": an abscissa in metres, at least three digits.
std::string texte_abscisse(std::int32_t abscisse);

// Header line of the per-class export (no TAB after the last field), with CR LF.
std::string entete_export_classes();

// The listing's CSV. The four captions, the legend lines, the column
// header, then one line per kept grid row. With `openoffice` the numbers
// carry "," as decimal separator for the length of the write only. The
// file is written whole or not at all; false when it cannot be written.
struct EntetesCsv {
    QString date, annee, caracteristique, situation;
    QStringList legende;
};
bool ecrit_csv_listing(const QString& chemin, const EntetesCsv& entetes, const std::vector<LigneListing>& lignes,
                       bool openoffice);

// A text field of a ";"-separated line: quoted, with its quotes doubled,
// when it holds the separator, a quote or a line end, so that the line
// still splits into the right fields.
std::string champ_csv(const std::string& texte);

// A text field of the section and class exports as a spreadsheet must show
// it. A text that begins with "=", "+", "-" or "@" would be run as a formula
// (a road named =1+1 shown as 2): it is written as a formula that gives the
// text itself, ="=1+1", its quotes doubled. Every other text is unchanged;
// numbers never pass here.
std::string texte_tableur(const std::string& texte);

// How the located spreadsheet is started on the listing's CSV. LibreOffice
// gets the file's import options: ";" fields, '"' quotes, Windows-1252, the
// road columns read as text, a language that reads the numbers of the chosen
// form, a blank between their thousands and "," (OpenOffice form) or "."
// (Excel form) before their decimals, and formulas not evaluated, so that
// every text cell shows its text (a road named =1+1 stays =1+1, one named
// -02 stays -02) while every length and surface is a number. Any other
// program gets the file alone.
Tligne_commande ligne_tableur(const QString& programme, const QString& chemin_csv, bool openoffice);
// The LibreOffice import options alone ("CSV:59,34,...").
QString options_import_csv(bool openoffice);

// The whole-file section export: a 26-field header then one 26-field line
// per record of sections.dat, each field followed by ";". `progression`
// gets the progress text each time the whole percentage grows. False when
// the sections file cannot be read or the export cannot be written (the
// export is then left as it was).
bool exporte_sections(const QString& chemin_sections, const QString& chemin_csv,
                      const std::array<QString, 10>& noms_caracteristiques,
                      const std::function<void(const QString&)>& progression = {});
// One line of that export, CR LF included.
std::string ligne_export_section(const Tsection& s);
std::string entete_export_sections(const std::array<QString, 10>& noms_caracteristiques);

// Progress text of record i of n, when its whole percentage is above `dernier` (updated).
std::optional<QString> texte_progression_sections(std::int64_t i, std::int64_t n, std::int64_t& dernier);
