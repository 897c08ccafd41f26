// The canvas's quick paths against a plain painter doing the same work the
// long way: text with the font kept between calls against a font built for
// every text, thin polylines without their repeated points against the
// whole point list, the integer zoom pixel against the floating one, and
// the banded region fill against the one-thread scanline walk.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "aide_remplissage.h"
#include "maps/u_dessin.h"
#include "maps/u_vue_zoom.h"

namespace {

QImage blanche(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

int ecarts(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

int encre(const QImage& a) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += (a.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    return n;
}

// One text the long way: a fresh font, the painter moved to the corner.
void texte_simple(QPainter& p, const PoliceCanevas& police, bool transparent, TColor fond, int x, int y,
                  const QString& t) {
    const QFont f = qfont_windows(police);
    const QFontMetrics m(f);
    p.save();
    p.setFont(f);
    p.translate(x, y);
    if (police.escapement != 0) p.rotate(-police.escapement / 10.0);
    if (!transparent) p.fillRect(QRect(0, 0, m.horizontalAdvance(t), m.height()), QColor(rgb_de(fond)));
    p.setPen(QColor(rgb_de(police.couleur)));
    p.drawText(QPoint(0, m.ascent()), t);
    p.restore();
}

struct Texte {
    int x, y;
    const char* texte;
    std::int32_t hauteur;
    bool gras;
    std::int32_t escapement;
    TColor couleur;
    bool transparent;
};

constexpr QRgb kBordFill = 0xFF000000;
constexpr QRgb kVertFill = 0xFF00C000;
constexpr QRgb kFondFill = 0xFF408080;

// Black borders over white: closed boxes with boxes inside them (holes),
// one-pixel diagonals that close a corner only to a 4-connected walk,
// spots already of the fill colour inside and outside the boxes, and
// lines running out of the picture.
QImage labyrinthe(unsigned graine, int w, int h, int formes = 0) {
    std::mt19937 g(graine);
    auto u = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(g); };
    QImage img = blanche(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(Qt::black), 0));
    if (formes == 0) formes = 6 + w * h / 4000;
    for (int i = 0; i < formes; ++i) {
        const int x = u(-w / 8, w), y = u(-h / 8, h), cw = u(2, std::max(2, w / 3)), ch = u(2, std::max(2, h / 3));
        switch (u(0, 4)) {
        case 0: p.setBrush(Qt::NoBrush); p.drawRect(x, y, cw, ch); break;
        case 1: p.drawLine(x, y, x + cw, y + cw); break;         // a diagonal
        case 2: p.drawLine(x, y + ch, x + ch, y); break;         // the other way
        case 3: p.drawLine(x, y, x + u(-w, w), y + u(-h, h)); break;
        default: p.fillRect(x, y, u(1, 6), u(1, 6), QColor::fromRgb(kVertFill)); break;
        }
    }
    return img;
}

} // namespace

TEST(RemplissageEnBandes, SameRegionAsTheScanlineWalk) {
    struct Taille { int w, h; };
    int cas_remplis = 0, cas_refuses = 0;
    for (const Taille t : {Taille{64, 48}, Taille{200, 150}, Taille{37, 301}, Taille{311, 9}, Taille{1, 40}}) {
        for (unsigned graine = 1; graine <= 4; ++graine) {
            const QImage depart = labyrinthe(graine, t.w, t.h);
            std::mt19937 g(graine * 31);
            for (int essai = 0; essai < 3; ++essai) {
                // Seeds on the picture's edges and corners too.
                const int x = essai == 0 ? 0 : essai == 1 ? t.w - 1 : std::uniform_int_distribution<int>(0, t.w - 1)(g);
                const int y = essai == 0 ? 0 : essai == 1 ? t.h - 1 : std::uniform_int_distribution<int>(0, t.h - 1)(g);
                QImage attendu = depart;
                const bool r = aide::remplissage_ligne_a_ligne(attendu, x, y, kBordFill, kFondFill);
                (r ? cas_remplis : cas_refuses)++;
                // One row a band (every row an edge) and more bands than rows on the short pictures.
                std::vector<int> bandes_essayees{1, 2, 3, 7};
                if (t.h <= 48) bandes_essayees.insert(bandes_essayees.end(), {t.h, t.h + 5});
                for (int bandes : bandes_essayees) {
                    QImage img = depart;
                    EXPECT_EQ(remplit_region(img, x, y, kBordFill, kFondFill, bandes), r);
                    EXPECT_TRUE(img == attendu) << t.w << "x" << t.h << " graine " << graine << " (" << x << "," << y
                                                << ") bandes " << bandes << ": " << ecarts(img, attendu) << " ecarts";
                }
            }
        }
    }
    // The random pictures gave both kinds of seed.
    EXPECT_GT(cas_remplis, 25);
    EXPECT_GT(cas_refuses, 2);
}

TEST(RemplissageEnBandes, PiecesJoinedOnlyFarAwayAcrossBands) {
    // A comb: teeth of white between black walls, open only to the bottom
    // row, so a tooth reaches the next through bands it never crosses at the
    // start; one tooth is closed above that row and stays white. Past the last
    // wall a zigzag one pixel wide leaves only corner-to-corner steps
    // between its two sides.
    QImage depart = blanche(48, 64);
    for (int x = 4; x <= 40; x += 4)
        for (int y = 0; y < 63; ++y) depart.setPixel(x, y, kBordFill);
    for (int x = 29; x <= 31; ++x) depart.setPixel(x, 62, kBordFill);
    for (int y = 0; y < 64; ++y) depart.setPixel(42 + (y % 6 < 3 ? y % 6 : 6 - y % 6), y, kBordFill);
    for (int bandes : {1, 2, 5, 16, 64}) {
        QImage attendu = depart, img = depart;
        ASSERT_TRUE(aide::remplissage_ligne_a_ligne(attendu, 1, 0, kBordFill, kFondFill));
        ASSERT_TRUE(remplit_region(img, 1, 0, kBordFill, kFondFill, bandes));
        EXPECT_TRUE(img == attendu) << bandes << ": " << ecarts(img, attendu) << " ecarts";
        EXPECT_EQ(img.pixel(25, 0), kFondFill);    // reached round the bottom
        EXPECT_EQ(img.pixel(41, 5), kFondFill);    // left of the zigzag, from below
        EXPECT_EQ(img.pixel(30, 10), 0xFFFFFFFFu); // the closed tooth
        EXPECT_EQ(img.pixel(47, 0), 0xFFFFFFFFu);  // right of the zigzag
    }
}

TEST(RemplissageEnBandes, RefusesWithoutTouchingThePicture) {
    const QImage depart = labyrinthe(3, 50, 40);
    int x_bord = -1, y_bord = -1;
    for (int y = 0; y < 40 && x_bord < 0; ++y)
        for (int x = 0; x < 50; ++x)
            if (depart.pixel(x, y) == kBordFill) { x_bord = x; y_bord = y; break; }
    ASSERT_GE(x_bord, 0);
    struct Cas { int x, y; QRgb remplissage; QImage::Format format; };
    for (const Cas& c : {Cas{x_bord, y_bord, kFondFill, QImage::Format_RGB32}, // seed on the border colour
                         Cas{-1, 5, kFondFill, QImage::Format_RGB32}, Cas{50, 5, kFondFill, QImage::Format_RGB32},
                         Cas{5, 40, kFondFill, QImage::Format_RGB32},
                         Cas{5, 5, 0xFF000000, QImage::Format_RGB32},             // a fill of the border colour
                         Cas{5, 5, kFondFill, QImage::Format_RGB888}}) {
        QImage img = depart.convertToFormat(c.format);
        const QImage avant = img;
        EXPECT_FALSE(remplit_region(img, c.x, c.y, kBordFill, c.remplissage, 4)) << c.x << "," << c.y;
        EXPECT_TRUE(img == avant);
    }
}

TEST(RemplissageEnBandes, CanvasFillOfABigPictureMatchesTheWalk) {
    // Big enough for the canvas to share the fill among threads; the
    // border is matched whatever the alpha of a transparent picture.
    for (QImage::Format f : {QImage::Format_RGB32, QImage::Format_ARGB32}) {
        ASSERT_GT(bandes_remplissage(1800, 1700), 1);
        QImage depart = labyrinthe(11, 1800, 1700, 60).convertToFormat(f);
        if (f == QImage::Format_ARGB32)
            for (int y = 0; y < depart.height(); ++y)
                for (int x = 0; x < depart.width(); ++x)
                    depart.setPixel(x, y, (depart.pixel(x, y) & 0xFFFFFF) | static_cast<QRgb>((x + y) & 0xFF) << 24);
        int x = 900;
        while ((depart.pixel(x, 850) & 0xFFFFFF) == 0) ++x;
        QImage attendu = depart;
        ASSERT_TRUE(aide::remplissage_ligne_a_ligne(attendu, x, 850, kBordFill, kFondFill));
        QImage img = depart;
        {
            Canevas c(img);
            c.brush_couleur = tcolor_de(kFondFill);
            EXPECT_TRUE(c.flood_fill(x, 850, 0));
        }
        EXPECT_TRUE(img == attendu) << ecarts(img, attendu) << " ecarts";
        EXPECT_GT(ecarts(img, depart), 100000);
    }
}

TEST(CanevasRapide, TextsWithTheKeptFontMatchTextsWithAFreshFont) {
    // Heights both ways, bold switching back and forth, rotation, several
    // colours and both background modes, in one run so that each text
    // follows another font.
    const std::vector<Texte> textes = {
        {10, 10, "125", -13, false, 0, 0x000000, true},   {60, 10, "7", -13, false, 0, 0x0000FF, true},
        {100, 10, "Nîmes", 14, true, 0, 0x000000, false}, {200, 20, "RD 999", -20, false, 900, 0xFF0000, true},
        {10, 60, "Alès", 14, true, 0, 0x008000, false},  {120, 90, "D6110", -11, false, 450, 0x000000, false},
        {10, 120, "42", -13, false, 0, 0x000000, false},  {250, 120, "42", -13, true, 2700, 0x800080, true},
        {-5, 150, "hors", -30, false, 0, 0x000000, true}, {280, 170, "coupé", -16, false, 0, 0x0000FF, false},
    };
    QImage rapide = blanche(320, 200);
    QImage simple = blanche(320, 200);
    {
        Canevas c(rapide);
        QPainter p(&simple);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        c.brush_couleur = 0x00FFFF;
        for (const Texte& t : textes) {
            c.police.hauteur = t.hauteur;
            c.police.gras = t.gras;
            c.police.escapement = t.escapement;
            c.police.couleur = t.couleur;
            c.fond_transparent = t.transparent;
            c.text_out(t.x, t.y, QString::fromUtf8(t.texte));
            texte_simple(p, c.police, t.transparent, c.brush_couleur, t.x, t.y, QString::fromUtf8(t.texte));
        }
    }
    EXPECT_GT(encre(simple), 500);
    EXPECT_EQ(ecarts(rapide, simple), 0);
}

TEST(CanevasRapide, MeasuresFollowTheFontChanges) {
    QImage img = blanche(4, 4);
    Canevas c(img);
    for (std::int32_t h : {-8, -13, -40, 12, 30, -13}) {
        for (bool gras : {false, true}) {
            c.police.hauteur = h;
            c.police.gras = gras;
            const QFontMetrics m(qfont_windows(c.police));
            EXPECT_EQ(c.text_width("12345"), m.horizontalAdvance("12345")) << h << gras;
            EXPECT_EQ(c.text_height("12345"), m.height()) << h << gras;
        }
    }
}

TEST(CanevasRapide, PenAndFontAreSetAgainAfterAFloodFill) {
    // The fill restarts the painter, which drops its pen and font: a line
    // and a text after it must still take the canvas's own.
    QImage img = blanche(60, 40);
    QImage attendu = blanche(60, 40);
    {
        Canevas c(img);
        c.pen_couleur = 0x0000FF;
        c.police.hauteur = -20;
        c.police.couleur = 0xFF0000;
        c.fond_transparent = true;
        c.move_to(0, 35);
        c.line_to(59, 35);
        c.text_out(2, 2, "8");
        c.brush_couleur = 0x00FF00;
        c.flood_fill(50, 5, 0x0000FF);
        c.move_to(0, 38);
        c.line_to(59, 38);
        c.text_out(30, 2, "8");
    }
    {
        QPainter p(&attendu);
        p.fillRect(0, 0, 60, 35, QColor(0, 255, 0));
        QPen pen(QColor(255, 0, 0));
        pen.setWidth(0);
        pen.setCapStyle(Qt::SquareCap);
        p.setPen(pen);
        p.drawLine(0, 35, 59, 35);
        p.drawLine(0, 38, 59, 38);
        PoliceCanevas police;
        police.hauteur = -20;
        police.couleur = 0xFF0000;
        // The first "8" is not of the border colour: the fill covers it.
        texte_simple(p, police, true, 0, 30, 2, "8");
    }
    EXPECT_EQ(ecarts(img, attendu), 0);
}

TEST(CanevasRapide, ThinPolylinesWithRepeatedPointsMatchTheWholeList) {
    // Repeats at the very start and end carry the line's caps and must stay;
    // repeats elsewhere draw nothing. Closed lines, lines leaving the
    // picture and single-pixel lines too.
    using P = QPoint;
    std::vector<std::vector<P>> lignes = {
        {P(5, 5), P(5, 5), P(9, 5), P(9, 5), P(9, 9), P(9, 9)},
        {P(20, 5), P(20, 5), P(20, 5), P(20, 5)},
        {P(30, 5), P(31, 6), P(31, 6), P(31, 6), P(33, 5), P(30, 5)},
        {P(40, 2), P(41, 2), P(41, 2), P(41, 3), P(41, 3), P(42, 3), P(45, 10), P(45, 10)},
        {P(2, 30), P(-5, 30), P(-5, 30), P(10, 45), P(10, 45), P(60, 70), P(60, 70), P(12, 33)},
        {P(50, 50), P(50, 50), P(50, 50), P(51, 51), P(51, 51)},
    };
    // A random walk of short steps, like a whole-network background.
    std::mt19937 g(7);
    std::uniform_int_distribution<int> pas(-1, 1);
    for (int k = 0; k < 20; ++k) {
        std::vector<P> l{P(10 + 2 * k, 20 + k)};
        for (int i = 0; i < 200; ++i) l.push_back(l.back() + P(pas(g), pas(g)));
        lignes.push_back(l);
    }
    for (TColor couleur : {TColor{0x000000}, TColor{0x808080}}) {
        QImage rapide = blanche(64, 64);
        QImage simple = blanche(64, 64);
        {
            Canevas c(rapide);
            c.pen_couleur = couleur;
            c.pen_epaisseur = 1;
            QPainter p(&simple);
            QPen pen(QColor(rgb_de(couleur)));
            pen.setWidth(0);
            pen.setCapStyle(Qt::SquareCap);
            p.setPen(pen);
            for (const auto& l : lignes) {
                c.polyline(l);
                p.drawPolyline(l.data(), static_cast<int>(l.size()));
            }
        }
        EXPECT_GT(encre(simple), 200);
        EXPECT_EQ(ecarts(rapide, simple), 0) << couleur;
    }
}

TEST(CanevasRapide, ThinPolylineEndsWhereItsLastPointIs) {
    QImage img = blanche(20, 20);
    Canevas c(img);
    c.pen_couleur = 0;
    c.polyline(std::vector<QPoint>{QPoint(1, 1), QPoint(5, 5), QPoint(5, 5), QPoint(5, 5), QPoint(8, 2)});
    c.line_to(8, 15);
    EXPECT_EQ(tcolor_de(img.pixel(8, 10)), 0u);
}

TEST(VueZoomRapide, IntegerPixelMatchesTheFloatingRoute) {
    const double grands[] = {0.0,        -0.0,         0.4,           -0.4,          0.999999,   -0.999999,
                             1.5,        -1.5,         123456.75,     -123456.75,    2147483647.9, -2147483647.9,
                             2147483648.0, -2147483648.0, 2147483648.5, -2147483649.5, 1e12,       -1e12,
                             1e300,      std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
    const std::int32_t decalages[] = {0, 1, -1, 800, -1000000, 2147483647, -2147483647 - 1};
    for (double a : grands)
        for (std::int32_t d : decalages)
            EXPECT_EQ(VueZoom::pixel_axe(a, d), sature32(std::trunc(a) + d)) << a << " " << d;
}
