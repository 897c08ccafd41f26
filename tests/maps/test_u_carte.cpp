// Map lists built from a hand-made survey year.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <array>
#include <limits>

#include "core/u_section.h"
#include "core/variables.h"
#include "core/u_fonpro.h"
#include "maps/u_carte.h"
#include "maps/variables.h"
#include "platform/messages.h"
#include "support/test_support.h"

using testsupport::Scratch;

namespace {

// World position of the map's origin. Map x is world x minus kLimX and map y is kLimY minus world
// y, so y grows southwards: world (600100, 4869900) becomes map (100, 100).
constexpr std::int32_t kLimX = 600000;
constexpr std::int32_t kLimY = 4870000;

// A year folder of a fresh application; the shared variables point at it.
struct Annee {
    Scratch dir;
    // The loaders take no folder argument: they read these globals, so an Annee must exist before
    // any MEMORISE call. The globals keep their values after the object is gone, and a second
    // Annee simply redirects them to its own folder.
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

// Holds just the fields that the tests vary. The two names are borrowed pointers, so their strings
// must outlive the call to sections(). The default situation '2' sets neither the slow lane flag
// ('1') nor the two-way flag ('3') on a node.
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

// Packs the records back to back in file order, with no header, giving the whole content of a
// sections.dat. Heights 100 and 101 and zone 31 are the same for every record, and the node tests
// expect exactly these values.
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
    // The road runs 1000 m south of the origin, hence map y 1000 at both ends. For x 100 and lg
    // 100 the map x goes from 100 to 200, the PK from 0.1 to 0.2 and the length is 0.1, in
    // kilometres; with width 6 the surface is 0.6.
    r.x1 = kLimX + x; r.x2 = kLimX + x + lg; r.y1 = r.y2 = kLimY - 1000;
    r.pk1 = x / 1000.0f; r.pk2 = (x + lg) / 1000.0f;
    r.longueur = lg / 1000.0; r.largeur = 6;
    r.pr = pr; r.abscisse = abscisse; r.sens = sens;
    return r;
}
// A PR point is a record of zero length whose two ends coincide, with abscissa 0. It has no
// direction of its own, which is why the bearing tests treat it apart.
Rec point_pr(const char* voie, std::int32_t x, std::int16_t pr, std::uint8_t sens = 0, const char* feuille = "01") {
    Rec r = est(voie, x, 0, pr, 0, sens, feuille);
    r.point_pr = 1;
    return r;
}

} // namespace

TEST(SegmentIgn, DecodeOctetParOctet) {
    // Four little-endian 32-bit coordinates followed by a 16-bit attribute, 18 bytes in all. The
    // first four bytes read 0x000F4240, which is 1000000; a reader that took the high byte first
    // would get a different number.
    const std::uint8_t b[18] = {0x40, 0x42, 0x0F, 0x00,  0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x80,
                                0x00, 0x01, 0x00, 0x00,  0xFF, 0xFF};
    const Tsegment_ign s = Tsegment_ign::decode(b);
    EXPECT_EQ(s.x1, 1000000);
    EXPECT_EQ(s.y1, -1);
    // The top bit must survive as a sign: the bytes 01 00 00 80 give -2147483647.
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
    // World coordinates again, little-endian. The first y, 40574a00, is 4872000, north of the
    // origin, so its map y is -2000. Points outside the map are kept with negative or very large
    // offsets, not dropped.
    const QByteArray cart = QByteArray::fromHex("c0270900" "40574a00" "c1270900" "3f574a00" "0700"
                                                "00000000" "00000000" "10270000" "10270000" "2c01");
    a.ecrit("fron_ign.kvt", fron);
    a.ecrit("CART_IGN.KVT", cart); // written by a Windows machine
    // A leftover node makes the size check below prove that loading empties the list first. Slot 1
    // receives fron_ign.kvt and slot 2 cart_ign.kvt.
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
    // One whole record of 18 bytes and five stray bytes. The loader must give one node, leave the
    // tail unread and keep the file at 23 bytes, while the absent fron_ign.kvt is created empty.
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
    // Two offsets at opposite bounds differ by 2 x (2^30 - 1) = 2147483646, one less than the
    // largest 32-bit value, so widths and heights computed from the nodes cannot overflow.
    constexpr std::int32_t borne = (1 << 30) - 1;
    // The signs of y are the reverse of those of x because map y is the origin minus the world
    // value: the smallest world y ends at the upper bound.
    EXPECT_EQ((std::array{n.x1, n.y1, n.x2, n.y2}), (std::array{-borne, borne, borne, -borne}));
}

TEST(MemoriseGps, NombresInvalidesRefusesEtSignales) {
    Annee a;
    // Installed before the load so that the warning is captured in shown instead of being put to a
    // user.
    msg::Scripted m;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Three sections of one sheet, so the surface of each of the first two uses the width of its
    // successor. A refused number counts as 0 in the sums, and the rest of its record is still
    // loaded.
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
    // The count is of records, not of numbers: the second record has both a bad PK and a bad width
    // but adds one, giving 2. A single message covers the whole file.
    EXPECT_TRUE(m.shown[0].text.startsWith("2 enregistrement(s) du fichier")) << m.shown[0].text.toStdString();
    EXPECT_TRUE(m.shown[0].text.contains("nombres invalides"));
}

TEST(MemoriseGps, NoeudsDeSection) {
    Annee a;
    Rec r1 = est("D1", 0, 100, 1, 0);
    r1.situation = '1';
    // Only the sheet changes here, not the road. The node must therefore keep road number 0, and
    // D2 on the third record is the one that moves it to 1.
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
        // Due east reads 100, a quarter turn counted in grads.
        EXPECT_FLOAT_EQ(n[i].gisement, 100.0f);
    }
    EXPECT_EQ((std::array{n[0].numero_voie, n[1].numero_voie, n[2].numero_voie}), (std::array<std::uint8_t, 3>{0, 0, 1}));
    // The situation code drives both flags: '1' marks the slow lane, '3' a two-way road, and the
    // default '2' of the third record neither.
    EXPECT_EQ((std::array{n[0].voie_lente, n[1].voie_lente, n[2].voie_lente}), (std::array<std::uint8_t, 3>{1, 0, 0}));
    EXPECT_EQ((std::array{n[0].bidirectionnelle, n[1].bidirectionnelle, n[2].bidirectionnelle}),
              (std::array<std::uint8_t, 3>{0, 1, 0}));
    EXPECT_EQ(n[2].sens, 1);
    EXPECT_FLOAT_EQ(n[1].pk_debut, 0.1f);
    EXPECT_FLOAT_EQ(n[1].pk_fin, 0.2f);
}

// A section's surface is its length times the mean of its own width and the next one's, provided
// the next is on the same road and sheet. Otherwise its own width is used alone. With widths 4, 6,
// 10 and lengths 0.5, 0.25, 1.0: 5 x 0.5 = 2.5, 8 x 0.25 = 2.0 and 10 x 1.0 = 10.0.
TEST(MemoriseGps, SurfacesMoyenneesDansUneFeuille) {
    struct Cas {
        const char* nom;
        std::vector<Rec> recs;
        std::vector<double> surfaces;
    };
    // Every record starts at the same place, since position plays no part in the surface; road,
    // sheet, width and length are what the cases vary.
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

// A new entry in the road list starts whenever the road or the sheet changes, while numero_voie
// advances on a change of road alone. Six records thus give four entries but three road numbers.
// Road AB after A shows that names are compared whole, not by prefix.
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

// The road number of a node is a single byte, so it wraps: road 255 keeps 255, road 256 becomes 0
// and road 257 becomes 1. Two distant roads can therefore share a number, and the number alone
// does not identify a road in a large year.
TEST(MemoriseGps, NumeroDeVoieSurHuitBits) {
    Annee a;
    std::vector<Rec> recs;
    std::vector<std::string> noms;
    // All names are stored before the first record is built, because Rec keeps the c_str()
    // pointers and a growing vector may move its strings.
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
    // The long and short ticks lie to the right of the direction of travel and the inner one to
    // the left. With map y pointing south, a road going east has its long tick at +y, one going
    // north at +x. Going from divide 50 to 2 cuts the outer ticks to a quarter, 500 to 125 and 300
    // to 75, while the inner one stays at 16.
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
        // Builds a record that covers from to from + lg metres along the direction (dx, dy),
        // starting at map point (5000, 5000). The same three records can so be laid out towards
        // any of the four compass points.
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
        // The PR point, the section that starts at abscissa 0 and one that starts at 400. Only the
        // abscissa 0 section opens a post, hence exactly one.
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
        // The post comes from record 1 but carries the index of the record before it. Road B's
        // first post in the closing-post test behaves alike: record 4 gives 3.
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

// The PR point in the middle has coincident ends, which would give a bearing of 0. It must show
// the 100 of the section before it instead, so that it lines up with its road.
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
    // The mixed cases tell whose direction is used. When A's closing post is made, the records of
    // B may already be next, and taking B's direction would turn 1000 into 0 in the first case and
    // 0 into 1000 in the second.
    const Cas cas[] = {
        {"Moins puis Plus", 1, 0, true, 1000},
        {"Plus puis Moins", 0, 1, true, 0},
        {"Moins puis Moins", 1, 1, true, 1000},
        {"Moins en fin de fichier", 1, 0, false, 1000},
        {"Plus en fin de fichier", 0, 0, false, 0},
    };
    for (const Cas& c : cas) {
        Annee a;
        // Road A opens with a PR point, gets post 9 from the section at abscissa 0, none from the
        // one at 600, and closes on PR 8. The expected 1000 metres are the 400 and 600 of its two
        // sections.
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
        // Two posts for each road present: 9 and 8 on A, then 3 and 4 on B.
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
        // The closing post stands at the end of the last section, x 1000, yet its PK is that
        // section's start, 400 m or 0.4, and not 1.0.
        EXPECT_FLOAT_EQ(fin.pk, 0.4f) << c.nom;
        EXPECT_EQ(fin.numero_enregistrement, 3) << c.nom;
        if (c.b_apres) {
            // Road B's own posts: its first post counts nothing of road A.
            EXPECT_EQ(liste_noeuds_pr[2].voie, "B") << c.nom;
            EXPECT_EQ(liste_noeuds_pr[2].numero_pr, 3) << c.nom;
            EXPECT_EQ(liste_noeuds_pr[2].numero_enregistrement, 3) << c.nom;
            EXPECT_EQ(liste_noeuds_pr[2].metres_cumules, 0) << c.nom;
            EXPECT_EQ(liste_noeuds_pr[3].numero_pr, 4) << c.nom;
            // In direction 1 the count is the 100 and 200 metres of B's two sections, starting
            // afresh at B's first post; in direction 0 it stays at 0.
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
    // Declaring b has moved the shared folder, so this load reads b's file. The single post
    // expected is A's; the two PR points of B give none.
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
        // Leftover nodes in all three lists, so that finding them empty proves they were cleared
        // even when there is nothing to read.
        liste_noeuds_sections.push_back({});
        liste_noeuds_voies.push_back({});
        liste_noeuds_pr.push_back({});
        std::vector<std::pair<std::int64_t, std::int64_t>> jauge;
        MEMORISE_DESSIN_GPS([&](std::int64_t p, std::int64_t t) { jauge.emplace_back(p, t); });
        EXPECT_TRUE(liste_noeuds_sections.empty()) << c.nom;
        EXPECT_TRUE(liste_noeuds_voies.empty()) << c.nom;
        EXPECT_TRUE(liste_noeuds_pr.empty()) << c.nom;
        // The gauge may be called or not when there are no records, but it must never report a
        // position beyond 0.
        for (auto [p, t] : jauge) EXPECT_EQ(p, 0) << c.nom;
        EXPECT_TRUE(QFileInfo::exists(a.chemin("sections.dat"))) << c.nom;
        EXPECT_TRUE(QFileInfo::exists(a.chemin("fichvoie.dat"))) << c.nom;
        EXPECT_EQ(QFileInfo(a.chemin("sections.dat")).size(), 0) << c.nom;
    }
}

TEST(MemoriseGps, FichvoieExistantNonTouche) {
    Annee a;
    // An existing road file under another case must be recognised. Creating a second one in lower
    // case would leave two competing files, which the last check can tell apart only on a
    // case-sensitive file system.
    a.ecrit("FICHVOIE.DAT", "A\r\n");
    a.ecrit("sections.dat", sections({est("A", 0, 100, 1, 5)}));
    MEMORISE_DESSIN_GPS();
    EXPECT_EQ(testsupport::readAll(a.chemin("FICHVOIE.DAT")), QByteArray("A\r\n"));
    EXPECT_FALSE(QFileInfo::exists(a.chemin("fichvoie.dat")));
}

TEST(MemoriseGps, EnregistrementIncompletLuJusquAuDernierEntier) {
    Annee a;
    QByteArray b = sections({est("A", 0, 100, 1, 5), est("A", 100, 100, 1, 105)});
    // Fifty bytes cannot make a record. They are left out of the total passed to the gauge, which
    // stays at 2, and reported in one message, while the file itself keeps them.
    b.append(QByteArray(50, 'x'));
    a.ecrit("sections.dat", b);
    msg::Scripted script;
    // Both start at -1 so that a gauge that was never called cannot pass for one that reported
    // something.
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
    // The section at abscissa 0 after the PR point gives the single post. Loading twice must leave
    // the same counts; lists that were appended to would hold double.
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
    // One full block and ten records more, so the reader must carry its record numbers over a
    // block boundary. The abscissa i x 10 + 1 is odd, and stays odd when narrowed to 16 bits, so
    // it is never 0.
    for (int i = 0; i < kBlocSections + 10; ++i) recs.push_back(est("A", i * 10, 10, 1, static_cast<std::int16_t>(i * 10 + 1)));
    a.ecrit("sections.dat", sections(recs));
    std::vector<std::int64_t> positions;
    MEMORISE_DESSIN_GPS([&](std::int64_t p, std::int64_t) { positions.push_back(p); });
    ASSERT_EQ(liste_noeuds_sections.size(), recs.size());
    EXPECT_EQ(liste_noeuds_sections.back().numero_enregistrement, kBlocSections + 9);
    EXPECT_EQ(liste_noeuds_sections.back().x1, (kBlocSections + 9) * 10);
    // Three reports in this order: 35, the end of the full block, then the total once the last ten
    // records are read.
    EXPECT_EQ(positions, (std::vector<std::int64_t>{35, kBlocSections, kBlocSections + 10}));
}

// A year big enough for the bearings to be worked out in several slices:
// every node keeps the bearing of its own ends, whatever slice it fell in.
TEST(MemoriseGps, GisementsDUneGrosseAnneeParTranches) {
    Annee a;
    std::vector<Rec> recs;
    // This count is prime, so it cannot be cut into several equal slices and the last one has to
    // be handled with its own bounds.
    const int n = 100003;
    recs.reserve(n);
    for (int i = 0; i < n; ++i) {
        Rec r = est("A", 0, 10, 1, 0);
        // Directions spread over the whole turn, different from one record to the next.
        r.x1 = kLimX + (i % 97) * 3;
        r.y1 = kLimY - 1000 - (i % 89) * 5;
        r.x2 = r.x1 + (i % 13) * 7 - 42;
        // The y difference is a multiple of 9 minus 44, which is never 0, so no record has
        // coincident ends and none needs to borrow a neighbour's bearing.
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
        // The expected value comes from the same gisement function, on map coordinates and
        // narrowed to float like the node. The comparison can thus be exact, and it checks which
        // ends each node was given rather than the formula.
        const float attendu = static_cast<float>(geo.gisement(recs[i].x1 - kLimX, kLimY - recs[i].y1,
                                                              recs[i].x2 - kLimX, kLimY - recs[i].y2));
        // Counted instead of checked one by one, so that a slicing error gives one failure and not
        // thousands.
        if (nd.gisement != attendu) ++differents;
    }
    EXPECT_EQ(differents, 0);
}

namespace {
// One 266-byte label record built by hand: x, y (int32), angle (int16), length byte, text, filler.
QByteArray etiquette(std::int32_t x, std::int32_t y, std::int16_t angle, const QByteArray& texte, char remplissage) {
    // The filler occupies every byte that is not set below, including those after the text. With
    // 'z' there, a reader that ignored the length byte would return more than the name.
    QByteArray b(266, remplissage);
    for (int i = 0; i < 4; ++i) {
        // The cast to unsigned makes the shifts well defined for negative values: -5 is written as
        // FB FF FF FF.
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
    // 28 characters here, 30 once "d)" is added in the record. The loader keeps the first 27, so
    // the node's text ends in "(Ga".
    const QByteArray long30 = "Saint-Hippolyte-du-Fort (Gar";
    // A single Latin-1 byte for the accented letter. The node must hold this same byte, without
    // conversion to UTF-8.
    const QByteArray accent = QByteArray("N\xEEmes");
    QByteArray voies = etiquette(600123, 4870456, -450, "D979", 'z') + etiquette(-5, 7, 3600, long30 + "d)", 0);
    voies += QByteArray(100, 'q'); // a piece of a record at the end
    a.ecrit("H_VOIE.DAT", voies);
    a.ecrit("h_commun.dat", etiquette(610000, 4860000, 0, accent, 0));

    liste_noeuds_textes[1].push_back({});
    // The arguments are the first and last kind to load: 2 is h_commun.dat and 3 is h_voie.dat.
    // Labels keep their world coordinates, 600123 and 4870456, unlike segments and sections, which
    // are shifted to the map's origin.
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
    // Slot 3 now has its two labels and this extra one. Loading kind 2 alone must empty slot 2,
    // whose file is now empty, and leave all three here.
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
    // An absent label file is created empty for each kind requested, as the other loaders do for
    // theirs.
    for (const char* nom : {"h_commun.dat", "h_voie.dat"}) {
        EXPECT_TRUE(QFileInfo::exists(a.chemin(nom))) << nom;
        EXPECT_EQ(QFileInfo(a.chemin(nom)).size(), 0) << nom;
    }
}
