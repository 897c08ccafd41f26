#pragma once
// The small services every window uses: field splitting, device-result and
// print-busy guards, bearings in grads, the road search in the sections
// file, file copy and the open-state test of file variables.
//
// The class has no data of its own; its one instance, fonctions_procedures
// (core/variables.h), is created with the main window. The class-label
// presets live in core/u_libelles.* and the locating and launching of
// outside programs in their own unit; they are declared there, beside the
// data they work on.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <string_view>

class QFileDevice;
class RecordFile;

// What a located outside program is started with: its options, then the
// files it opens. Only the files are named to the user when it fails.
struct Tligne_commande {
    QStringList options;
    QStringList fichiers;
};

class t_fonctions_procedures {
public:
    // Next field of a separator-split text, cut in place inside the
    // caller's buffer. Give the text to start a split, nullptr to go on
    // where the previous call stopped. Consecutive separators give empty
    // fields; nothing is trimmed. The saved position is one for the whole
    // program, so a split must end before another starts. Asked to go on
    // past the last field, it returns an empty field.
    char* champ_suivant(char* texte, char separateur);

    // False, after a warning box "ERREUR <appareil><operation>", when a
    // device call returned a negative code.
    bool verifie_resultat(std::int32_t code, const char* appareil, const char* operation);

    // Runs a print or printer set-up dialog unless a print job is running;
    // true when the dialog was run and confirmed.
    bool execute_dialogue_impression(const std::function<bool()>& executer_dialogue);

    // Bearing of point 2 seen from point 1, grads in [0, 400), clockwise from +Y.
    double gisement(long double x1, long double y1, long double x2, long double y2);

    // Sets (x, y) to the offset of `longueur` along bearing `g` (grads).
    // A bearing still above 400 after one turn is taken off leaves the point as it was.
    void point_polaire(std::int32_t longueur, double g, std::int32_t& x, std::int32_t& y);

    // Distance between two points (arguments in this order); 1.0 when they
    // coincide, so that callers may divide by it.
    double distance_points(std::int32_t x1, std::int32_t x2, std::int32_t y1, std::int32_t y2);

    // Leaves in enreg_section the first record of the sections file whose
    // road is not below `voie` (byte order), or the last record when every
    // road is below, and the file positioned just after it. An empty or
    // closed file is left as it was.
    void recherche_voie(RecordFile& fichier, std::string_view voie);
    void recherche_voie(RecordFile& fichier, const QString& voie);

    // Copies a file in 64000-byte blocks. False when the source is missing
    // (the destination is then not touched), or on any open, read or write
    // error, or when the copy does not end with the source's size.
    bool copie_fichier(const QString& source, const QString& destination);

    // State of a file variable: 1 closed, 2 open for input, 3 for output,
    // 4 for both, 5 anything else (never bound to a name).
    std::uint8_t etat_fichier(const RecordFile& fichier);
    std::uint8_t etat_fichier(const QFileDevice& fichier);

    // Class-label presets (core/u_libelles.h): the vocabulary of the opened
    // application, then the width labels from largeur_base.
    void initialise_libelles(const QString& section_application);
    void libelles_largeurs();

    // Starts the outside program stored under `cle` ("excel", "scalc" or
    // "mapinfow") of Orvel.ini [embedding] on `fichier`. When the stored
    // path is empty or its file is gone, the user is told and asked to
    // locate the program, whose path is then stored. True when the program
    // was started; false when it is still not located or would not start.
    // Body in core/u_lance.cpp.
    bool lance_programme(const QString& cle, const QString& fichier);
    // Same, with the command line chosen after the program found (a GIS
    // program other than the one the key names may want other files, a
    // spreadsheet its import options).
    bool lance_programme(const QString& cle, const std::function<Tligne_commande(const QString& programme)>& ligne);

private:
    static inline char* position_champ_ = nullptr;
};

// The program's check before a file variable is opened: when it is still
// open (state above 1), a plain box shows "erreur <numero> <unite>" and the
// caller goes on all the same. Returns false when the box was shown.
bool verifie_fichier_ferme(const RecordFile& fichier, int numero, const char* unite);
bool verifie_fichier_ferme(const QFileDevice& fichier, int numero, const char* unite);
