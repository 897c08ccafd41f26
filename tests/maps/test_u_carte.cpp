// Map lists built from a hand-made survey year.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <array>
#include <limits>
#include <optional>

#include "core/u_section.h"
#include "core/variables.h"
#include "core/u_fonpro.h"
#include "maps/u_carte.h"
#include "maps/u_demo.h"
#include "maps/variables.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "support/test_support.h"

using testsupport::Scratch;

namespace {

constexpr std::int32_t kLimX = 600000;
constexpr std::int32_t kLimY = 4870000;

// A year folder of a fresh application; the shared variables point at it.
struct Annee {
    Scratch dir;
    explicit Annee(std::int32_t div = 50) {
        QDir(dir.path()).mkpath("2024");
        repertoire_application = dir.path() + "/";
        annee_ouverte = "2024";
        limite_x = kLimX;
        limite_y = kLimY;
        divide = div;
    }
    QString chemin(const QString& nom) const { return dir.file("2024/" + nom); }
    void ecrit(const QString& nom, const QByteArray& b) const { dir.write("2024/" + nom, b); }
};

struct Rec {
    const char* voie = "D1";
    const char* feuille = "01";
    std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    float pk1 = 0, pk2 = 0;
    double longueur = 0, largeur = 0;
    std::int16_t pr = 0, abscisse = 0;
    std::uint8_t sens = 0, point_pr = 0;
    char situation = '2';
};

QByteArray sections(const std::vector<Rec>& recs) {
    QByteArray out;
    for (const Rec& r : recs) {
        Tsection s = Tsection::nouvelle();
        s.x_debut = r.x1; s.y_debut = r.y1; s.x_fin = r.x2; s.y_fin = r.y2;
        s.z_debut = 100; s.z_fin = 101;
        s.voie.assign(r.voie);
        s.numero_feuille.assign(r.feuille);
        s.pk_debut = r.pk1; s.pk_fin = r.pk2;
        s.longueur = r.longueur; s.largeur = r.largeur;
        s.pr = r.pr; s.abscisse_pr = r.abscisse;
        s.sens = r.sens; s.point_pr = r.point_pr;
        s.fuseau_utm = 31;
        s.set_code(1, r.situation);
        const auto b = s.bytes();
        out.append(reinterpret_cast<const char*>(b.data()), b.size());
    }
    return out;
}

// A straight road of ordinary sections eastwards from world (x0, y0).
Rec est(const char* voie, std::int32_t x, std::int32_t lg, std::int16_t pr, std::int16_t abscisse,
        std::uint8_t sens = 0, const char* feuille = "01") {
    Rec r;
    r.voie = voie; r.feuille = feuille;
    r.x1 = kLimX + x; r.x2 = kLimX + x + lg; r.y1 = r.y2 = kLimY - 1000;
    r.pk1 = x / 1000.0f; r.pk2 = (x + lg) / 1000.0f;
    r.longueur = lg / 1000.0; r.largeur = 6;
    r.pr = pr; r.abscisse = abscisse; r.sens = sens;
    return r;
}
Rec point_pr(const char* voie, std::int32_t x, std::int16_t pr, std::uint8_t sens = 0, const char* feuille = "01") {
    Rec r = est(voie, x, 0, pr, 0, sens, feuille);
    r.point_pr = 1;
    return r;
}

} // namespace

TEST(SegmentIgn, DecodeOctetParOctet) {
    const std::uint8_t b[18] = {0x40, 0x42, 0x0F, 0x00,  0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x80,
                                0x00, 0x01, 0x00, 0x00,  0xFF, 0xFF};
    const Tsegment_ign s = Tsegment_ign::decode(b);
    EXPECT_EQ(s.x1, 1000000);
    EXPECT_EQ(s.y1, -1);
    EXPECT_EQ(s.x2, static_cast<std::int32_t>(0x80000001u));
    EXPECT_EQ(s.y2, 256);
    EXPECT_EQ(s.attribut, -1);
    std::uint8_t back[18] = {};
    s.encode(back);
    EXPECT_EQ(0, memcmp(b, back, 18));
}

TEST(MemoriseIgn, DeuxCouchesEnUnitesCarte) {
    Annee a;
    // fron: one segment (600100,4869900)-(600200,4869800) attribute -1; cart: two segments, attribute 7 and 300.
    const QByteArray fron = QByteArray::fromHex("24280900" "0c4f4a00" "88280900" "a84e4a00" "ffff");
    const QByteArray cart = QByteArray::fromHex("c0270900" "40574a00" "c1270900" "3f574a00" "0700"
                                                "00000000" "00000000" "10270000" "10270000" "2c01");
    a.ecrit("fron_ign.kvt", fron);
    a.ecrit("CART_IGN.KVT", cart); // written by a Windows machine
    liste_noeuds_segments[1].push_back({});
    MEMORISE_DESSIN_IGN();
    ASSERT_EQ(liste_noeuds_segments[1].size(), 1u);
    const auto& f = liste_noeuds_segments[1][0];
    EXPECT_EQ((std::array{f.x1, f.y1, f.x2, f.y2, f.attribut}), (std::array{100, 100, 200, 200, -1}));
    ASSERT_EQ(liste_noeuds_segments[2].size(), 2u);
    const auto& c0 = liste_noeuds_segments[2][0];
    EXPECT_EQ((std::array{c0.x1, c0.y1, c0.x2, c0.y2, c0.attribut}), (std::array{0, -2000, 1, -1999, 7}));
    const auto& c1 = liste_noeuds_segments[2][1];
    EXPECT_EQ((std::array{c1.x1, c1.y1, c1.x2, c1.y2, c1.attribut}),
              (std::array{-600000, 4870000, -590000, 4860000, 300}));
}

TEST(MemoriseIgn, FichiersAbsentsCreesVidesEtIncompletIgnore) {
    Annee a;
    a.ecrit("cart_ign.kvt", QByteArray(18 + 5, '\0'));
    MEMORISE_DESSIN_IGN();
    EXPECT_TRUE(QFileInfo::exists(a.chemin("fron_ign.kvt")));
    EXPECT_EQ(QFileInfo(a.chemin("fron_ign.kvt")).size(), 0);
    EXPECT_TRUE(liste_noeuds_segments[1].empty());
    EXPECT_EQ(liste_noeuds_segments[2].size(), 1u);
    EXPECT_EQ(QFileInfo(a.chemin("cart_ign.kvt")).size(), 23);
}

// Coordinates of a damaged file may lie anywhere in 32 bits: the offsets from
// the map's origin are taken in 64 bits and kept where a later difference of
// two still fits.
TEST(MemoriseIgn, CoordonneesExtremesSansDebordement) {
    Annee a;
    Tsegment_ign s;
    s.x1 = std::numeric_limits<std::int32_t>::min();
    s.y1 = std::numeric_limits<std::int32_t>::min();
    s.x2 = std::numeric_limits<std::int32_t>::max();
    s.y2 = std::numeric_limits<std::int32_t>::max();
    std::uint8_t b[Tsegment_ign::kSize];
    s.encode(b);
    a.ecrit("fron_ign.kvt", QByteArray(reinterpret_cast<const char*>(b), sizeof b));
    MEMORISE_DESSIN_IGN();
    ASSERT_EQ(liste_noeuds_segments[1].size(), 1u);
    const auto& n = liste_noeuds_segments[1][0];
    constexpr std::int32_t borne = (1 << 30) - 1;
    EXPECT_EQ((std::array{n.x1, n.y1, n.x2, n.y2}), (std::array{-borne, borne, borne, -borne}));
}

TEST(MemoriseGps, NombresInvalidesRefusesEtSignales) {
    Annee a;
    msg::Scripted m;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<Rec> recs = {est("D1", 0, 100, 1, 0), est("D1", 100, 100, 1, 100), est("D1", 200, 100, 1, 200)};
    recs[0].longueur = nan;
    recs[1].pk1 = std::numeric_limits<float>::infinity();
    recs[1].largeur = -1e300;
    a.ecrit("sections.dat", sections(recs));
    MEMORISE_DESSIN_GPS();
    ASSERT_EQ(liste_noeuds_sections.size(), 3u);
    EXPECT_EQ(liste_noeuds_sections[0].surface, 0.0);   // length refused
    EXPECT_EQ(liste_noeuds_sections[1].pk_debut, 0.0f); // PK refused
    EXPECT_DOUBLE_EQ(liste_noeuds_sections[1].surface, 0.3); // width refused: (0 + 6) / 2 x 0.1
    EXPECT_FLOAT_EQ(liste_noeuds_sections[2].pk_debut, 0.2f);
    EXPECT_DOUBLE_EQ(liste_noeuds_sections[2].surface, 0.6);
    ASSERT_EQ(m.shown.size(), 1u);
    EXPECT_TRUE(m.shown[0].text.startsWith("2 enregistrement(s) du fichier")) << m.shown[0].text.toStdString();
    EXPECT_TRUE(m.shown[0].text.contains("nombres invalides"));
}

TEST(MemoriseGps, NoeudsDeSection) {
    Annee a;
    Rec r1 = est("D1", 0, 100, 1, 0);
    r1.situation = '1';
    Rec r2 = est("D1", 100, 100, 1, 100, 0, "02");
    r2.situation = '3';
    Rec r3 = est("D2", 0, 50, 4, 20, 1);
    a.ecrit("sections.dat", sections({r1, r2, r3}));
    MEMORISE_DESSIN_GPS();
    ASSERT_EQ(liste_noeuds_sections.size(), 3u);
    const auto& n = liste_noeuds_sections;
    EXPECT_EQ((std::array{n[0].x1, n[0].y1, n[0].x2, n[0].y2}), (std::array{0, 1000, 100, 1000}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(n[i].numero_enregistrement, i);
        EXPECT_EQ(n[i].numero_section, i);
        EXPECT_EQ(n[i].couleur, 13);
        EXPECT_EQ(n[i].epaisseur, 2);
        EXPECT_EQ(n[i].classe, 0);
        EXPECT_EQ(n[i].fuseau_utm, 31);
        EXPECT_EQ(n[i].z1, 100);
        EXPECT_EQ(n[i].z2, 101);
        EXPECT_FLOAT_EQ(n[i].gisement, 100.0f);
    }
    EXPECT_EQ((std::array{n[0].numero_voie, n[1].numero_voie, n[2].numero_voie}), (std::array<std::uint8_t, 3>{0, 0, 1}));
    EXPECT_EQ((std::array{n[0].voie_lente, n[1].voie_lente, n[2].voie_lente}), (std::array<std::uint8_t, 3>{1, 0, 0}));
    EXPECT_EQ((std::array{n[0].bidirectionnelle, n[1].bidirectionnelle, n[2].bidirectionnelle}),
              (std::array<std::uint8_t, 3>{0, 1, 0}));
    EXPECT_EQ(n[2].sens, 1);
    EXPECT_FLOAT_EQ(n[1].pk_debut, 0.1f);
    EXPECT_FLOAT_EQ(n[1].pk_fin, 0.2f);
}

TEST(MemoriseGps, SurfacesMoyenneesDansUneFeuille) {
    struct Cas {
        const char* nom;
        std::vector<Rec> recs;
        std::vector<double> surfaces;
    };
    auto r = [](const char* voie, const char* f, double larg, double lg) {
        Rec x = est(voie, 0, static_cast<std::int32_t>(lg * 1000), 1, 10, 0, f);
        x.largeur = larg;
        x.longueur = lg;
        return x;
    };
    const Cas cas[] = {
        {"même feuille: moyenne, dernière seule", {r("A", "01", 6, 0.1), r("A", "01", 8, 0.1)}, {0.7, 0.8}},
        {"changement de feuille", {r("A", "01", 6, 0.1), r("A", "02", 8, 0.2)}, {0.6, 1.6}},
        {"changement de voie", {r("A", "01", 6, 0.1), r("B", "01", 8, 0.2)}, {0.6, 1.6}},
        {"trois sections", {r("A", "01", 4, 0.5), r("A", "01", 6, 0.25), r("A", "01", 10, 1.0)}, {2.5, 2.0, 10.0}},
        {"un seul enregistrement", {r("A", "01", 7, 0.3)}, {2.1}},
    };
    for (const Cas& c : cas) {
        Annee a;
        a.ecrit("sections.dat", sections(c.recs));
        MEMORISE_DESSIN_GPS();
        ASSERT_EQ(liste_noeuds_sections.size(), c.surfaces.size()) << c.nom;
        for (size_t i = 0; i < c.surfaces.size(); ++i)
            EXPECT_NEAR(liste_noeuds_sections[i].surface, c.surfaces[i], 1e-12) << c.nom << " #" << i;
    }
}

TEST(MemoriseGps, TronconsDeVoie) {
    Annee a;
    a.ecrit("sections.dat", sections({est("A", 0, 100, 1, 5), est("A", 100, 100, 1, 105),
                                      est("A", 200, 100, 1, 205, 0, "02"), est("AB", 0, 100, 1, 5),
                                      est("B", 0, 100, 1, 5, 0, "02"), est("B", 100, 100, 1, 105, 0, "02")}));
    MEMORISE_DESSIN_GPS();
    ASSERT_EQ(liste_noeuds_voies.size(), 4u);
    const std::pair<std::string, int> attendu[] = {{"A", 0}, {"A", 2}, {"AB", 3}, {"B", 4}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(liste_noeuds_voies[i].nom_voie, attendu[i].first);
        EXPECT_EQ(liste_noeuds_voies[i].premier_enregistrement, attendu[i].second);
    }
    const std::uint8_t voies[] = {0, 0, 0, 1, 2, 2};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(liste_noeuds_sections[i].numero_voie, voies[i]) << i;
}

TEST(MemoriseGps, NumeroDeVoieSurHuitBits) {
    Annee a;
    std::vector<Rec> recs;
    std::vector<std::string> noms;
    for (int i = 0; i < 258; ++i) noms.push_back("V" + std::to_string(1000 + i));
    for (const auto& nm : noms) recs.push_back(est(nm.c_str(), 0, 10, 1, 5));
    a.ecrit("sections.dat", sections(recs));
    MEMORISE_DESSIN_GPS();
    ASSERT_EQ(liste_noeuds_sections.size(), 258u);
    EXPECT_EQ(liste_noeuds_sections[255].numero_voie, 255);
    EXPECT_EQ(liste_noeuds_sections[256].numero_voie, 0);
    EXPECT_EQ(liste_noeuds_sections[257].numero_voie, 1);
}

// Posts on a road of one direction: the PR point at the start gets no post,
// the section after it does, with its ticks across the road.
TEST(MemoriseGps, PostesOrdinairesEtTraits) {
    struct Cas {
        const char* nom;
        std::int32_t dx, dy;   // world direction of the road
        std::int32_t div;
        std::int32_t lx, ly;   // long tick offset in map units
        std::int32_t cx, cy;   // short tick offset
        std::int32_t ix, iy;   // inner tick offset
    };
    const Cas cas[] = {
        {"est divide 50", 1, 0, 50, 0, 500, 0, 300, 0, -16},
        {"est divide 2", 1, 0, 2, 0, 125, 0, 75, 0, -16},
        {"nord divide 50", 0, 1, 50, 500, 0, 300, 0, -16, 0},
        {"nord divide 2", 0, 1, 2, 125, 0, 75, 0, -16, 0},
        {"ouest divide 50", -1, 0, 50, 0, -500, 0, -300, 0, 16},
        {"sud divide 2", 0, -1, 2, -125, 0, -75, 0, 16, 0},
    };
    for (const Cas& c : cas) {
        Annee a(c.div);
        const std::int32_t x0 = kLimX + 5000, y0 = kLimY - 5000;
        auto rec = [&](std::int32_t from, std::int32_t lg, std::int16_t pr, std::int16_t abscisse, std::uint8_t ppr) {
            Rec r;
            r.voie = "N7";
            r.x1 = x0 + c.dx * from; r.y1 = y0 + c.dy * from;
            r.x2 = x0 + c.dx * (from + lg); r.y2 = y0 + c.dy * (from + lg);
            r.pk1 = from / 1000.0f; r.pk2 = (from + lg) / 1000.0f;
            r.longueur = lg / 1000.0; r.largeur = 6;
            r.pr = pr; r.abscisse = abscisse; r.point_pr = ppr;
            r.situation = '1';
            return r;
        };
        a.ecrit("sections.dat", sections({rec(0, 0, 3, 0, 1), rec(0, 400, 3, 0, 0), rec(400, 600, 3, 400, 0)}));
        MEMORISE_DESSIN_GPS();
        ASSERT_EQ(liste_noeuds_pr.size(), 1u) << c.nom;
        const auto& p = liste_noeuds_pr[0];
        EXPECT_EQ(p.x, 5000) << c.nom;
        EXPECT_EQ(p.y, 5000) << c.nom;
        EXPECT_EQ(p.x_trait_long - p.x, c.lx) << c.nom;
        EXPECT_EQ(p.y_trait_long - p.y, c.ly) << c.nom;
        EXPECT_EQ(p.x_trait_court - p.x, c.cx) << c.nom;
        EXPECT_EQ(p.y_trait_court - p.y, c.cy) << c.nom;
        EXPECT_EQ(p.x_trait_interieur - p.x, c.ix) << c.nom;
        EXPECT_EQ(p.y_trait_interieur - p.y, c.iy) << c.nom;
        EXPECT_EQ(p.numero_pr, 3);
        EXPECT_EQ(p.numero_enregistrement, 0);
        EXPECT_EQ(p.z, 100);
        EXPECT_EQ(p.fuseau_utm, 31);
        EXPECT_EQ(p.voie, "N7");
        EXPECT_FLOAT_EQ(p.pk, 0.0f);
        EXPECT_EQ(p.voie_lente, 1);
        EXPECT_EQ(p.metres_cumules, 0);
        // The PR point that opens the road has no section before it to borrow
        // a bearing from: it keeps its own (coincident ends give 0).
        EXPECT_FLOAT_EQ(liste_noeuds_sections[0].gisement, 0.0f) << c.nom;
    }
}

TEST(MemoriseGps, PointPrAuMilieuPrendLeGisementDeSaVoie) {
    Annee a;
    a.ecrit("sections.dat", sections({est("D5", 0, 400, 1, 0), point_pr("D5", 400, 2), est("D5", 400, 300, 2, 0)}));
    MEMORISE_DESSIN_GPS();
    ASSERT_EQ(liste_noeuds_sections.size(), 3u);
    EXPECT_FLOAT_EQ(liste_noeuds_sections[1].gisement, 100.0f);
}

// A road in direction "Moins" that ends on a PR point: posts count the metres
// since the previous post of the same road, and the closing post sits at the
// end of the last ordinary section with that road's direction.
TEST(MemoriseGps, PosteDeFinDeVoie) {
    struct Cas {
        const char* nom;
        std::uint8_t sens_a, sens_b;
        bool b_apres;            // a second road follows road A
        std::int32_t cumul_fin;  // metres_cumules of A's closing post
    };
    const Cas cas[] = {
        {"Moins puis Plus", 1, 0, true, 1000},
        {"Plus puis Moins", 0, 1, true, 0},
        {"Moins puis Moins", 1, 1, true, 1000},
        {"Moins en fin de fichier", 1, 0, false, 1000},
        {"Plus en fin de fichier", 0, 0, false, 0},
    };
    for (const Cas& c : cas) {
        Annee a;
        std::vector<Rec> recs = {point_pr("A", 0, 9, c.sens_a), est("A", 0, 400, 9, 0, c.sens_a),
                                 est("A", 400, 600, 8, 600, c.sens_a), point_pr("A", 1000, 8, c.sens_a)};
        if (c.b_apres) {
            recs.push_back(est("B", 250, 100, 3, 0, c.sens_b));
            recs.push_back(est("B", 350, 200, 3, 100, c.sens_b));
            recs.push_back(point_pr("B", 550, 4, c.sens_b));
            recs.push_back(est("B", 550, 100, 4, 0, c.sens_b));
        }
        a.ecrit("sections.dat", sections(recs));
        MEMORISE_DESSIN_GPS();
        ASSERT_EQ(liste_noeuds_pr.size(), c.b_apres ? 4u : 2u) << c.nom;
        const auto& p9 = liste_noeuds_pr[0];
        EXPECT_EQ(p9.numero_pr, 9) << c.nom;
        EXPECT_EQ(p9.metres_cumules, 0) << c.nom;
        const auto& fin = liste_noeuds_pr[1];
        EXPECT_EQ(fin.voie, "A") << c.nom;
        EXPECT_EQ(fin.numero_pr, 8) << c.nom;
        EXPECT_EQ(fin.sens, c.sens_a) << c.nom;
        EXPECT_EQ(fin.metres_cumules, c.cumul_fin) << c.nom;
        EXPECT_EQ(fin.x, 1000) << c.nom;
        EXPECT_EQ(fin.y, 1000) << c.nom;
        EXPECT_EQ(fin.y_trait_long - fin.y, 500) << c.nom;
        EXPECT_EQ(fin.y_trait_court - fin.y, 300) << c.nom;
        EXPECT_FLOAT_EQ(fin.pk, 0.4f) << c.nom;
        EXPECT_EQ(fin.numero_enregistrement, 3) << c.nom;
        if (c.b_apres) {
            // Road B's own posts: its first post counts nothing of road A.
            EXPECT_EQ(liste_noeuds_pr[2].voie, "B") << c.nom;
            EXPECT_EQ(liste_noeuds_pr[2].numero_pr, 3) << c.nom;
            EXPECT_EQ(liste_noeuds_pr[2].numero_enregistrement, 3) << c.nom;
            EXPECT_EQ(liste_noeuds_pr[2].metres_cumules, 0) << c.nom;
            EXPECT_EQ(liste_noeuds_pr[3].numero_pr, 4) << c.nom;
            EXPECT_EQ(liste_noeuds_pr[3].metres_cumules, c.sens_b == 1 ? 300 : 0) << c.nom;
        }
    }
}

TEST(MemoriseGps, PasDePosteDeFinQuandLeNumeroVientDEtrePose) {
    Annee a;
    // The road's last PR point repeats the number of its last post.
    a.ecrit("sections.dat", sections({est("A", 0, 400, 5, 0), point_pr("A", 400, 5), est("Z", 0, 100, 1, 10)}));
    MEMORISE_DESSIN_GPS();
    ASSERT_EQ(liste_noeuds_pr.size(), 1u);
    EXPECT_EQ(liste_noeuds_pr[0].numero_pr, 5);
    // A road made only of PR points has no section to hang a closing post on.
    Annee b;
    b.ecrit("sections.dat", sections({est("A", 0, 400, 5, 0), point_pr("B", 0, 6), point_pr("B", 0, 7)}));
    MEMORISE_DESSIN_GPS();
    EXPECT_EQ(liste_noeuds_pr.size(), 1u);
}

TEST(MemoriseGps, FichiersVidesOuAbsents) {
    struct Cas {
        const char* nom;
        bool sections_present;
    };
    for (const Cas c : {Cas{"absent", false}, Cas{"vide", true}}) {
        Annee a;
        if (c.sections_present) a.ecrit("sections.dat", {});
        liste_noeuds_sections.push_back({});
        liste_noeuds_voies.push_back({});
        liste_noeuds_pr.push_back({});
        std::vector<std::pair<std::int64_t, std::int64_t>> jauge;
        MEMORISE_DESSIN_GPS([&](std::int64_t p, std::int64_t t) { jauge.emplace_back(p, t); });
        EXPECT_TRUE(liste_noeuds_sections.empty()) << c.nom;
        EXPECT_TRUE(liste_noeuds_voies.empty()) << c.nom;
        EXPECT_TRUE(liste_noeuds_pr.empty()) << c.nom;
        for (auto [p, t] : jauge) EXPECT_EQ(p, 0) << c.nom;
        EXPECT_TRUE(QFileInfo::exists(a.chemin("sections.dat"))) << c.nom;
        EXPECT_TRUE(QFileInfo::exists(a.chemin("fichvoie.dat"))) << c.nom;
        EXPECT_EQ(QFileInfo(a.chemin("sections.dat")).size(), 0) << c.nom;
    }
}

TEST(MemoriseGps, FichvoieExistantNonTouche) {
    Annee a;
    a.ecrit("FICHVOIE.DAT", "A\r\n");
    a.ecrit("sections.dat", sections({est("A", 0, 100, 1, 5)}));
    MEMORISE_DESSIN_GPS();
    EXPECT_EQ(testsupport::readAll(a.chemin("FICHVOIE.DAT")), QByteArray("A\r\n"));
    EXPECT_FALSE(QFileInfo::exists(a.chemin("fichvoie.dat")));
}

TEST(MemoriseGps, EnregistrementIncompletLuJusquAuDernierEntier) {
    Annee a;
    QByteArray b = sections({est("A", 0, 100, 1, 5), est("A", 100, 100, 1, 105)});
    b.append(QByteArray(50, 'x'));
    a.ecrit("sections.dat", b);
    msg::Scripted script;
    std::int64_t total = -1, derniere = -1;
    MEMORISE_DESSIN_GPS([&](std::int64_t p, std::int64_t t) { derniere = p; total = t; });
    EXPECT_EQ(liste_noeuds_sections.size(), 2u);
    EXPECT_EQ(total, 2);
    EXPECT_EQ(derniere, 2);
    ASSERT_EQ(script.shown.size(), 1u);
    EXPECT_TRUE(script.saw("50 octets"));
    EXPECT_EQ(testsupport::readAll(a.chemin("sections.dat")), b);
}

TEST(MemoriseGps, RechargementRemplaceLesListes) {
    Annee a;
    a.ecrit("sections.dat", sections({point_pr("A", 0, 1), est("A", 0, 100, 1, 0)}));
    MEMORISE_DESSIN_GPS();
    MEMORISE_DESSIN_GPS();
    EXPECT_EQ(liste_noeuds_sections.size(), 2u);
    EXPECT_EQ(liste_noeuds_voies.size(), 1u);
    EXPECT_EQ(liste_noeuds_pr.size(), 1u);
}

TEST(MemoriseGps, GrosFichierSurPlusieursBlocs) {
    Annee a;
    std::vector<Rec> recs;
    for (int i = 0; i < kBlocSections + 10; ++i) recs.push_back(est("A", i * 10, 10, 1, static_cast<std::int16_t>(i * 10 + 1)));
    a.ecrit("sections.dat", sections(recs));
    std::vector<std::int64_t> positions;
    MEMORISE_DESSIN_GPS([&](std::int64_t p, std::int64_t) { positions.push_back(p); });
    ASSERT_EQ(liste_noeuds_sections.size(), recs.size());
    EXPECT_EQ(liste_noeuds_sections.back().numero_enregistrement, kBlocSections + 9);
    EXPECT_EQ(liste_noeuds_sections.back().x1, (kBlocSections + 9) * 10);
    EXPECT_EQ(positions, (std::vector<std::int64_t>{35, kBlocSections, kBlocSections + 10}));
}

// A year big enough for the bearings to be worked out in several slices:
// every node keeps the bearing of its own ends, whatever slice it fell in.
TEST(MemoriseGps, GisementsDUneGrosseAnneeParTranches) {
    Annee a;
    std::vector<Rec> recs;
    const int n = 100003;
    recs.reserve(n);
    for (int i = 0; i < n; ++i) {
        Rec r = est("A", 0, 10, 1, 0);
        // Directions spread over the whole turn, different from one record to the next.
        r.x1 = kLimX + (i % 97) * 3;
        r.y1 = kLimY - 1000 - (i % 89) * 5;
        r.x2 = r.x1 + (i % 13) * 7 - 42;
        r.y2 = r.y1 + (i % 11) * 9 - 45 + 1;
        r.longueur = 1.0;
        recs.push_back(r);
    }
    a.ecrit("sections.dat", sections(recs));
    MEMORISE_DESSIN_GPS();
    ASSERT_EQ(liste_noeuds_sections.size(), recs.size());
    t_fonctions_procedures geo;
    int differents = 0;
    for (std::size_t i = 0; i < recs.size(); ++i) {
        const Tnoeud_section& nd = liste_noeuds_sections[i];
        const float attendu = static_cast<float>(geo.gisement(recs[i].x1 - kLimX, kLimY - recs[i].y1,
                                                              recs[i].x2 - kLimX, kLimY - recs[i].y2));
        if (nd.gisement != attendu) ++differents;
    }
    EXPECT_EQ(differents, 0);
}

namespace {
// One 266-byte label record built by hand: x, y (int32), angle (int16), length byte, text, filler.
QByteArray etiquette(std::int32_t x, std::int32_t y, std::int16_t angle, const QByteArray& texte, char remplissage) {
    QByteArray b(266, remplissage);
    for (int i = 0; i < 4; ++i) {
        b[i] = static_cast<char>((static_cast<std::uint32_t>(x) >> (8 * i)) & 0xFF);
        b[4 + i] = static_cast<char>((static_cast<std::uint32_t>(y) >> (8 * i)) & 0xFF);
    }
    b[8] = static_cast<char>(static_cast<std::uint16_t>(angle) & 0xFF);
    b[9] = static_cast<char>(static_cast<std::uint16_t>(angle) >> 8);
    b[10] = static_cast<char>(texte.size());
    for (int i = 0; i < texte.size(); ++i) b[11 + i] = texte[i];
    return b;
}
} // namespace

TEST(MemoriseTexte, EtiquettesDesDeuxSortes) {
    Annee a;
    const QByteArray long30 = "Saint-Hippolyte-du-Fort (Gar";
    const QByteArray accent = QByteArray("N\xEEmes");
    QByteArray voies = etiquette(600123, 4870456, -450, "D979", 'z') + etiquette(-5, 7, 3600, long30 + "d)", 0);
    voies += QByteArray(100, 'q'); // a piece of a record at the end
    a.ecrit("H_VOIE.DAT", voies);
    a.ecrit("h_commun.dat", etiquette(610000, 4860000, 0, accent, 0));

    liste_noeuds_textes[1].push_back({});
    MEMORISE_DESSIN_TEXTE(2, 3);
    ASSERT_EQ(liste_noeuds_textes[3].size(), 2u);
    const auto& t0 = liste_noeuds_textes[3][0];
    EXPECT_EQ((std::array{t0.x, t0.y, t0.angle}), (std::array{600123, 4870456, -450}));
    EXPECT_EQ(t0.texte, "D979");
    const auto& t1 = liste_noeuds_textes[3][1];
    EXPECT_EQ((std::array{t1.x, t1.y, t1.angle}), (std::array{-5, 7, 3600}));
    EXPECT_EQ(t1.texte, long30.left(27).toStdString());
    ASSERT_EQ(liste_noeuds_textes[2].size(), 1u);
    EXPECT_EQ(liste_noeuds_textes[2][0].texte, accent.toStdString());
    EXPECT_EQ(liste_noeuds_textes[1].size(), 1u); // slot 1 is not a kind of label

    // Reloading one kind leaves the other as it was.
    a.ecrit("h_commun.dat", {});
    liste_noeuds_textes[3].push_back({});
    MEMORISE_DESSIN_TEXTE(2, 2);
    EXPECT_TRUE(liste_noeuds_textes[2].empty());
    EXPECT_EQ(liste_noeuds_textes[3].size(), 3u);
}

TEST(MemoriseTexte, FichiersAbsentsCreesVides) {
    Annee a;
    liste_noeuds_textes[2].push_back({});
    liste_noeuds_textes[3].push_back({});
    MEMORISE_DESSIN_TEXTE(2, 3);
    EXPECT_TRUE(liste_noeuds_textes[2].empty());
    EXPECT_TRUE(liste_noeuds_textes[3].empty());
    for (const char* nom : {"h_commun.dat", "h_voie.dat"}) {
        EXPECT_TRUE(QFileInfo::exists(a.chemin(nom))) << nom;
        EXPECT_EQ(QFileInfo(a.chemin(nom)).size(), 0) << nom;
    }
}

namespace {

// The map lists built the plain way, one whole decoded record after the
// other, with every rule written out where it applies: what the loader must
// give whatever slices and passes it uses.
struct ListesReference {
    std::vector<Tnoeud_section> sections;
    std::vector<Tnoeud_voie> voies;
    std::vector<couche_pr_record> postes;
    std::int64_t refuses = 0;
};

ListesReference listes_reference(const QByteArray& fichier) {
    ListesReference l;
    t_fonctions_procedures geo;
    const int lg = divide == 2 ? kTraitLongDivide2 : kTraitLong;
    const int ct = divide == 2 ? kTraitCourtDivide2 : kTraitCourt;
    auto traits = [&](couche_pr_record& pr, double g) {
        std::int32_t dx = 0, dy = 0;
        geo.point_polaire(lg, g - 100, dx, dy);
        pr.x_trait_long = pr.x + dx;
        pr.y_trait_long = pr.y + dy;
        dx = dy = 0;
        geo.point_polaire(kTraitInterieur, g - 100, dx, dy);
        pr.x_trait_interieur = pr.x - dx;
        pr.y_trait_interieur = pr.y - dy;
        dx = dy = 0;
        geo.point_polaire(ct, g - 100, dx, dy);
        pr.x_trait_court = pr.x + dx;
        pr.y_trait_court = pr.y + dy;
    };
    std::vector<Tsection> recs;
    for (qsizetype o = 0; o + Tsection::kSize <= fichier.size(); o += Tsection::kSize) {
        recs.push_back(Tsection::decode(reinterpret_cast<const std::uint8_t*>(fichier.constData() + o)));
        if (recs.back().refuse_nombres_invalides() > 0) ++l.refuses;
    }
    int voies = -1;
    double valide = 0;
    float cumul = 0;
    int ordinaire = -1;              // last record of the road that is not a PR point
    std::optional<std::int16_t> dernier_pr;
    auto ferme = [&](int fin) {
        const Tsection& p = recs[fin];
        if (p.point_pr != 1 || ordinaire < 0 || (dernier_pr && p.pr == *dernier_pr)) return;
        const Tsection& o = recs[ordinaire];
        const Tnoeud_section& no = l.sections[ordinaire];
        couche_pr_record& pr = l.postes.emplace_back();
        pr.x = no.x2; pr.y = no.y2;
        traits(pr, no.gisement);
        pr.z = no.z2; pr.fuseau_utm = o.fuseau_utm; pr.numero_pr = p.pr; pr.sens = o.sens;
        pr.voie = o.voie.str(); pr.pk = o.pk_debut; pr.numero_enregistrement = fin;
        pr.voie_lente = no.voie_lente; pr.bidirectionnelle = no.bidirectionnelle;
        if (o.sens == 1) {
            pr.metres_cumules = static_cast<std::int32_t>(num::Round(cumul * 1000.0));
            cumul = 0;
        }
    };
    for (int i = 0; i < static_cast<int>(recs.size()); ++i) {
        const Tsection& r = recs[i];
        const bool autre_voie = i == 0 || r.voie != recs[i - 1].voie;
        const bool autre_feuille = autre_voie || r.numero_feuille != recs[i - 1].numero_feuille;
        Tnoeud_section nd;
        nd.x1 = r.x_debut - limite_x; nd.y1 = limite_y - r.y_debut;
        nd.x2 = r.x_fin - limite_x; nd.y2 = limite_y - r.y_fin;
        nd.numero_enregistrement = nd.numero_section = i;
        nd.z1 = r.z_debut; nd.z2 = r.z_fin; nd.fuseau_utm = r.fuseau_utm; nd.sens = r.sens;
        nd.pk_debut = r.pk_debut; nd.pk_fin = r.pk_fin; nd.couleur = 13; nd.epaisseur = 2;
        nd.voie_lente = r.code(1) == '1'; nd.bidirectionnelle = r.code(1) == '3';
        if (autre_voie) ++voies;
        nd.numero_voie = static_cast<std::uint8_t>(voies);
        double g = geo.gisement(nd.x1, nd.y1, nd.x2, nd.y2);
        if (!autre_voie && r.longueur < 0.02 && (g == 0 || g == 100 || g == 200 || g == 300))
            g = valide;
        else
            valide = g;
        nd.gisement = static_cast<float>(g);
        const bool dernier_de_feuille = i + 1 == static_cast<int>(recs.size()) || recs[i + 1].voie != r.voie ||
                                        recs[i + 1].numero_feuille != r.numero_feuille;
        nd.surface = dernier_de_feuille ? r.largeur * r.longueur : (r.largeur + recs[i + 1].largeur) / 2 * r.longueur;
        if (autre_voie && i > 0) ferme(i - 1);
        if (autre_voie || (i > 0 && r.sens != recs[i - 1].sens)) cumul = 0;
        if (autre_voie) {
            ordinaire = -1;
            dernier_pr.reset();
        }
        l.sections.push_back(nd);
        if (autre_feuille) l.voies.push_back({r.voie.str(), i});
        if (r.abscisse_pr == 0 && r.point_pr != 1) {
            couche_pr_record& pr = l.postes.emplace_back();
            pr.x = nd.x1; pr.y = nd.y1;
            traits(pr, nd.gisement);
            pr.z = nd.z1; pr.numero_pr = r.pr; pr.sens = r.sens; pr.fuseau_utm = r.fuseau_utm;
            pr.voie = r.voie.str(); pr.pk = r.pk_debut; pr.numero_enregistrement = i - 1;
            pr.voie_lente = nd.voie_lente; pr.bidirectionnelle = nd.bidirectionnelle;
            if (r.sens == 1) {
                pr.metres_cumules = static_cast<std::int32_t>(num::Round(cumul * 1000.0));
                cumul = 0;
            }
            dernier_pr = r.pr;
        }
        cumul += static_cast<float>(r.longueur);
        if (r.point_pr != 1) ordinaire = i;
    }
    if (!recs.empty()) ferme(static_cast<int>(recs.size()) - 1);
    return l;
}

std::string diff_noeud(const Tnoeud_section& a, const Tnoeud_section& b) {
    std::string d;
    auto champ = [&d](const char* nom, auto x, auto y) {
        if (!(x == y)) d += std::string(nom) + " ";
    };
    champ("x1", a.x1, b.x1); champ("y1", a.y1, b.y1); champ("x2", a.x2, b.x2); champ("y2", a.y2, b.y2);
    champ("enregistrement", a.numero_enregistrement, b.numero_enregistrement);
    champ("section", a.numero_section, b.numero_section);
    champ("z1", a.z1, b.z1); champ("z2", a.z2, b.z2); champ("fuseau", a.fuseau_utm, b.fuseau_utm);
    champ("sens", a.sens, b.sens); champ("voie", a.numero_voie, b.numero_voie);
    champ("couleur", a.couleur, b.couleur); champ("epaisseur", a.epaisseur, b.epaisseur);
    champ("classe", a.classe, b.classe); champ("pk_debut", a.pk_debut, b.pk_debut); champ("pk_fin", a.pk_fin, b.pk_fin);
    champ("gisement", a.gisement, b.gisement); champ("lente", a.voie_lente, b.voie_lente);
    champ("bidir", a.bidirectionnelle, b.bidirectionnelle); champ("surface", a.surface, b.surface);
    return d;
}

std::string diff_poste(const couche_pr_record& a, const couche_pr_record& b) {
    std::string d;
    auto champ = [&d](const char* nom, auto x, auto y) {
        if (!(x == y)) d += std::string(nom) + " ";
    };
    champ("x", a.x, b.x); champ("y", a.y, b.y);
    champ("long", std::pair(a.x_trait_long, a.y_trait_long), std::pair(b.x_trait_long, b.y_trait_long));
    champ("interieur", std::pair(a.x_trait_interieur, a.y_trait_interieur),
          std::pair(b.x_trait_interieur, b.y_trait_interieur));
    champ("court", std::pair(a.x_trait_court, a.y_trait_court), std::pair(b.x_trait_court, b.y_trait_court));
    champ("z", a.z, b.z); champ("numero", a.numero_pr, b.numero_pr); champ("sens", a.sens, b.sens);
    champ("fuseau", a.fuseau_utm, b.fuseau_utm); champ("voie", a.voie, b.voie); champ("pk", a.pk, b.pk);
    champ("metres", a.metres_cumules, b.metres_cumules);
    champ("enregistrement", a.numero_enregistrement, b.numero_enregistrement);
    champ("lente", a.voie_lente, b.voie_lente); champ("bidir", a.bidirectionnelle, b.bidirectionnelle);
    return d;
}

} // namespace

// Slices of a few thousand records: the edges the parallel parts of a load may cut at.
constexpr qsizetype kSectionsParTranche = 4096;

// A generated year big enough for the loaders to work in slices on several
// threads, seasoned with what the passes hand from one record to the next
// across slices: refused numbers, short sections along an axis at the slice
// edges, a road spanning a slice edge, text bytes left after road and sheet
// names. Every node, run and post must equal the plain build's.
TEST(MemoriseGps, GrosseAnneeIdentiqueALaConstructionPlaine) {
    Scratch dir;
    ParametresDemo p;
    p.nb_sections = 60000;
    p.nb_segments = 100000;
    p.annee = 2024;
    p.traces = false;
    QString erreur;
    ASSERT_TRUE(ecrit_application_demo(dir.path() + "/app", p, &erreur)) << erreur.toStdString();
    repertoire_application = dir.path() + "/app/";
    annee_ouverte = "2024";
    limite_x = 595000;
    limite_y = 4885000;
    divide = 46;
    const QString chemin = dossier_annee() + "sections.dat";
    QByteArray b = testsupport::readAll(chemin);
    const qsizetype n = b.size() / Tsection::kSize;
    ASSERT_EQ(n, 60000);
    auto rec = [&](qsizetype i) { return reinterpret_cast<std::uint8_t*>(b.data() + i * Tsection::kSize); };
    auto modifie = [&](qsizetype i, auto&& fn) {
        Tsection s = Tsection::decode(rec(i));
        fn(s);
        s.encode(rec(i));
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (qsizetype i = 7; i < n; i += 997) modifie(i, [&](Tsection& s) { s.longueur = nan; });
    for (qsizetype i = 11; i < n; i += 1499) modifie(i, [](Tsection& s) { s.largeur = 1e300; s.pk_fin = 2e6f; });
    // Short sections along an axis around every possible slice edge and inside slices.
    for (qsizetype i = 1; i < n; ++i) {
        const qsizetype k = i % kSectionsParTranche;
        const bool bord = k < 6 || k > kSectionsParTranche - 4 || i % 2500 < 6 || i % 3000 < 4 || i % 7000 < 9;
        if (!bord) continue;
        modifie(i, [&](Tsection& s) {
            s.longueur = 0.01;
            s.x_fin = s.x_debut + (i % 3 == 0 ? 0 : 5);
            s.y_fin = s.y_debut;
        });
    }
    // One road over whole slices, all short along an axis but its first.
    const qsizetype debut_longue = 4 * kSectionsParTranche - 1000;
    const qsizetype fin_longue = 6 * kSectionsParTranche + 1000;
    for (qsizetype i = debut_longue; i < fin_longue; ++i) modifie(i, [&](Tsection& s) {
        s.voie.clear();
        s.voie.assign("LONGUE");
        s.numero_feuille.assign(i < 5 * kSectionsParTranche ? "01" : "02");
        if (i > debut_longue) { s.longueur = 0.0; s.x_fin = s.x_debut; s.y_fin = s.y_debut + 3; }
    });
    // Bytes past the text do not make another road or sheet.
    for (qsizetype i = 5; i < n; i += 13) {
        std::uint8_t* r = rec(i);
        for (int k = r[24] + 1; k <= 10; ++k) r[24 + k] = static_cast<std::uint8_t>(0xA0 + i % 31);
        if (r[35] < 2) r[35 + 2] = 'Z';
    }
    dir.write("app/2024/sections.dat", b);

    const ListesReference ref = listes_reference(b);
    ASSERT_GT(ref.refuses, 0);
    ASSERT_GT(ref.postes.size(), 100u);
    msg::Scripted m;
    std::vector<std::pair<std::int64_t, std::int64_t>> jauge;
    MEMORISE_DESSIN_GPS([&](std::int64_t a, std::int64_t t) { jauge.emplace_back(a, t); });

    ASSERT_EQ(liste_noeuds_sections.size(), ref.sections.size());
    int differents = 0;
    for (std::size_t i = 0; i < ref.sections.size(); ++i) {
        const std::string d = diff_noeud(liste_noeuds_sections[i], ref.sections[i]);
        if (!d.empty() && ++differents <= 5) ADD_FAILURE() << "noeud " << i << " : " << d;
    }
    EXPECT_EQ(differents, 0);
    ASSERT_EQ(liste_noeuds_voies.size(), ref.voies.size());
    for (std::size_t i = 0; i < ref.voies.size(); ++i) {
        EXPECT_EQ(liste_noeuds_voies[i].nom_voie, ref.voies[i].nom_voie) << i;
        EXPECT_EQ(liste_noeuds_voies[i].premier_enregistrement, ref.voies[i].premier_enregistrement) << i;
    }
    ASSERT_EQ(liste_noeuds_pr.size(), ref.postes.size());
    differents = 0;
    for (std::size_t i = 0; i < ref.postes.size(); ++i) {
        const std::string d = diff_poste(liste_noeuds_pr[i], ref.postes[i]);
        if (!d.empty() && ++differents <= 5) ADD_FAILURE() << "poste " << i << " : " << d;
    }
    EXPECT_EQ(differents, 0);
    ASSERT_EQ(m.shown.size(), 1u);
    EXPECT_EQ(m.shown[0].text, message_nombres_refuses(ref.refuses, QDir::toNativeSeparators(chemin)));
    std::vector<std::pair<std::int64_t, std::int64_t>> attendue = {{n / 100, n}};
    for (std::int64_t fin = kBlocSections; fin < n + kBlocSections; fin += kBlocSections)
        attendue.emplace_back(std::min<std::int64_t>(fin, n), n);
    EXPECT_EQ(jauge, attendue);

    // The background layers of the same year, segment by segment.
    MEMORISE_DESSIN_IGN();
    for (int couche = 1; couche <= 2; ++couche) {
        const QByteArray s = testsupport::readAll(dossier_annee() + (couche == 1 ? "fron_ign.kvt" : "cart_ign.kvt"));
        const auto& liste = liste_noeuds_segments[couche];
        ASSERT_EQ(static_cast<qsizetype>(liste.size()), s.size() / Tsegment_ign::kSize) << couche;
        differents = 0;
        for (std::size_t i = 0; i < liste.size(); ++i) {
            const Tsegment_ign g = Tsegment_ign::decode(reinterpret_cast<const std::uint8_t*>(s.constData()) + i * 18);
            const Tnoeud_segment& nd = liste[i];
            if (std::array{nd.x1, nd.y1, nd.x2, nd.y2, nd.attribut} !=
                std::array{g.x1 - limite_x, limite_y - g.y1, g.x2 - limite_x, limite_y - g.y2, std::int32_t{g.attribut}})
                ++differents;
        }
        EXPECT_EQ(differents, 0) << couche;
    }
    EXPECT_GT(liste_noeuds_segments[2].size(), 16384u);
}
