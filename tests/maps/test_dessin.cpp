// The drawing canvas: edges, wide pens, rotated text, chord and flood fill,
// checked on the pixels that carry them.
#include <gtest/gtest.h>

#include "maps/u_dessin.h"

namespace {

// In a TColor the low byte is red and the third byte is blue, the reverse of a QRgb, so 0x0000FF
// is red here.
constexpr TColor kRouge = 0x0000FF;
constexpr TColor kBleu = 0xFF0000;
constexpr TColor kNoir = 0x000000;
constexpr TColor kBlanc = 0xFFFFFF;
constexpr TColor kVert = 0x00FF00;

// The background comes in as a TColor and goes through rgb_de because QImage::fill expects a QRgb;
// passed raw, red and blue would swap.
QImage image(int w, int h, TColor fond) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(rgb_de(fond));
    return img;
}
TColor at(const QImage& img, int x, int y) { return tcolor_de(img.pixel(x, y)); }

} // namespace

TEST(Canevas, ColoursAreBgr) {
    // The mask drops the alpha byte, so only the three colour bytes are compared.
    EXPECT_EQ(rgb_de(0x0000FF) & 0xFFFFFF, 0xFF0000u); // red
    EXPECT_EQ(tcolor_de(qRgb(0x40, 0x80, 0x80)), 0x808040u);
}

// The box (2, 3, 9, 8) covers columns 2 to 8 and rows 3 to 7, which puts its bottom-right border
// pixel at (8, 7).
TEST(Canevas, RectangleLeavesOutRightAndBottomEdges) {
    QImage img = image(20, 20, kRouge);
    {
        // The canvas lives in its own block, so it is destroyed before the pixels are read.
        Canevas c(img);
        c.pen_couleur = kNoir;
        c.brush_couleur = kBlanc;
        c.rectangle(2, 3, 9, 8);
    }
    struct Cas { int x, y; TColor attendu; };
    // The red points lie one pixel outside the right, bottom, left and top sides, so an outline
    // off by one on any side shows up.
    for (const Cas& p : {Cas{2, 3, kNoir}, Cas{8, 3, kNoir}, Cas{8, 7, kNoir}, Cas{2, 7, kNoir}, Cas{5, 5, kBlanc},
                         Cas{9, 5, kRouge}, Cas{5, 8, kRouge}, Cas{1, 3, kRouge}, Cas{5, 2, kRouge}})
        EXPECT_EQ(at(img, p.x, p.y), p.attendu) << p.x << "," << p.y;
}

TEST(Canevas, EllipseInsideItsBox) {
    QImage img = image(20, 20, kRouge);
    {
        Canevas c(img);
        c.pen_couleur = kNoir;
        c.brush_couleur = kBlanc;
        // An 11-pixel box spans 0 to 10 and has a middle pixel at 5, so each extreme of the
        // ellipse falls on a single known pixel. The box corner (0, 0) lies outside the curve and
        // keeps the background.
        c.ellipse(0, 0, 11, 11);
    }
    struct Cas { int x, y; TColor attendu; };
    for (const Cas& p : {Cas{5, 0, kNoir}, Cas{0, 5, kNoir}, Cas{10, 5, kNoir}, Cas{5, 10, kNoir}, Cas{5, 5, kBlanc},
                         Cas{11, 5, kRouge}, Cas{5, 11, kRouge}, Cas{0, 0, kRouge}})
        EXPECT_EQ(at(img, p.x, p.y), p.attendu) << p.x << "," << p.y;
}

TEST(Canevas, WidePenCoversItsWidth) {
    QImage img = image(40, 20, kBlanc);
    {
        Canevas c(img);
        c.pen_couleur = kBleu;
        // Five pixels centred on y = 10 cover rows 8 to 12, two on each side of the line.
        c.pen_epaisseur = 5;
        c.move_to(10, 10);
        c.line_to(30, 10);
    }
    for (int y = 8; y <= 12; ++y) EXPECT_EQ(at(img, 20, y), kBleu) << y;
    EXPECT_EQ(at(img, 20, 6), kBlanc);
    EXPECT_EQ(at(img, 20, 14), kBlanc);
    EXPECT_EQ(at(img, 9, 10), kBleu); // round end past the start point
}

TEST(Canevas, WindowsFontHeights) {
    PoliceCanevas p;
    // A negative height is the em size in pixels, while a positive one is the whole cell, ascent
    // plus descent. The bound of 21 below leaves one pixel of tolerance on a cell of 20.
    p.hauteur = -20;
    EXPECT_EQ(qfont_windows(p).pixelSize(), 20);
    p.hauteur = 20; // cell height: the em is smaller
    const QFont f = qfont_windows(p);
    const QFontMetrics m(f);
    EXPECT_LE(m.ascent() + m.descent(), 21);
    EXPECT_LT(f.pixelSize(), 20);
}

TEST(Canevas, TextTurnsWithEscapement) {
    struct Cas { int escapement; bool vertical; };
    for (const Cas& cas : {Cas{0, false}, Cas{900, true}}) {
        QImage img = image(200, 200, kBlanc);
        {
            Canevas c(img);
            c.fond_transparent = true;
            c.police.hauteur = -16;
            // Escapement counts tenths of a degree, so 900 is 90 degrees.
            c.police.escapement = cas.escapement;
            c.police.couleur = kRouge;
            c.text_out(100, 100, "HHHHHHHH");
        }
        // The starting extremes lie outside the 200-pixel picture. If no red pixel is found x1
        // stays at -1, and the assertion stops the test before meaningless extents are compared.
        int x0 = 999, x1 = -1, y0 = 999, y1 = -1;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                if (at(img, x, y) == kRouge) {
                    x0 = std::min(x0, x); x1 = std::max(x1, x);
                    y0 = std::min(y0, y); y1 = std::max(y1, y);
                }
        ASSERT_GE(x1, 0) << cas.escapement;
        if (cas.vertical) {
            // Turned a quarter counter-clockwise about its top-left corner:
            // the text rises from (100, 100) and lies right of x = 100.
            EXPECT_GT(y1 - y0, 3 * (x1 - x0));
            EXPECT_LE(y1, 100);
            EXPECT_GE(x0, 100);
        } else {
            EXPECT_GT(x1 - x0, 3 * (y1 - y0));
            EXPECT_GE(y0, 100);
            EXPECT_GE(x0, 100);
        }
    }
}

// The first four arguments are the box and the last four are two points giving the start and end
// directions from its centre (10, 10). Exchanging those points would select the lower half
// instead.
TEST(Canevas, ChordCounterClockwise) {
    QImage img = image(30, 30, kBlanc);
    {
        Canevas c(img);
        c.pen_couleur = kNoir;
        c.brush_couleur = kVert;
        // From the radial through the right middle to the left middle: the upper half.
        c.chord(0, 0, 21, 21, 21, 10, 0, 10);
    }
    EXPECT_EQ(at(img, 10, 4), kVert);
    EXPECT_EQ(at(img, 10, 16), kBlanc);
    EXPECT_EQ(at(img, 10, 0), kNoir);
}

TEST(Canevas, FloodFillStopsAtBorder) {
    // rempli is the expected return value; dedans and dehors are the colours expected afterwards
    // inside the square, at (15, 15), and outside it, at two opposite corners of the picture.
    struct Cas { int x, y; bool rempli; TColor dedans, dehors; };
    for (const Cas& cas : {Cas{10, 10, true, kVert, kBlanc}, Cas{1, 1, true, kBlanc, kVert},
                           Cas{5, 5, false, kBlanc, kBlanc},  // on the border
                           Cas{-1, 3, false, kBlanc, kBlanc}, // outside the picture
                           Cas{2, 500, false, kBlanc, kBlanc}}) {
        QImage img = image(30, 30, kBlanc);
        bool r;
        {
            Canevas c(img);
            c.pen_couleur = kNoir;
            // Without a brush the rectangle leaves only its outline, at columns and rows 5 and 19.
            // The fill still takes brush_couleur although brush_vide stays set.
            c.brush_vide = true;
            c.rectangle(5, 5, 20, 20);
            // A diagonal one-pixel line closing the corner of the inside.
            c.move_to(6, 12);
            // Pixels on this line have x + y = 18. The point (7, 7) sums to 14 and (15, 15) to 30,
            // so they lie on opposite sides, and a fill that took diagonal steps would leak
            // across.
            c.line_to(12, 6);
            c.brush_couleur = kVert;
            // The last argument is the colour that stops the fill, not the colour to be replaced.
            r = c.flood_fill(cas.x, cas.y, kNoir);
        }
        EXPECT_EQ(r, cas.rempli) << cas.x << "," << cas.y;
        EXPECT_EQ(at(img, 15, 15), cas.dedans) << cas.x;
        EXPECT_EQ(at(img, 0, 0), cas.dehors) << cas.x;
        EXPECT_EQ(at(img, 29, 29), cas.dehors) << cas.x;
        // The corner cut off by the diagonal is not reached through it.
        EXPECT_EQ(at(img, 7, 7), kBlanc) << cas.x;
        EXPECT_EQ(at(img, 5, 5), kNoir);
    }
}

// ---- Other paint devices: a PDF page, the clip rectangle ----

#include <QFile>
#include <QPageLayout>
#include <QPdfWriter>
#include <QTemporaryDir>

TEST(CanevasAppareil, PaintsOnAPdfAtItsResolution) {
    QTemporaryDir dir;
    const QString fichier = dir.filePath("page.pdf");
    QPdfWriter w(fichier);
    // Resolution and margins determine w.width(), which largeur() is compared with, so both are
    // set before the canvas opens on the writer.
    w.setResolution(300);
    w.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                                QPageLayout::Millimeter));
    {
        Canevas c(w);
        ASSERT_TRUE(c.actif());
        EXPECT_FALSE(c.sur_image());
        EXPECT_EQ(c.largeur(), w.width());
        EXPECT_EQ(c.dpi(), 300);
        // A point is 1/72 inch: 12 x 300 / 72 = 50, negative because it is an em height.
        EXPECT_EQ(c.hauteur_points(12), -50); // 12 pt at 300 dpi
        EXPECT_EQ(c.hauteur_points(0), -1);   // never below one pixel
        c.police.hauteur = c.hauteur_points(12);
        // Measured at the device's resolution: a 50-pixel font is about 50 pixels high.
        EXPECT_GE(c.text_height("A"), 50);
        EXPECT_LT(c.text_height("A"), 70);
        c.text_out(100, 100, QStringLiteral("Orvel"));
        c.rectangle(10, 10, 200, 200);
        // Pixel reads and flood fill are for pictures only.
        EXPECT_EQ(c.pixel(50, 50), 0xFFFFFFFFu);
        EXPECT_FALSE(c.flood_fill(50, 50, kNoir));
        EXPECT_TRUE(c.termine());
    }
    EXPECT_GT(QFile(fichier).size(), 500);
}

TEST(CanevasAppareil, ADeviceThatRefusesThePainterIsNotActive) {
    QTemporaryDir dir;
    // The folder "absent" is never created, so the file cannot be opened and painting cannot
    // begin.
    QPdfWriter w(dir.filePath("absent/page.pdf"));
    Canevas c(w);
    EXPECT_FALSE(c.actif());
    EXPECT_FALSE(c.termine());
}

TEST(CanevasAppareil, ClipKeepsDrawingInsideUntilRemoved) {
    QImage img = image(40, 40, kBlanc);
    {
        Canevas c(img);
        EXPECT_EQ(c.dpi(), 96);
        // On a picture, at 96 dpi, 9 x 96 / 72 = 12.
        EXPECT_EQ(c.hauteur_points(9), -12);
        // This QRect covers pixels 10 to 19 both ways, hence the checks at 9 and 20 just outside
        // it.
        c.clip(QRect(10, 10, 10, 10));
        c.brush_couleur = kRouge;
        c.fill_rect(0, 0, 40, 40);
        // The blue fill starts at (30, 30), wholly outside the clip, so it would leave no mark if
        // the clip were still in force.
        c.sans_clip();
        c.brush_couleur = kBleu;
        c.fill_rect(30, 30, 40, 40);
    }
    EXPECT_EQ(at(img, 10, 10), kRouge);
    EXPECT_EQ(at(img, 19, 19), kRouge);
    EXPECT_EQ(at(img, 9, 15), kBlanc);
    EXPECT_EQ(at(img, 20, 15), kBlanc);
    EXPECT_EQ(at(img, 35, 35), kBleu);
}
