// The sheet order: the list of a year's sheets with its gaps and link flags,
// the moves within a road, and the rewrite of sections.dat in the new order
// through the save's file steps, which never loses or doubles a record.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "aide_feuilles.h"
#include "core/u_fichier_sections.h"
#include "core/u_tri_feuilles.h"
#include "platform/clock.h"
#include "platform/fatal.h"
#include "platform/messages.h"

using namespace aide;
using testsupport::Scratch;

namespace {

// A sheet of `n` records of `pas` km, its ends placed at given points.
std::vector<Tsection> feuille_placee(const std::string& voie, const char* num, int n, double pas, std::int32_t x0, std::int32_t y0,
                                     std::int32_t x1, std::int32_t y1, std::uint8_t sens = 0) {
    auto f = feuille(voie, num, 0, n, pas);
    for (auto& s : f) s.sens = sens;
    f.front().x_debut = x0;
    f.front().y_debut = y0;
    f.back().x_fin = x1;
    f.back().y_fin = y1;
    return f;
}

GrilleTri grille_de(const std::vector<Tsection>& contenu) {
    Scratch s;
    const QString c = s.write("sections.dat", encode_sections(contenu));
    GrilleTri g;
    LectureFeuilles l = lit_feuilles(c);
    EXPECT_FALSE(l.erreur);
    g.remplit(std::move(l.entrees));
    return g;
}

std::vector<std::string> colonne(const GrilleTri& g, int c) {
    std::vector<std::string> r;
    for (int l = 1; l < g.lignes(); ++l) r.push_back(g.texte(l, c).toStdString());
    return r;
}

// ---- the list --------------------------------------------------------------------

struct CasEcart {
    const char* nom;
    std::int32_t dx, dy; // start of the second sheet from the end of the first
    const char* ecart;
    const char* lier;
};

class EcartDeuxFeuilles : public ::testing::TestWithParam<CasEcart> {};

TEST_P(EcartDeuxFeuilles, GapAndFlagFollowTheDistance) {
    const CasEcart& c = GetParam();
    const GrilleTri g = grille_de(concat({feuille_placee("A", "01", 2, 0.5, 0, 0, 1000, 500),
                                          feuille_placee("A", "02", 2, 0.5, 1000 + c.dx, 500 + c.dy, 3000, 0)}));
    ASSERT_EQ(g.feuilles(), 2);
    EXPECT_EQ(g.texte(2, 6).toStdString(), c.ecart);
    EXPECT_EQ(g.texte(2, 7).toStdString(), c.lier);
    // The first sheet of a road never shows a gap or a flag.
    EXPECT_EQ(g.texte(1, 6), "");
    EXPECT_EQ(g.texte(1, 7), "");
}

INSTANTIATE_TEST_SUITE_P(Distances, EcartDeuxFeuilles,
                         ::testing::Values(CasEcart{"coincident", 0, 0, "0", "O"}, CasEcart{"un_metre", 1, 0, "0", "O"},
                                           CasEcart{"quatre_et_demi", 4, 2, "4", "O"}, CasEcart{"cinq_et_un", 5, 1, "5", "N"},
                                           CasEcart{"dix_neuf", 19, 0, "19", "N"}, CasEcart{"vingt", 12, 16, "20", ""},
                                           CasEcart{"vingt_cinq", 15, 20, "25", ""}),
                         [](const auto& i) { return std::string(i.param.nom); });

TEST(ListeFeuilles, RowsCarryTheSheetEndsAndTheRoadNameOnce) {
    auto a1 = feuille_placee("A", "01", 2, 0.5, 0, 0, 1000, 0);
    a1.front().pr = 3;
    a1.front().abscisse_pr = 250;
    a1.back().pr = 4;
    a1.back().abscisse_pr = 100;
    a1.back().longueur = 0.5; // ends 500 m further
    auto a2 = feuille_placee("A", "02", 1, 1, 1000, 0, 2000, 0, 1);
    a2.back().pr = 5;
    a2.back().abscisse_pr = 900; // "Moins": ends 1000 m back
    const GrilleTri g = grille_de(concat({a1, a2, feuille_placee("B", "07", 1, 1, 0, 0, 0, 0)}));
    ASSERT_EQ(g.feuilles(), 3);
    EXPECT_EQ(colonne(g, 0), (std::vector<std::string>{"A", "", "B"}));
    EXPECT_EQ(colonne(g, 1), (std::vector<std::string>{"01", "02", "07"}));
    EXPECT_EQ(colonne(g, 2), (std::vector<std::string>{"3", "5", "0"}));
    EXPECT_EQ(colonne(g, 3), (std::vector<std::string>{"250", "900", "0"}));
    EXPECT_EQ(colonne(g, 4), (std::vector<std::string>{"4", "5", "0"}));
    EXPECT_EQ(colonne(g, 5), (std::vector<std::string>{"600", "-100", "1000"}));
    EXPECT_EQ(colonne(g, 9), (std::vector<std::string>{"Plus", "Moins", "Plus"}));
    // A direction that changes within a road is doubtful; across roads it is not.
    EXPECT_FALSE(g.sens_douteux(1));
    EXPECT_TRUE(g.sens_douteux(2));
    EXPECT_FALSE(g.sens_douteux(3));
    // Each entry keeps its key and range.
    EXPECT_EQ(g.entree(2).voie, "A");
    EXPECT_EQ(g.entree(2).numero, "02");
    EXPECT_EQ(g.entree(2).premier, 2);
    EXPECT_EQ(g.entree(2).nombre, 1);
    EXPECT_EQ(g.entree(3).numero_voie, 1);
    EXPECT_EQ(g.entree(3).debut_voie, 3);
}

TEST(ListeFeuilles, AnEmptyYearListsNothing) {
    const GrilleTri g = grille_de({});
    EXPECT_EQ(g.lignes(), 1);
    EXPECT_EQ(g.texte(0, 0), "Voie");
    EXPECT_FALSE(g.peut_monter(1));
    EXPECT_FALSE(g.peut_descendre(0));
    EXPECT_TRUE(ordre_de(g).empty());
}

TEST(ListeFeuilles, MoreThanTheListHoldsIsRefused) {
    EXPECT_EQ(refus_nombre_feuilles(800), "");
    EXPECT_TRUE(refus_nombre_feuilles(801).contains("801 feuilles"));
}

// ---- moves ------------------------------------------------------------------------------

// Road A of three sheets laid end to end, road B of one.
std::vector<Tsection> trois_feuilles() {
    return concat({feuille_placee("A", "01", 1, 1, 0, 0, 1000, 0), feuille_placee("A", "02", 1, 1, 1000, 0, 2000, 0),
                   feuille_placee("A", "03", 1, 1, 2000, 0, 3000, 0), feuille_placee("B", "01", 1, 1, 0, 0, 10, 0)});
}

TEST(ListeFeuilles, ArrowsStayWithinTheRoad) {
    const GrilleTri g = grille_de(trois_feuilles());
    struct {
        int ligne;
        bool haut, bas;
    } cas[] = {{1, false, true}, {2, true, true}, {3, true, false}, {4, false, false}};
    for (const auto& c : cas) {
        EXPECT_EQ(g.peut_monter(c.ligne), c.haut) << c.ligne;
        EXPECT_EQ(g.peut_descendre(c.ligne), c.bas) << c.ligne;
    }
}

TEST(ListeFeuilles, TheRoadNameMovesWithTheTopSheetAndItsGapIsCleared) {
    GrilleTri g = grille_de(trois_feuilles());
    ASSERT_TRUE(g.monte(2)); // sheet 02 to the top of road A
    EXPECT_EQ(colonne(g, 0), (std::vector<std::string>{"A", "", "", "B"}));
    EXPECT_EQ(colonne(g, 1), (std::vector<std::string>{"02", "01", "03", "01"}));
    // The new top row shows nothing; the old top sheet now follows 02,
    // whose end is 1000 m from its start: no link.
    EXPECT_EQ(g.texte(1, 6), "");
    EXPECT_EQ(g.texte(1, 7), "");
    EXPECT_EQ(g.texte(2, 6), "2000");
    EXPECT_EQ(g.texte(2, 7), "");
    EXPECT_FALSE(g.liee(1));
    // Sheet 03 now follows 01: 1000 m.
    EXPECT_EQ(g.texte(3, 6), "1000");
    EXPECT_FALSE(g.touche(1, 'N'));
    // Down from the top row moves the name to the road's new top row.
    ASSERT_TRUE(g.descend(1));
    EXPECT_EQ(colonne(g, 0), (std::vector<std::string>{"A", "", "", "B"}));
    EXPECT_EQ(colonne(g, 1), (std::vector<std::string>{"01", "02", "03", "01"}));
    EXPECT_EQ(g.texte(1, 7), "");
    // Back in order, the gaps are small again: a flag that was not "O" becomes "N".
    EXPECT_EQ(g.texte(2, 6), "0");
    EXPECT_EQ(g.texte(2, 7), "N");
    EXPECT_EQ(g.texte(3, 7), "N");
    EXPECT_FALSE(g.descend(3));
    EXPECT_FALSE(g.monte(4));
}

TEST(ListeFeuilles, FlagKeys) {
    GrilleTri g = grille_de(trois_feuilles());
    ASSERT_EQ(g.texte(2, 7), "O");
    EXPECT_TRUE(g.touche(2, 'n'));
    EXPECT_EQ(g.texte(2, 7), "N");
    EXPECT_FALSE(g.touche(2, 'N'));
    EXPECT_TRUE(g.touche(2, 'O'));
    EXPECT_EQ(g.texte(2, 7), "O");
    EXPECT_FALSE(g.touche(2, 'x'));
}

// ---- drawing -----------------------------------------------------------------------------

TEST(ListeFeuilles, BracketsJoinLinkedSheetsAndADoubtfulDirectionIsRed) {
    // A: 01, 02 linked, 03 linked; 04 in the other direction, 40 m away.
    const GrilleTri g = grille_de(concat({feuille_placee("A", "01", 1, 1, 0, 0, 1000, 0), feuille_placee("A", "02", 1, 1, 1000, 0, 2000, 0),
                                          feuille_placee("A", "03", 1, 1, 2000, 0, 3000, 0),
                                          feuille_placee("A", "04", 1, 1, 3040, 0, 4000, 0, 1)}));
    ASSERT_EQ(colonne(g, 7), (std::vector<std::string>{"", "O", "O", ""}));
    const int H = 20, W = 38;
    QImage image(W, H * 5, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int l = 0; l <= 4; ++l) dessine_cellule_tri(p, QRect(0, l * H, W, H), g, l, 8);
    p.end();
    const QRgb vert = QColor(0, 128, 0).rgb();
    auto px = [&](int x, int y) { return image.pixel(x, y); };
    // Row 1 starts the chain: a tick and a line down to its bottom.
    EXPECT_EQ(px(10, H + 10), vert);
    EXPECT_EQ(px(20, H + 15), vert);
    EXPECT_NE(px(20, H + 5), vert);
    // Row 2 ("O", followed by "O"): joined above and below.
    EXPECT_EQ(px(20, 2 * H + 2), vert);
    EXPECT_EQ(px(20, 2 * H + 18), vert);
    EXPECT_EQ(px(10, 2 * H + 10), vert);
    // Row 3 ("O", last of the chain): joined above only.
    EXPECT_EQ(px(20, 3 * H + 2), vert);
    EXPECT_NE(px(20, 3 * H + 15), vert);
    // Row 4 (blank, nothing follows): nothing.
    for (int y = 4 * H; y < 5 * H; ++y)
        for (int x = 0; x < W; ++x) ASSERT_NE(px(x, y), vert) << x << "," << y;

    QImage sens(47, H, QImage::Format_RGB32);
    sens.fill(Qt::white);
    QPainter q(&sens);
    dessine_cellule_tri(q, QRect(0, 0, 47, H), g, 4, 9);
    q.end();
    EXPECT_EQ(sens.pixel(45, 1), QColor(Qt::red).rgb());
    EXPECT_TRUE(g.sens_douteux(4));
    EXPECT_FALSE(g.sens_douteux(3));
}

// ---- the rewrite -------------------------------------------------------------------------

// File steps that fail at one chosen step.
class FichiersEnPanne : public FichiersSauvegarde {
public:
    std::string etape;
    int ecriture_en_panne = 0; // 1-based write that fails
    int ecritures = 0;
    bool ferme_sections() override { return etape != "21" && FichiersSauvegarde::ferme_sections(); }
    QString copie_sauvegarde(const QString& c) override { return etape == "copie" ? QString() : FichiersSauvegarde::copie_sauvegarde(c); }
    bool cree_destination(const QString& c) override { return etape != "1" && FichiersSauvegarde::cree_destination(c); }
    bool ouvre_source(const QString& c) override { return etape != "2" && FichiersSauvegarde::ouvre_source(c); }
    std::int64_t lit(std::uint8_t* t, std::int64_t n) override { return etape == "20" ? -1 : FichiersSauvegarde::lit(t, n); }
    bool ecrit(const std::uint8_t* o, std::int64_t n) override {
        return ++ecritures != ecriture_en_panne && FichiersSauvegarde::ecrit(o, n);
    }
    bool ferme_source() override { return etape != "12" && FichiersSauvegarde::ferme_source(); }
    bool remplace_sections() override { return etape != "11" && FichiersSauvegarde::remplace_sections(); }
    QString trace_en_panne; // file name of the trace whose replacement fails
    bool remplace_trace(const QString& de, const QString& vers) override {
        return QFileInfo(vers).fileName() != trace_en_panne && FichiersSauvegarde::remplace_trace(de, vers);
    }
};

// The trace operations on test points, whose shift of one chosen trace fails.
class TracesEnPanne : public TracesDePoints<PointEssai> {
public:
    QString en_panne; // file name of the trace that cannot be shifted
    bool decale(const QString& ancienne, const QString& nouvelle, double debut_km) override {
        return QFileInfo(ancienne).fileName() != en_panne && TracesDePoints<PointEssai>::decale(ancienne, nouvelle, debut_km);
    }
};

// The records with what the rewrite may change masked: the PKs, and the
// start point of a sheet's first record (and of a PR point's end and of
// the next record's start), which a link moves.
std::vector<std::string> masques(const QByteArray& contenu) {
    std::vector<Tsection> s = decode_sections(contenu);
    std::vector<std::string> r;
    for (size_t i = 0; i < s.size(); ++i) {
        Tsection t = s[i];
        t.pk_debut = 0;
        t.pk_fin = 0;
        const bool premier = i == 0 || s[i - 1].voie != t.voie || s[i - 1].numero_feuille != t.numero_feuille;
        const bool apres_pr = !premier && s[i - 1].point_pr == 1 && s[i - 1].longueur == 0 &&
                              (i < 2 || s[i - 2].voie != t.voie || s[i - 2].numero_feuille != t.numero_feuille);
        if (premier || apres_pr) t.x_debut = t.y_debut = t.z_debut = 0;
        if (premier && t.point_pr == 1 && t.longueur == 0) t.x_fin = t.y_fin = t.z_fin = 0;
        const auto b = t.bytes();
        r.emplace_back(b.begin(), b.end());
    }
    std::sort(r.begin(), r.end());
    return r;
}

class TriSauvegarde : public ::testing::Test {
protected:
    void ecrit(const std::vector<Tsection>& contenu) {
        chemin = annee(scratch, encode_sections(contenu));
        ouvre_fichier_sections(fichier_sections);
    }
    void TearDown() override { fichier_sections.close(); }
    GrilleTri grille() {
        GrilleTri g;
        LectureFeuilles l = lit_feuilles(chemin);
        EXPECT_FALSE(l.erreur);
        g.remplit(std::move(l.entrees));
        return g;
    }
    // Saves, then checks that nothing was lost and the order holds.
    QByteArray sauve(const GrilleTri& g) {
        const QByteArray avant = testsupport::readAll(chemin);
        EXPECT_TRUE(sauvegarde_tri(chemin, ordre_de(g), nullptr, {}, &fichier_sections));
        EXPECT_TRUE(fichier_sections.isOpen());
        const QByteArray apres = testsupport::readAll(chemin);
        EXPECT_EQ(masques(apres), masques(avant));
        EXPECT_EQ(defauts(apres), "");
        return apres;
    }
    Scratch scratch;
    clk::Fake horloge;
    msg::Scripted messages;
    QString chemin;
};

TEST_F(TriSauvegarde, SheetsSavedInTheNewOrderChainTheirPks) {
    auto a1 = feuille("A", "01", 0, 3, 0.4);  // 1.2 km
    auto a2 = feuille("A", "02", 1.2, 2, 0.4); // 0.8 km
    ecrit(concat({a1, a2, feuille("B", "01", 0, 1)}));
    GrilleTri g = grille();
    ASSERT_TRUE(g.monte(2));
    const std::vector<Tsection> s = decode_sections(sauve(g));
    EXPECT_EQ(feuilles_de(encode_sections(s)), (std::vector<std::string>{"A/02:2", "A/01:3", "B/01:1"}));
    const float pk[][2] = {{0, 0.4f}, {0.4f, 0.8f}, {0.8f, 1.2f}, {1.2f, 1.6f}, {1.6f, 2.0f}, {0, 1}};
    for (size_t i = 0; i < s.size(); ++i) {
        EXPECT_NEAR(s[i].pk_debut, pk[i][0], 1e-5) << i;
        EXPECT_NEAR(s[i].pk_fin, pk[i][1], 1e-5) << i;
    }
    EXPECT_EQ(messages.shown.size(), 0u);
}

TEST_F(TriSauvegarde, ALinkedSheetStartsAtTheEndOfTheSheetAbove) {
    auto a1 = feuille_placee("A", "01", 2, 0.5, 0, 0, 1000, 7);
    a1.back().z_fin = 33;
    auto a2 = feuille_placee("A", "02", 3, 0.5, 1004, 10, 2500, 0); // 5 m away: "N"
    a2[0].point_pr = 1;
    a2[0].longueur = 0;
    a2[0].x_fin = 1004;
    auto a3 = feuille_placee("A", "03", 1, 1, 2500, 0, 3500, 0);
    ecrit(concat({a1, a2, a3}));
    GrilleTri g = grille();
    ASSERT_EQ(colonne(g, 7), (std::vector<std::string>{"", "N", "O"}));
    ASSERT_TRUE(g.touche(2, 'O'));
    const std::vector<Tsection> s = decode_sections(sauve(g));
    ASSERT_EQ(s.size(), 6u);
    // The PR point takes the end point on its start and end, the next record on its start.
    EXPECT_EQ((std::vector<std::int32_t>{s[2].x_debut, s[2].y_debut, s[2].z_debut, s[2].x_fin, s[2].y_fin, s[2].z_fin}),
              (std::vector<std::int32_t>{1000, 7, 33, 1000, 7, 33}));
    EXPECT_EQ((std::vector<std::int32_t>{s[3].x_debut, s[3].y_debut, s[3].z_debut}), (std::vector<std::int32_t>{1000, 7, 33}));
    EXPECT_EQ(s[4].x_fin, 2500); // the rest of the sheet as it was
    EXPECT_EQ(s[5].x_debut, 2500);
}

TEST_F(TriSauvegarde, TheFirstSheetOfARoadIsNeverLinked) {
    // B/01 starts 2 m from the end of A/01 but belongs to another road;
    // A/02, moved to the top, keeps its own start.
    ecrit(concat({feuille_placee("A", "01", 1, 1, 0, 0, 1000, 0), feuille_placee("A", "02", 1, 1, 1002, 0, 2000, 0),
                  feuille_placee("B", "01", 1, 1, 2002, 0, 3000, 0)}));
    GrilleTri g = grille();
    ASSERT_TRUE(g.monte(2));
    std::vector<EtapeTri> o = ordre_de(g);
    for (auto& e : o) e.lier = true; // even when asked
    ASSERT_TRUE(sauvegarde_tri(chemin, o));
    const std::vector<Tsection> s = decode_sections(testsupport::readAll(chemin));
    EXPECT_EQ(s[0].x_debut, 1002);
    EXPECT_EQ(s[1].x_debut, 2000); // linked to A/02's end
    EXPECT_EQ(s[2].x_debut, 2002);
}

TEST_F(TriSauvegarde, AnEmptyYearStaysEmpty) {
    ecrit({});
    EXPECT_EQ(sauve(grille()), QByteArray());
}

// The road list of the sheets dialog (fichvoie.dat) plays no part: a list
// missing a road, holding an extra one or a name in lower case leaves every
// sheet written once.
TEST_F(TriSauvegarde, StaleRoadListsStillWriteEverySheetOnce) {
    const char* listes[] = {"A\r\n", "A\r\nB\r\nC\r\nZZ\r\n", "a\r\nb\r\n"};
    for (const char* l : listes) {
        ecrit(concat({feuille("A", "01", 0, 2), feuille("A", "02", 2, 1), feuille("B", "01", 0, 3)}));
        scratch.write("2024/fichvoie.dat", l);
        GrilleTri g = grille();
        ASSERT_TRUE(g.descend(1));
        EXPECT_EQ(feuilles_de(sauve(g)), (std::vector<std::string>{"A/02:1", "A/01:2", "B/01:3"})) << l;
        fichier_sections.close();
    }
}

TEST_F(TriSauvegarde, AListThatNoLongerMatchesTheFileIsRefusedAndTheFileKept) {
    ecrit(concat({feuille("A", "01", 0, 2), feuille("A", "02", 2, 1), feuille("B", "01", 0, 3)}));
    const GrilleTri g = grille();
    struct Cas {
        const char* nom;
        std::function<void(std::vector<EtapeTri>&)> abime;
        const char* message;
    } cas[] = {
        {"feuille_en_double", [](auto& o) { o[1] = o[0]; }, "deux fois"},
        {"feuille_manquante", [](auto& o) { o.pop_back(); }, "ne couvre plus"},
        {"autre_cle", [](auto& o) { o[1].entree.numero = "03"; }, "a changé"},
    };
    for (const Cas& c : cas) {
        std::vector<EtapeTri> o = ordre_de(g);
        c.abime(o);
        const QByteArray avant = testsupport::readAll(chemin);
        msg::Scripted m;
        EXPECT_FALSE(sauvegarde_tri(chemin, o)) << c.nom;
        EXPECT_EQ(testsupport::readAll(chemin), avant) << c.nom;
        EXPECT_TRUE(m.saw(c.message)) << c.nom;
        EXPECT_TRUE(m.saw("laissé tel quel")) << c.nom;
    }
    // The file rewritten by another save since the list was read.
    testsupport::writeAll(chemin, encode_sections(concat({feuille("A", "01", 0, 1), feuille("A", "02", 1, 2), feuille("B", "01", 0, 3)})));
    const QByteArray avant = testsupport::readAll(chemin);
    msg::Scripted m;
    EXPECT_FALSE(sauvegarde_tri(chemin, ordre_de(g)));
    EXPECT_EQ(testsupport::readAll(chemin), avant);
}

TEST_F(TriSauvegarde, ALengthThatIsNotANumberIsRefusedBeforeItSpreadsAlongTheRoad) {
    auto a2 = feuille("A", "02", 2, 2);
    a2[1].longueur = std::nan("");
    ecrit(concat({feuille("A", "01", 0, 2), a2, feuille("A", "03", 4, 1)}));
    const QByteArray avant = testsupport::readAll(chemin);
    EXPECT_FALSE(sauvegarde_tri(chemin, ordre_de(grille())));
    EXPECT_EQ(testsupport::readAll(chemin), avant);
    EXPECT_TRUE(messages.saw("Longueur illisible dans la feuille A 02 (enregistrement 4)"));
}

struct CasPanneTri {
    const char* code;
    const char* etape;
    int ecriture;
};

class PanneTri : public TriSauvegarde, public ::testing::WithParamInterface<CasPanneTri> {};

TEST_P(PanneTri, StopsWithTheStepCodeAndLeavesSectionsDatAndTheTracesWhole) {
    const CasPanneTri& c = GetParam();
    ecrit(concat({feuille("A", "01", 0, 2), feuille("A", "02", 2, 1), feuille("B", "01", 0, 3)}));
    // Both sheets of A move: their traces are shifted before sections.dat is replaced.
    const QByteArray trace1 = octets_point(1, 2, 1, '1', 0) + octets_point(3, 4, 1, '1', 2000);
    const QByteArray trace2 = octets_point(5, 6, 1, '1', 2000) + octets_point(7, 8, 1, '1', 3000);
    scratch.write("2024/levesGPS/A_01.gps", trace1);
    scratch.write("2024/levesGPS/A_02.gps", trace2);
    const QByteArray avant = testsupport::readAll(chemin);
    GrilleTri g = grille();
    ASSERT_TRUE(g.monte(2));
    FichiersEnPanne f;
    f.etape = c.etape;
    f.ecriture_en_panne = c.ecriture;
    TracesEnPanne traces;
    fatal::Catch arret;
    try {
        sauvegarde_tri(chemin, ordre_de(g), &f, {}, nullptr, &traces);
        FAIL() << "no stop";
    } catch (const fatal::Stopped& s) {
        EXPECT_EQ(s.message, QStringLiteral("Erreur physique sur disque:") + c.code +
                                 "\rPar sécurité programme arrêté\rDernière modification non enregistrée");
    }
    EXPECT_EQ(testsupport::readAll(chemin), avant);
    EXPECT_EQ(QDir(scratch.file("2024/levesGPS")).entryList(QDir::Files), (QStringList{"A_01.gps", "A_02.gps"}));
    EXPECT_EQ(testsupport::readAll(scratch.file("2024/levesGPS/A_01.gps")), trace1);
    EXPECT_EQ(testsupport::readAll(scratch.file("2024/levesGPS/A_02.gps")), trace2);
}

INSTANTIATE_TEST_SUITE_P(Etapes, PanneTri,
                         ::testing::Values(CasPanneTri{"21", "21", 0}, CasPanneTri{"1", "1", 0}, CasPanneTri{"2", "2", 0},
                                           CasPanneTri{"20", "20", 0}, CasPanneTri{"5", "", 1}, CasPanneTri{"5", "", 3},
                                           CasPanneTri{"12", "12", 0}, CasPanneTri{"11", "11", 0}),
                         [](const auto& i) { return std::string("code_") + i.param.code + "_" + std::to_string(i.index); });

TEST_F(TriSauvegarde, NoBackupNoRewrite) {
    ecrit(concat({feuille("A", "01", 0, 2), feuille("A", "02", 2, 1)}));
    const QByteArray avant = testsupport::readAll(chemin);
    GrilleTri g = grille();
    ASSERT_TRUE(g.monte(2));
    FichiersEnPanne f;
    f.etape = "copie";
    EXPECT_FALSE(sauvegarde_tri(chemin, ordre_de(g), &f));
    EXPECT_EQ(f.ecritures, 0);
    EXPECT_EQ(testsupport::readAll(chemin), avant);
    EXPECT_TRUE(messages.saw("Copie de sauvegarde"));
}

TEST_F(TriSauvegarde, TheBackupHoldsTheOldFile) {
    ecrit(concat({feuille("A", "01", 0, 2), feuille("A", "02", 2, 1)}));
    const QByteArray avant = testsupport::readAll(chemin);
    GrilleTri g = grille();
    ASSERT_TRUE(g.monte(2));
    sauve(g);
    EXPECT_EQ(testsupport::readAll(scratch.file("2024/temposec.ba1")), avant);
    EXPECT_NE(testsupport::readAll(chemin), avant);
}

// ---- the traces --------------------------------------------------------------------------

// Road A of four sheets laid end to end (1 km records): 01 at 0-3 km, 02 at
// 3-6, 03 at 6-9, 04 at 9-10. Road B: 01 of thirty records of 100 m, whose
// PKs chained again in 32-bit floats end a hair before 3 km, and 02 from
// 3 km. Traces for all but A/04, the one of A/02 spelt in other cases as a
// Windows folder may hold it.
struct TraceEssai {
    const char* fichier;
    std::vector<float> distances;
};
const TraceEssai kTracesEssai[] = {
    {"A_01.gps", {0, 1500.5f, 3000}},
    {"a_02.GPS", {3000, 3750.25f, 4999.75f, 6000}},
    {"A_03.gps", {6000, 7250.25f, 9000}},
    {"B_01.gps", {0, 2000}},
    {"B_02.gps", {3000, 4000}},
};

// A trace's points, each with its own position, precision and fix quality.
QByteArray octets_trace(const std::vector<float>& distances, float decalage = 0) {
    QByteArray o;
    for (size_t i = 0; i < distances.size(); ++i) {
        const auto k = static_cast<std::int32_t>(i);
        o += octets_point(600000 + 7 * k, -4800000 - 3 * k, 0.7f + 0.1f * static_cast<float>(i), i % 2 ? '2' : '1',
                          distances[i] + decalage);
    }
    return o;
}

class TriTraces : public TriSauvegarde {
protected:
    void SetUp() override {
        auto b1 = feuille("B", "01", 0, 30, 0.1);
        for (Tsection& r : b1) r.longueur = 0.1;
        ecrit(concat({feuille("A", "01", 0, 3), feuille("A", "02", 3, 3), feuille("A", "03", 6, 3), feuille("A", "04", 9, 1), b1,
                      feuille("B", "02", 3, 1)}));
        for (const TraceEssai& t : kTracesEssai) scratch.write(QStringLiteral("2024/levesGPS/") + t.fichier, octets_trace(t.distances));
    }
    // A/02 moved to the end of its road: A/01 stays at 0, A/03 comes to
    // 3-6 km, A/04 to 6-7 and A/02 to 7-10; road B stays.
    std::vector<EtapeTri> ordre_deplace() {
        GrilleTri g = grille();
        EXPECT_TRUE(g.descend(2));
        EXPECT_TRUE(g.descend(3));
        EXPECT_EQ(colonne(g, 1), (std::vector<std::string>{"01", "03", "04", "02", "01", "02"}));
        return ordre_de(g);
    }
    QByteArray trace(const char* fichier) const { return testsupport::readAll(scratch.file(QStringLiteral("2024/levesGPS/") + fichier)); }
    QStringList fichiers_traces() const { return QDir(scratch.file("2024/levesGPS")).entryList(QDir::Files, QDir::Name); }
    QByteArray trace_essai(const char* fichier, float decalage = 0) const {
        for (const TraceEssai& t : kTracesEssai)
            if (QLatin1String(t.fichier) == QLatin1String(fichier)) return octets_trace(t.distances, decalage);
        ADD_FAILURE() << fichier;
        return {};
    }
};

// A sheet that moves takes its trace along, shifted to its new start in
// the distance field alone; a sheet that stays keeps its trace byte for
// byte; a sheet without a trace gets none.
TEST_F(TriTraces, AMovedSheetTakesItsTraceAlongAndTheOthersKeepTheirs) {
    TracesDePoints<PointEssai> traces;
    ASSERT_TRUE(sauvegarde_tri(chemin, ordre_deplace(), nullptr, {}, &fichier_sections, &traces));
    EXPECT_TRUE(messages.shown.empty());
    const QByteArray apres = testsupport::readAll(chemin);
    EXPECT_EQ(feuilles_de(apres), (std::vector<std::string>{"A/01:3", "A/03:3", "A/04:1", "A/02:3", "B/01:30", "B/02:1"}));
    // B/02 now starts a hair before 3 km: the same metre.
    const Tsection b2 = decode_sections(apres).back();
    ASSERT_NE(b2.pk_debut, 3.0f);
    ASSERT_EQ(metres_pk(b2.pk_debut), 3000);
    struct Attendu {
        const char* fichier;
        float decalage;
    } attendus[] = {{"A_01.gps", 0}, {"a_02.GPS", 4000}, {"A_03.gps", -3000}, {"B_01.gps", 0}, {"B_02.gps", 0}};
    for (const Attendu& a : attendus) EXPECT_EQ(trace(a.fichier), trace_essai(a.fichier, a.decalage)) << a.fichier;
    // Each trace under its own name; nothing left aside.
    EXPECT_EQ(fichiers_traces(), (QStringList{"A_01.gps", "A_03.gps", "B_01.gps", "B_02.gps", "a_02.GPS"}));
}

// A trace that cannot be shifted before sections.dat is replaced leaves
// the order unsaved and every file as it was; one that cannot take its
// place afterwards keeps its old trace whole, the shifted one beside it.
// Either way the operator is told which trace.
TEST_F(TriTraces, ATraceThatCannotFollowIsTold) {
    const QByteArray avant = testsupport::readAll(chemin);
    const QString a02 = QDir::toNativeSeparators(scratch.file("2024/levesGPS/a_02.GPS"));
    const QString a02_attente = QDir::toNativeSeparators(scratch.file("2024/levesGPS/A_02.gpn"));
    struct Cas {
        const char* nom;
        bool decale_en_panne; // else its replacement fails
        bool enregistre;
        QStringList messages;
        QStringList fichiers;
        float decalage_a03;
    } cas[] = {
        {"decalage", true, false,
         {"Trace GPS " + a02 + " non décalée\rTri non enregistré, fichier des sections et traces laissés tels quels"},
         {"A_01.gps", "A_03.gps", "B_01.gps", "B_02.gps", "a_02.GPS"},
         0},
        {"remplacement", false, true,
         {"Tri enregistré, mais ces traces GPS n'ont pas pu être remplacées et gardent leurs anciennes distances :\r" + a02 +
          " (trace décalée gardée dans " + a02_attente + ")\rPour remettre une trace sur sa feuille, renommer sa trace décalée (.gpn) en .gps"},
         {"A_01.gps", "A_02.gpn", "A_03.gps", "B_01.gps", "B_02.gps", "a_02.GPS"},
         -3000},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        fichier_sections.close();
        SetUp();
        msg::Scripted m;
        TracesEnPanne traces;
        FichiersEnPanne f;
        (c.decale_en_panne ? traces.en_panne : f.trace_en_panne) = "a_02.GPS";
        EXPECT_EQ(sauvegarde_tri(chemin, ordre_deplace(), &f, {}, &fichier_sections, &traces), c.enregistre);
        EXPECT_EQ(m.texts(), c.messages);
        EXPECT_TRUE(fichier_sections.isOpen());
        EXPECT_EQ(testsupport::readAll(chemin) == avant, !c.enregistre);
        EXPECT_EQ(fichiers_traces(), c.fichiers);
        EXPECT_EQ(trace("a_02.GPS"), trace_essai("a_02.GPS"));
        EXPECT_EQ(trace("A_03.gps"), trace_essai("A_03.gps", c.decalage_a03));
        EXPECT_EQ(trace("A_01.gps"), trace_essai("A_01.gps"));
        if (!c.enregistre) continue;
        EXPECT_EQ(trace("A_02.gpn"), trace_essai("a_02.GPS", 4000));
        QFile::remove(scratch.file("2024/levesGPS/A_02.gpn"));
    }
}

// The list's window on the usable area of a screen: its frame from the
// area's top to its bottom, centred across; room for a title bar and a
// border is kept while the frame is not known.
TEST(ListeFeuilles, WindowStandsWholeOnTheUsableArea) {
    struct Cas {
        QRect zone;
        QMargins cadre;
        QRect dedans; // the window inside its frame
    };
    const Cas cas[] = {
        {{0, 0, 1024, 768}, {}, {192, 36, 640, 724}},
        {{0, 0, 1280, 800}, {}, {320, 36, 640, 756}},
        {{0, 0, 1024, 768}, {1, 20, 1, 5}, {192, 20, 640, 743}},
        {{0, 0, 1280, 800}, {1, 20, 1, 5}, {320, 20, 640, 775}},
        // A panel along the top of the screen.
        {{0, 30, 1024, 738}, {1, 20, 1, 5}, {192, 50, 640, 713}},
        {{100, 0, 800, 600}, {2, 2, 2, 2}, {180, 2, 640, 596}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(QString("%1x%2+%3+%4").arg(c.zone.width()).arg(c.zone.height()).arg(c.zone.left()).arg(c.zone.top()).toStdString());
        const QRect dedans = place_liste_feuilles(c.zone, 640, c.cadre);
        EXPECT_EQ(dedans, c.dedans);
        // With an openbox frame (its title bar 20 pixels high) when not known.
        const QRect cadre = dedans.marginsAdded(c.cadre.isNull() ? QMargins(1, 20, 1, 5) : c.cadre);
        EXPECT_TRUE(c.zone.contains(cadre));
        if (!c.cadre.isNull()) {
            EXPECT_EQ(cadre.top(), c.zone.top());
            EXPECT_EQ(cadre.bottom(), c.zone.bottom());
        }
    }
}

} // namespace
