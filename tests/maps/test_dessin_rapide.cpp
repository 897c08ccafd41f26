// The canvas's quick paths against a plain painter doing the same work the
// long way: text with the font kept between calls against a font built for
// every text, thin polylines without their repeated points against the
// whole point list, and the integer zoom pixel against the floating one.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPainter>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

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

} // namespace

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
