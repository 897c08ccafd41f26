/*
 * Checks how a new application is made from the zoomed view of an opened one: the frame
 * arithmetic, the pixel clipping, the name checks and the label fonts, then the folder, year
 * files, settings and register entry that creation leaves on disk. Small helpers build and decode
 * raw records, so the results are compared with the bytes of the files themselves. The Ouverte
 * fixture lays out an opened application in a scratch folder, and the later tests alter one part
 * of it before running the creation. The failure tests compare the register before and after,
 * since a failed creation must leave it as it was.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "aide_feuilles.h"
#include "core/u_nouvelle_application.h"
#include "core/u_ordre_sections.h"
#include "core/u_section.h"
#include "platform/binio.h"
#include "platform/ini.h"
#include "platform/messages.h"
#include "support/test_support.h"

using testsupport::Scratch;

TEST(NouvelleApplication, FrameOfTheView) {
    // A view 512 x 174 pixels at zoom 2 of a map of 10 m per unit: 2560 x 870 m.
    VueZoomNouvelle v;
    // Half the width is 512 / 2 = 256 pixels, or 128 map units at zoom 2, so the left edge is
    // 600000 + 10 * (1000 - 128) = 608720. Y runs the other way: half the height is 43.5 units,
    // and the top is 4880000 - 10 * (500 - 43.5) = 4875435.
    v.zoom = 2;
    v.divide = 10;
    v.largeur = 512;
    v.hauteur = 174;
    v.centre_x = 1000;
    v.centre_y = 500;
    v.limite_x = 600000;
    v.limite_y = 4880000;
    const CadreNouveau c = cadre_nouvelle_application(v);
    EXPECT_EQ(c.gauche, 608720);
    EXPECT_EQ(c.droite, 611280);
    EXPECT_EQ(c.haut, 4875435);
    EXPECT_EQ(c.bas, 4874565);
    EXPECT_EQ(c.divide, 3);
    // The two extents are half sizes in the new unit, with the fraction dropped: 2560 / 3 / 2 =
    // 426.67 gives 426, and 870 / 3 / 2 gives exactly 145.
    EXPECT_EQ(c.maxix, 426);
    EXPECT_EQ(c.maxiy, 145);

    // Halves go to the even neighbour.
    VueZoomNouvelle m;
    // Zoom, divide and limits keep their defaults here. The half size of 2.5 puts the edges at 2.5
    // and 7.5, and at -2.5 and -7.5 on the inverted y axis, which must become 2, 8, -2 and -8.
    // Rounding halves away from zero would give 3 and -3 instead.
    m.largeur = 5;
    m.hauteur = 5;
    m.centre_x = 5;
    m.centre_y = 5;
    const CadreNouveau p = cadre_nouvelle_application(m);
    EXPECT_EQ(p.gauche, 2);
    EXPECT_EQ(p.droite, 8);
    EXPECT_EQ(p.haut, -2);
    EXPECT_EQ(p.bas, -8);
    EXPECT_EQ(p.divide, 1);
}

TEST(NouvelleApplication, ClipAndPixels) {
    VueZoomNouvelle v;
    // The clip keeps a margin of 20 pixels inside the view, with the near edge included and the
    // far one excluded. For a width of 400 the accepted x run from 20 to 379, and for a height of
    // 300 the last accepted y is 279.
    v.largeur = 400;
    v.hauteur = 300;
    const struct {
        int x, y;
        bool dedans;
    } cas[] = {{19, 100, false}, {20, 100, true},  {379, 100, true}, {380, 100, false},
               {100, 19, false}, {100, 279, true}, {100, 280, false}};
    for (const auto& c : cas) EXPECT_EQ(dans_decoupe(v, {c.x, c.y}), c.dedans) << c.x << "," << c.y;
    // A pixel is the map unit times the scale plus the offset: 41 * 0.5 - 10 = 10.5 and 20 * 0.5 +
    // 5 = 15. The label at 41.9 comes to 10.95, which rounding would turn into 11, so the expected
    // 10 tells truncation from rounding.
    v.echelle = 0.5;
    v.decalage_x = -10;
    v.decalage_y = 5;
    EXPECT_EQ(pixel_zoom(v, 41, 20), QPoint(10, 15));   // 10.5 rounds to even
    EXPECT_EQ(pixel_zoom(v, 43, 21), QPoint(12, 16));   // 11.5 rounds to even, 15.5 too
    EXPECT_EQ(pixel_etiquette(v, 41.9, 21.7), QPoint(10, 15)); // labels truncate
}

// The parent may come with or without its final separator, and the root consists of nothing else.
// The three cases must give one separator before the folder name and none after it.
TEST(NouvelleApplication, FolderPathHasOneSeparator) {
    EXPECT_EQ(dossier_nouvelle_application("/", "Nimes"), "/Nimes");
    EXPECT_EQ(dossier_nouvelle_application("/data/apps", "Nimes"), "/data/apps/Nimes");
    EXPECT_EQ(dossier_nouvelle_application("/data/apps/", "Nimes"), "/data/apps/Nimes");
}

TEST(NouvelleApplication, NamesRefusedBeforeAnythingIsCreated) {
    Scratch s;
    // Gard already holds key 1 of the register and is also a section of configur.ini.
    // COULEURS_2009 is only a section, so the two names reach different refusals below.
    const QString ini = s.write("Orvel.ini", "[INITIALISATION]\r\n1=Gard,/x/\r\n");
    const QString configur = s.write("configur.ini", "[Gard]\r\ntitre=Gard\r\n[COULEURS_2009]\r\n0=1\r\n");
    // This folder exists beforehand to provoke the refusal of a folder name already taken. It is
    // also the one entry that the listing further down may find.
    QDir().mkpath(s.file("apps/existe"));
    const QString parent = s.file("apps");
    const struct {
        const char* application;
        const char* dossier;
        const char* message;
    } cas[] = {
        {"", "d", "Pas de nom pour l'application: Incorrect !!!"},
        {" Nimes", "d", "Le nom de l'application commence par un blanc:incorrect !!!"},
        {"Nimes,Sud", "d", "virgule"},
        {"Nimes [2]", "d", "virgule"},
        {"Nimes\tSud", "d", "virgule"},
        {"Gard", "d", "Pas d'application en double"},
        {"COULEURS_2009", "d", "section de configur.ini"},
        {"Nimes", "", "Pas de nom pour le repertoire: Incorrect !!!"},
        {"Nimes", " d", "Le nom de repertoire commence par un blanc:incorrect !!!"},
        {"Nimes", "a/b", "Nom de repertoire incorrect"},
        {"Nimes", "..", "Nom de repertoire incorrect"},
        {"Nimes", "a,b", "Nom de repertoire incorrect"},
        {"Nimes", "existe", "Impossible de créer le répertoire"},
    };
    // The expected text is only a fragment of the message, so the wording around it may change
    // without breaking these cases. The bytes are read as UTF-8 because some messages hold
    // accents.
    for (const auto& c : cas) {
        const QString r = refus_nouvelle_application(QString::fromUtf8(c.application), QString::fromUtf8(c.dossier),
                                                     parent, ini, configur);
        EXPECT_TRUE(r.contains(QString::fromUtf8(c.message))) << c.application << " / " << c.dossier << ": "
                                                              << r.toStdString();
    }
    EXPECT_TRUE(refus_nouvelle_application(QString(120, 'N'), "d", parent, ini, configur).contains("trop longs"));
    // An empty string means the names are accepted. This same pair is refused further down for
    // other reasons, so this line proves that the names themselves are not the cause there.
    EXPECT_EQ(refus_nouvelle_application("Nimes", "nimes", parent, ini, configur), "");
    // With Gard under key 1, these 99 entries fill keys 1 to 100. The register then has no free
    // key, and names that were accepted a moment ago must be refused.
    for (int k = 2; k <= 100; ++k) ini::writeString(ini, "INITIALISATION", QString::number(k), "A,/a/");
    EXPECT_TRUE(refus_nouvelle_application("Nimes", "nimes", parent, ini, configur).contains("Plus de place"));
    EXPECT_EQ(QDir(parent).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"existe"});
    // A register its user may not read refuses before anything is made, naming the file and why.
    ASSERT_EQ(::chmod(QFile::encodeName(s.path()).constData(), 0755), 0);
    // The scratch folder was just given mode 0755 so that another user can enter it. What is
    // refused is then the reading of the register, not the path that leads to it.
    QString refus;
    testsupport::commeAutreUtilisateur(ini, [&] { refus = refus_nouvelle_application("Nimes", "nimes", parent, ini, configur); });
    EXPECT_TRUE(refus.startsWith("Le fichier " + ini + ", qui tient la liste des applications, ne peut pas être lu : "
                                 "accès refusé")) << refus.toStdString();
    EXPECT_TRUE(refus.endsWith("L'application n'est pas créée, et le fichier n'est pas modifié.")) << refus.toStdString();
}

// Without an existing font the default Arial description is used with the requested height. With
// one, only the second comma-separated field changes: -12 becomes -16 while the name and the
// remaining fields stay as they were.
TEST(NouvelleApplication, LabelFonts) {
    EXPECT_EQ(fonte_habillage("", -3), "Arial,-3,1,0,0,0,16711680");
    EXPECT_EQ(fonte_habillage("", -16), "Arial,-16,1,0,0,0,16711680");
    EXPECT_EQ(fonte_habillage("Times New Roman,-12,0,1,0,0,255", -16), "Times New Roman,-16,0,1,0,0,255");
}

namespace {

// Records are laid end to end with no header or separator, which is the form sections.dat is
// compared in.
QByteArray enregistrements(const std::vector<Tsection>& liste) {
    QByteArray b;
    for (const Tsection& s : liste) {
        const auto octets = s.bytes();
        b.append(reinterpret_cast<const char*>(octets.data()), static_cast<qsizetype>(octets.size()));
    }
    return b;
}

// Builds one 266-byte label: x at byte 0, y at 4, a 16-bit value at 8, the text length at 10 and
// the text from 11, without a terminator. The text must stay within 189 bytes, because byte 200 is
// overwritten afterwards.
QByteArray etiquette(std::int32_t x, std::int32_t y, const char* texte) {
    QByteArray r(266, '\0');
    auto* p = reinterpret_cast<std::uint8_t*>(r.data());
    binio::putI32(p, x);
    binio::putI32(p + 4, y);
    binio::putI16(p + 8, 450);
    r[10] = static_cast<char>(std::strlen(texte));
    std::memcpy(r.data() + 11, texte, std::strlen(texte));
    r[200] = 'Z'; // bytes past the text travel with the label
    return r;
}

// A record on disk takes 18 bytes, four 32-bit coordinates and a 16-bit attribute. The structure
// in memory is usually padded beyond that, so segments() decodes it field by field instead of
// copying it whole.
struct Segment {
    std::int32_t x1, y1, x2, y2;
    std::int16_t attribut;
    bool operator==(const Segment&) const = default;
};

std::vector<Segment> segments(const QByteArray& b) {
    std::vector<Segment> r;
    const auto* p = reinterpret_cast<const std::uint8_t*>(b.constData());
    // An incomplete record at the end is skipped without an error, so comparing the decoded lists
    // does not reveal stray trailing bytes.
    for (qsizetype i = 0; i + 18 <= b.size(); i += 18)
        r.push_back({binio::getI32(p + i), binio::getI32(p + i + 4), binio::getI32(p + i + 8), binio::getI32(p + i + 12),
                     binio::getI16(p + i + 16)});
    return r;
}

// An opened application "Gard" (map frame 600000, 4900000, 1 m per unit)
// with four sections, two labels of roads and none of communes, and a zoom
// view of 400 x 300 pixels at scale 1 over map units 0..400 x 0..300.
struct Ouverte {
    Scratch dir;
    SourceNouvelle source;
    ContenuNouvelle contenu;
    DemandeNouvelle demande;
    std::vector<Tsection> fiches;
    Ouverte() {
        source.repertoire_application = dir.file("gard/");
        source.annee_ouverte = "2024";
        source.section_application = "Gard";
        source.ini_produit = dir.write("Orvel.ini", "[INITIALISATION]\r\n1=Gard," + dir.file("gard/").toUtf8() + "\r\n");
        dir.write("gard/configur.ini",
                  "[Gard]\r\ntitre=Gard\r\nfuseau_utm=31\r\n[habillage voie]\r\nfonte=Times New Roman,-12,0,1,0,0,255\r\n"
                  "coeff=2\r\n[COULEURS_2009]\r\n0=1\r\n");
        // The road d1 has two records so that one can be left out while the other stays. The road
        // list must then still name d1, and name it once.
        fiches = {aide::rec("azerty", "01", 0, 1), aide::rec("d1", "01", 0, 1), aide::rec("d1", "01", 1, 2),
                  aide::rec("d2", "01", 0, 1)};
        dir.write("gard/2024/sections.dat", enregistrements(fiches));
        // At 1 m per unit the first label falls at x 600100 - 600000 = 100 and y 4900000 - 4899900
        // = 100. The second falls at x 10, inside the 20-pixel margin, and must not be copied.
        dir.write("gard/2024/H_VOIE.DAT", etiquette(600100, 4899900, "RD1") + etiquette(600010, 4899900, "RD2"));
        QDir().mkpath(dir.file("apps"));

        VueZoomNouvelle& v = contenu.vue;
        v.largeur = 400;
        v.hauteur = 300;
        v.centre_x = 200;
        v.centre_y = 150;
        v.limite_x = 600000;
        v.limite_y = 4900000;
        // Record 2 has one end 19 pixels from the left edge: not copied.
        contenu.sections = {{100, 100, 200, 100, 0}, {200, 100, 300, 100, 1}, {19, 200, 100, 200, 2}, {100, 250, 200, 250, 3}};
        // In both lists the second segment has one end outside the clip, at (0, 0) here and at x
        // 380 below. One such end is enough to drop the whole segment, which is not shortened to
        // the edge.
        contenu.frontieres = {{50, 50, 60, 60}, {0, 0, 60, 60}};
        contenu.carte = {{300, 200, 379, 279}, {300, 200, 380, 200}};

        demande.nom_application = "Nimes";
        demande.nom_dossier = "nimes";
        demande.parent = dir.file("apps");
        demande.annee = "2026";
    }
};

} // namespace

TEST(NouvelleApplication, CreatesTheFolderItsYearAndItsSettings) {
    Ouverte o;
    const ResultatNouvelle r = cree_nouvelle_application(o.demande, o.source, o.contenu);
    ASSERT_TRUE(r.cree) << r.message.toStdString();
    EXPECT_EQ(r.message, QString::fromUtf8("Nouvelle application écrite"));
    EXPECT_EQ(r.icone, msg::Icon::Information);
    const QString n = o.dir.file("apps/nimes"), y = n + "/2026";

    // Sections: the records seen, byte for byte, in file order.
    const QByteArray sections = testsupport::readAll(y + "/sections.dat");
    // The fifth number of each segment in the view is the index of its record. Index 2 belongs to
    // the segment that was clipped away, so records 0, 1 and 3 remain.
    EXPECT_EQ(sections, enregistrements({o.fiches[0], o.fiches[1], o.fiches[3]}));
    EXPECT_TRUE(verifie_ordre_sections(sections).empty());
    // The road list comes from the new file; a first road "azerty" is listed.
    EXPECT_EQ(testsupport::readAll(y + "/fichvoie.dat"), QByteArray("azerty\r\nd1\r\nd2\r\n"));

    // The frame 100 m inside the view, then the borders seen, all marked -1.
    const std::vector<Segment> frontieres = segments(testsupport::readAll(y + "/fron_ign.kvt"));
    const std::vector<Segment> attendues = {{600100, 4899900, 600300, 4899900, -1},
                                            {600300, 4899900, 600300, 4899800, -1},
                                            {600300, 4899800, 600100, 4899800, -1},
                                            {600100, 4899800, 600100, 4899900, -1},
                                            {600050, 4899950, 600060, 4899940, -1}};
    EXPECT_EQ(frontieres, attendues);
    // Map units turn back into metres: x 379 gives 600379, and y 279 gives 4900000 - 279 =
    // 4899721. The segment that ends at x 380 is absent.
    EXPECT_EQ(segments(testsupport::readAll(y + "/CART_ign.kvt")),
              (std::vector<Segment>{{600300, 4899800, 600379, 4899721, -1}}));

    // Labels: the one at pixel (100, 100) comes whole, the one at x 10 stays.
    EXPECT_EQ(testsupport::readAll(y + "/h_voie.dat"), etiquette(600100, 4899900, "RD1"));
    // The opened year has no label file for communes, yet the new year still gets one, with a size
    // of 0.
    EXPECT_TRUE(QFileInfo(y + "/h_commun.dat").exists());
    EXPECT_EQ(QFileInfo(y + "/h_commun.dat").size(), 0);

    // Settings: the new section, the frame, the fonts; the old section gone.
    const QString ini = n + "/configur.ini";
    EXPECT_EQ(ini::readString(ini, "Nimes", "titre", ""), "Nimes");
    EXPECT_EQ(ini::readString(ini, "Nimes", "annee_saisie", ""), "2026");
    EXPECT_EQ(ini::readString(ini, "Nimes", "limite_x", ""), "600000");
    EXPECT_EQ(ini::readString(ini, "Nimes", "limite_y", ""), "4900000");
    EXPECT_EQ(ini::readString(ini, "Nimes", "divide", ""), "1");
    EXPECT_EQ(ini::readString(ini, "Nimes", "maxix", ""), "200");
    EXPECT_EQ(ini::readString(ini, "Nimes", "maxiy", ""), "150");
    // The road font keeps its description and takes the new height, and coeff in the same section
    // survives. The commune font had no section to start from, so it gets the default one.
    EXPECT_EQ(ini::readString(ini, "habillage voie", "fonte", ""), "Times New Roman,-3,0,1,0,0,255");
    EXPECT_EQ(ini::readString(ini, "habillage voie", "coeff", ""), "2");
    EXPECT_EQ(ini::readString(ini, "habillage commune", "fonte", ""), "Arial,-16,1,0,0,0,16711680");
    EXPECT_EQ(ini::readString(ini, "COULEURS_2009", "0", ""), "1");
    EXPECT_FALSE(ini::hasSection(ini, "Gard"));

    // Registered under the first free key; the opened application unchanged.
    EXPECT_EQ(ini::readString(o.source.ini_produit, "INITIALISATION", "2", ""), "Nimes," + n + "/");
    // The Gard section is removed from the new copy of the settings only. The opened application
    // must keep its own.
    EXPECT_TRUE(ini::hasSection(o.dir.file("gard/configur.ini"), "Gard"));
}

TEST(NouvelleApplication, RefusalsWriteNothing) {
    Ouverte o;
    QDir().mkpath(o.dir.file("apps/existe"));
    const QByteArray registre = testsupport::readAll(o.source.ini_produit);
    const struct {
        const char* application;
        const char* dossier;
        const char* message;
        msg::Icon icone;
    } cas[] = {
        {"Gard", "nimes", "Pas d'application en double", msg::Icon::Error},
        {"Nimes", "existe", "Impossible de créer le répertoire", msg::Icon::Warning},
        {"", "nimes", "Pas de nom pour l'application", msg::Icon::Error},
        {"Nimes,2", "nimes", "virgule", msg::Icon::Error},
        {"Nimes", "../nimes", "Nom de repertoire incorrect", msg::Icon::Error},
        {"Nimes", "a\nb", "Nom de repertoire incorrect", msg::Icon::Error},
        {"habillage voie", "nimes", "section de configur.ini", msg::Icon::Error},
    };
    // The same refusals now go through the full creation. An existing folder gives a warning and
    // the other cases an error, and the last name is refused because the opened configur.ini
    // already has a section called so.
    for (const auto& c : cas) {
        DemandeNouvelle d = o.demande;
        d.nom_application = QString::fromUtf8(c.application);
        d.nom_dossier = QString::fromUtf8(c.dossier);
        const ResultatNouvelle r = cree_nouvelle_application(d, o.source, o.contenu);
        EXPECT_FALSE(r.cree) << c.application;
        EXPECT_TRUE(r.message.contains(QString::fromUtf8(c.message))) << r.message.toStdString();
        EXPECT_EQ(r.icone, c.icone) << c.application << " / " << c.dossier;
        EXPECT_EQ(QDir(o.dir.file("apps")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"existe"});
        EXPECT_TRUE(QDir(o.dir.file("apps/existe")).isEmpty());
        EXPECT_EQ(testsupport::readAll(o.source.ini_produit), registre);
    }
}

TEST(NouvelleApplication, AFailedWriteNamesTheFileAndRegistersNothing) {
    // A year file that cannot be replaced (a folder stands in its way).
    Ouverte o;
    const QString y = o.dir.file("annee");
    // Writing a file below sections.dat turns that name into a folder, so the year file of the
    // same name cannot be put there. Only this step fails, which shows the order: the borders come
    // before the sections and the road list after them.
    o.dir.write("annee/sections.dat/bloque", "x");
    const QString erreur =
        ecrit_annee_nouvelle(y, cadre_nouvelle_application(o.contenu.vue), o.contenu, o.dir.file("gard/2024"));
    EXPECT_EQ(erreur, QString::fromUtf8("Erreur d'écriture du fichier ") + QDir::toNativeSeparators(y + "/sections.dat"));
    EXPECT_TRUE(QFileInfo(y + "/fron_ign.kvt").exists()); // written before
    EXPECT_FALSE(QFileInfo(y + "/fichvoie.dat").exists()); // never reached

    // The opened year's sections cannot be read: the application is not
    // said written, nor registered.
    QFile::remove(o.dir.file("gard/2024/sections.dat"));
    const QByteArray registre = testsupport::readAll(o.source.ini_produit);
    const ResultatNouvelle r = cree_nouvelle_application(o.demande, o.source, o.contenu);
    EXPECT_FALSE(r.cree);
    EXPECT_TRUE(r.message.startsWith("Erreur de lecture du fichier ")) << r.message.toStdString();
    EXPECT_TRUE(r.message.contains("sections.dat"));
    EXPECT_EQ(testsupport::readAll(o.source.ini_produit), registre);
}

TEST(NouvelleApplication, RootAsParentHasNoDoubledSeparator) {
    Ouverte o;
    // The final separator of the parent stands for the root case. The folder returned has no
    // separator at its end, while the register entry has exactly one.
    o.demande.parent = o.dir.file("apps/");
    const ResultatNouvelle r = cree_nouvelle_application(o.demande, o.source, o.contenu);
    ASSERT_TRUE(r.cree) << r.message.toStdString();
    EXPECT_EQ(r.dossier, o.dir.file("apps/nimes"));
    EXPECT_EQ(ini::readString(o.source.ini_produit, "INITIALISATION", "2", ""), "Nimes," + o.dir.file("apps/nimes/"));
}
