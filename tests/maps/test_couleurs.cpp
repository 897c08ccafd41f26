// Palette colours and the class colour table read from and written to a
// hand-written configur.ini.
#include <gtest/gtest.h>

#include <QByteArray>
#include <array>
#include <vector>

#include "maps/u_couleurs.h"
#include "support/test_support.h"

namespace {

using Ligne = std::array<int, 10>;

// The palette is asked for by index and must give plain QColor values, so the comparison also
// fails if the red and blue bytes are swapped: entry 1 is blue (0, 0, 255) and entry 4 is red
// (255, 0, 0).
TEST(Couleurs, PaletteEnQColor) {
    struct Cas {
        int indice;
        int r, g, b;
    };
    const std::vector<Cas> cas = {
        {0, 0, 0, 0},       {1, 0, 0, 255},     {2, 0, 255, 0},     {4, 255, 0, 0},
        {6, 255, 255, 0},   {10, 128, 0, 0},    {13, 240, 240, 240}, {17, 0, 128, 255},
        {19, 0, 64, 128},   {22, 255, 128, 64}, {27, 128, 0, 64},   {28, 244, 244, 244},
        // Outside the palette: the nearest entry, never past it.
        {-3, 0, 0, 0},      {29, 244, 244, 244}, {200, 244, 244, 244},
    };
    for (const Cas& c : cas) {
        const QColor q = couleur_palette(c.indice);
        EXPECT_EQ(q, QColor(c.r, c.g, c.b)) << c.indice;
    }
    // The top byte of a colour value does not reach the QColor; the way back
    // gives $00BBGGRR.
    EXPECT_EQ(vers_qcolor(0x02123456u), QColor(0x56, 0x34, 0x12));
    EXPECT_EQ(depuis_qcolor(QColor(0x56, 0x34, 0x12)), 0x123456u);
    // Holds only while nothing run earlier in the same process has changed one of the two palettes
    // without the other.
    EXPECT_EQ(palette_sauvee, palette);
}

TEST(Couleurs, IndiceBorne) {
    // The last input, 1LL << 40, has its low 32 bits at zero: a bound taken after narrowing to int
    // would give 0 instead of 28.
    const std::vector<std::pair<long long, int>> cas = {
        {-1000, 0}, {-1, 0}, {0, 0}, {13, 13}, {28, 28}, {29, 28}, {255, 28}, {1LL << 40, 28}};
    for (const auto& [entree, attendu] : cas) EXPECT_EQ(indice_palette_borne(entree), attendu) << entree;
}

// The size is asserted first because attendu[r] is indexed without a check. The assertion leaves
// this helper only; the calling test goes on. Every width must be 3, whatever the settings file
// holds.
void verifie_lignes(const TTableCouleursClasses& t, const std::vector<Ligne>& attendu) {
    ASSERT_EQ(attendu.size(), 11u);
    for (int r = 0; r < 11; ++r)
        for (int k = 0; k < 10; ++k) {
            EXPECT_EQ(t.couleur[r][k], attendu[r][k]) << "row " << r << " column " << k;
            EXPECT_EQ(t.epaisseur[r][k], 3) << "row " << r << " column " << k;
        }
}

// 77 lies outside the palette and 9 is not the expected width of 3, so a cell that the reader
// forgets to fill shows up as a mismatch.
TTableCouleursClasses table_salie() {
    TTableCouleursClasses t;
    for (auto& ligne : t.couleur)
        for (auto& v : ligne) v = 77;
    for (auto& ligne : t.epaisseur)
        for (auto& v : ligne) v = 9;
    return t;
}

// Column k holds k + 1, so a cell that kept its preset can be told from one read from a list.
constexpr Ligne kPreset = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

TEST(Couleurs, LectureDesReglages) {
    struct Cas {
        const char* nom;
        QByteArray contenu;
        std::vector<Ligne> attendu;
    };
    // Row 4 of the second case traces the value rules: 99 becomes 28, -1 becomes 0, abc leaves the
    // preset 3, 5 goes to column 3, and the columns after it keep 5 to 10. In the third case the
    // older section gives eight values but only six count: columns 6 and 7 stay at the preset 7
    // and 8, not 9 and 8.
    const std::vector<Cas> cas = {
        {"no colour sections", "[Routes]\r\ntitre=Routes\r\n", std::vector<Ligne>(11, kPreset)},
        {"precedence, short lists, bad values, widths ignored",
         "[Routes]\r\ntitre=Routes\r\n"
         "[COULEURS]\r\n"
         "2=4,5,6,7,8,9\r\n"
         "5=11,12\r\n"
         "[COULEURS_2009]\r\n"
         "2=20,20,20,20,20,20,20,20,20,20\r\n"
         "3=0,15,14,13,12,11,10,9,8,7\r\n"
         "3 Epaisseur=1,1,1,1,1,1,1,1,1,1\r\n"
         "4=99,-1,abc,5\r\n"
         "5=20,20,20,20,20,20,20,20,20,20\r\n"
         "7=3,3,3,3,3,3,3,3,3,3,3,3\r\n"
         "10=28,27,26,25,24,23,22,21,20,19\r\n",
         {
             kPreset,
             kPreset,
             {4, 5, 6, 7, 8, 9, 7, 8, 9, 10},       // [COULEURS] wins, columns 6..9 keep the preset
             {0, 15, 14, 13, 12, 11, 10, 9, 8, 7},  // [COULEURS_2009], width key not read
             {28, 0, 3, 5, 5, 6, 7, 8, 9, 10},      // clamped, bad value kept, short list
             {11, 12, 3, 4, 5, 6, 7, 8, 9, 10},     // short [COULEURS] list still hides [COULEURS_2009]
             kPreset,
             {3, 3, 3, 3, 3, 3, 3, 3, 3, 3},        // values past the tenth are ignored
             kPreset,
             kPreset,
             {28, 27, 26, 25, 24, 23, 22, 21, 20, 19},
         }},
        {"only the older section",
         "[COULEURS]\r\n0=15,14,13,12,11,10,9,8\r\n",
         {{15, 14, 13, 12, 11, 10, 7, 8, 9, 10}, kPreset, kPreset, kPreset, kPreset, kPreset, kPreset, kPreset,
          kPreset, kPreset, kPreset}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        testsupport::Scratch dossier;
        const QString ini = dossier.write("configur.ini", c.contenu);
        // A newly dirtied table for each case, so that no value read by the case before can pass
        // for a result.
        TTableCouleursClasses t = table_salie();
        lit_couleurs_classes(ini, t);
        verifie_lignes(t, c.attendu);
    }

    // Nothing is written in this directory: a missing settings file must give the same full preset
    // as a file without colour sections.
    testsupport::Scratch vide;
    TTableCouleursClasses t = table_salie();
    lit_couleurs_classes(vide.file("configur.ini"), t);
    verifie_lignes(t, std::vector<Ligne>(11, kPreset));
}

TEST(Couleurs, EcritureDUneLigne) {
    testsupport::Scratch dossier;
    // Row 8 is already in the file, so the write has to replace a line and not just add one.
    const QString ini = dossier.write("configur.ini", "[Routes]\r\ntitre=Routes\r\n[COULEURS_2009]\r\n8=1,1,1,1,1,1,1,1,1,1\r\n");
    TTableCouleursClasses t;
    lit_couleurs_classes(ini, t);
    const Ligne couleurs = {4, 0, 28, 13, 14, 2, 3, 5, 6, 22};
    // The widths run from 1 to 10 and not all at 3, so the read back below can show that they were
    // not taken from the file.
    for (int k = 0; k < 10; ++k) {
        t.couleur[8][k] = static_cast<std::uint8_t>(couleurs[k]);
        t.epaisseur[8][k] = static_cast<std::uint8_t>(k + 1);
    }
    ASSERT_TRUE(ecrit_couleurs_classe(ini, 8, t));
    const QByteArray texte = testsupport::readAll(ini);
    // The leading line break ties the key to the start of its line.
    EXPECT_TRUE(texte.contains("\r\n8=4,0,28,13,14,2,3,5,6,22\r\n")) << texte.toStdString();
    EXPECT_TRUE(texte.contains("\r\n8 Epaisseur=1,2,3,4,5,6,7,8,9,10\r\n")) << texte.toStdString();
    EXPECT_TRUE(texte.startsWith("[Routes]\r\ntitre=Routes\r\n"));
    // Neither "8 Epaisseur=" nor the value 28 followed by a comma contains "8=", so a count of 1
    // means that the old row of ones is gone.
    EXPECT_EQ(texte.count("8="), 1);

    // Read back at the next open: the colours come back, the widths do not.
    TTableCouleursClasses relu = table_salie();
    lit_couleurs_classes(ini, relu);
    std::vector<Ligne> attendu(11, kPreset);
    attendu[8] = couleurs;
    verifie_lignes(relu, attendu);

    // Rows go from 0 to 10: the numbers just past both ends are refused by the return value.
    EXPECT_FALSE(ecrit_couleurs_classe(ini, 11, t));
    EXPECT_FALSE(ecrit_couleurs_classe(ini, -1, t));
}

} // namespace
