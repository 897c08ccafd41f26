// The sheet diagram painted into an image and probed where the pixels carry
// meaning: the class bars, sections narrower than a pixel, black classes,
// the spacing of the PK labels, the live diagram of the section being
// recorded, sheets of no length; the header lines, the PR read-out and the
// clipboard copy.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include "aide_carte.h"
#include "core/u_fichier_sections.h"
#include "core/u_libelles.h"
#include "core/u_section.h"
#include "core/variables.h"
#include "maps/u_obj_dessin.h"
#include "platform/ecran.h"

namespace {

constexpr int kLargeur = 1020, kHauteur = 400; // bands of 40 px; 1 km over 1000 px from x = 10
constexpr QRgb kBlanc = 0xFFFFFFFF;

Tsection section(double debut, double fin, char classe_1) {
    Tsection s = Tsection::nouvelle();
    s.voie.assign("RN7");
    s.numero_feuille.assign("01");
    s.pk_debut = static_cast<float>(debut);
    s.pk_fin = static_cast<float>(fin);
    s.longueur = fin - debut;
    for (int k = 2; k <= 10; ++k) s.set_code(k, '0');
    s.set_code(2, classe_1);
    return s;
}

class ObjDessin : public ::testing::Test {
protected:
    void SetUp() override {
        aide::vide_carte(1, 0, 0);
        jeu_.garde(); // nine families
        // Characteristic 1: class 1 red, class 2 blue, class 3 black.
        table_couleurs_classes.couleur[1][0] = 4;
        table_couleurs_classes.couleur[1][1] = 6;
        table_couleurs_classes.couleur[1][2] = 0;
        palette[4] = 0x0000FF;
        palette[6] = 0xFF0000;
        palette[0] = 0x000000;
        image = QImage(kLargeur, kHauteur, QImage::Format_RGB32);
        image.fill(Qt::gray);
    }
    void TearDown() override {
        jeu_.remet();
        palette = kPaletteInitiale;
        liste_pr_schema.clear();
        purge_tampon();
    }
    void charge(const std::vector<Tsection>& f) {
        alloue_feuille_sections(static_cast<std::int32_t>(f.size()));
        for (size_t i = 0; i < f.size(); ++i) feuille_sections[i + 1] = f[i];
    }
    void schema(int largeur = kLargeur, int zoom = 1, int offset = 10) {
        Canevas c(image);
        obj.dessine_schema(c, largeur, zoom, offset, kHauteur);
    }
    QRgb px(int x, int y) const { return image.pixel(x, y); }

    aide::JeuGarde jeu_;
    QImage image;
    Tobj_dessin obj;
};

// Band 1 holds its bars from y = 40 + 20 to y = 80 - 15.
constexpr int kYBarre = 62;

TEST_F(ObjDessin, BarsOfEachClassOnePixelSectionsAndBlackClassesLeftOut) {
    charge({section(0, 0.5, '1'), section(0.5, 0.5001, '2'), section(0.5001, 1.0, '3')});
    schema();
    EXPECT_EQ(px(10, kYBarre), rgb_de(0x0000FF));
    EXPECT_EQ(px(300, kYBarre), rgb_de(0x0000FF));
    EXPECT_EQ(px(509, kYBarre), rgb_de(0x0000FF));
    EXPECT_EQ(px(300, 59), kBlanc);  // above the bar
    EXPECT_EQ(px(300, 65), kBlanc);  // below it
    EXPECT_EQ(px(510, kYBarre), rgb_de(0xFF0000)); // shorter than a pixel: one pixel wide
    EXPECT_EQ(px(511, kYBarre), kBlanc);            // black class: not drawn
    EXPECT_EQ(px(800, kYBarre), kBlanc);
    EXPECT_EQ(px(300, 41), rgb_de(0)); // the band line at b + 1
    EXPECT_EQ(px(300, 102), kBlanc);   // band 2: no class
}

TEST_F(ObjDessin, PkLabelsNeedMoreThan50PixelsAndTheEndAlwaysHasOne) {
    charge({section(0, 0.05, '0'), section(0.05, 0.051, '0'), section(0.051, 0.99, '0'), section(0.99, 1.0, '0')});
    schema();
    const QRgb argent = rgb_de(0xC0C0C0);
    EXPECT_EQ(px(10, 75), argent);
    EXPECT_EQ(px(60, 75), kBlanc);   // 50 px after the last label
    EXPECT_EQ(px(61, 75), argent);   // 51 px
    EXPECT_EQ(px(1000, 75), argent); // 939 px after 61
    EXPECT_EQ(px(1010, 75), argent); // the end, 10 px after the last one
}

TEST_F(ObjDessin, APrPointGetsItsSilverLineAndYellowMilestone) {
    auto s2 = section(0.5, 1.0, '0');
    s2.point_pr = 1;
    s2.pr = 7;
    charge({section(0, 0.5, '1'), s2});
    schema();
    EXPECT_EQ(px(510, 300), rgb_de(0xC0C0C0));
    EXPECT_EQ(px(500, 6), rgb_de(0x00FFFF)); // the dome, left of the number
}

TEST_F(ObjDessin, SheetsOfNoLengthNarrowImagesAndBadClassesDrawSafely) {
    charge({section(2.0, 2.0, '1'), section(2.0, 2.0, ':')});
    schema();
    EXPECT_EQ(px(10, kYBarre), rgb_de(0x0000FF)); // at the start x, one pixel
    EXPECT_EQ(px(11, kYBarre), kBlanc);
    schema(15);
    EXPECT_EQ(px(10, kYBarre), rgb_de(0x0000FF));
    // A class character outside "1".."9" draws nothing.
    charge({section(0, 1.0, ':')});
    schema();
    EXPECT_EQ(px(300, kYBarre), kBlanc);
    // No sheet: nothing at all.
    purge_tampon();
    image.fill(Qt::gray);
    schema();
    EXPECT_EQ(px(300, kYBarre), QColor(Qt::gray).rgb());
}

TEST_F(ObjDessin, ZoomAndOffsetPlaceTheSheet) {
    charge({section(0, 0.5, '1'), section(0.5, 1.0, '2')});
    schema(kLargeur, 2, -990); // 2 px a metre, the sheet's start 990 px left of the image
    EXPECT_EQ(px(9, kYBarre), rgb_de(0x0000FF));
    EXPECT_EQ(px(11, kYBarre), rgb_de(0xFF0000));
}

TEST_F(ObjDessin, TheLiveDiagramCentresThePkAndShowsTheRecordedSection) {
    charge({section(0, 0.5, '1'), section(0.5, 1.0, '1')});
    Tsection enregistree = section(0.5, 0.6, '3'); // black class: drawn white
    {
        Canevas c(image);
        obj.dessine_schema_courant(c, 1000, 0.5, kHauteur, &enregistree, false);
    }
    const QRgb orange = rgb_de(0xFF8000);
    EXPECT_EQ(px(500, 300), orange);
    EXPECT_EQ(px(600, 300), orange);
    EXPECT_EQ(px(450, kYBarre), rgb_de(0x0000FF)); // section 1, 50 m before
    EXPECT_EQ(px(550, kYBarre), kBlanc);           // section 2 under the white bar
    EXPECT_EQ(px(650, kYBarre), rgb_de(0x0000FF));
    image.fill(Qt::gray);
    {
        Canevas c(image);
        obj.dessine_schema_courant(c, 1000, 0.5, kHauteur, &enregistree, true);
    }
    EXPECT_EQ(px(500, 300), QColor(Qt::gray).rgb());
}

TEST_F(ObjDessin, TheLegendHasATitleBarPerCharacteristicAndSwatchesForNamedClasses) {
    const auto libelles = libelles_classes;
    libelles_classes[1][1] = "Fissures fines";
    libelles_classes[1][2] = "";
    QImage legende(200, 1000, QImage::Format_RGB32); // bands of 100 px
    {
        Canevas c(legende);
        obj.dessine_legende(c, 200, 1000);
    }
    libelles_classes = libelles;
    EXPECT_EQ(legende.pixel(190, 100 + 8), rgb_de(0xF0F0F0)); // title bar of characteristic 1
    EXPECT_EQ(legende.pixel(190, 200 + 8), rgb_de(0xF0F0F0)); // and of characteristic 2
    EXPECT_EQ(legende.pixel(27, 100 + 28), rgb_de(0x0000FF)); // class 1 swatch, red
    EXPECT_EQ(legende.pixel(20, 100 + 28), rgb_de(0));        // its black outline
    EXPECT_EQ(legende.pixel(27, 100 + 48), kBlanc);           // class 2 has no label: no swatch
}

// Each class label of the legend, found on the picture by its ink, sits
// beside the swatch of its own class: four classes of characteristic 5 and
// of the last one, in a picture whose bands leave the labels their 20 pixels
// and in the heights of the window at 1280 x 800 and 1024 x 768 and below,
// where the labels close up to stay inside their band.
TEST_F(ObjDessin, EachLegendLabelBesideTheColourOfItsClass) {
    struct Garde {
        decltype(libelles_classes) libelles = libelles_classes;
        decltype(noms_caracteristiques) noms = noms_caracteristiques;
        ~Garde() {
            libelles_classes = libelles;
            noms_caracteristiques = noms;
        }
    } garde;
    // Labels of rising widths: the width of a line of ink tells which label it is.
    const QString textes[4] = {"M", "MMM", "MMMMM", "MMMMMMM"};
    const TColor couleurs[4] = {0x0000FF, 0x00FFFF, 0xFF0000, 0xFF00FF};
    const int familles[2] = {5, 9};
    // Names of no ink right of the swatches; a family without a name has no band.
    for (QString& n : noms_caracteristiques) n = QStringLiteral("A");
    for (int k : familles)
        for (int j = 0; j < 4; ++j) {
            libelles_classes[static_cast<size_t>(k)][static_cast<size_t>(j + 1)] = textes[j];
            table_couleurs_classes.couleur[k][j] = static_cast<std::uint8_t>(10 + j);
            palette[static_cast<size_t>(10 + j)] = couleurs[j];
        }
    for (int hauteur : {1000, 747, 715, 640}) {
        QImage legende(140, hauteur, QImage::Format_RGB32);
        legende.fill(Qt::gray);
        {
            Canevas c(legende);
            obj.dessine_legende(c, 140, hauteur);
        }
        const int b = hauteur / 10;
        for (int k : familles) {
            SCOPED_TRACE(testing::Message() << "height " << hauteur << ", characteristic " << k);
            // Lines of ink right of the swatches, from under the title bar to
            // the end of the band.
            struct Ligne {
                int haut, bas, droite;
            };
            std::vector<Ligne> lignes;
            bool dans_ligne = false;
            for (int y = b * k + 16; y < std::min(hauteur - 1, b * (k + 1) + 1); ++y) { // the frame is at the last row
                int droite = -1;
                for (int x = 40; x < 139; ++x) // the frame is at x = 139
                    if (qGray(legende.pixel(x, y)) < 100) droite = x;
                if (droite < 0) {
                    dans_ligne = false;
                    continue;
                }
                if (!dans_ligne) lignes.push_back({y, y, droite});
                dans_ligne = true;
                lignes.back().bas = y;
                lignes.back().droite = std::max(lignes.back().droite, droite);
            }
            ASSERT_EQ(lignes.size(), 4u);
            for (int j = 0; j < 4; ++j) {
                const Ligne& l = lignes[static_cast<size_t>(j)];
                if (j > 0) {
                    EXPECT_GT(l.droite, lignes[static_cast<size_t>(j - 1)].droite) << "label " << j + 1;
                }
                EXPECT_EQ(legende.pixel(27, (l.haut + l.bas) / 2), rgb_de(couleurs[j])) << "label " << j + 1;
            }
            // Nothing of this band runs into the next title bar.
            int taches = 0;
            for (int y = b * (k + 1) + 2; k < 9 && y <= b * (k + 1) + 14; ++y)
                for (int x = 40; x < 139; ++x) taches += legende.pixel(x, y) != rgb_de(0xF0F0F0);
            EXPECT_EQ(taches, 0);
        }
    }
}

// The bands of the diagram and of its legend are the families that the
// application's set of labels names: nine by default, eight with "Q7", six
// with "Q7TP"; the others stay white, whatever classes the sheet holds.
TEST_F(ObjDessin, OnlyTheFamiliesOfTheLabelSetHaveABand) {
    Tsection s = section(0, 1.0, '1');
    for (int k = 1; k <= 9; ++k) {
        s.set_code(k + 1, '1');
        table_couleurs_classes.couleur[k][0] = 4; // red
    }
    charge({s});
    const struct {
        const char* jeu;
        int derniere; // the last family with a band
    } cas[] = {{"", 9}, {"Q7", 8}, {"Q7TP", 6}, {"q7tp", 9}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.jeu);
        choisit_jeu_libelles(QString::fromLatin1(c.jeu));
        std::vector<int> attendues;
        for (int k = 1; k <= c.derniere; ++k) attendues.push_back(k);
        EXPECT_EQ(familles_du_schema(), attendues);

        image.fill(Qt::gray);
        schema();
        QImage legende(200, kHauteur, QImage::Format_RGB32);
        legende.fill(Qt::gray);
        {
            Canevas l(legende);
            obj.dessine_legende(l, 200, kHauteur);
        }
        for (int k = 1; k <= 9; ++k) {
            SCOPED_TRACE(k);
            const bool bande = k <= c.derniere;
            EXPECT_EQ(px(300, 40 * k + 22), bande ? rgb_de(0x0000FF) : kBlanc); // the bar
            // The line on top of the band, which also closes the band above.
            EXPECT_EQ(px(300, 40 * k + 1), k <= c.derniere + 1 ? rgb_de(0) : kBlanc);
            // The legend's title bar and the swatches.
            EXPECT_EQ(legende.pixel(190, 40 * k + 8), bande ? rgb_de(0xF0F0F0) : kBlanc);
            int encre = 0; // the swatches' outlines
            for (int y = 40 * k + 16; y < 40 * k + 38; ++y) encre += legende.pixel(20, y) == rgb_de(0); // the frame: 399
            EXPECT_EQ(encre > 0, bande);
        }
    }
}

TEST_F(ObjDessin, HeaderLines) {
    auto a = section(1.0, 1.5, '1');
    a.pr = 3;
    a.abscisse_pr = 40;
    a.largeur = 6;
    a.date_releve.assign("150324");
    auto b = section(1.5, 1.75, '1');
    b.pr = 4;
    b.abscisse_pr = 120;
    b.longueur = 0.25;
    b.largeur = 8;
    for (std::uint8_t sens : {0, 1}) {
        a.sens = b.sens = sens;
        charge({a, b});
        const QStringList l = obj.lignes_entete();
        ASSERT_EQ(l.size(), 5);
        EXPECT_EQ(l[0], "VOIE: RN7");
        EXPECT_EQ(l[1], "Saisie:15/03/2024");
        EXPECT_EQ(l[2], sens == 0 ? QString("PR: 3+40 à 4+370") : QString("PR: 3+40 à 4+-130"));
        EXPECT_EQ(l[3], "Longueur: 0.750 km");
        EXPECT_EQ(l[4], "Superficie: 5 500 m2"); // (6 + 8) / 2 x 500 + 8 x 250
    }
    Canevas c(image);
    obj.dessine_entete(c, 300);
    bool encre = false;
    for (int x = 5; x < 120 && !encre; ++x)
        for (int y = 2; y < 14; ++y) encre = encre || qGray(image.pixel(x, y)) < 100;
    EXPECT_TRUE(encre);
}

TEST_F(ObjDessin, PrAndAbscissaOfAPosition) {
    const Tobj_dessin o;
    EXPECT_EQ(o.affiche_pr_abscisse(0, 500), std::make_pair(QString("-1"), QString()));
    liste_pr_schema = {{100, 1}, {1100, 2}};
    struct Cas {
        int sens;
        double x;
        const char* pr;
        const char* abscisse;
    };
    for (const Cas& c : {Cas{0, 50, "1", "-50"}, Cas{0, 100, "1", "0"}, Cas{0, 600.5, "1", "501"}, Cas{1, 600, "2", "500"},
                         Cas{0, 1500, "2", "400"}, Cas{1, 1500, "2", "-400"}, Cas{1, 1100, "2", "0"}}) {
        const auto r = o.affiche_pr_abscisse(c.sens, c.x);
        EXPECT_EQ(r.first, c.pr) << c.sens << " " << c.x;
        EXPECT_EQ(r.second, c.abscisse) << c.sens << " " << c.x;
    }
}

class EcranRouge : public ecran::Service {
public:
    QRect demande;
    QImage capture(const QRect& r) override {
        demande = r;
        QImage i(r.size(), QImage::Format_RGB32);
        i.fill(Qt::red);
        return i;
    }
};

TEST_F(ObjDessin, TheScreenCopyGoesFramedToTheClipboard) {
    EcranRouge rouge;
    ecran::Service* avant = ecran::install(&rouge);
    Tobj_dessin o;
    o.copie_presse_papiers(QPoint(10, 20), QPoint(60, 60));
    ecran::install(avant);
    EXPECT_EQ(rouge.demande, QRect(10, 20, 50, 40));
    const QImage copie = QGuiApplication::clipboard()->image();
    ASSERT_EQ(copie.size(), QSize(50, 40));
    EXPECT_EQ(copie.pixel(25, 0), qRgb(0, 0, 0));
    EXPECT_EQ(copie.pixel(49, 20), qRgb(0, 0, 0));
    EXPECT_EQ(copie.pixel(25, 39), qRgb(0, 0, 0));
    EXPECT_EQ(copie.pixel(25, 20), qRgb(255, 0, 0));
}

TEST_F(ObjDessin, ThePanPreviewShiftsTheKeptPictureTwiceThePointerMove) {
    QImage gardee(100, 10, QImage::Format_RGB32);
    gardee.fill(Qt::blue);
    QImage vue(200, 10, QImage::Format_RGB32);
    vue.fill(Qt::gray);
    obj.deplace_image(30, vue, gardee, 30, false);
    EXPECT_EQ(vue.pixel(5, 5), QColor(Qt::gray).rgb());
    obj.deplace_image(40, vue, gardee, 30, true);
    EXPECT_EQ(vue.pixel(19, 5), kBlanc);
    EXPECT_EQ(vue.pixel(20, 5), QColor(Qt::blue).rgb());
    EXPECT_EQ(vue.pixel(119, 5), QColor(Qt::blue).rgb());
    EXPECT_EQ(vue.pixel(120, 5), kBlanc);
}

} // namespace
