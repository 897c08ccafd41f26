// The itinerary diagram window: its zoom and offset rules, the clipboard,
// the PR read-out, its end, and a print to PDF read back with poppler.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLayout>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QToolButton>
#include <QDialog>
#include <QLabel>

#include "aide_carte.h"
#include "core/f_feuill.h"
#include "core/u_fichier_sections.h"
#include "core/u_libelles.h"
#include "core/u_section.h"
#include "core/variables.h"
#include "maps/d_si.h"
#include "maps/u_obj_dessin.h"
#include "maps/u_vue_schema.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/printing.h"
#include "platform/w_imprimante.h"
#include "support/test_support.h"

namespace {

VueSchema vue(std::int64_t w = 1000) {
    VueSchema v;
    v.largeur = w;
    v.pk1 = 0;
    v.pkn = 4;
    v.ouvre();
    return v;
}

Tsection section(double debut, double fin, char classe_1, std::uint8_t sens = 0) {
    Tsection s = Tsection::nouvelle();
    s.voie.assign("RN7");
    s.numero_feuille.assign("01");
    s.pk_debut = static_cast<float>(debut);
    s.pk_fin = static_cast<float>(fin);
    s.longueur = fin - debut;
    s.sens = sens;
    for (int k = 2; k <= 10; ++k) s.set_code(k, '0');
    s.set_code(2, classe_1);
    return s;
}

void charge(const std::vector<Tsection>& f) {
    alloue_feuille_sections(static_cast<std::int32_t>(f.size()));
    for (std::size_t i = 0; i < f.size(); ++i) feuille_sections[i + 1] = f[i];
    etat_feuille = QStringLiteral("Ouvrir");
}

// A sheet of 4 km: class 1 red then blue, a PR point at km 2 (PR 2), PR
// starts at km 0 and 3.
std::vector<Tsection> feuille_type(std::uint8_t sens = 0) {
    auto a = section(0, 1, '1', sens);
    a.pr = 1;
    auto b = section(1, 2, '1', sens);
    b.abscisse_pr = 1000;
    b.pr = 1;
    auto c = section(2, 3, '2', sens);
    c.point_pr = 1;
    c.pr = 2;
    auto d = section(3, 4, '2', sens);
    d.pr = 3;
    return {a, b, c, d};
}

// The program's printer back as the other tests expect it.
void rend_imprimante() {
    imprimante::qprinter().setOutputFileName(QString());
    imprimante::regle_portrait(true);
}

// Middle of the bars of characteristic 1 (band 1: from b + 20 to 2 b - 15).
int y_barre(const Tdialogue_SI& d) {
    const int b = d.Image_si->picture.height() / 10;
    return b + 20 + (b - 35) / 2;
}

class FenetreSI : public ::testing::Test {
protected:
    void SetUp() override {
        aide::vide_carte(1, 0, 0);
        jeu_.garde(); // nine families
        table_couleurs_classes.couleur[1][0] = 4; // red
        table_couleurs_classes.couleur[1][1] = 1; // blue
    }
    void TearDown() override {
        jeu_.remet();
        purge_tampon();
        etat_feuille.clear();
    }
    // A window whose diagram is 1000 pixels wide.
    std::unique_ptr<Tdialogue_SI> ouvre(const std::vector<Tsection>& f) {
        auto d = std::make_unique<Tdialogue_SI>();
        d->resize(1140, 500);
        d->show();
        d->layout()->activate();
        charge(f);
        d->montre_feuille();
        return d;
    }
    aide::JeuGarde jeu_;
};

} // namespace

TEST(VueSchema, DecalagesEtZoom) {
    struct Pas {
        const char* action;
        std::int64_t zoom, decalage;
    };
    // W = 1000, c = 500.
    VueSchema v = vue();
    const std::vector<Pas> pas = {
        {"+", 2, -480},        // 2 x 10 - 500
        {"+", 4, -1460},       // 2 x -480 - 500
        {"-", 2, -480},        // Round((500 - 1460) / 2)
        {"<600", 2, -970},     // -1080 leaves the end at 880: end put at W - 10
        {">100", 2, -870},     // within the margins: as dragged
        {">2000", 2, 10},      // the start past 10 comes back
        {"-", 1, 10},
        {">50", 1, 10},        // at zoom 1 every drag comes back to 10
        {"<50", 1, 10},
    };
    for (const Pas& p : pas) {
        SCOPED_TRACE(p.action);
        const std::string a = p.action;
        if (a == "+") v.zoom_plus();
        else if (a == "-") v.zoom_moins();
        else if (a[0] == '<') v.fin_glissement(600, 600 - std::stoi(a.substr(1)) / 2);
        else v.fin_glissement(100, 100 + std::stoi(a.substr(1)) / 2);
        EXPECT_EQ(v.zoom_schema, p.zoom);
        EXPECT_EQ(v.decalage_schema, p.decalage);
    }
    EXPECT_FALSE(v.zoom_moins_permis());
    v.decalage_schema = -970;
    v.zoom_schema = 2;
    EXPECT_EQ(v.x_fin(), 990);
}

TEST(VueSchema, LeZoomSArreteA65536En64Bits) {
    VueSchema v = vue();
    int pressions = 0;
    while (v.zoom_plus_permis()) {
        v.zoom_plus();
        ++pressions;
    }
    EXPECT_EQ(pressions, 16);
    EXPECT_EQ(v.zoom_schema, 65536);
    // 500 - 490 x 2^n after n presses.
    EXPECT_EQ(v.decalage_schema, 500 - 490LL * 65536);
    v.zoom_plus();
    EXPECT_EQ(v.zoom_schema, 65536);
    // The PK under the middle stays the same all the way.
    EXPECT_NEAR(v.pk_sous(500), vue().pk_sous(500), 1e-9);
    // A zero-length sheet: no km per pixel, no 0/0 in the end's x.
    VueSchema z = vue();
    z.pkn = z.pk1;
    z.zoom_plus();
    z.fin_glissement(500, 100);
    EXPECT_EQ(z.km_par_pixel(), 0.0);
    EXPECT_EQ(z.pk_sous(123), 0.0);
    EXPECT_EQ(z.x_fin(), z.decalage_schema + 980 * 2);
    // A picture narrower than its margins still has one pixel.
    VueSchema n = vue(5);
    EXPECT_EQ(n.utile(), 1);
}

TEST_F(FenetreSI, BoutonsDeZoom) {
    auto d = ouvre(feuille_type());
    ASSERT_EQ(d->Image_si->picture.width(), 1000);
    EXPECT_TRUE(d->bouton_zoom_plus->isEnabled());
    EXPECT_FALSE(d->bouton_zoom_moins->isEnabled());
    EXPECT_TRUE(d->bouton_apercu->isEnabled());
    d->bouton_zoom_plus->click();
    EXPECT_TRUE(d->bouton_zoom_moins->isEnabled());
    EXPECT_EQ(d->vue().decalage_schema, -480);
    for (int i = 0; i < 20; ++i) d->bouton_zoom_plus->click();
    EXPECT_EQ(d->vue().zoom_schema, 65536);
    EXPECT_FALSE(d->bouton_zoom_plus->isEnabled());
    while (d->bouton_zoom_moins->isEnabled()) d->bouton_zoom_moins->click();
    EXPECT_EQ(d->vue().zoom_schema, 1);
    EXPECT_EQ(d->vue().decalage_schema, 10);
    EXPECT_TRUE(d->bouton_zoom_plus->isEnabled());
    // The red bar of class 1 starts at x = 10 at zoom 1.
    EXPECT_EQ(d->Image_si->picture.pixel(12, y_barre(*d)), qRgb(255, 0, 0));
}

TEST_F(FenetreSI, FeuilleSansLongueur) {
    auto d = ouvre({section(2, 2, '1'), section(2, 2, '2')});
    d->bouton_zoom_plus->click();
    d->Image_siMouseDown(400);
    d->Image_siMouseMove(300);
    d->Image_siMouseUp(300);
    d->Bouton_copierClick();
    EXPECT_FALSE(QGuiApplication::clipboard()->image().isNull());
    // Both sections start a PR 0 at the same PK: the read-out shows it.
    EXPECT_EQ(d->Panel_pr->text(), "0");
    // And it prints.
    testsupport::Scratch dir;
    clk::Fake horloge;
    auto ancien = Tdialogue_SI::dialogue_impression();
    Tdialogue_SI::dialogue_impression() = [&](QPrinter& p, QWidget*) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(dir.file("zero.pdf"));
        return true;
    };
    d->bouton_apercuClick();
    Tdialogue_SI::dialogue_impression() = ancien;
    rend_imprimante();
    EXPECT_TRUE(testsupport::readAll(dir.file("zero.pdf")).startsWith("%PDF"));
}

TEST_F(FenetreSI, UnChoixDeFeuilleAnnuleLaisseLaFenetre) {
    auto d = std::make_unique<Tdialogue_SI>();
    d->show();
    int cache = 0;
    QObject::connect(d.get(), &Tdialogue_SI::zoom_a_cacher, [&] { ++cache; });
    d->fenetre_feuille()->execute_dialogues_par([](QDialog&) { return int(QDialog::Rejected); });
    d->bouton_ouvrirClick();
    EXPECT_EQ(cache, 1);
    EXPECT_FALSE(d->Image_si->isEnabled());
    EXPECT_FALSE(d->bouton_apercu->isEnabled());
    EXPECT_FALSE(d->bouton_zoom_plus->isEnabled());
    EXPECT_TRUE(etat_feuille.isEmpty());
}

TEST_F(FenetreSI, PressePapiers) {
    auto d = ouvre(feuille_type());
    QGuiApplication::clipboard()->clear();
    d->Image_siMouseDown(200);
    EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), d->Image_si->picture);
    d->Image_siMouseUp(200);
    d->Bouton_copierClick();
    const QImage c = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(c.width(), 1140);
    ASSERT_EQ(c.height(), d->Image_si->picture.height());
    // The black frame, the legend and the diagram.
    for (QPoint p : {QPoint(0, 0), QPoint(1139, 0), QPoint(0, c.height() - 1), QPoint(600, c.height() - 1)})
        EXPECT_EQ(c.pixel(p), qRgb(0, 0, 0)) << p.x() << "," << p.y();
    EXPECT_EQ(c.pixel(70, 100), d->Image_grad_horiz->picture.pixel(70, 100));
    EXPECT_EQ(c.pixel(140 + 12, y_barre(*d)), qRgb(255, 0, 0));
}

// With the labels of "Q7TP", the window's copy shows the six families of
// the set: no title bar and no bar for family 8, whose class the sheet holds.
TEST_F(FenetreSI, LaCopieNeMontreQueLesFamillesDuJeu) {
    choisit_jeu_libelles(QStringLiteral("Q7TP"));
    table_couleurs_classes.couleur[8][0] = 4; // red
    auto f = feuille_type();
    for (Tsection& s : f) s.set_code(9, '1'); // family 8, class 1
    auto d = ouvre(f);
    d->Bouton_copierClick();
    const QImage c = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(c.width(), 1140);
    const int b = d->Image_si->picture.height() / 10;
    EXPECT_EQ(c.pixel(140 + 12, y_barre(*d)), qRgb(255, 0, 0)); // family 1
    EXPECT_EQ(c.pixel(130, 2 * b + 8), qRgb(0xF0, 0xF0, 0xF0));  // the title bar of family 2
    EXPECT_EQ(c.pixel(140 + 12, y_barre(*d) + 7 * b), qRgb(255, 255, 255));
    EXPECT_EQ(c.pixel(130, 8 * b + 8), qRgb(255, 255, 255));
    EXPECT_EQ(c.pixel(600, 8 * b + 1), qRgb(255, 255, 255)); // no line between families 7 and 8
}

TEST_F(FenetreSI, LectureSuitLeSens) {
    for (std::uint8_t sens : {0, 1}) {
        SCOPED_TRACE(static_cast<int>(sens));
        auto d = ouvre(feuille_type(sens));
        // x = 10 + 245 x 1.25 km: km 1.25 on the second section.
        d->Image_siMouseMove(10 + 306);
        const double pk = d->vue().pk_sous(316);
        Tobj_dessin o;
        const auto [pr, abscisse] = o.affiche_pr_abscisse(sens, pk * 1000);
        EXPECT_EQ(d->Panel_pr->text(), pr);
        EXPECT_EQ(d->Panel_pra->text(), abscisse);
        EXPECT_EQ(pr, sens == 0 ? "1" : "3");
    }
}

TEST_F(FenetreSI, LaFermetureLibereLaFeuille) {
    testsupport::Scratch dir;
    dir.write("2024/sections.dat", QByteArray());
    repertoire_application = dir.path() + "/";
    annee_ouverte = "2024";
    auto d = ouvre(feuille_type());
    QPointer<Tfenetre_Feuille> f = d->fenetre_feuille();
    ASSERT_TRUE(f);
    EXPECT_FALSE(liste_pr_schema.empty());
    d.reset();
    EXPECT_FALSE(f);
    EXPECT_FALSE(feuille_chargee);
    EXPECT_EQ(nb_sections, 0);
    EXPECT_TRUE(etat_feuille.isEmpty());
    EXPECT_TRUE(liste_pr_schema.empty());
    // The strip's sections file is closed: the next sheet tool opens it
    // without the warning of a file left open.
    msg::Scripted s;
    { Tfenetre_Feuille suivante; }
    EXPECT_TRUE(s.shown.empty()) << s.texts().join("|").toStdString();
}

TEST_F(FenetreSI, ImpressionRefuseePendantUnTravail) {
    auto d = ouvre(feuille_type());
    clk::Fake horloge;
    msg::Scripted s;
    bool demande = false;
    auto ancien = Tdialogue_SI::dialogue_impression();
    Tdialogue_SI::dialogue_impression() = [&](QPrinter&, QWidget*) { demande = true; return false; };
    {
        printing::Job travail;
        d->bouton_apercuClick();
    }
    ASSERT_EQ(s.shown.size(), 1u);
    EXPECT_EQ(s.shown[0].text, "Commande impossible, impression en cours");
    EXPECT_EQ(s.shown[0].position, QPoint(50, 50));
    EXPECT_FALSE(demande);
    d->bouton_apercuClick();
    EXPECT_TRUE(demande);
    EXPECT_EQ(horloge.pauses, std::vector<double>{1.0});
    Tdialogue_SI::dialogue_impression() = ancien;
}

TEST_F(FenetreSI, ImpressionEnPdf) {
    testsupport::Scratch dir;
    const QString pdf = dir.file("schema.pdf");
    auto d = ouvre(feuille_type());
    clk::Fake horloge;
    auto ancien = Tdialogue_SI::dialogue_impression();
    Tdialogue_SI::dialogue_impression() = [&](QPrinter& p, QWidget*) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
        return true;
    };
    d->bouton_apercuClick();
    Tdialogue_SI::dialogue_impression() = ancien;
    EXPECT_FALSE(imprimante::mesures().portrait);
    rend_imprimante();
    EXPECT_EQ(horloge.pauses, (std::vector<double>{1.0, 1.0}));

    QProcess info;
    info.start("pdfinfo", {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    const QString texte = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(texte.contains(QString::fromUtf8("Impression Shéma Itinéraire"))) << texte.toStdString();
    const QRegularExpressionMatch m = QRegularExpression(R"(Page size:\s+([\d.]+) x ([\d.]+))").match(texte);
    ASSERT_TRUE(m.hasMatch()) << texte.toStdString();
    EXPECT_GT(m.captured(1).toDouble(), m.captured(2).toDouble()); // landscape

    QProcess rendu;
    rendu.start("pdftoppm", {"-r", "60", "-png", "-singlefile", pdf, dir.file("page")});
    ASSERT_TRUE(rendu.waitForFinished(30000));
    QImage page(dir.file("page.png"));
    ASSERT_FALSE(page.isNull());
    page = page.convertToFormat(QImage::Format_RGB32);
    // The printed window: the box of everything not white.
    int x0 = page.width(), x1 = -1, y0 = page.height(), y1 = -1;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (page.pixel(x, y) != qRgb(255, 255, 255)) {
                x0 = std::min(x0, x); x1 = std::max(x1, x);
                y0 = std::min(y0, y); y1 = std::max(y1, y);
            }
    ASSERT_GT(x1, x0);
    // k fits the window's width (1140 px) or the diagram's height, centred.
    const double k = (x1 - x0 + 1) / 1140.0;
    const int h = d->Image_si->picture.height();
    EXPECT_NEAR((y1 - y0 + 1) / k, h, 4);
    EXPECT_NEAR(x0, page.width() - 1 - x1, 3);
    // The yellow dome of the PR point at km 2: diagram x = 10 + 490 = 500.
    auto proche = [&](double wx, double wy, QRgb couleur) {
        const int cx = x0 + static_cast<int>(wx * k), cy = y0 + static_cast<int>(wy * k);
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const QRgb p = page.pixel(cx + dx, cy + dy);
                if (std::abs(qRed(p) - qRed(couleur)) < 40 && std::abs(qGreen(p) - qGreen(couleur)) < 40 &&
                    std::abs(qBlue(p) - qBlue(couleur)) < 40)
                    return true;
            }
        return false;
    };
    EXPECT_TRUE(proche(140 + 500 - 8, 5, qRgb(255, 255, 0)));
    // Class bars of characteristic 1: red on km 0..2, blue on km 2..4.
    EXPECT_TRUE(proche(140 + 200, y_barre(*d), qRgb(255, 0, 0)));
    EXPECT_TRUE(proche(140 + 800, y_barre(*d), qRgb(0, 0, 255)));
    EXPECT_FALSE(proche(140 + 800, y_barre(*d), qRgb(255, 0, 0)));
}
