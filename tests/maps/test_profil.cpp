// The altitude profile painted into pictures: its altitude range, grid,
// profile line and PR milestones, and the sheets that used to break it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QLabel>
#include <QPushButton>
#include <limits>

#include "maps/d_profil.h"
#include "maps/u_profil.h"
#include "support/test_support.h"

namespace {

// A sheet of n sections of 1 km from PK 0 with the given start altitudes
// (the end altitude of each is the next start; the last ends at its own).
std::vector<Tsection> feuille(const std::vector<std::int64_t>& z, std::vector<int> pr_points = {}) {
    std::vector<Tsection> r;
    for (std::size_t i = 0; i < z.size(); ++i) {
        Tsection s = Tsection::nouvelle();
        s.pk_debut = static_cast<float>(i);
        s.pk_fin = static_cast<float>(i + 1);
        s.z_debut = static_cast<std::int32_t>(z[i]);
        s.z_fin = static_cast<std::int32_t>(i + 1 < z.size() ? z[i + 1] : z[i]);
        r.push_back(s);
    }
    for (int k : pr_points) {
        r[static_cast<std::size_t>(k)].point_pr = 1;
        r[static_cast<std::size_t>(k)].pr = static_cast<std::int16_t>(k + 1);
    }
    return r;
}

QImage peint(const std::vector<Tsection>& f, int l = 640, int h = 400) {
    QImage img(l, h, QImage::Format_RGB32);
    img.fill(Qt::green);
    Canevas c(img);
    dessine_profil(c, f, TFonteHabillage{});
    return img;
}

bool noir(const QImage& img, int x, int y) { return img.pixel(x, y) == qRgb(0, 0, 0); }

// The walk over every metre, for small ranges.
std::vector<LigneGrille> marche(const EchellesProfil& e) {
    std::vector<LigneGrille> r;
    std::int32_t dernier = 0;
    for (std::int64_t z = e.z_mini; z <= e.z_maxi; ++z) {
        const std::int32_t y = e.y(z);
        if (std::abs(static_cast<std::int64_t>(dernier) - y) >= 21) {
            r.push_back({z, y});
            dernier = y;
        }
    }
    return r;
}

} // namespace

TEST(Profil, PlageDesAltitudes) {
    struct Cas {
        const char* nom;
        std::vector<std::int64_t> z;
        std::int64_t mini, maxi;
    };
    const std::int64_t M = std::numeric_limits<std::int32_t>::max();
    const std::int64_t m = std::numeric_limits<std::int32_t>::min();
    for (const Cas& c : {Cas{"plate", {50, 50, 50}, 50, 60},
                         Cas{"au-dessus de 1000 m", {1500, 1800, 1600}, 1000, 1800},
                         Cas{"au-dessous de -1000 m", {-1500, -1200, -1300}, -1500, -1000},
                         Cas{"plate au-dessous de -1000 m", {-1500, -1500}, -1500, -1000},
                         Cas{"extrêmes", {m, M}, m, M},
                         Cas{"plate à l'extrême haut", {M, M}, 1000, M},
                         Cas{"plate à l'extrême bas", {m, m}, m, -1000}}) {
        SCOPED_TRACE(c.nom);
        const auto f = feuille(c.z);
        const EchellesProfil e = echelles_profil(f, 640, 400);
        EXPECT_EQ(e.z_mini, c.mini);
        EXPECT_EQ(e.z_maxi, c.maxi);
        EXPECT_GT(e.m_par_pixel, 0);
    }
    // A range under 10 m is widened upwards to 10 m.
    const EchellesProfil e = echelles_profil(feuille({300, 304}), 640, 400);
    EXPECT_EQ(e.z_mini, 300);
    EXPECT_EQ(e.z_maxi, 310);
}

TEST(Profil, GrilleCommeLaMarcheMetreParMetre) {
    for (const auto& z : std::vector<std::vector<std::int64_t>>{{0}, {-1500, 2300}, {1000, 1003}, {-40000, 40000}}) {
        for (int h : {81, 100, 400, 1000}) {
            const auto f = feuille(z);
            const EchellesProfil e = echelles_profil(f, 640, h);
            const auto a = lignes_grille(e);
            const auto b = marche(e);
            ASSERT_EQ(a.size(), b.size()) << h;
            for (std::size_t i = 0; i < a.size(); ++i) {
                EXPECT_EQ(a[i].z, b[i].z);
                EXPECT_EQ(a[i].y, b[i].y);
                if (i) {
                    EXPECT_GE(a[i - 1].y - a[i].y, 21);
                }
            }
        }
    }
    // Billions of metres: as many lines as fit, found at once.
    const auto f = feuille({std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()});
    const auto l = lignes_grille(echelles_profil(f, 640, 400));
    EXPECT_GE(l.size(), 10u);
    EXPECT_LE(l.size(), 16u);
    EXPECT_EQ(l.front().z, std::numeric_limits<std::int32_t>::min());
}

TEST(Profil, LignesDeGrilleDessinees) {
    const auto f = feuille({100, 400, 250});
    const QImage img = peint(f);
    const auto lignes = lignes_grille(echelles_profil(f, img.width(), img.height()));
    ASSERT_GE(lignes.size(), 3u);
    for (const LigneGrille& l : lignes) {
        // Dotted silver across the picture, right of the altitude text.
        int argent = 0;
        for (int x = 300; x < 600; ++x) argent += img.pixel(x, l.y + 20) == qRgb(0xC0, 0xC0, 0xC0);
        EXPECT_GT(argent, 100) << l.z;
    }
    // Nothing silver between two lines.
    const int milieu = (lignes[0].y + lignes[1].y) / 2 + 20;
    for (int x = 0; x < img.width(); x += 3) EXPECT_NE(img.pixel(x, milieu), qRgb(0xC0, 0xC0, 0xC0));
}

TEST(Profil, LigneDuProfil) {
    // 10 sections from 0 to 10 km: x = 30 + 60 per km on 640 px.
    const auto f = feuille({0, 100, 200, 300, 400, 500, 600, 700, 800, 900});
    const QImage img = peint(f);
    const EchellesProfil e = echelles_profil(f, 640, 400);
    EXPECT_DOUBLE_EQ(e.km_par_pixel, 10.0 / 600);
    for (int i = 0; i < 10; ++i) {
        const int x = 30 + 60 * i;
        const int y = e.y(f[static_cast<std::size_t>(i)].z_debut) + 20;
        bool trouve = false;
        for (int dy = -1; dy <= 1; ++dy) trouve = trouve || noir(img, x, y + dy);
        EXPECT_TRUE(trouve) << i;
    }
    // The line ends at the last PK.
    EXPECT_TRUE(noir(img, 630, e.y(900) + 20) || noir(img, 629, e.y(900) + 20));
}

TEST(Profil, FeuillePlateSurDixMetres) {
    // 50 m everywhere: drawn over 50..60 m, so the line lies at the bottom
    // of the band, y = 320 + 20, from x = 30 to the end at 630.
    const QImage img = peint(feuille({50, 50, 50, 50}));
    for (int x = 30; x <= 630; x += 50) EXPECT_TRUE(noir(img, x, 340)) << x;
    EXPECT_FALSE(noir(img, 330, 330));
}

TEST(Profil, BornesDesPR) {
    const auto avec = feuille({100, 120, 140, 130}, {2});
    const QImage img = peint(avec);
    // PR at PK 2 of 4: x = 30 + 2 * 150 = 330; the red dome at the top.
    // The dome: the part of the ellipse (315, 0)..(345, 60) above its chord
    // between the radials to the box's top corners, which meet the ellipse
    // about 8.8 pixels down, 10.6 pixels either side.
    for (QPoint p : {QPoint(330, 3), QPoint(330, 7), QPoint(323, 6), QPoint(336, 6)})
        EXPECT_EQ(img.pixel(p), qRgb(255, 0, 0)) << p.x() << "," << p.y();
    // The white plate under it.
    EXPECT_EQ(img.pixel(322, 20), qRgb(255, 255, 255));
    int rouges = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < img.width(); ++x) rouges += img.pixel(x, y) == qRgb(255, 0, 0);
    EXPECT_GT(rouges, 80);
    const QImage sans = peint(feuille({100, 120, 140, 130}));
    for (int y = 0; y < sans.height(); ++y)
        for (int x = 0; x < sans.width(); ++x) ASSERT_NE(sans.pixel(x, y), qRgb(255, 0, 0)) << x << "," << y;
}

TEST(Profil, FeuilleSansLongueurEtPetitesImages) {
    // A lone PR point: no length; drawn at x = 30.
    auto f = feuille({200}, {0});
    f[0].pk_fin = f[0].pk_debut;
    const QImage img = peint(f);
    EXPECT_EQ(img.pixel(30, 3), qRgb(255, 0, 0));
    EXPECT_DOUBLE_EQ(echelles_profil(f, 640, 400).km_par_pixel, 0.0);
    // Too small a picture: white only.
    for (QSize s : {QSize(640, 80), QSize(40, 400), QSize(10, 10)}) {
        const QImage petite = peint(feuille({0, 50}, {0}), s.width(), s.height());
        for (int y = 0; y < petite.height(); ++y)
            for (int x = 0; x < petite.width(); ++x) ASSERT_EQ(petite.pixel(x, y), qRgb(255, 255, 255));
    }
    // No section at all.
    const QImage vide = peint({});
    EXPECT_EQ(vide.pixel(320, 200), qRgb(255, 255, 255));
}

TEST(Profil, AltitudesExtremes) {
    const auto f = feuille({std::numeric_limits<std::int32_t>::min(), 0, std::numeric_limits<std::int32_t>::max()}, {1});
    const QImage img = peint(f);
    const EchellesProfil e = echelles_profil(f, 640, 400);
    // Lowest at the bottom of the drawn band, highest at its top.
    EXPECT_EQ(e.y(std::numeric_limits<std::int32_t>::min()), 320);
    EXPECT_EQ(e.y(std::numeric_limits<std::int32_t>::max()), 0);
    EXPECT_TRUE(noir(img, 30, 340) || noir(img, 31, 340));
}

TEST(Profil, Fenetre) {
    const auto f = feuille({100, 150, 120}, {1});
    Tdialogue_profil_en_long d(f);
    d.show();
    EXPECT_EQ(d.Panel_titre->text(), "Profil en long");
    EXPECT_EQ(d.z_mini, 100);
    EXPECT_EQ(d.z_maxi, 150);
    EXPECT_GT(d.km_par_pixel, 0);
    EXPECT_FALSE(d.image.isNull());
    // Dragged by its title strip.
    const QPoint avant = d.pos();
    auto souris = [&](QEvent::Type t, QPoint p, Qt::MouseButtons b) {
        QMouseEvent e(t, QPointF(p), QPointF(d.Panel_titre->mapToGlobal(p)), Qt::LeftButton, b, Qt::NoModifier);
        QApplication::sendEvent(d.Panel_titre, &e);
    };
    souris(QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton);
    souris(QEvent::MouseMove, QPoint(30, 40), Qt::LeftButton);
    souris(QEvent::MouseButtonRelease, QPoint(30, 40), Qt::NoButton);
    EXPECT_EQ(d.pos(), avant + QPoint(20, 30));
    EXPECT_FALSE(d.deplacement);
    d.BitBtn_fermer->click();
    EXPECT_FALSE(d.isVisible());
}
