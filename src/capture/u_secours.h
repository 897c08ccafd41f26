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
//   8   2  version (2)
//   10  1  step: 1 recording, 2 save asked (the sheet as it will be saved),
//          3 sections.dat being rewritten (the trace written, the sheet re-laid)
//   11  1  capture mode: 1 GPS and odometer, 2 GPS only, 3 odometer only, 4 manual
//   12  1  1 for a new sheet, 0 for an opened one
//   13  1  0
//   14  4  UTM zone of the capture's fixes (int32), 1 to 60; 0 when none is
//          known (no GPS in the capture mode, or no fix yet)
//   18  4  current section, 1-based (int32)
//   22  4  last accepted distance, m (int32), within 10^9 either way
//   26  4  number of this write within the recording, from 1 (uint32)
//   30  8  time of the write, milliseconds since 1970-01-01 00:00 UTC (int64)
//   38  6  0
//   44  5  survey year, short string of 4
//   49  64 application title, short string of 63 (Windows-1252)
//   113 11 road, short string of 10
//   124 3  sheet number, short string of 2
//   127 4  section count (uint32)
//   131 4  GPS point count (uint32); 0 outside the GPS modes and at step 3
//   135 4  CRC-32 of the records that follow the header
//   139 4  CRC-32 of bytes 0 to 138
//   143    the sections (131 bytes each), then the GPS points (17 bytes each)
// Version 1 is read too. It differs in two fields: the zone was -1 before
// the first fix and, outside the GPS modes, the application's zone whatever
// it held; bytes 30 to 43 held the writer's local date and time
// "yyyyMMddHHmmss", which read under another time zone may name a time
// that does not exist there (an hour the clocks skip): it is shown as
// written, and one that does not read at all only as unknown.
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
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
constexpr std::uint16_t kVersionSecours = 2;
// Bound of the distance the file holds, m (that of the records' PKs).
constexpr std::int32_t kDistanceMaxiSecours = 1000000000;
// Seconds of recording between two writes of the file.
constexpr double kIntervalleSecours = 2.0;

enum class EtapeSecours : std::uint8_t { Enregistrement = 1, Sauvegarde = 2, Reecriture = 3 };

struct Secours {
    std::uint16_t version = kVersionSecours; // the layout read, which the encoding keeps
    EtapeSecours etape = EtapeSecours::Enregistrement;
    std::uint8_t mode = 4;            // 1 GPS and odometer, 2 GPS only, 3 odometer only, 4 manual
    bool nouvelle = false;            // a new sheet ("Nouvelle"), else an opened one ("Ouvrir")
    std::int32_t fuseau = 0;          // 1 to 60, 0 when none is known (version 1: see the layout)
    std::int32_t section_courante = 1;
    std::int32_t distance = 0;        // m
    std::uint32_t numero = 0;         // writes within the recording, from 1
    std::int64_t instant = 0;         // version 2: ms since 1970-01-01 UTC
    std::string horodatage;           // version 1: the writer's local "yyyyMMddHHmmss", as read
    std::string annee;                // the year folder's name
    std::string application;          // the application's title, Windows-1252, at most 63 bytes
    std::vector<Tsection> sections;   // the sheet, first record first
    std::vector<Tpoint_gps> points;   // the track, point 1 first

    bool capture_gps() const { return mode == 1 || mode == 2; }
    // The zone of the capture's fixes; 0 when the file knows none.
    std::int32_t fuseau_connu() const;
    // When the file was written, as the operator's clock reads it; nullopt
    // when its stamp does not read.
    struct Quand {
        QDate date;
        QTime heure;
    };
    std::optional<Quand> quand() const;
};

// The bytes of the file, in the layout of s.version; into `octets`, whose
// room is kept from one write to the next.
QByteArray encode_secours(const Secours& s);
void encode_secours(const Secours& s, QByteArray& octets);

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
// Writes the file whole (temporary file, flush, rename, folder flush).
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
// The same into `s`, whose room is kept from one write to the next.
void etat_secours(const Tenregistrement& e, EtapeSecours etape, Secours& s);

// Keeps the recovery file of a recording up to date. The recording tells it
// its steps; the sheet store tells it (as a SuiviSauvegarde) when it is
// about to rewrite sections.dat and when the sheet is in. A file that cannot
// be written is told on the recording's notices (never in a box: the writes
// run on its timer) until a write succeeds again; only the start, on the
// operator's click, also says it in a box, with what it set aside.
class SecoursSaisie : public SuiviSauvegarde {
public:
    explicit SecoursSaisie(Tenregistrement& e) : e_(e) {}
    // The year folder the file goes to; the opened year's by default.
    std::function<QString()> dossier;
    // Told before and after each write (tests and the kill test's journal):
    // the state written and whether the file is now on disk.
    std::function<void(const Secours&)> avant_ecriture;
    std::function<void(const Secours&, bool ecrit)> apres_ecriture;
    // The file operations, the real ones by default (tests make them fail):
    // the whole write, and the rename of what holds the file's name to a
    // free name beside it (the new name, empty when it stays).
    std::function<bool(const QString& chemin, const QByteArray& octets)> ecrit_fichier;
    std::function<QString(const QString& chemin)> met_de_cote;

    // Follows the recording's steps (its `suivi`): Debut, Avance, Arret,
    // Sauvegarde and Fin call the methods below.
    void suit(EtapeEnregistrement etape);

    // A recording started: whatever holds the file's name is set aside
    // first (a file another recording left unsaved is never written over),
    // then the state written.
    void debut();
    // A tick of the running recording: written when something changed and
    // kIntervalleSecours seconds of the clock have passed since the last write.
    void avance();
    // The recording stopped (its end asked): written at once.
    void arret();
    // The sheet buffer holds the sheet as it will be saved.
    void sauvegarde();
    // The recording is over; nothing is written any more. Saved, the file
    // goes. Declined, it is set aside as a backup, and a box says that the
    // sheet was not saved, which file keeps the recording, in which folder,
    // and how to bring it back (or that it stayed under its name, or that
    // nothing keeps it). Unanswered (the question went with its window), it
    // stays where the year's next opening offers it, without a box.
    void fin(bool sauvee, bool sans_reponse = false);

    // SuiviSauvegarde: written before the rewrite, removed once sections.dat holds the sheet.
    void avant_reecriture() override;
    void sauvegarde_terminee() override;

    bool actif() const { return etat_ != Etat::Inactif; }
    QString chemin() const;
    // The notice in force (empty when none), as told to the recording.
    const QString& avis() const { return e_.avis_secours(); }

private:
    enum class Etat { Inactif, Enregistrement, Sauvegarde };
    bool ecrit(EtapeSecours etape);
    // Sets aside what holds the file's name; false when it stays there. What
    // was done is added to `dit` when given.
    bool libere_nom(QStringList* dit);
    QString mets_de_cote();
    // The box of a declined save: the recording kept aside as `garde`, left
    // under the file's name, or kept nowhere; `a_jour` false when the last
    // writes of the file failed.
    enum class NonSauvee { DeCote, Reste, NullePart };
    QString dit_non_sauvee(NonSauvee ou, const QString& garde, bool a_jour) const;
    QString avis_defaut() const;
    QByteArray signature() const;

    Tenregistrement& e_;
    Etat etat_ = Etat::Inactif;
    std::uint32_t numero_ = 0;
    double dernier_ = 0;
    QByteArray signature_;
    QString chemin_;
    // Kept from one write to the next: the state and its bytes.
    Secours etat_ecrit_;
    QByteArray octets_;
    // An older file holds the name and could not be set aside: nothing is
    // written until it can be.
    bool nom_pris_ = false;
    // When the file last reached the disk; invalid before the first write.
    QDateTime derniere_reussie_;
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

// The question put to the operator (Yes saves, No keeps the file as
// `garde`, no answer leaves it to be offered again).
QString question_secours(const Secours& s, const QString& garde);

// At the opening of a year: the recovery file examined, the operator told
// or asked, and on Yes the sheet saved by `sauve` (which puts it through
// the sheet save; true when sections.dat holds it). The file is removed
// only once the sheet is saved; on No it is set aside; a question that went
// away unanswered leaves it in place. True when a sheet was saved.
bool propose_secours(const QString& dossier_annee, const QString& application, const QString& annee,
                     const QString& chemin_sections, const std::function<bool(const Secours&)>& sauve);
