#pragma once
// The recovery file of a recording: until sections.dat holds the recorded
// sheet, the sheet and its GPS track so far are kept whole on disk beside
// the year's files (saisie_en_cours.sec), so that a crash or a power cut
// loses at most the last seconds. The file is rewritten whole every few
// seconds of recording and at each step of the save, and removed once the
// save's last rename is done. When the year is opened again and the file is
// there, the operator is offered to save the sheet it holds through the
// normal sheet save, or to keep it aside.
//
// Layout (little-endian), a header of 143 bytes then the records:
//   0   8  magic "ORVSECOU"
//   8   2  version (1)
//   10  1  step: 1 recording, 2 save asked (the sheet as it will be saved),
//          3 sections.dat being rewritten (the trace written, the sheet re-laid)
//   11  1  capture mode: 1 GPS and odometer, 2 GPS only, 3 odometer only, 4 manual
//   12  1  1 for a new sheet, 0 for an opened one
//   13  1  0
//   14  4  UTM zone of the capture (int32)
//   18  4  current section, 1-based (int32)
//   22  4  last accepted distance, m (int32)
//   26  4  number of this write within the recording (uint32)
//   30  14 local date and time of the write, "yyyyMMddHHmmss"
//   44  5  survey year, short string of 4
//   49  64 application title, short string of 63 (Windows-1252)
//   113 11 road, short string of 10
//   124 3  sheet number, short string of 2
//   127 4  section count (uint32)
//   131 4  GPS point count (uint32)
//   135 4  CRC-32 of the records that follow the header
//   139 4  CRC-32 of bytes 0 to 138
//   143    the sections (131 bytes each), then the GPS points (17 bytes each)
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "capture/u_enregistrement.h"
#include "capture/u_gps.h"
#include "core/u_sauvegarde.h"
#include "core/u_section.h"
#include "core/u_traces_feuille.h"

constexpr int kTailleEnteteSecours = 143;
constexpr std::uint16_t kVersionSecours = 1;
// Seconds of recording between two writes of the file.
constexpr double kIntervalleSecours = 2.0;

enum class EtapeSecours : std::uint8_t { Enregistrement = 1, Sauvegarde = 2, Reecriture = 3 };

struct Secours {
    EtapeSecours etape = EtapeSecours::Enregistrement;
    std::uint8_t mode = 4;            // 1 GPS and odometer, 2 GPS only, 3 odometer only, 4 manual
    bool nouvelle = false;            // a new sheet ("Nouvelle"), else an opened one ("Ouvrir")
    std::int32_t fuseau = 0;
    std::int32_t section_courante = 1;
    std::int32_t distance = 0;        // m
    std::uint32_t numero = 0;         // writes within the recording, from 1
    std::string horodatage;           // "yyyyMMddHHmmss", local time
    std::string annee;                // the year folder's name
    std::string application;          // the application's title, Windows-1252, at most 63 bytes
    std::vector<Tsection> sections;   // the sheet, first record first
    std::vector<Tpoint_gps> points;   // the track, point 1 first

    bool capture_gps() const { return mode == 1 || mode == 2; }
    QDateTime quand() const;
};

// The bytes of the file.
QByteArray encode_secours(const Secours& s);

// What a read found: the recovery it holds, or why it holds none (a torn or
// foreign file is never taken for data).
struct LectureSecours {
    std::optional<Secours> secours;
    QString defaut; // French, empty when the file was read
};
LectureSecours decode_secours(const QByteArray& octets);
LectureSecours lit_secours(const QString& chemin);

// The recovery file of a year folder (its name looked up without regard to case).
QString chemin_secours(const QString& dossier_annee);
// Writes the file whole (temporary file, flush, rename).
bool ecrit_secours(const QString& chemin, const Secours& s);
// A free name saisie_interrompue_<date>_<time>.sec beside the file, where a
// recovery file is kept and never offered again.
QString chemin_de_cote_secours(const QString& chemin);
// Renames the file there (to `destination` when given); the new path, empty
// when it could not be moved.
QString met_de_cote_secours(const QString& chemin, const QString& destination = {});

// The sheet as the sheet save will be given it, and whether the track goes
// with it: an opened sheet left more than 20 m before its end writes no
// trace, as at the end of a recording; after step 3 the trace is written.
bool trace_a_ecrire(const Secours& s);

// The state of the recording at one of its steps (the shared sheet buffer,
// the GPS track, the recording's working section and distance, the opened
// application and year). While recording, the sheet is the one the end of
// the recording would save at that moment: the working section closed at
// the vehicle, and a new sheet ending there.
Secours etat_secours(const Tenregistrement& e, EtapeSecours etape);

// Keeps the recovery file of a recording up to date. The recording tells it
// its steps; the sheet store tells it (as a SuiviSauvegarde) when it is
// about to rewrite sections.dat and when the sheet is in. Nothing here opens
// a box but the start, which says when the file cannot be written.
class SecoursSaisie : public SuiviSauvegarde {
public:
    explicit SecoursSaisie(const Tenregistrement& e) : e_(e) {}
    // The year folder the file goes to; the opened year's by default.
    std::function<QString()> dossier;
    // Told before and after each write (tests and the kill test's journal):
    // the state written and whether the file is now on disk.
    std::function<void(const Secours&)> avant_ecriture;
    std::function<void(const Secours&, bool ecrit)> apres_ecriture;

    // Follows the recording's steps (its `suivi`): Debut, Avance, Arret,
    // Sauvegarde and Fin call the methods below.
    void suit(EtapeEnregistrement etape);

    // A recording started: a file left by another recording is set aside
    // first, then the state written.
    void debut();
    // A tick of the running recording: written when something changed and
    // kIntervalleSecours seconds of the clock have passed since the last write.
    void avance();
    // The recording stopped (its end asked): written at once.
    void arret();
    // The sheet buffer holds the sheet as it will be saved.
    void sauvegarde();
    // The recording is over; saved or not, nothing is written any more. Not
    // saved (the save declined), the file is set aside as a backup.
    void fin(bool sauvee);

    // SuiviSauvegarde: written before the rewrite, removed once sections.dat holds the sheet.
    void avant_reecriture() override;
    void sauvegarde_terminee() override;

    bool actif() const { return etat_ != Etat::Inactif; }
    QString chemin() const;

private:
    enum class Etat { Inactif, Enregistrement, Sauvegarde };
    bool ecrit(EtapeSecours etape);
    QByteArray signature() const;

    const Tenregistrement& e_;
    Etat etat_ = Etat::Inactif;
    std::uint32_t numero_ = 0;
    double dernier_ = 0;
    QByteArray signature_;
    QString chemin_;
};

// The trace operations of a recovered sheet's save: the track the file
// holds, completed and written as the save of a recording writes it.
class TracesSecours final : public TracesDePoints<Tpoint_gps> {
public:
    explicit TracesSecours(const Secours& s);
    bool capture_gps() const override { return capture_gps_; }
    std::int32_t nb_points() const override { return nb_points_; }
    bool ecrit(const Tsection& premier, const Tsection& dernier, const QString& chemin) override;

private:
    bool capture_gps_ = false;
    std::vector<Tpoint_gps> points_; // 1..nb_points_, as the track counts
    std::int32_t nb_points_ = 0;
};

// The recovered sheet's records as the end of its recording would store
// them before any question: a new sheet caught just as its last section
// opened ends with the record before, never with a record of no length.
std::vector<Tsection> feuille_secours(const Secours& s);

// Puts the recovered sheet in the sheet buffer as its recording left it
// (feuille_secours, the sheet operation, the current section); false when it
// does not fit.
bool charge_secours(const Secours& s);

// The recovered sheet in the sheet buffer as the end of its recording would
// save it: charge_secours, then, for an opened sheet left more than 20 m
// before its end, the offer to cut it in two where the vehicle stopped, with
// the same consequences for each answer as at the end of a recording (the
// cut lies on the sheet as it was opened, which `chemin_sections` still
// holds; the part after it takes the road's next free sheet number). False
// when the sheet does not fit.
bool prepare_feuille_secours(const Secours& s, const QString& chemin_sections);

// ---- at the year's opening ----

enum class DecisionSecours {
    Aucun,          // no recovery file
    Illisible,      // torn or foreign: set aside
    Ailleurs,       // of another application or year: set aside
    DejaEnregistre, // sections.dat already holds the sheet: removed
    Propose,        // offered to the operator
};

struct ExamenSecours {
    DecisionSecours decision = DecisionSecours::Aucun;
    QString chemin;
    Secours secours;
    QString defaut;
};

// What the recovery file of a year folder holds, for the application and
// year being opened and the year's sections.dat.
ExamenSecours examine_secours(const QString& dossier_annee, const QString& application, const QString& annee,
                              const QString& chemin_sections);

// The question put to the operator (Yes saves, No keeps the file as `garde`).
QString question_secours(const Secours& s, const QString& garde);

// At the opening of a year: the recovery file examined, the operator told
// or asked, and on Yes the sheet saved by `sauve` (which puts it through
// the sheet save; true when sections.dat holds it). The file is removed
// only once the sheet is saved; on No it is set aside. True when a sheet
// was saved.
bool propose_secours(const QString& dossier_annee, const QString& application, const QString& annee,
                     const QString& chemin_sections, const std::function<bool(const Secours&)>& sauve);
