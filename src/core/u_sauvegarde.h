#pragma once
// Writing the sheet buffer into the sorted sections file of the open year,
// or removing a sheet from it. The new file is merged block by block from
// the backup copy temposec.ba<c> into a temporary file beside sections.dat,
// which replaces it only once it is written and flushed whole; a disk fault
// at any step stops the program with its step code and leaves sections.dat
// as it was.
#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/record_file.h"
#include "platform/whole_file.h"
#include "core/u_section.h"

// Date format of the run; the first save of a sheet sets it to "ddmmyy" and
// later dates (listing, chart) are written with it.
inline QString format_date_courte = QStringLiteral("dd/MM/yyyy");

// Records read and written per block; a whole sheet fits in one.
constexpr std::int64_t kBlocSauvegarde = 3500;

// ---- merge -------------------------------------------------------------

// Where the merge reads the old file from and writes the new one to. Each
// call reports success; the merge turns a failure into its step code.
class SourceFusion {
public:
    virtual ~SourceFusion() = default;
    // Reads up to `octets` bytes from the current position; -1 on error.
    virtual std::int64_t lit(std::uint8_t* tampon, std::int64_t octets) = 0;
    virtual bool positionne(std::int64_t octet) = 0;
    virtual std::int64_t taille() = 0;
};
class DestinationFusion {
public:
    virtual ~DestinationFusion() = default;
    virtual bool ecrit(const std::uint8_t* octets, std::int64_t nombre) = 0;
};

struct ResultatFusion {
    QString code_erreur;            // step code of a failed read or write; empty when none
    bool ordre_rompu = false;       // the source breaks the order of the file
    std::int64_t position_rupture = -1; // record (0-based) of the source where it does
    bool feuille_ecrite = false;
    std::int64_t blocs_lus = 0;
    bool ok() const { return code_erreur.isEmpty() && !ordre_rompu; }
};

// Merges the sheet (records in buffer order, at least one) into the sorted
// source. With `effacer` the sheet's old records are dropped and nothing is
// written in their place. Every record of the source other than those of
// the sheet (road and number of feuille[0]) is copied byte for byte. The
// sheet goes after the sheets of its road that end (to the metre) at or
// before its start and before the first that ends beyond it.
ResultatFusion fusionne_feuille(SourceFusion& source, DestinationFusion& destination,
                                const std::vector<Tsection>& feuille, bool effacer);

// The same on memory, for callers that hold the file content.
QByteArray fusionne_feuille(const QByteArray& source, const std::vector<Tsection>& feuille, bool effacer,
                            ResultatFusion* resultat = nullptr);

// ---- the save ------------------------------------------------------------

// The file steps of the save, each of which may fail. Tests replace one step
// by a failing one to see the save stop with the right code.
class FichiersSauvegarde : public SourceFusion, public DestinationFusion {
public:
    ~FichiersSauvegarde() override;
    // The sections file its owner keeps open (the sheet window's), which
    // ferme_sections closes before the rewrite; none: nothing to close.
    void garde_ouvert(RecordFile* fichier) { ouvert_ = fichier; }
    virtual bool ferme_sections();                                      // "21"
    virtual QString copie_sauvegarde(const QString& chemin_sections);   // backup copy, empty on failure
    virtual bool cree_destination(const QString& chemin_sections);      // "1": temporary file beside it
    virtual bool ouvre_source(const QString& chemin_copie);             // "2"
    std::int64_t lit(std::uint8_t* tampon, std::int64_t octets) override; // "20"
    bool positionne(std::int64_t octet) override;
    std::int64_t taille() override;
    bool ecrit(const std::uint8_t* octets, std::int64_t nombre) override; // "5", "7", "9"
    virtual bool ferme_source();                                        // "12"
    // Flushes the temporary file and renames it over sections.dat ("11").
    virtual bool remplace_sections();
    // Drops the temporary file after a refusal that is not a disk fault.
    virtual void abandonne();
    // Puts a trace written aside in the place of a sheet's trace, in one rename.
    virtual bool remplace_trace(const QString& de, const QString& vers);

protected:
    RecordFile* ouvert_ = nullptr;
    QFile source_;
    std::unique_ptr<wholefile::Writer> destination_;
};

class TracesFeuille;

// Who follows a save: the window that runs it is told what changed; each
// default does nothing.
class SuiviSauvegarde {
public:
    virtual ~SuiviSauvegarde() = default;
    // The save is under way: the sheet order may no longer be changed.
    virtual void sauvegarde_commencee() {}
    // The map rework of the new trace, shown modally.
    virtual void reprise_automatique(const QString& nom_trace) { (void)nom_trace; }
    // The sheet buffer holds the sheet as it goes into the file (stamped,
    // re-laid by the rework): the rewrite of sections.dat begins.
    virtual void avant_reecriture() {}
    // sections.dat holds the new content.
    virtual void sauvegarde_terminee() {}
};

struct OptionsSauvegarde {
    bool capture_gps = false;            // GPS with odometer, or GPS only
    std::int32_t nb_points_gps = 0;      // points of the track
    std::int32_t fuseau = 0;             // zone of the capture
    QString chemin_sections;             // empty: the open file's, else the open year's
    // The sections file the caller keeps open (the sheet window's): closed
    // before the rewrite and opened again on the new file after it; none:
    // the save opens nothing.
    RecordFile* fichier_ouvert = nullptr;
    FichiersSauvegarde* fichiers = nullptr; // empty: the real files
    TracesFeuille* traces = nullptr;        // empty: traces left alone
    SuiviSauvegarde* suivi = nullptr;       // empty: nobody told
    // A sheet (its records as they stand in the file) removed in the same
    // rewrite before the buffer is merged in: a rename changes the key of a
    // sheet, and doing both in one rewrite leaves the sheet either under its
    // old key or under its new one, never in neither.
    std::vector<Tsection> feuille_remplacee;
};

// Stamps the sheet buffer and writes it into sections.dat (or removes the
// sheet with the operation "Effacer"). True when sections.dat holds the new
// content; false, with a message, when the save was refused before anything
// was written (backup copy impossible, trace file not written, source out of
// order). A disk fault during the rewrite stops the program (fatal::stop).
bool SAUVEGARDE(const QString& operation, const OptionsSauvegarde& options = {});

// Rewrites sections.dat through the backup copy and a temporary file like
// the save, passing every record through `change`, which says whether it
// altered it (records left alone are copied byte for byte). Same fatal step
// codes as the save; false, with a message, when no backup could be made.
// `ouvert`: the sections file the caller keeps open, closed before and
// opened again after, as with the save.
bool reecrit_sections(const QString& chemin_sections, const std::function<bool(Tsection&)>& change,
                      FichiersSauvegarde* fichiers = nullptr, RecordFile* ouvert = nullptr);

// A sheet's trace file in the levesGPS folder beside the sections file;
// empty when the road or sheet name could lead outside it (paths::isSafeName).
QString chemin_trace(const QString& chemin_sections, const QString& voie, const QString& numero,
                     const QString& extension = QStringLiteral("gps"));

// The text of the fatal disk-error box for a step code.
QString message_erreur_disque(const QString& code);
// "ddmmyy" text of a date.
QString date_releve_texte(const QDate& date);
