#pragma once
// Text labels of the maps (commune names, kind 2; road names, kind 3): the
// label files h_commun.dat and h_voie.dat of a survey year, and the font of
// each kind held in configur.ini.
#include <QColor>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "maps/u_couleurs.h"
#include "platform/shortstring.h"

constexpr int kHabillageCommune = 2;
constexpr int kHabillageVoie = 3;

// One label: a packed 266-byte record, little-endian, no file header.
struct Thabillage {
    static constexpr int kSize = 266;

    std::int32_t x = 0;     // offset 0, world X of the text origin (top-left, centre of rotation)
    std::int32_t y = 0;     // offset 4, world Y
    std::int16_t angle = 0; // offset 8, tenths of a degree, counter-clockwise
    ShortString<255> texte; // offset 10, Windows-1252 bytes; bytes past the text are kept as read

    using Bytes = std::array<std::uint8_t, kSize>;
    static Thabillage decode(const std::uint8_t* p);
    void encode(std::uint8_t* p) const;
    Bytes bytes() const { Bytes b{}; encode(b.data()); return b; }
};

// "h_commun.dat" for kind 2, "h_voie.dat" for kind 3 (empty for any other kind).
QString nom_fichier_habillage(int type);
// "habillage commune" for kind 2, "habillage voie" for kind 3.
QString section_habillage(int type);

struct LectureHabillage {
    std::vector<Thabillage> labels;
    bool ouvert = false;         // false: the file could not be opened
    bool reste_incomplet = false; // the file ends with a piece of a record, left out
};
// Every whole record of a label file, in file order. A missing file or a
// file of 0 bytes holds no label.
LectureHabillage lit_fichier_habillage(const QString& chemin);
// Replaces a label file with the given records; the old file stays whole
// when writing fails (false).
bool ecrit_fichier_habillage(const QString& chemin, const std::vector<Thabillage>& labels);

// The font of a kind of labels. The height follows the Windows convention at
// zoom factor 1: positive is a cell height, negative a character height, in
// pixels.
struct TFonteHabillage {
    QString nom = QStringLiteral("Arial");
    std::int32_t hauteur = 10;
    bool gras = false;
    bool italique = false;
    bool souligne = false;
    bool barre = false;
    TColor couleur = 0; // $00BBGGRR

    QColor qcolor() const { return vers_qcolor(couleur); }
    friend bool operator==(const TFonteHabillage&, const TFonteHabillage&) = default;
};

// Written into [habillage voie] at the open when the key is missing.
inline const QString kFonteVoieParDefaut = QStringLiteral("Arial,-1,1,0,0,0,16711680");

// Reads a "fonte" value: name, height, bold, italic, underline, strike-out,
// colour, comma-separated. A height of 0 becomes 1. An empty, short or
// malformed value gives the default font (Arial, 10, no style, black);
// `ok` (when given) says whether the value was well formed.
TFonteHabillage analyse_fonte(const QString& valeur, bool* ok = nullptr);
QString texte_fonte(const TFonteHabillage& fonte);

TFonteHabillage lit_fonte_habillage(const QString& fichier_configur, int type);
bool ecrit_fonte_habillage(const QString& fichier_configur, int type, const TFonteHabillage& fonte);
// Writes the road-label font default when [habillage voie] has no "fonte".
bool assure_fonte_voie(const QString& fichier_configur);

// "coeff_fonte" of a kind: the factor of label heights on the zoom map and
// in print; 1 when missing or not a positive number.
double lit_coeff_fonte(const QString& fichier_configur, int type);
QString texte_coeff_fonte(const QString& fichier_configur, int type); // as stored, "1" when missing
bool ecrit_coeff_fonte(const QString& fichier_configur, int type, const QString& texte);
