// The general map: query colours, runs of touching sections, layers, the
// outside fill, the gauge, picking and the road list.
#include <gtest/gtest.h>

#include "aide_carte.h"
#include "aide_remplissage.h"

#include <QDir>
#include <algorithm>
#include <random>

#include "core/u_libelles.h"
#include "core/variables.h"
#include "maps/u_carte_generale.h"
#include "maps/u_couleurs.h"
#include "maps/variables.h"
#include "support/test_support.h"

using testsupport::Scratch;

namespace {

// Draws small maps from hand-made or generated node lists, then checks chosen pixels or compares
// whole pictures. The lists, frame, palette and query settings are globals, so most tests build a
// Carte first, which resets them, and fill the lists afterwards. The drawing code reads those
// globals and paints a QImage, either through a Canevas or directly, in bands. Both forms, and the
// slow redraw in carte_longue, must agree on the whole picture.
constexpr TColor kArgent = 0xC0C0C0;
constexpr TColor kBlanc = 0xFFFFFF;

// A QImage built from a size alone holds undefined pixels, so it is filled here: white then means
// that nothing was drawn.
QImage image(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}
// Turns Qt's pixel into a TColor, whose low byte is red: pure red reads as 0x0000FF and pure blue
// as 0xFF0000. Expected values must be written in that order.
TColor at(const QImage& img, int x, int y) { return tcolor_de(img.pixel(x, y)); }

// Colour and thickness are cut to one byte, so they must stay within 0 to 255. numero stays 0
// unless a test has to tell the records apart.
Tnoeud_section noeud(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, int couleur, int epaisseur = 3,
                     std::int32_t numero = 0) {
    Tnoeud_section n;
    n.x1 = x1; n.y1 = y1; n.x2 = x2; n.y2 = y2;
    n.couleur = static_cast<std::uint8_t>(couleur);
    n.epaisseur = static_cast<std::uint8_t>(epaisseur);
    n.numero_enregistrement = numero;
    return n;
}

// vide_carte also clears the unit flags, so these must be set after the Carte is built. There is
// no destructor: what a test leaves in the globals stays until the next reset.
struct Carte {
    explicit Carte(std::int32_t div = 1) {
        aide::vide_carte(div, 500000, 4800000);
        caracteristique_requete = 1;
        mode_requete = 0;
    }
};

} // namespace

TEST(DessineRequetes, QueriedInClassColourUnqueriedInSilver) {
    Carte carte(10);
    // Map units: pixel = unit div 10.
    liste_noeuds_sections = {noeud(100, 100, 500, 100, kCouleurNonRequetee, 2),  // not queried
                             noeud(100, 300, 500, 300, 4),                        // red class
                             noeud(100, 500, 500, 500, kCouleurSansClasse, 2),    // passed, no class
                             noeud(100, 700, 500, 700, 100),                      // a code past the palette
                             noeud(0, 900, 500, 900, 4)};                         // a zero coordinate
    QImage img = image(80, 100);
    {
        Canevas c(img);
        dessine_requetes(c);
    }
    // x = 30 is the middle of lines that run from pixel 10 to 50, away from the pen's ends.
    EXPECT_EQ(at(img, 30, 10), kArgent);
    EXPECT_EQ(at(img, 30, 11), kArgent); // pen width 3
    EXPECT_EQ(at(img, 30, 30), palette[4]);
    EXPECT_EQ(at(img, 30, 31), palette[4]);
    EXPECT_EQ(at(img, 30, 50), palette[kCouleurSansClasse]);
    EXPECT_EQ(at(img, 30, 70), palette[kTaillePalette - 1]); // clamped to the last entry
    EXPECT_EQ(at(img, 30, 90), kBlanc);  // start pixel alone: no line
    EXPECT_EQ(at(img, 0, 0), 0u);        // the short black line at the top-left
    EXPECT_EQ(at(img, 10, 0), 0u);
}

TEST(DessineRequetes, TwoThousandTouchingSectionsWithoutGap) {
    Carte carte(1);
    // Each section is one pixel long and starts where the last one ended, 10 to 11, then 11 to 12,
    // up to 2010. A break between two runs would show as a hole.
    for (int i = 0; i < 2000; ++i) liste_noeuds_sections.push_back(noeud(10 + i, 5, 11 + i, 5, 2, 3, i));
    QImage img = image(2020, 12);
    {
        Canevas c(img);
        dessine_requetes(c);
    }
    int trous = 0;
    for (int x = 10; x <= 2010; ++x)
        if (at(img, x, 5) != palette[2]) ++trous;
    EXPECT_EQ(trous, 0);
    EXPECT_EQ(at(img, 2015, 5), kBlanc);
}

TEST(DessineRequetes, UnitSymbolsOnClassedSections) {
    struct Cas { int mode; bool unitaire; };
    // Modes 0 and 2 must both show the dot for a unit characteristic; the third case shows the
    // line alone when the flag is off.
    for (const Cas& cas : {Cas{0, true}, Cas{2, true}, Cas{0, false}}) {
        Carte carte(1);
        mode_requete = cas.mode;
        caracteristique_requete = 8;
        caracteristiques_unitaires[8] = cas.unitaire ? 1 : 0;
        liste_noeuds_sections = {noeud(20, 20, 20, 60, 5), noeud(60, 20, 60, 60, kCouleurSansClasse)};
        QImage img = image(100, 100);
        {
            Canevas c(img);
            dessine_requetes(c);
        }
        // The dot spreads 4 units around the start; the line is 3 wide.
        EXPECT_EQ(at(img, 17, 20), cas.unitaire ? palette[5] : kBlanc) << cas.mode;
        // Three pixels left of the second start, where a dot would reach but the line does not: a
        // section without class gets no dot even with the flag set.
        EXPECT_EQ(at(img, 57, 20), kBlanc) << cas.mode;
    }
}

TEST(DessinTotalCarte, FrameLayersOutsideFill) {
    Carte carte(1);
    // A closed black border (layer 1) and a silver road (layer 2) inside it.
    auto seg = [](int x1, int y1, int x2, int y2) { Tnoeud_segment s; s.x1 = x1; s.y1 = y1; s.x2 = x2; s.y2 = y2; return s; };
    // The four segments meet end to end. One open corner would let the outside colour run into the
    // inside, which must stay white.
    liste_noeuds_segments[1] = {seg(100, 100, 500, 100), seg(500, 100, 500, 550), seg(500, 550, 100, 550),
                                seg(100, 550, 100, 100)};
    liste_noeuds_segments[2] = {seg(200, 300, 400, 300)};
    liste_noeuds_sections = {noeud(200, 400, 400, 400, 4)};
    struct Cas { std::uint8_t routes; TColor route; };
    // Only the road layer changes between the cases. With it off, the pixel on the road must show
    // the white of the inside.
    for (const Cas& cas : {Cas{1, kArgent}, Cas{0, kBlanc}}) {
        QImage img = image(640, 600);
        InterrupteursCouches couches;
        couches.couche_routes_ign = cas.routes;
        couches.couche_texte_commune = couches.couche_texte_voie = 0;
        {
            Canevas c(img);
            DESSIN_TOTAL_CARTE(c, couches);
        }
        EXPECT_EQ(at(img, 300, 100), 0u);               // border
        EXPECT_EQ(at(img, 50, 50), 0x408080u);          // outside
        EXPECT_EQ(at(img, 638, 598), 0x408080u);
        // The frame takes the last row and column, so the outside colour ends one pixel before it,
        // at (638, 598).
        EXPECT_EQ(at(img, 639, 599), 0u);                // frame
        EXPECT_EQ(at(img, 250, 200), kBlanc);            // inside
        EXPECT_EQ(at(img, 300, 300), cas.route);
        EXPECT_EQ(at(img, 300, 400), palette[4]);
    }
}

TEST(MontreGauge, FillsItsShare) {
    QImage img(216, 14, QImage::Format_RGB32);
    // The black start shows whether the call with a total of 0 touched the picture.
    img.fill(Qt::black);
    {
        Canevas c(img);
        MONTRE_GAUGE(50, 0, c); // nothing for a total of 0
    }
    EXPECT_EQ(at(img, 5, 5), 0u);
    {
        Canevas c(img);
        c.police.hauteur = -10;
        MONTRE_GAUGE(50, 200, c);
    }
    // 50 out of 200 is a quarter, and a quarter of 216 is 54: columns 0 to 53 are yellow and
    // column 54 is the first white one.
    EXPECT_EQ(at(img, 0, 13), 0x00FFFFu);
    EXPECT_EQ(at(img, 53, 13), 0x00FFFFu);
    EXPECT_EQ(at(img, 54, 13), kBlanc);
    EXPECT_EQ(at(img, 215, 0), kBlanc);
    // "25 %" is written from x = 98.
    bool encre = false;
    // These columns lie wholly in the white part, so a black pixel here comes from the text and
    // not from the bar.
    for (int x = 98; x < 130; ++x)
        for (int y = 0; y < 14; ++y) encre |= at(img, x, y) == 0u;
    EXPECT_TRUE(encre);
}

TEST(RechercheSection, NearestLaterNodeAndNone) {
    Carte carte(1);
    EXPECT_FALSE(recherche_section(5, 5, 1).has_value()); // no section at all
    liste_noeuds_sections = {noeud(0, 0, 30, 0, 13, 2, 0),    // 30 m: samples at 0, 15, 30
                             noeud(0, 10, 0, 10, 13, 2, 1),   // zero length: one point twice
                             noeud(100, 0, 100, 40, 13, 2, 2),
                             noeud(104, 0, 104, 40, 13, 2, 3)};
    // Each road is listed with the place where it starts: D1 takes nodes 0 and 1, D22 takes nodes
    // 2 and 3.
    liste_noeuds_voies = {{"D1", 0}, {"D22", 2}};
    struct Cas { int x, y; size_t noeud; bool proche; const char* voie; };
    // Pixel (8, 0) lies on section 0, but distance is taken to the samples, and the nearest, at
    // 15, is 7 away: the section is found, yet it is not near and its road stays empty. Pixel (0,
    // 9) is 1 away from the point section and 9 from section 0, so node 1 wins.
    for (const Cas& cas : {Cas{15, 1, 0, true, "D1"}, Cas{8, 0, 0, false, ""}, Cas{0, 9, 1, true, "D1"},
                           Cas{102, 20, 3, true, "D22"},  // tie between the two: the later one
                           Cas{101, 20, 2, true, "D22"}}) {
        const auto r = recherche_section(cas.x, cas.y, 1);
        ASSERT_TRUE(r.has_value()) << cas.x;
        EXPECT_EQ(r->noeud, cas.noeud) << cas.x << "," << cas.y;
        EXPECT_EQ(r->numero_enregistrement, static_cast<int>(cas.noeud));
        EXPECT_EQ(r->proche, cas.proche) << cas.x << "," << cas.y;
        EXPECT_EQ(r->voie, cas.voie);
    }
    // Farther than 10000 pixels: none.
    EXPECT_FALSE(recherche_section(20000, 20000, 1).has_value());
    // With a divisor, the pixel is the map unit div the divisor.
    const auto r = recherche_section(10, 2, 10);
    ASSERT_TRUE(r.has_value());
    // 100 div 10 and 104 div 10 both give 10, so sections 2 and 3 fall on the same pixels and the
    // later one wins the tie.
    EXPECT_EQ(r->noeud, 3u);
}

TEST(RemplitListboxVoies, NamesCutAndEmptyLinesSkipped) {
    Scratch dir;
    QDir(dir.path()).mkpath("2024");
    repertoire_application = dir.path() + "/";
    annee_ouverte = "2024";
    EXPECT_TRUE(remplit_listbox_voies().isEmpty());
    dir.write("2024/FICHVOIE.DAT", QByteArray("D1\r\n\r\nCHEMIN_DES_VIGNES\r\nRue \xE9t\xE9\r\n"));
    // CHEMIN_DES_VIGNES is cut to its first 10 characters, the blank line gives no entry, and the
    // single byte 0xE9 is read as é.
    EXPECT_EQ(remplit_listbox_voies(), QStringList({"D1", "CHEMIN_DES", QString::fromUtf8("Rue été")}));
}

TEST(EcritTextes, LabelsInTheirFontColour) {
    Carte carte(10);
    Scratch dir;
    repertoire_application = dir.path() + "/";
    // The last number of each fonte line is the colour in decimal: 255 is 0x0000FF, red, for the
    // voie labels, and 16711680 is 0xFF0000, blue, for the commune labels.
    dir.write("configur.ini", "[habillage voie]\r\nfonte=Liberation Sans,-16,1,0,0,0,255\r\n"
                              "[habillage commune]\r\nfonte=Liberation Sans,-16,0,0,0,0,16711680\r\n");
    // Label positions are absolute, with y growing upwards: 200 right of and 200 below the frame's
    // corner, divided by 10, is pixel (20, 20). The commune label, 600 below, lands at row 60.
    Tnoeud_texte voie; voie.x = limite_x + 200; voie.y = limite_y - 200; voie.texte = "HHHH";
    Tnoeud_texte commune; commune.x = limite_x + 200; commune.y = limite_y - 600; commune.texte = "HHHH";
    liste_noeuds_textes[3] = {voie};
    liste_noeuds_textes[2] = {commune};
    struct Cas { std::uint8_t voies, communes; bool rouge, bleu; };
    for (const Cas& cas : {Cas{1, 1, true, true}, Cas{1, 0, true, false}, Cas{0, 1, false, true}}) {
        QImage img = image(100, 100);
        InterrupteursCouches couches;
        couches.couche_texte_voie = cas.voies;
        couches.couche_texte_commune = cas.communes;
        {
            Canevas c(img);
            ECRIT_TEXTES(c, couches);
        }
        // One pixel of the exact colour within 18 rows is enough. The searches from rows 20 and 60
        // do not overlap, so one label's ink cannot count for the other.
        auto encre = [&](int y0, TColor col) {
            for (int y = y0; y < y0 + 18; ++y)
                for (int x = 20; x < 80; ++x)
                    if (at(img, x, y) == col) return true;
            return false;
        };
        EXPECT_EQ(encre(20, 0x0000FF), cas.rouge);
        EXPECT_EQ(encre(60, 0xFF0000), cas.bleu);
    }
}

namespace {

// A network of touching runs in random colours, some running off the
// picture, some thin, with unit dots: every pen and shape the query
// redraw uses.
void reseau_au_hasard(unsigned graine, int w, int h, bool minces) {
    // A seed gives the same network within one build, but the C++ standard leaves the results of
    // uniform_int_distribution to the library. Compare with a picture drawn from the same list,
    // not with stored pixels.
    std::mt19937 g(graine);
    // Starts may fall up to 40 pixels outside the picture, and steps of up to 25 let a run leave
    // it or come back.
    std::uniform_int_distribution<int> px(-40, w + 40), py(-40, h + 40), pas(-25, 25), longueur(1, 40);
    std::uniform_int_distribution<int> couleur(0, 16);
    liste_noeuds_sections.clear();
    for (int run = 0; run < 300; ++run) {
        int x = px(g), y = py(g);
        // Codes 0 to 14 are kept as they are, while 15 and 16 make the run unqueried. Sections 6,
        // 13, 20 and so on of a run take a fresh colour instead.
        const int c = couleur(g);
        const int n = longueur(g);
        for (int i = 0; i < n; ++i) {
            const int nx = x + pas(g), ny = y + pas(g);
            // Colour changes inside a run, and a few thin sections late in the list.
            const int col = (i % 7 == 6) ? couleur(g) : (c > 14 ? kCouleurNonRequetee : c);
            // Thin sections come only first in runs 251 to 299, so the list opens with a long
            // stretch that has none.
            const int ep = minces && run > 250 && i == 0 ? 1 : 3;
            liste_noeuds_sections.push_back(noeud(x, y, nx, ny, col, ep));
            x = nx;
            y = ny;
        }
    }
}

} // namespace

TEST(DessineRequetes, BandsPaintTheSamePixelsAsOneCanvas) {
    struct Cas { int w, h; bool minces; bool unitaire; };
    // The narrow picture has 613 rows to share out, and the low one leaves fewer than 5 rows per
    // band at 8 bands, so pens and dots cross band edges.
    for (const Cas& cas : {Cas{320, 240, false, false}, Cas{320, 240, true, true}, Cas{97, 613, true, false},
                           Cas{640, 37, false, true}}) {
        for (unsigned graine : {1u, 2u, 3u}) {
            Carte carte(1);
            caracteristique_requete = 8;
            caracteristiques_unitaires[8] = cas.unitaire ? 1 : 0;
            reseau_au_hasard(graine, cas.w, cas.h, cas.minces);
            QImage attendu = image(cas.w, cas.h);
            {
                Canevas c(attendu);
                dessine_requetes(c);
            }
            int encre = 0;
            for (int y = 0; y < cas.h; ++y)
                for (int x = 0; x < cas.w; ++x) encre += at(attendu, x, y) != kBlanc;
            // Two blank pictures would also be equal, so more than a twentieth of the reference
            // must be inked: over 3840 pixels for 320 by 240.
            ASSERT_GT(encre, cas.w * cas.h / 20);
            for (int bandes : {1, 2, 3, 5, 8}) {
                QImage img = image(cas.w, cas.h);
                dessine_requetes(img, bandes);
                EXPECT_TRUE(img == attendu) << cas.w << "x" << cas.h << " graine " << graine << " bandes " << bandes;
            }
        }
    }
}

// The query redraw is written down by pieces of the list on several
// threads. Long chains (runs cut at their point limit) over the piece
// starts, thin sections early, late or nowhere, colour changes every few
// sections, one chain holding the whole list: the same pixels as the one
// canvas at every band count.
TEST(DessineRequetes, PiecesOfTheListPaintAsTheWholeWalk) {
    // tous_les is the number of sections between colour changes, 0 for one colour per chain. mince
    // is the list index of the single thin section, -1 for none.
    struct Cas { int chaines, longueur, tous_les; std::ptrdiff_t mince; bool unitaire; };
    const Cas cas_liste[] = {{3, 2600, 0, -1, false}, {3, 2600, 0, 4000, true},  {1, 7000, 0, 10, false},
                             {40, 150, 9, 3100, true}, {6, 900, 2, -1, false}, {1, 7000, 500, 6500, true}};
    for (const Cas& cas : cas_liste) {
        Carte carte(1);
        caracteristique_requete = 8;
        caracteristiques_unitaires[8] = cas.unitaire ? 1 : 0;
        // The first two cases both give 3 * 31 + 2600 = 2693, so they walk the same path and
        // differ only in the thin section and the dots.
        std::mt19937 g(static_cast<unsigned>(cas.chaines * 31 + cas.longueur));
        std::uniform_int_distribution<int> pas(-3, 3), depart(0, 300), couleur(0, 16);
        liste_noeuds_sections.clear();
        for (int k = 0; k < cas.chaines; ++k) {
            int x = depart(g), y = depart(g);
            int c = couleur(g);
            for (int i = 0; i < cas.longueur; ++i) {
                // Kept at 1 or more because a section with a zero coordinate draws no line, which
                // would break the chain. A chain may start below the picture, at y = 300 for
                // example; its first section then jumps to 239.
                int nx = std::clamp(x + pas(g), 1, 319), ny = std::clamp(y + pas(g), 1, 239);
                // Testing for 0 first keeps the modulo from dividing by zero. With 9, the colour
                // changes at i = 8, 17, 26 and so on.
                if (cas.tous_les > 0 && i % cas.tous_les == cas.tous_les - 1) c = couleur(g);
                // The size before the push is the index the new section will take, counted over
                // all chains: with chains of 150, index 3100 is i = 100 in the 21st chain.
                const std::ptrdiff_t rang = static_cast<std::ptrdiff_t>(liste_noeuds_sections.size());
                const int epaisseur = rang == cas.mince ? 1 : (c % 4 == 0 ? 2 : 3);
                liste_noeuds_sections.push_back(noeud(x, y, nx, ny, c > 14 ? kCouleurNonRequetee : c, epaisseur));
                x = nx;
                y = ny;
            }
        }
        QImage attendu = image(320, 240);
        {
            Canevas c(attendu);
            dessine_requetes(c);
        }
        int encre = 0;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) encre += at(attendu, x, y) != kBlanc;
        ASSERT_GT(encre, 320 * 240 / 20);
        for (int bandes : {2, 3, 5, 8, 13}) {
            QImage img = image(320, 240);
            dessine_requetes(img, bandes);
            EXPECT_TRUE(img == attendu) << cas.chaines << "x" << cas.longueur << " mince " << cas.mince << " bandes "
                                        << bandes;
        }
    }
}

TEST(DessinTotalCarte, PictureFormDrawsLikeTheCanvasForm) {
    Carte carte(1);
    auto seg = [](int x1, int y1, int x2, int y2) { Tnoeud_segment s; s.x1 = x1; s.y1 = y1; s.x2 = x2; s.y2 = y2; return s; };
    liste_noeuds_segments[1] = {seg(10, 10, 300, 10), seg(300, 10, 300, 230), seg(300, 230, 10, 230), seg(10, 230, 10, 10)};
    liste_noeuds_segments[2] = {seg(20, 120, 280, 125)};
    // The Carte cleared the unit flags, so this network is drawn without dots, but it does include
    // thin sections.
    reseau_au_hasard(9, 320, 240, true);
    InterrupteursCouches couches;
    couches.couche_texte_commune = couches.couche_texte_voie = 0;
    QImage attendu = image(320, 240);
    {
        Canevas c(attendu);
        DESSIN_TOTAL_CARTE(c, couches);
    }
    QImage img = image(320, 240);
    DESSIN_TOTAL_CARTE(img, couches);
    EXPECT_TRUE(img == attendu);
}

namespace {

// The full redraw the long way: one canvas, every layer, then the outside
// filled by the one-thread walk, the labels and the sections.
QImage carte_longue(int w, int h, const InterrupteursCouches& couches) {
    // Left unfilled, because the rectangle below covers the picture from corner to corner.
    QImage img(w, h, QImage::Format_RGB32);
    {
        Canevas c(img);
        c.pen_couleur = 0;
        c.brush_vide = false;
        c.brush_couleur = kBlanc;
        c.rectangle(0, 0, w, h);
        // Roads go first so that the black borders lie on top. A road drawn over a border would
        // open a gap in it and let the fill leak through.
        if (couches.couche_routes_ign) DESSINE_COUCHE_IGN(c, 2);
        DESSINE_COUCHE_IGN(c, 1);
    }
    // The seed needs a picture of more than 500 rows; otherwise the helper returns false and fills
    // nothing. Only black stops the fill, so silver roads it reaches outside the border are
    // painted over.
    aide::remplissage_ligne_a_ligne(img, 2, 500, rgb_de(0), rgb_de(0x408080));
    // Labels and sections must follow the fill: drawn earlier, they could be painted over, and
    // black ink among them would act as a border.
    Canevas c(img);
    ECRIT_TEXTES(c, couches);
    dessine_requetes(c);
    return img;
}

int compte(const QImage& img, TColor couleur) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += at(img, x, y) == couleur;
    return n;
}

} // namespace

// A generated year's general map, at the window's size and at a big one,
// with and without the road layer and labels: both forms of the full
// redraw against the long way.
TEST(DessinTotalCarte, GeneratedYearDrawsLikeTheLongWay) {
    Scratch dir;
    // Loading also sets the frame, with a divisor of 46, so no Carte is built here; one built
    // afterwards would empty the lists.
    ASSERT_TRUE(aide::charge_annee_generee(dir.path() + "/app", 4000, 60000, 2034));
    // Every fourth block of 29 sections is unqueried, and elsewhere the code changes every 7
    // sections. Sections 0 to 28 are unqueried; section 29 is in block 1 and takes 29 / 7 = 4.
    for (std::size_t i = 0; i < liste_noeuds_sections.size(); ++i)
        liste_noeuds_sections[i].couleur = static_cast<std::uint8_t>((i / 29) % 4 == 0 ? kCouleurNonRequetee : (i / 7) % 30);
    struct Cas { int w, h; std::uint8_t routes, textes; };
    for (const Cas& cas : {Cas{1280, 870, 1, 1}, Cas{1280, 870, 0, 0}, Cas{4000, 3000, 1, 1}}) {
        InterrupteursCouches couches;
        couches.couche_routes_ign = cas.routes;
        couches.couche_texte_commune = couches.couche_texte_voie = cas.textes;
        const QImage attendu = carte_longue(cas.w, cas.h, couches);
        // The outside and the inside both hold many pixels.
        ASSERT_GT(compte(attendu, 0x408080), cas.w * cas.h / 20) << cas.w;
        ASSERT_GT(compte(attendu, kBlanc), cas.w * cas.h / 20) << cas.w;
        // This picture starts with undefined pixels, so equality also requires the redraw to paint
        // the whole surface itself.
        QImage image_form(cas.w, cas.h, QImage::Format_RGB32);
        DESSIN_TOTAL_CARTE(image_form, couches);
        EXPECT_TRUE(image_form == attendu) << cas.w << "x" << cas.h << " routes " << int(cas.routes);
        QImage canevas_form(cas.w, cas.h, QImage::Format_RGB32);
        {
            Canevas c(canevas_form);
            DESSIN_TOTAL_CARTE(c, couches);
        }
        EXPECT_TRUE(canevas_form == attendu) << cas.w << "x" << cas.h << " routes " << int(cas.routes);
    }
}
