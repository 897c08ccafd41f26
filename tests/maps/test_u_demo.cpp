// The demo application must be a valid, complete application folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <set>

#include "core/u_libelles.h"
#include "core/u_section.h"
#include "core/variables.h"
#include "maps/u_carte.h"
#include "maps/u_carte_generale.h"
#include "maps/u_couleurs.h"
#include "maps/u_dessin.h"
#include "maps/u_demo.h"
#include "maps/variables.h"
#include "platform/binio.h"
#include "platform/ini.h"
#include "support/test_support.h"

using testsupport::readAll;
using testsupport::Scratch;

namespace {

// Decodes the whole records and silently ignores a partial one at the end, so the caller has to
// check separately that the file size is a multiple of kSize.
std::vector<Tsection> lit_sections(const QString& chemin) {
    const QByteArray b = readAll(chemin);
    std::vector<Tsection> out;
    for (qsizetype i = 0; i + Tsection::kSize <= b.size(); i += Tsection::kSize)
        out.push_back(Tsection::decode(reinterpret_cast<const std::uint8_t*>(b.constData() + i)));
    return out;
}

} // namespace

TEST(Demo, ApplicationComplete) {
    Scratch s;
    const QString dossier = s.file("demo");
    ParametresDemo p;
    p.annee = 2025;
    QString err;
    ASSERT_TRUE(ecrit_application_demo(dossier, p, &err)) << err.toStdString();
    const QString ini = dossier + "/configur.ini";
    const QString t = kTitreDemo;
    EXPECT_EQ(ini::readString(ini, t, "titre", ""), t);
    EXPECT_EQ(ini::readString(ini, t, "annee_saisie", ""), "2025");
    EXPECT_EQ(ini::readInt(ini, t, "fuseau_utm", 0), 31);
    // The fallback of 1 is deliberately not the expected value: a missing key would fail the check
    // instead of passing as 0.
    EXPECT_EQ(ini::readInt(ini, t, "hemisphere_sud", 1), 0);
    const int lx = ini::readInt(ini, t, "limite_x", 0), ly = ini::readInt(ini, t, "limite_y", 0);
    const int div = ini::readInt(ini, t, "divide", 0);
    ASSERT_GT(div, 0);
    // The full image (maxix, maxiy doubled) covers the frame at that divisor.
    EXPECT_GE(2 * ini::readInt(ini, t, "maxix", 0) * div, 44000);
    EXPECT_GE(2 * ini::readInt(ini, t, "maxiy", 0) * div, 39000);
    EXPECT_TRUE(ini::keys(ini, t).contains(QStringLiteral("Département")));
    EXPECT_EQ(ini::readString(ini, "COULEURS_2009", "10", "").split(',').size(), 10);

    const QString an = dossier + "/2025/";
    const std::vector<Tsection> secs = lit_sections(an + "sections.dat");
    ASSERT_GT(secs.size(), 100u);
    EXPECT_EQ(QFileInfo(an + "sections.dat").size() % Tsection::kSize, 0);

    // The order and invariants that the sheet tools rely on.
    std::vector<std::string> voies;
    std::set<std::string> feuilles_vues;
    int nb_points_pr = 0, nb_moins = 0;
    std::set<char> classes;
    // Each record is compared with the one before it, so a single pass checks the order of roads,
    // the grouping of sheets and the continuity inside a sheet.
    for (size_t i = 0; i < secs.size(); ++i) {
        const Tsection& r = secs[i];
        // Road and sheet together identify a sheet, since sheet numbers may repeat from one road
        // to another. The same key gives the trace file names further on.
        const std::string cle = std::string(r.voie.view()) + "/" + std::string(r.numero_feuille.view());
        EXPECT_GE(r.x_debut, lx);
        EXPECT_LE(r.y_debut, ly);
        EXPECT_EQ(r.fuseau_utm, 31);
        EXPECT_NEAR(r.longueur, r.pk_fin - r.pk_debut, 1e-6);
        nb_points_pr += r.point_pr;
        nb_moins += r.sens;
        for (int k = 2; k <= 10; ++k) classes.insert(r.code(k));
        if (r.point_pr) {
            EXPECT_EQ(r.abscisse_pr, 0) << i;
        }
        if (voies.empty() || voies.back() != std::string(r.voie.view())) voies.emplace_back(r.voie.view());
        // The first record has no predecessor: its sheet is noted and the comparisons are skipped.
        if (i == 0) { feuilles_vues.insert(cle); continue; }
        const Tsection& q = secs[i - 1];
        // Roads must be in plain byte order, which keeps the records of one road together.
        ASSERT_LE(compare_bytes(q.voie.view(), r.voie.view()), 0) << i;
        const bool meme_feuille = q.voie == r.voie && q.numero_feuille == r.numero_feuille;
        if (!meme_feuille) {
            // A sheet is entered in the set when its first record is met. A second insertion means
            // that its records are in separate runs, and insert then returns false.
            EXPECT_TRUE(feuilles_vues.insert(cle).second) << "sheet split: " << cle;
            continue;
        }
        EXPECT_EQ(q.sens, r.sens);
        EXPECT_FLOAT_EQ(q.pk_fin, r.pk_debut) << i;
        // PR referencing: the end abscissa of a section is the next one's start,
        // unless the next record starts at a PR.
        if (r.abscisse_pr != 0) {
            // Metres rise along the road in direction 0 and fall in direction 1. A section of 0.1
            // km starting at 300 ends at 400 in the first case and at 200 in the second. Lengths
            // are in kilometres, hence the factor 1000, rounded to whole metres.
            const int fin = q.abscisse_pr + (q.sens == 0 ? 1 : -1) * static_cast<int>(std::lround(q.longueur * 1000));
            EXPECT_EQ(fin, r.abscisse_pr) << i;
            EXPECT_EQ(q.pr, r.pr) << i;
        }
    }
    EXPECT_GE(voies.size(), 3u);
    EXPECT_GE(feuilles_vues.size(), voies.size() * 2);
    EXPECT_GT(nb_points_pr, 10);
    EXPECT_GT(nb_moins, 0);
    EXPECT_GE(classes.size(), 3u);

    QByteArray fichvoie;
    // fichvoie.dat holds each road name once, in the order of the records, each ended by CR LF,
    // the last one included.
    for (const auto& v : voies) fichvoie += QByteArray::fromStdString(v) + "\r\n";
    EXPECT_EQ(readAll(an + "fichvoie.dat"), fichvoie);

    // Border layer: the -1 frame, then a closed chain.
    const QByteArray fron = readAll(an + "fron_ign.kvt");
    ASSERT_EQ(fron.size() % Tsegment_ign::kSize, 0);
    std::vector<Tsegment_ign> segs;
    for (qsizetype i = 0; i < fron.size(); i += Tsegment_ign::kSize)
        segs.push_back(Tsegment_ign::decode(reinterpret_cast<const std::uint8_t*>(fron.constData() + i)));
    ASSERT_GT(segs.size(), 8u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(segs[i].attribut, -1);
    for (size_t i = 4; i < segs.size(); ++i) {
        // The chain closes on segment 4, not 0, because the first four are the frame. With ten
        // segments, number 9 must end where number 4 begins.
        const Tsegment_ign& n = segs[i + 1 < segs.size() ? i + 1 : 4];
        EXPECT_EQ(segs[i].x2, n.x1) << i;
        EXPECT_EQ(segs[i].y2, n.y1) << i;
    }
    EXPECT_GT(QFileInfo(an + "cart_ign.kvt").size(), 0);

    // One trace per sheet, from its start to its end.
    for (const std::string& f : feuilles_vues) {
        const QString nom = QString::fromStdString(f).replace('/', '_') + ".gps";
        const QByteArray g = readAll(an + "levesGPS/" + nom);
        ASSERT_GT(g.size(), 0) << nom.toStdString();
        // Trace records are 17 bytes long, with a character at byte 12 and a float in the last
        // four.
        ASSERT_EQ(g.size() % 17, 0);
        const auto* b = reinterpret_cast<const std::uint8_t*>(g.constData());
        EXPECT_EQ(b[12], '1');
        // The second offset is the float of the last record. It may equal the first, as it does in
        // a trace of one record.
        EXPECT_LE(binio::getF32(b + 13), binio::getF32(b + g.size() - 17 + 13));
    }

    // The loaders read it whole.
    repertoire_application = dossier + "/";
    annee_ouverte = "2025";
    limite_x = lx;
    limite_y = ly;
    divide = div;
    MEMORISE_DESSIN_GPS();
    MEMORISE_DESSIN_IGN();
    MEMORISE_DESSIN_TEXTE(2, 3);
    EXPECT_EQ(liste_noeuds_sections.size(), secs.size());
    ASSERT_EQ(liste_noeuds_textes[3].size(), voies.size());
    for (size_t i = 0; i < voies.size(); ++i) {
        EXPECT_EQ(liste_noeuds_textes[3][i].texte, voies[i]);
        // Labels keep world coordinates, so they compare directly with the origin: east of it and
        // south of it means inside the map's corner.
        EXPECT_GT(liste_noeuds_textes[3][i].x, lx);
        EXPECT_LT(liste_noeuds_textes[3][i].y, ly);
    }
    ASSERT_GE(liste_noeuds_textes[2].size(), 3u);
    EXPECT_EQ(liste_noeuds_textes[2][0].texte, "N\xEEmes");
    EXPECT_EQ(liste_noeuds_segments[1].size(), segs.size());
    EXPECT_GT(liste_noeuds_pr.size(), 10u);

    // Drawn whole, the margin outside the frame takes the outside colour
    // and the inside stays white.
    maxix = static_cast<std::uint16_t>(2 * ini::readInt(ini, t, "maxix", 0));
    maxiy = static_cast<std::uint16_t>(2 * ini::readInt(ini, t, "maxiy", 0));
    QImage img(maxix, maxiy, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        // The inner scope destroys the canvas before the pixels are read back.
        Canevas c(img);
        DESSIN_TOTAL_CARTE(c, InterrupteursCouches{});
    }
    const TColor kExterieur = 0x408080;
    // Points near the left edge, two opposite corners and the top, all in the margin. The check
    // after the loop, 40 pixels down at mid-width, is already inside the frame.
    for (const QPoint p : {QPoint(2, 500), QPoint(10, 10), QPoint(maxix - 8, maxiy - 8), QPoint(maxix / 2, 8)})
        EXPECT_EQ(tcolor_de(img.pixel(p)), kExterieur) << p.x() << "," << p.y();
    EXPECT_EQ(tcolor_de(img.pixel(maxix / 2, 40)), 0xFFFFFFu);
}

TEST(Demo, DeterministeEtGrandeAnnee) {
    struct Cas { std::int64_t sections, segments; };
    // The second case leaves the number of segments at -1, which makes the generator write four
    // per section: 1234 sections give 4936 segments.
    for (const Cas c : {Cas{2500, 9000}, Cas{1234, -1}}) {
        Scratch s;
        ParametresDemo p;
        p.annee = 2030;
        p.nb_sections = c.sections;
        p.nb_segments = c.segments;
        ASSERT_TRUE(ecrit_application_demo(s.file("a"), p));
        // The same parameters written to another folder must give identical bytes, so neither the
        // folder nor the moment of writing may influence the content.
        ASSERT_TRUE(ecrit_application_demo(s.file("b"), p));
        const QByteArray a = readAll(s.file("a/2030/sections.dat"));
        EXPECT_EQ(a.size(), c.sections * Tsection::kSize);
        EXPECT_EQ(a, readAll(s.file("b/2030/sections.dat")));
        const std::int64_t segs = c.segments >= 0 ? c.segments : 4 * c.sections;
        EXPECT_EQ(QFileInfo(s.file("a/2030/cart_ign.kvt")).size(), segs * Tsegment_ign::kSize);
        EXPECT_EQ(readAll(s.file("a/2030/cart_ign.kvt")), readAll(s.file("b/2030/cart_ign.kvt")));
    }
}

// Every class coded in the demo has its label in the default vocabulary,
// so what a query colours on the map is also what its legend lists.
TEST(Demo, ClassesCodeesOntUnLibelle) {
    Scratch s;
    ParametresDemo p;
    p.annee = 2025;
    ASSERT_TRUE(ecrit_application_demo(s.file("demo"), p));
    const std::vector<Tsection> secs = lit_sections(s.file("demo") + "/2025/sections.dat");
    ASSERT_FALSE(secs.empty());
    // The labels are shared state, so the set is chosen here rather than inherited from whatever
    // test ran before.
    choisit_jeu_libelles(QString());
    for (int c = 0; c <= 9; ++c) {
        std::set<int> vues;
        for (const Tsection& t : secs) {
            // Codes are numbered from 1 and the label families from 0, so family 0 is read from
            // code 1 and family 9 from code 10.
            const char code = t.code(c + 1);
            ASSERT_TRUE(code >= '0' && code <= '9') << "caractéristique " << c;
            const int k = code - '0';
            // Class 0 needs no label and is left out of both counts; the label count below also
            // starts at 1.
            if (k == 0) continue;
            vues.insert(k);
            EXPECT_FALSE(libelles_classes[static_cast<size_t>(c)][static_cast<size_t>(k)].isEmpty())
                << "caractéristique " << c << ", classe " << k << ", voie " << t.voie.str();
        }
        // The demo shows every labelled class of a family somewhere.
        int nb_libelles = 0;
        for (int k = 1; k <= kNbClasses; ++k) nb_libelles += !libelles_classes[static_cast<size_t>(c)][static_cast<size_t>(k)].isEmpty();
        // Each class seen has been checked for a label, so the seen classes are a subset of the
        // labelled ones. Equal counts then mean that the two sets are the same.
        EXPECT_EQ(static_cast<int>(vues.size()), nb_libelles) << "caractéristique " << c;
    }
}
