// The renderer drawing a window control by control into a picture:
// labels on their own background, lists, shapes, buttons left out, the
// printer's colour count, and the status window.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPushButton>

#include "maps/u_dessin.h"
#include "maps/variables.h"
#include "outputs/d_graphi.h"
#include "outputs/d_imprim.h"

namespace {

const QRgb kNoir = qRgb(0, 0, 0);

QWidget* fond(QWidget* w, const QColor& c) {
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
    return w;
}

int compte(const QImage& img, const QRect& zone, QRgb v) {
    int n = 0;
    for (int y = std::max(0, zone.top()); y <= std::min(img.height() - 1, zone.bottom()); ++y)
        for (int x = std::max(0, zone.left()); x <= std::min(img.width() - 1, zone.right()); ++x) n += img.pixel(x, y) == v;
    return n;
}

struct Fenetre {
    QWidget w;
    QLabel* vide;
    QLabel* rouge;
    ListeLegende* liste;
    ListeLegende* liste_vide;
    ListeLegende* sans_lignes;
    QPushButton* bouton;
    QWidget* forme;
    Fenetre() {
        w.resize(200, 100);
        fond(&w, QColor(255, 255, 232));
        vide = new QLabel(&w);
        vide->setGeometry(10, 10, 40, 20);
        fond(vide, QColor(0, 0, 255));
        rouge = new QLabel(QStringLiteral("Rouge"), &w);
        rouge->setGeometry(60, 10, 60, 20);
        QPalette p = rouge->palette();
        p.setColor(QPalette::WindowText, QColor(255, 0, 0));
        rouge->setPalette(p);
        liste = new ListeLegende(&w);
        liste->setGeometry(10, 40, 60, 40);
        liste->setLignes({"un", "deux"});
        liste_vide = new ListeLegende(&w);
        liste_vide->setGeometry(80, 40, 30, 40);
        liste_vide->setLignes({"", ""});
        sans_lignes = new ListeLegende(&w);
        sans_lignes->setGeometry(120, 40, 20, 40);
        bouton = new QPushButton(QStringLiteral("OK"), &w);
        bouton->setGeometry(150, 40, 40, 40);
        forme = fond(new QWidget(&w), Qt::black);
        forme->setGeometry(0, 90, 200, 2);
    }
};

QImage imprime(Fenetre& f, int echelle, std::uint8_t cible, int couleurs_imprimante, int largeur_source = 200) {
    QImage img(200 * echelle, 100 * echelle, QImage::Format_RGB32);
    img.fill(Qt::white);
    Canevas c(img);
    Tdialogue_imprime r;
    r.cible = cible;
    r.canevas_cible = &c;
    r.largeur_cible = img.width();
    r.nb_couleurs_imprimante = couleurs_imprimante;
    r.imprime_fenetre(0, 0, largeur_source, &f.w, true);
    return img;
}

TEST(ImprimeFenetre, ControlsOfAHiddenWindow) {
    Fenetre f; // never shown: each control's own flag decides
    const QImage img = imprime(f, 3, 1, 256);
    const QRgb creme = qRgb(255, 255, 232);
    // The empty label: a filled rectangle of its colour and nothing else.
    EXPECT_EQ(compte(img, QRect(30, 30, 120, 60), qRgb(0, 0, 255)), 120 * 60);
    // Labels keep their colours on a picture.
    EXPECT_GT(compte(img, QRect(180, 30, 180, 60), qRgb(255, 0, 0)), 20);
    // A list with items: its lines in its colour (none: the text colour) on white.
    EXPECT_GT(compte(img, QRect(30, 120, 180, 120), qRgb(255, 255, 255)), 100);
    // All items empty: the framed background only, no text.
    const QRect vide(240 + 4, 120 + 4, 90 - 8, 120 - 8);
    EXPECT_EQ(compte(img, vide, qRgb(255, 255, 255)), vide.width() * vide.height());
    EXPECT_EQ(img.pixel(240 - 6, 180), kNoir); // the frame, two source pixels out
    // No items: nothing drawn, the window's background.
    EXPECT_EQ(compte(img, QRect(362, 122, 56, 116), creme), 56 * 116);
    // The button is not drawn.
    EXPECT_EQ(compte(img, QRect(452, 122, 116, 116), creme), 116 * 116);
    // The shape: its colour across the width.
    EXPECT_EQ(img.pixel(300, 271), kNoir);
    // The frame around the window.
    EXPECT_EQ(img.pixel(1, 150), kNoir);
}

TEST(ImprimeFenetre, TwoColourPrinterPrintsBlackText) {
    Fenetre f;
    f.vide->hide();
    const QImage couleur = imprime(f, 3, 0, 1 << 24);
    EXPECT_GT(compte(couleur, QRect(180, 30, 180, 60), qRgb(255, 0, 0)), 20);
    const QImage noir = imprime(f, 3, 0, 2);
    EXPECT_EQ(compte(noir, QRect(180, 30, 180, 60), qRgb(255, 0, 0)), 0);
    EXPECT_GT(compte(noir, QRect(180, 30, 180, 60), kNoir), 20);
    // The hidden label is not drawn at all.
    EXPECT_EQ(compte(noir, QRect(30, 30, 120, 60), qRgb(0, 0, 255)), 0);
}

TEST(ImprimeFenetre, SourceWidthZeroCountsAsOne) {
    Fenetre f;
    QImage img(50, 50, QImage::Format_RGB32);
    img.fill(Qt::white);
    Canevas c(img);
    Tdialogue_imprime r;
    r.canevas_cible = &c;
    r.largeur_cible = 50;
    r.imprime_fenetre(0, 0, 0, &f.w, true);
    EXPECT_DOUBLE_EQ(r.echelle_impression, 50.0);
    r.imprime_fenetre(0, 0, -3, &f.w, true);
    EXPECT_DOUBLE_EQ(r.echelle_impression, 50.0);
}

TEST(ImprimeFenetre, TheChartWindowScaled) {
    Tdialogue_graphique g;
    mode_requete = 0;
    const int e = 2;
    QImage img(634 * e, 448 * e, QImage::Format_RGB32);
    img.fill(Qt::white);
    Canevas c(img);
    Tdialogue_imprime r;
    r.cible = 1;
    r.canevas_cible = &c;
    r.largeur_cible = img.width();
    r.imprime_fenetre(0, 0, 634, &g, true);
    // The three black strips at their scaled places.
    for (int y : {76, 108, 419}) EXPECT_EQ(img.pixel(300, y * e + 1), kNoir) << y;
    // The chart's plot: its white area between the strips (gaps set to 10 for the print).
    EXPECT_EQ(img.pixel(300 * e, 250 * e), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(20 * e, 250 * e), qRgb(255, 255, 232)); // the chart's own left gap
    // The buttons of the strip are not drawn: the window's colour there.
    EXPECT_EQ(img.pixel(600 * e, 20 * e), qRgb(255, 255, 232));
    mode_requete = -1;
}

TEST(StatusWindow, CaptionAndButton) {
    Tdialogue_imprime r;
    EXPECT_EQ(r.windowTitle(), QStringLiteral("Impression en cours"));
    EXPECT_EQ(r.size(), QSize(214, 85));
    EXPECT_EQ(r.bouton_abandon->text(), QStringLiteral("&Abandon"));
    EXPECT_EQ(r.bouton_abandon->size(), QSize(89, 33));
}

} // namespace
