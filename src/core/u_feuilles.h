#pragma once
// The logic of the sheets dialog: the text line of each sheet of a road
// (read back by position), the next free sheet number, the overlap check of
// a new sheet, the checks of a road name and of a cut point, the loading of
// a listed sheet into the sheet buffer, and the join of a sheet to the
// previous sheet of its road.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/record_file.h"
#include "core/u_section.h"
#include "platform/shortstring.h"

class FichiersSauvegarde;

// State of the sheets dialog that the sheet operations and the recording read.
struct DonneesFeuilles {
    ShortString<2> numero_feuille;  // sheet opened, or next free number
    Tsection section_debut;         // first record of the road or of the opened sheet
    Tsection section_fin;           // last record read
    double longueur_feuille = 0;    // km, sum over the opened sheet
    std::int32_t indice_voie_renommee = -1;
    QString pk_debut_renomme;
};
inline DonneesFeuilles donnees_feuilles;
// First record and record count of the road chosen in the sheets dialog.
inline std::int32_t indice_debut_voie = 0;
inline std::int32_t nb_enregistrements_voie = 0;

constexpr int kMaxiFeuillesVoie = 99;

// "Feuille N°: 01 - Km:   0.000 à   2.000 ( PR 0+0 à PR 2+0 )".
QString ligne_feuille(std::string_view numero, const Tsection& debut, const Tsection& fin);
// The line of a sheet being built.
QString ligne_projet(std::string_view numero, double debut_km, double fin_km, const QString& pr, std::int64_t inter_pr);
// Text right-aligned in 7 characters with 3 decimals.
QString km7(double km);

// Characters 13-14 of a line as a number; -1 when they are not two digits.
int numero_de_ligne(const QString& ligne);
// Start and end of a listed sheet read back from its line (km).
bool bornes_de_ligne(const QString& ligne, double& debut_km, double& fin_km);

// Next free number after the highest listed ("01" when none); empty, with
// nothing changed, when the road already holds sheet 99.
std::optional<std::string> prochain_numero(const QStringList& lignes);
QString message_feuilles_pleines();

// The sheets of road `voie` starting at record `indice` of the sections file:
// the lines, the record count, and the first and last record read.
struct ListeVoie {
    QStringList lignes;
    std::int32_t nb_enregistrements = 0;
    Tsection premier;
    Tsection dernier;
};
ListeVoie lit_le_fichier(RecordFile& fichier, std::string_view voie, std::int64_t indice);

// Overlap of the project [p1, p2] (km) with every listed sheet but line
// `ligne_projet_index`; each overlap shows its warning. True when none.
bool VERIFIE_PK(const QStringList& lignes, int ligne_projet_index, float p1, float p2, const QString& voie);

// The one reader of whole numbers typed in a field (sheet dialog, PR grid):
// blanks around, an optional sign and digits, within [min, max]. Anything
// else ("12a", "", "1.5") is refused: nullopt, and *refus (when given) gets
// the French text "'12a' n'est pas un nombre entier".
std::optional<std::int64_t> entier_saisi(const QString& texte, std::int64_t min, std::int64_t max,
                                         QString* refus = nullptr);
// Bounds of the typed fields: PR numbers and abscissas are 16-bit fields of
// the record, PKs are typed in metres on six characters.
constexpr std::int64_t kEntierSaisiPrMin = -32768;
constexpr std::int64_t kEntierSaisiPrMax = 32767;
constexpr std::int64_t kEntierSaisiPkMin = -99999;
constexpr std::int64_t kEntierSaisiPkMax = 999999;

// Refusal message of a road name, or empty when the name may be used: it
// becomes part of trace file names, so separators, "..", control characters
// and characters outside the code page are refused.
QString refus_nom_voie(const QString& nom);

// The start proposed for a new sheet after the road's last record.
struct Proposition {
    std::int64_t pk_metres = 0;
    std::int64_t pr = 0;
    std::int64_t inter_pr = 0;
};
Proposition proposition_automatique(const Tsection* dernier_de_la_voie);

// A cut point must lie strictly inside the sheet.
bool coupure_dans_feuille(double coupure_km, const Tsection& premier, const Tsection& dernier);

// Loads the sheet (road, number) found from record `indice` of the sections
// file into the sheet buffer; false with a message when it is absent or
// longer than the buffer.
bool charge_feuille(RecordFile& fichier, std::string_view voie, std::string_view numero, std::int64_t indice);
// The sheet in the buffer as the opened one in donnees_feuilles: its first
// and last record, its number and its length, as its loading leaves them.
void note_feuille_chargee();

// The join's three checks between the previous sheet's last record and the
// sheet's first record; the refusal messages, empty when the join may go.
QStringList refus_collage(const Tsection& precedent, const Tsection& premier, std::uint8_t sens);

// Joins the sheet (road, number) to the previous sheet of its road in
// sections.dat: its records take the previous sheet's number and its first
// record starts where the previous one ends. The file is rewritten like a
// sheet save (backup copy, temporary file, fatal stop on a disk fault), and
// the sheet's GPS trace is appended to the previous sheet's trace. False,
// with a message, when the join is refused. `ouvert`: the sections file the
// caller keeps open, closed for the rewrite and opened again after it.
// `fichiers`: the file steps of the rewrite (empty: the real files).
bool colle_feuille_precedente(const QString& chemin_sections, std::string_view voie, std::string_view numero,
                              RecordFile* ouvert = nullptr, FichiersSauvegarde* fichiers = nullptr);
