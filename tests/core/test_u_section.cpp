// The 131-byte section record, checked against bytes laid out by hand.
#include <gtest/gtest.h>

#include <limits>

#include <QByteArray>
#include <string>
#include <vector>

#include "core/u_section.h"

namespace {

// One record written byte by byte, with garbage after the short strings'
// text and the 0x30 length bytes of a created record.
std::vector<std::uint8_t> record_fait_main() {
    std::vector<std::uint8_t> b = {
        0x04, 0x03, 0x02, 0x01,             // x_debut 0x01020304
        0xFE, 0xFF, 0xFF, 0xFF,             // y_debut -2
        0xFF, 0xFF, 0xFF, 0x7F,             // z_debut 2147483647
        0xE8, 0x03, 0x00, 0x00,             // x_fin 1000
        0x80, 0x8D, 0x5B, 0x00,             // y_fin 6000000
        0xFF, 0xFF, 0xFF, 0xFF,             // z_fin -1
        0x04, 'R', 0xC9, '1', '2', 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, // voie "RÉ12" + garbage
        0x02, '0', '7',                     // numero_feuille "07"
        0x00, 0x00, 0xC0, 0x3F,             // pk_debut 1.5f
        0x00, 0x00, 0x10, 0xC0,             // pk_fin -2.25f
        0, 0, 0, 0, 0, 0, 0xE8, 0x3F,       // longueur 0.75
        0, 0, 0, 0, 0, 0, 0x1A, 0x40,       // largeur 6.5
        0x0C, 0x00,                         // pr 12
        0x06, 0xFF,                         // abscisse_pr -250
        0x01,                               // sens Moins
        0x01,                               // point_pr
        0x01,                               // marque_creation
        0x1F, 0x00, 0x00, 0x00,             // fuseau_utm 31
        0x01, 'Z', 0x5B, 0x5C,              // libre_3 "Z" + garbage
        0x06, '1', '7', '1', '2', '2', '4', // date_releve "171224"
    };
    for (int i = 0; i < 16; ++i) b.push_back(0x30);   // reserve_zeros, length byte included
    b.push_back(0x30);                                 // codes length byte as created
    b.push_back('3');                                  // situation
    for (char c = '1'; c <= '9'; ++c) b.push_back(static_cast<std::uint8_t>(c));
    for (int i = 11; i <= 30; ++i) b.push_back('0');
    return b;
}

TEST(Tsection, DecodesEveryFieldOfAHandMadeRecord) {
    const auto b = record_fait_main();
    ASSERT_EQ(b.size(), 131u);
    const Tsection s = Tsection::decode(b.data());
    EXPECT_EQ(s.x_debut, 0x01020304);
    EXPECT_EQ(s.y_debut, -2);
    EXPECT_EQ(s.z_debut, 2147483647);
    EXPECT_EQ(s.x_fin, 1000);
    EXPECT_EQ(s.y_fin, 6000000);
    EXPECT_EQ(s.z_fin, -1);
    EXPECT_EQ(s.voie.str(), std::string("R\xC9" "12"));
    EXPECT_EQ(s.numero_feuille.str(), "07");
    EXPECT_EQ(s.pk_debut, 1.5f);
    EXPECT_EQ(s.pk_fin, -2.25f);
    EXPECT_EQ(s.longueur, 0.75);
    EXPECT_EQ(s.largeur, 6.5);
    EXPECT_EQ(s.pr, 12);
    EXPECT_EQ(s.abscisse_pr, -250);
    EXPECT_EQ(s.sens, 1);
    EXPECT_EQ(s.point_pr, 1);
    EXPECT_EQ(s.marque_creation, 1);
    EXPECT_EQ(s.fuseau_utm, 31);
    EXPECT_EQ(s.libre_3.str(), "Z");
    EXPECT_EQ(s.date_releve.str(), "171224");
    EXPECT_EQ(s.reserve_zeros.length(), 15);
    EXPECT_EQ(s.code(1), '3');
    EXPECT_EQ(s.code(2), '1');
    EXPECT_EQ(s.code(10), '9');
    EXPECT_EQ(s.code(11), '0');
    EXPECT_EQ(s.code(30), '0');
}

TEST(Tsection, ReEncodesAHandMadeRecordByteForByte) {
    const auto b = record_fait_main();
    const Tsection s = Tsection::decode(b.data());
    const auto again = s.bytes();
    EXPECT_EQ(std::vector<std::uint8_t>(again.begin(), again.end()), b);
}

TEST(Tsection, CodesAreReadFromTheirBytesWhateverTheLengthByte) {
    auto b = record_fait_main();
    b[100] = 0; // a length byte of 0 does not hide the class characters
    const Tsection s = Tsection::decode(b.data());
    EXPECT_EQ(s.code(1), '3');
    EXPECT_EQ(s.code(5), '4');
}

TEST(Tsection, NewRecordIsZeroExceptTheFillers) {
    const auto b = Tsection::nouvelle().bytes();
    for (int i = 0; i < 84; ++i) EXPECT_EQ(b[i], 0) << "offset " << i;
    for (int i = 84; i < 131; ++i) EXPECT_EQ(b[i], 0x30) << "offset " << i;
}

TEST(Tsection, FieldCopyRewritesTheFillerLengthBytes) {
    const auto b = record_fait_main();
    const auto c = Tsection::decode(b.data()).copie_champs().bytes();
    for (int i = 0; i < 131; ++i) {
        if (i == 84) EXPECT_EQ(c[i], 15);
        else if (i == 100) EXPECT_EQ(c[i], 30);
        else EXPECT_EQ(c[i], b[i]) << "offset " << i;
    }
}

TEST(Tsection, RoadNamesSortAsByteStrings) {
    struct Cas { const char* a; const char* b; };
    // Each pair in increasing order.
    const Cas cas[] = {
        {"RD1", "RD10"},      // a prefix first
        {"RD10", "RD2"},      // no numeric order
        {"RD1", "rd1"},       // upper case before lower case
        {"RD9", "R\xC9"},     // accented bytes above ASCII
        {"", "A"},
    };
    for (const auto& c : cas) {
        Tsection a, b;
        a.voie.assign(c.a);
        b.voie.assign(c.b);
        EXPECT_LT(compare_voies(a, b), 0) << c.a << " / " << c.b;
        EXPECT_GT(compare_voies(b, a), 0) << c.a << " / " << c.b;
    }
    Tsection a, b;
    a.voie.assign("RD1");
    b.voie.assign("RD1");
    b.voie.raw[5] = 0x77; // bytes past the text do not count
    EXPECT_EQ(compare_voies(a, b), 0);
}

} // namespace

// Float fields of a damaged sections.dat may hold NaN, infinities or huge
// values: a reader refuses them (0) before any maths.
TEST(Tsection, NumbersNoSurveyGivesAreRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Cas { const char* nom; float pk_debut, pk_fin; double longueur, largeur; int refuses; };
    const Cas cas[] = {
        {"ordinary", 1.5f, 1.6f, 0.1, 6.5, 0},
        {"bounds_kept", -1e6f, 1e6f, 1e6, -1e6, 0},
        {"nan_length", 1.5f, 1.6f, nan, 6.5, 1},
        {"inf_start", static_cast<float>(inf), 1.6f, 0.1, 6.5, 1},
        {"huge_end_and_width", 1.5f, 3e38f, 0.1, 1e300, 2},
        {"all", static_cast<float>(-inf), static_cast<float>(nan), -inf, nan, 4},
    };
    for (const Cas& c : cas) {
        Tsection s = Tsection::nouvelle();
        s.pk_debut = c.pk_debut;
        s.pk_fin = c.pk_fin;
        s.longueur = c.longueur;
        s.largeur = c.largeur;
        s.pr = 7;
        EXPECT_EQ(Tsection::decode(s.bytes().data()).nombres_valides(), c.refuses == 0) << c.nom;
        Tsection lu = Tsection::decode(s.bytes().data());
        EXPECT_EQ(lu.refuse_nombres_invalides(), c.refuses) << c.nom;
        EXPECT_TRUE(lu.nombres_valides()) << c.nom;
        EXPECT_EQ(lu.pk_debut, Tsection::nombre_valide(c.pk_debut) ? c.pk_debut : 0.0f) << c.nom;
        EXPECT_EQ(lu.longueur, Tsection::nombre_valide(c.longueur) ? c.longueur : 0.0) << c.nom;
        EXPECT_EQ(lu.pr, 7) << c.nom;
    }
}
