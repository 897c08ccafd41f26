// Label records byte for byte, label files, and the label-font settings.
#include <gtest/gtest.h>

#include <QByteArray>
#include <string>
#include <vector>

#include "maps/u_habillage.h"
#include "platform/cp1252.h"
#include "support/test_support.h"

namespace {

// One record built by hand: x, y, angle little-endian, then the length byte,
// the text and filler bytes up to 266.
QByteArray record(std::initializer_list<unsigned char> tete, unsigned char longueur, const QByteArray& texte,
                  unsigned char remplissage) {
    QByteArray r;
    for (unsigned char b : tete) r.append(static_cast<char>(b));
    r.append(static_cast<char>(longueur));
    // Ten head bytes and the length byte leave 255 for the text, so a 255-character text already
    // reaches 266 and gets no filler; a longer one would not be cut here.
    r.append(texte);
    while (r.size() < 266) r.append(static_cast<char>(remplissage));
    return r;
}

struct Attendu {
    std::int32_t x, y;
    std::int16_t angle;
    QString texte;
};

// Three records end to end, 798 bytes, in the same order as kAttendus, since the tests pair the
// two by index. Negative numbers are two's complement: -450 is 0xFE3E, stored as 3E FE.
QByteArray fixture_labels() {
    return
        // x = -123456, y = 6543210, angle = -450; "Ch\342teau-d'Eau", filler 0xAA kept
        record({0xC0, 0x1D, 0xFE, 0xFF, 0x6A, 0xD7, 0x63, 0x00, 0x3E, 0xFE}, 13, "Ch\342teau-d'Eau", 0xAA) +
        // x = 745000, y = 2190000, angle = 3600; 255 characters
        record({0x28, 0x5E, 0x0B, 0x00, 0xB0, 0x6A, 0x21, 0x00, 0x10, 0x0E}, 255, QByteArray(255, 'Z'), 0) +
        // x = 1, y = -1, angle = 50; empty text with stale bytes after it
        record({0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x32, 0x00}, 0, "ancien texte", 0x20);
}

// Entry i describes record i of fixture_labels, so the two must be changed together. The cut file
// in the file test is checked against the first entries of this same list.
const std::vector<Attendu> kAttendus = {
    {-123456, 6543210, -450, QString::fromUtf8("Château-d'Eau")},
    {745000, 2190000, 3600, QString(255, u'Z')},
    {1, -1, 50, QString()},
};

// Decodes each record and turns it back into bytes. What lies behind the text belongs to no field,
// yet must come back unchanged, so the record has to keep it: 0xAA filler in the first, "ancien
// texte" behind a zero length in the third.
TEST(Habillage, EnregistrementOctetParOctet) {
    const QByteArray octets = fixture_labels();
    // Must hold before the loop, which points straight into the buffer at i x 266 and would read
    // beyond a shorter one.
    ASSERT_EQ(octets.size(), 3 * 266);
    for (size_t i = 0; i < kAttendus.size(); ++i) {
        SCOPED_TRACE(i);
        const auto* p = reinterpret_cast<const std::uint8_t*>(octets.constData()) + i * 266;
        const Thabillage h = Thabillage::decode(p);
        EXPECT_EQ(h.x, kAttendus[i].x);
        EXPECT_EQ(h.y, kAttendus[i].y);
        EXPECT_EQ(h.angle, kAttendus[i].angle);
        EXPECT_EQ(cp1252::decode(h.texte.view()), kAttendus[i].texte);
        const Thabillage::Bytes b = h.bytes();
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(b.data()), 266), octets.mid(static_cast<qsizetype>(i) * 266, 266));
    }
}

// A record filled in by hand instead of decoded has zeros behind its text. The length counts
// cp1252 bytes: "Rue de l'Église" takes 15, where UTF-8 would need 16 because of the accented
// capital.
TEST(Habillage, NouvelEnregistrement) {
    Thabillage h;
    h.x = 700123;
    h.y = -2;
    h.angle = -3600;
    h.texte.assign(cp1252::encode(QString::fromUtf8("Rue de l'Église")));
    const QByteArray attendu =
        record({0xDB, 0xAE, 0x0A, 0x00, 0xFE, 0xFF, 0xFF, 0xFF, 0xF0, 0xF1}, 15, "Rue de l'\311glise", 0);
    const Thabillage::Bytes b = h.bytes();
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(b.data()), 266), attendu);
}

TEST(Habillage, FichiersDeLabels) {
    testsupport::Scratch dossier;
    struct Cas {
        const char* nom;
        QByteArray contenu;
        bool cree;
        size_t nombre;
        // Set when bytes are left over after the last whole record: 2 x 266 + 10 bytes give two
        // labels and a remainder of 10.
        bool reste;
    };
    // An empty file and a missing one both give no label; only ouvert tells them apart. h_voie.dat
    // is read again after the loop, so its case must stay.
    const std::vector<Cas> cas = {
        {"h_voie.dat", fixture_labels(), true, 3, false},
        {"vide.dat", QByteArray(), true, 0, false},
        {"coupe.dat", fixture_labels().left(2 * 266 + 10), true, 2, true},
        {"absent.dat", QByteArray(), false, 0, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const QString chemin = c.cree ? dossier.write(c.nom, c.contenu) : dossier.file(c.nom);
        const LectureHabillage l = lit_fichier_habillage(chemin);
        EXPECT_EQ(l.ouvert, c.cree);
        EXPECT_EQ(l.reste_incomplet, c.reste);
        ASSERT_EQ(l.labels.size(), c.nombre);
        for (size_t i = 0; i < c.nombre; ++i) {
            EXPECT_EQ(l.labels[i].x, kAttendus[i].x);
            EXPECT_EQ(l.labels[i].angle, kAttendus[i].angle);
        }
    }

    // Written back, the file is the fixture again, filler bytes included.
    const LectureHabillage l = lit_fichier_habillage(dossier.file("h_voie.dat"));
    const QString copie = dossier.file("h_commun.dat");
    ASSERT_TRUE(ecrit_fichier_habillage(copie, l.labels));
    EXPECT_EQ(testsupport::readAll(copie), fixture_labels());
    // An empty list empties the file.
    ASSERT_TRUE(ecrit_fichier_habillage(copie, {}));
    // The copy held 798 bytes just before, so a size of 0 shows that writing replaces the content
    // instead of adding to it.
    EXPECT_EQ(testsupport::readAll(copie).size(), 0);
    // A file in a missing folder is refused.
    EXPECT_FALSE(ecrit_fichier_habillage(dossier.file("absent/h_voie.dat"), l.labels));
}

// Types 2 and 3 each have a file and a settings section; type 1 yields an empty file name.
TEST(Habillage, NomsParType) {
    EXPECT_EQ(nom_fichier_habillage(2), "h_commun.dat");
    EXPECT_EQ(nom_fichier_habillage(3), "h_voie.dat");
    EXPECT_EQ(section_habillage(2), "habillage commune");
    EXPECT_EQ(section_habillage(3), "habillage voie");
    EXPECT_TRUE(nom_fichier_habillage(1).isEmpty());
}

// A font value is seven fields between commas: name, height, bold, italic, underline, strike-out
// and colour. One bad or missing field drops the whole value: "Verdana,abc,1,0,0,0,255" gives
// Arial 10, not Verdana with another height.
TEST(Habillage, ValeursDeFonte) {
    struct Cas {
        const char* valeur;
        bool ok;
        const char* nom;
        int hauteur;
        bool gras, italique, souligne, barre;
        TColor couleur;
    };
    // Colours are signed decimal numbers kept as 32 bits: -16777208 becomes 0xFF000008, while
    // 99999999999 does not fit and is refused.
    const std::vector<Cas> cas = {
        {"Arial,-1,1,0,0,0,16711680", true, "Arial", -1, true, false, false, false, 0xFF0000},
        {"Times New Roman,12,0,1,1,1,255", true, "Times New Roman", 12, false, true, true, true, 0x0000FF},
        {"Courier New,0,0,0,0,0,0", true, "Courier New", 1, false, false, false, false, 0},  // height 0 becomes 1
        {"Verdana,-13,2,0,0,0,65280", true, "Verdana", -13, false, false, false, false, 0x00FF00}, // only "1" sets a style
        {"Tahoma,-8,0,0,0,0,-16777208", true, "Tahoma", -8, false, false, false, false, 0xFF000008u},
        // Malformed or short: the default font.
        {"", false, "Arial", 10, false, false, false, false, 0},
        {"Arial", false, "Arial", 10, false, false, false, false, 0},
        {"Arial,-1,1,0,0,0", false, "Arial", 10, false, false, false, false, 0},
        {"Verdana,abc,1,0,0,0,255", false, "Arial", 10, false, false, false, false, 0},
        {"Verdana,-1,1,0,0,0,", false, "Arial", 10, false, false, false, false, 0},
        {",-1,1,0,0,0,255", false, "Arial", 10, false, false, false, false, 0},
        {"Verdana,-1,1,0,0,0,99999999999", false, "Arial", 10, false, false, false, false, 0},
        {",,,,,,", false, "Arial", 10, false, false, false, false, 0},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.valeur);
        // Starts as the opposite of the expected result, so the check fails if analyse_fonte
        // leaves the flag untouched.
        bool ok = !c.ok;
        const TFonteHabillage f = analyse_fonte(QString::fromLatin1(c.valeur), &ok);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(f.nom, QString::fromLatin1(c.nom));
        EXPECT_EQ(f.hauteur, c.hauteur);
        EXPECT_EQ(f.gras, c.gras);
        EXPECT_EQ(f.italique, c.italique);
        EXPECT_EQ(f.souligne, c.souligne);
        EXPECT_EQ(f.barre, c.barre);
        EXPECT_EQ(f.couleur, c.couleur);
    }
    // Red sits in the low byte of a TColor and blue in the third, so 16711680, or 0xFF0000, is
    // pure blue.
    EXPECT_EQ(analyse_fonte(kFonteVoieParDefaut).qcolor(), QColor(0, 0, 255));
}

TEST(Habillage, ReglagesDeFonte) {
    testsupport::Scratch dossier;
    // The road section has both keys; the commune section has an unreadable coefficient and no
    // font, so it shows both fallbacks, 1.0 and the default font.
    const QString ini = dossier.write("configur.ini",
                                      "[Routes]\r\ntitre=Routes\r\n"
                                      "[habillage voie]\r\nfonte=Times New Roman,-12,0,1,0,0,255\r\ncoeff_fonte=0.5\r\n"
                                      "[habillage commune]\r\ncoeff_fonte=abc\r\n");
    const TFonteHabillage voie = lit_fonte_habillage(ini, kHabillageVoie);
    EXPECT_EQ(voie.nom, "Times New Roman");
    EXPECT_EQ(voie.hauteur, -12);
    EXPECT_TRUE(voie.italique);
    EXPECT_EQ(voie.couleur, 0x0000FFu);
    EXPECT_EQ(lit_fonte_habillage(ini, kHabillageCommune), TFonteHabillage{});
    EXPECT_DOUBLE_EQ(lit_coeff_fonte(ini, kHabillageVoie), 0.5);
    EXPECT_DOUBLE_EQ(lit_coeff_fonte(ini, kHabillageCommune), 1.0);
    EXPECT_EQ(texte_coeff_fonte(ini, kHabillageVoie), "0.5");

    // The road font is present: the open leaves it alone.
    ASSERT_TRUE(assure_fonte_voie(ini));
    EXPECT_EQ(lit_fonte_habillage(ini, kHabillageVoie), voie);

    TFonteHabillage commune;
    commune.nom = "Arial";
    commune.hauteur = -9;
    commune.gras = true;
    commune.barre = true;
    commune.couleur = 0x804000;
    ASSERT_TRUE(ecrit_fonte_habillage(ini, kHabillageCommune, commune));
    ASSERT_TRUE(ecrit_coeff_fonte(ini, kHabillageCommune, "1.3"));
    const QByteArray texte = testsupport::readAll(ini);
    // Either key order is accepted: what counts is that 1.3 has replaced "abc" and that both keys
    // stand together in the one section. The colour 0x804000 is written in decimal, 8404992.
    EXPECT_TRUE(texte.contains("[habillage commune]\r\ncoeff_fonte=1.3\r\nfonte=Arial,-9,1,0,0,1,8404992\r\n") ||
                texte.contains("[habillage commune]\r\nfonte=Arial,-9,1,0,0,1,8404992\r\ncoeff_fonte=1.3\r\n"))
        << texte.toStdString();
    EXPECT_EQ(lit_fonte_habillage(ini, kHabillageCommune), commune);
    EXPECT_DOUBLE_EQ(lit_coeff_fonte(ini, kHabillageCommune), 1.3);

    // Without the road font the open writes its default.
    testsupport::Scratch autre;
    // Neither label section exists here, so the coefficient reads 1.0 and assure_fonte_voie has to
    // add the road section itself.
    const QString ini2 = autre.write("configur.ini", "[Routes]\r\ntitre=Routes\r\n");
    EXPECT_DOUBLE_EQ(lit_coeff_fonte(ini2, kHabillageVoie), 1.0);
    ASSERT_TRUE(assure_fonte_voie(ini2));
    EXPECT_TRUE(testsupport::readAll(ini2).contains("[habillage voie]\r\nfonte=Arial,-1,1,0,0,0,16711680\r\n"));
    const TFonteHabillage defaut_voie = lit_fonte_habillage(ini2, kHabillageVoie);
    EXPECT_EQ(defaut_voie.hauteur, -1);
    EXPECT_TRUE(defaut_voie.gras);
    EXPECT_EQ(texte_fonte(defaut_voie), kFonteVoieParDefaut);
}

} // namespace
