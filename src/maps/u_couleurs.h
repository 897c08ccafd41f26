#pragma once
// Class colours: the fixed palette of 29 colours, its copy taken at the open
// of an application, and the colour index and pen width of every
// (characteristic, class) cell, with the configur.ini keys that hold them.
#include <QColor>
#include <QString>
#include <array>
#include <cstdint>

// A colour as the data hold it: $00BBGGRR.
using TColor = std::uint32_t;

constexpr int kTaillePalette = 29;

constexpr std::array<TColor, kTaillePalette> kPaletteInitiale = {
    0x000000, // 0 black
    0xFF0000, // 1 blue
    0x00FF00, // 2 lime
    0xFFFF00, // 3 aqua
    0x0000FF, // 4 red
    0xFF00FF, // 5 fuchsia
    0x00FFFF, // 6 yellow
    0x800000, // 7 navy
    0x008000, // 8 green
    0x808000, // 9 teal
    0x000080, // 10 maroon
    0x800080, // 11 purple
    0x008080, // 12 olive
    0xF0F0F0, // 13 section not queried
    0xC0C0C0, // 14 silver: filtered in, no class
    0xFFFFFF, // 15 white
    0x80FFFF, 0xFF8000, 0x80FF80, 0x804000, 0x8080FF, 0x8000FF, 0x4080FF,
    0xFF0080, 0x408080, 0xC08080, 0xC080FF, 0x400080, 0xF4F4F4,
};

constexpr int kCouleurNonRequetee = 13;
constexpr int kCouleurSansClasse = 14;

inline std::array<TColor, kTaillePalette> palette = kPaletteInitiale;
// Copy taken at the open; queries and the closing of the query window put it back.
inline std::array<TColor, kTaillePalette> palette_sauvee = kPaletteInitiale;

constexpr int kLignesTableCouleurs = 15;
constexpr int kColonnesTableCouleurs = 14;
// Rows 0..10 and columns 0..9 are the ones the settings hold.
constexpr int kLignesReglages = 11;
constexpr int kColonnesReglages = 10;
constexpr int kColonnesCouleursAnciennes = 6; // [COULEURS] keeps six classes
constexpr std::uint8_t kEpaisseurClasse = 3;

// Cell (c, k - 1) is class k of characteristic c; cell (8, 0) also colours
// the retained sections of a multiple query.
struct TTableCouleursClasses {
    std::uint8_t couleur[kLignesTableCouleurs][kColonnesTableCouleurs]{};   // palette indexes
    std::uint8_t epaisseur[kLignesTableCouleurs][kColonnesTableCouleurs]{}; // pen widths
};
inline TTableCouleursClasses table_couleurs_classes;

// $00BBGGRR to QColor (the top byte is ignored) and back.
QColor vers_qcolor(TColor c);
TColor depuis_qcolor(const QColor& c);
// Colour of a palette entry; an index outside the palette gives the nearest entry.
QColor couleur_palette(int indice);

// A palette index read from a file, brought into 0..28 (a bad setting must
// not index past the palette).
std::uint8_t indice_palette_borne(long long indice);

// Fills rows 0..10 of the table from a configur.ini: every row starts as
// palette entries 1..10 in columns 0..9; a [COULEURS] key of the row gives
// columns 0..5 (and its [COULEURS_2009] key is then ignored), otherwise a
// [COULEURS_2009] key gives columns 0..9. Every width becomes 3: stored
// widths are not read back. A value that is not a number keeps the preset.
void lit_couleurs_classes(const QString& fichier_configur, TTableCouleursClasses& table = table_couleurs_classes);

// Writes row c (0..10) to [COULEURS_2009]: key "c" with the ten colour
// indexes and key "c Epaisseur" with the ten widths, comma-separated.
// False when the file cannot be written.
bool ecrit_couleurs_classe(const QString& fichier_configur, int ligne,
                           const TTableCouleursClasses& table = table_couleurs_classes);
