// The print preview on a small map and a PDF printer (A4, 300 dpi, 10 mm
// margins): the opening's defaults, moving and resizing, the saved layout
// read back, the busy printer, and a printed page read by poppler's tools.
#include <gtest/gtest.h>

#include <cmath>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>

#include "../maps/aide_carte.h"
#include "core/u_fonpro.h"
#include "core/variables.h"
#include "maps/u_couleurs.h"
#include "maps/variables.h"
#include "outputs/d_apercu.h"
#include "outputs/d_graphi.h"
#include "platform/ini.h"
#include "platform/messages.h"
#include "platform/printing.h"
#include "platform/w_imprimante.h"
#include "support/test_support.h"

namespace {


QString lance(const QString& programme, const QStringList& args) {
    QProcess p;
    p.start(programme, args);
    if (!p.waitForFinished(60000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

class Apercu : public ::testing::Test {
protected:
    void SetUp() override {
        aide::vide_carte(10, 0, 0);
        maxix = 1280;
        maxiy = 870;
        repertoire_application = s.path() + "/";
        s.write("configur.ini", "[Routes]\r\ndivide=10\r\n");
        fonctions_procedures = std::make_shared<t_fonctions_procedures>();
        QPrinter& p = imprimante::qprinter();
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setResolution(300);
        p.setColorMode(QPrinter::Color);
        p.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                                    QPageLayout::Millimeter));
        // One long section of colour 4 across the map.
        Tnoeud_section n;
        n.x1 = 1000;
        n.y1 = 4000;
        n.x2 = 11000;
        n.y2 = 4000;
        n.couleur = 4;
        liste_noeuds_sections.push_back(n);
        titre_apercu.clear();
        couches_carte_generale = InterrupteursCouches{};
        couches_carte_generale.couche_pr_plus = 0;
        couches_carte_generale.couche_texte_voie = 0;
        couches_carte_generale.couche_texte_commune = 0;
    }
    void TearDown() override {
        aide::vide_carte(0, 0, 0);
        maxix = maxiy = 0;
        repertoire_application.clear();
        fonctions_procedures.reset();
        printing::setBusy(false);
        titre_apercu.clear();
    }
    SourcesApercu sources() {
        SourcesApercu src;
        src.graphique = &graphique;
        return src;
    }
    static void souris(QWidget* w, QEvent::Type t, QPoint p) {
        const Qt::MouseButtons b = t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(t, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::LeftButton, b, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    testsupport::Scratch s;
    Tdialogue_graphique graphique;
    msg::Scripted m;
};

TEST_F(Apercu, OpeningWithoutASavedLayout) {
    Tdialogue_apercu a(sources());
    EXPECT_EQ(a.windowTitle(), QString::fromUtf8("Aperçu avant impression"));
    const imprimante::Mesures me = imprimante::mesures();
    EXPECT_EQ(me.horzres, 2245); // 190 mm x 277 mm at 300 dpi, as Qt rounds the margins
    EXPECT_EQ(me.vertres, 3274);
    EXPECT_EQ(me.horzsize, 190);
    const auto P = page_virtuelle(me.horzres, me.vertres);
    ASSERT_TRUE(P);
    EXPECT_EQ(a.page, *P);
    EXPECT_EQ(a.page_virtuelle->geometry(), QRect(P->left, P->top, P->largeur, P->hauteur));
    // The map's divisor is the one of the whole-number scale found for 3.0.
    const int echelle3 = calcule_carte_echelle(a.mesures_echelle(), 3.0);
    const double d = echelle_tapee(QString::number(echelle3), a.mesures_echelle()).diviseur;
    EXPECT_NEAR(a.elements[kTagCarte].diviseur, d, 1e-9);
    EXPECT_EQ(a.Edit_echelle->text(), QString::number(a.calcule_carte_echelle()));
    // No département, no logo, no zoom map: hidden with their boxes.
    EXPECT_FALSE(a.elements[kTagDepartement].visible);
    EXPECT_TRUE(a.CheckBox_departement->isHidden());
    EXPECT_TRUE(a.CheckBox_logo->isHidden());
    EXPECT_TRUE(a.CheckBox_carte_zoom->isHidden());
    EXPECT_TRUE(a.elements[kTagStatistiques].visible);
    // Elements other than the map sit on the page.
    for (int tag : {kTagStatistiques, kTagRose}) {
        const ElementApercu& e = a.elements[tag];
        EXPECT_GE(e.left, P->left) << tag;
        EXPECT_LE(e.left + e.largeur(), P->left + P->largeur) << tag;
    }
}

TEST_F(Apercu, BitmapsFoundWithoutRegardToCaseAndBadOnesHidden) {
    QImage logo(64, 32, QImage::Format_RGB32);
    logo.fill(Qt::red);
    ASSERT_TRUE(logo.save(s.file("LOGO.BMP"), "BMP"));
    s.write("Departem.bmp", QByteArray(300, 'x')); // not a picture
    Tdialogue_apercu a(sources());
    EXPECT_TRUE(a.elements[kTagLogo].visible);
    EXPECT_EQ(a.elements[kTagLogo].largeur_naturelle, 64);
    EXPECT_FALSE(a.CheckBox_logo->isHidden());
    EXPECT_FALSE(a.elements[kTagDepartement].visible);
    EXPECT_TRUE(a.CheckBox_departement->isHidden());
}

TEST_F(Apercu, MoveResizeTypeScaleSaveAndReopen) {
    ElementsApercu avant;
    QString echelle;
    {
        Tdialogue_apercu a(sources());
        a.show();
        // Move the chart by (5, 7) within the page.
        ImageElement* st = a.Image_statistiques;
        souris(st, QEvent::MouseButtonPress, QPoint(5, 5));
        souris(st, QEvent::MouseMove, QPoint(10, 12));
        souris(st, QEvent::MouseButtonRelease, QPoint(10, 12));
        // Shrink the rose one step from its corner.
        ImageElement* rose = a.Image_rose_des_vents;
        const double d_rose = a.elements[kTagRose].diviseur;
        const QPoint coin(rose->width() - 2, rose->height() - 2);
        souris(rose, QEvent::MouseButtonPress, coin);
        souris(rose, QEvent::MouseMove, coin - QPoint(3, 3));
        souris(rose, QEvent::MouseButtonRelease, coin - QPoint(3, 3));
        EXPECT_NEAR(a.elements[kTagRose].diviseur, d_rose + 0.08, 1e-9);
        // Type a scale.
        a.Edit_echelle->setText("2500");
        a.Edit_echelleKeyDown();
        EXPECT_EQ(a.Edit_echelle->text(), QString::number(a.calcule_carte_echelle()));
        a.Bouton_enregistre_configurationClick();
        EXPECT_TRUE(m.shown.empty());
        avant = a.elements;
        echelle = a.Edit_echelle->text();
        a.close();
    }
    EXPECT_EQ(ini::readString(s.file("configur.ini"), "APERCU", "Echelle", ""), echelle);
    // Every element is saved, hidden ones too, in the order of the layout:
    // without a zoom map on screen, its element's default placement.
    EXPECT_EQ(ini::keys(s.file("configur.ini"), "APERCU"),
              (QStringList{"orientation", "carte", "logo", "departement", "statistiques", "rose_des_vents", "carte_zoom",
                           "Echelle"}));
    EXPECT_EQ(ini::readString(s.file("configur.ini"), "APERCU", "carte_zoom", ""), "150,150,300");
    Tdialogue_apercu b(sources());
    for (int tag : {kTagCarte, kTagStatistiques, kTagRose}) {
        EXPECT_EQ(b.elements[tag].left, avant[tag].left) << tag;
        EXPECT_EQ(b.elements[tag].top, avant[tag].top) << tag;
        EXPECT_NEAR(b.elements[tag].diviseur, avant[tag].diviseur, 0.006) << tag;
    }
    EXPECT_EQ(b.Edit_echelle->text(), echelle);
}

TEST_F(Apercu, SavedBadScaleAndDivisor) {
    s.write("configur.ini", "[APERCU]\r\nEchelle=abc\r\nstatistiques=90000,5,0\r\n");
    Tdialogue_apercu a(sources());
    // "abc" turned to "1" then clamped to the divisor 1.0; the shown scale is that of 1.0.
    EXPECT_DOUBLE_EQ(a.elements[kTagCarte].diviseur, 1.0);
    EXPECT_EQ(a.Edit_echelle->text(), QString::number(calcule_carte_echelle(a.mesures_echelle(), 1.0)));
    // A position far off the window comes to the page; divisor 0 counts as 1 and is then fitted.
    EXPECT_GE(a.elements[kTagStatistiques].left, a.page.left);
    EXPECT_GE(a.elements[kTagStatistiques].diviseur, 1.0);
}

TEST_F(Apercu, BusyPrinterRefusesSetUpAndRedraw) {
    Tdialogue_apercu a(sources());
    bool appele = false;
    a.dialogue_configuration = [&] { return appele = true; };
    a.Image_carte->picture = QImage();
    printing::setBusy(true);
    a.bouton_configClick();
    EXPECT_FALSE(appele);
    ASSERT_EQ(m.shown.size(), 1u);
    EXPECT_EQ(m.shown[0].text, QStringLiteral("Commande impossible, impression en cours"));
    a.bouton_redessineClick();
    EXPECT_TRUE(a.Image_carte->picture.isNull());
    printing::setBusy(false);
    a.bouton_redessineClick();
    ASSERT_FALSE(a.Image_carte->picture.isNull());
    EXPECT_EQ(a.Image_carte->picture.size(), QSize(a.elements[kTagCarte].largeur(), a.elements[kTagCarte].hauteur()));
}

TEST_F(Apercu, PrintedPageReadByPoppler) {
    if (QStandardPaths::findExecutable("pdfinfo").isEmpty()) GTEST_SKIP() << "poppler-utils missing";
    // A post left of the chart: its number goes as text at its head.
    couches_carte_generale.couche_pr_plus = 1;
    couche_pr_record pr;
    pr.x = 2000;
    pr.y = 3000;
    pr.x_trait_long = 2000;
    pr.y_trait_long = 2500;
    pr.numero_pr = 42;
    pr.voie_lente = 1;
    liste_noeuds_pr.push_back(pr);
    Tdialogue_apercu a(sources());
    a.Edit_titre->setText(QStringLiteral("Etat des routes"));
    const QString pdf = s.file("page.pdf");
    a.dialogue_impression = [&] {
        imprimante::qprinter().setOutputFileName(pdf);
        return true;
    };
    ASSERT_TRUE(a.Bouton_imprimeClick());
    EXPECT_FALSE(printing::busy());
    EXPECT_TRUE(m.shown.empty());
    const QString info = lance("pdfinfo", {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+Impression Orvel"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+595(\\.\\d+)? x 842(\\.\\d+)? pts \\(A4\\)"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1"))) << info.toStdString();
    const QString texte = lance("pdftotext", {pdf, "-"});
    EXPECT_TRUE(texte.contains("Etat des routes")) << texte.toStdString();
    // The title's words inside its box: (preview place - page corner) x e + margin, in points.
    const QString boites = lance("pdftotext", {"-bbox", pdf, "-"});
    const QRegularExpression mot("xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">Etat<");
    const QRegularExpressionMatch t = mot.match(boites);
    ASSERT_TRUE(t.hasMatch()) << boites.toStdString();
    {
        const double ep = 2245.0 / a.page.largeur;
        const double marge_pt = imprimante::qprinter().pageLayout().paintRect(QPageLayout::Point).left();
        const double g = (a.Image_titre->x() - a.page.left) * ep * 72.0 / 300.0 + marge_pt;
        const double h = (a.Image_titre->y() - a.page.top) * ep * 72.0 / 300.0 + marge_pt;
        const double d = g + a.Image_titre->width() * ep * 72.0 / 300.0;
        const double b = h + 13 * ep * 72.0 / 300.0;
        EXPECT_GE(t.captured(1).toDouble(), g);
        EXPECT_GE(t.captured(2).toDouble(), h - 1);
        EXPECT_LE(t.captured(3).toDouble(), d);
        EXPECT_LE(t.captured(4).toDouble(), b + 1);
    }
    // The chart's date inside the chart's place on the paper.
    auto boite = [&](const QString& texte) {
        const QRegularExpression re("xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">" +
                                    QRegularExpression::escape(texte) + "<");
        const QRegularExpressionMatch r = re.match(boites);
        return r.hasMatch() ? QRectF(QPointF(r.captured(1).toDouble(), r.captured(2).toDouble()),
                                     QPointF(r.captured(3).toDouble(), r.captured(4).toDouble()))
                            : QRectF();
    };
    const double pt = 2245.0 / a.page.largeur * 72.0 / 300.0; // points per preview pixel of the page
    const double marge_pt = imprimante::qprinter().pageLayout().paintRect(QPageLayout::Point).left();
    {
        const ElementApercu& st = a.elements[kTagStatistiques];
        const QRectF place((st.left - a.page.left) * pt + marge_pt, (st.top - a.page.top) * pt + marge_pt,
                           st.largeur() * pt, st.hauteur() * pt);
        const QRectF date = boite("Date");
        ASSERT_FALSE(date.isNull()) << boites.toStdString();
        EXPECT_TRUE(place.adjusted(-1, -1, 1, 1).contains(date)) << date.x() << "," << date.y();
        // The date label sits at (8, 8) of the 634-pixel-wide window.
        EXPECT_NEAR(date.left(), place.left() + 8 * place.width() / 634, 1.5);
    }
    {
        // The post's number centred on its head point, (map unit / divide / d + X) x e.
        const ElementApercu& c = a.elements[kTagCarte];
        const double hx = (2000.0 / 10 / c.diviseur + c.left - a.page.left) * pt + marge_pt;
        const double hy = (2500.0 / 10 / c.diviseur + c.top - a.page.top) * pt + marge_pt;
        const QRectF n = boite("42");
        ASSERT_FALSE(n.isNull()) << boites.toStdString();
        EXPECT_NEAR(n.center().x(), hx, 1.5);
        EXPECT_LT(n.top(), hy);
        EXPECT_GT(n.bottom(), hy);
    }
    // The rose and the title go as pictures.
    const QString images = lance("pdfimages", {"-list", pdf});
    EXPECT_TRUE(images.contains(QRegularExpression("image\\s+140\\s+180"))) << images.toStdString();

    // The section's colour where the map places it: (map unit / divide / d + X) x e, plus the margin.
    ASSERT_EQ(lance("pdftoppm", {"-r", "300", "-png", "-singlefile", pdf, s.file("page")}).size(), 0);
    QImage page(s.file("page.png"));
    ASSERT_FALSE(page.isNull());
    const ElementApercu& c = a.elements[kTagCarte];
    const double e = 2245.0 / a.page.largeur;
    const QPoint marge = imprimante::qprinter().pageLayout().paintRectPixels(300).topLeft();
    const int kMarge = marge.x();
    ASSERT_EQ(marge.x(), marge.y());
    auto cible = [&](double mx, double my) {
        return QPoint(kMarge + static_cast<int>(std::nearbyint((mx / 10 / c.diviseur + c.left - a.page.left) * e)),
                      kMarge + static_cast<int>(std::nearbyint((my / 10 / c.diviseur + c.top - a.page.top) * e)));
    };
    // Probe the section where it crosses x = 600 on the paper, left of the chart drawn over it.
    const double mx = ((600.0 - kMarge) / e - c.left + a.page.left) * 10 * c.diviseur;
    ASSERT_GT(mx, 1000);
    ASSERT_LT(mx, 11000);
    const QPoint milieu = cible(mx, 4000);
    ASSERT_LT(milieu.y(), page.height());
    const TColor attendu = palette[4];
    const QRgb v = page.pixel(milieu);
    EXPECT_NEAR(qRed(v), static_cast<int>(attendu & 0xFF), 8);
    EXPECT_NEAR(qGreen(v), static_cast<int>((attendu >> 8) & 0xFF), 8);
    EXPECT_NEAR(qBlue(v), static_cast<int>((attendu >> 16) & 0xFF), 8);
    // Over the coloured line, its black casing.
    int y = milieu.y();
    while (y > 0 && page.pixel(milieu.x(), y) == v) --y;
    EXPECT_LT(qRed(page.pixel(milieu.x(), y - 1)), 40);
    EXPECT_LT(qGreen(page.pixel(milieu.x(), y - 1)), 40);
    EXPECT_GT(milieu.y() - y, 3); // the coloured pen is wide at 300 dpi
    // The post's red cap over its white box.
    {
        const QPoint cap = cible(2000, 2500 - 100);
        const QRgb r = page.pixel(cap);
        EXPECT_GT(qRed(r), 230);
        EXPECT_LT(qGreen(r), 30);
        EXPECT_LT(qBlue(r), 30);
    }
    // The title box: yellow inside, where the preview put it.
    const double tx = (a.Image_titre->x() - a.page.left + 2) * e + kMarge;
    const double ty = (a.Image_titre->y() - a.page.top + 1) * e + kMarge;
    const QRgb jaune = page.pixel(static_cast<int>(tx), static_cast<int>(ty) + 2);
    EXPECT_GT(qRed(jaune), 240);
    EXPECT_GT(qGreen(jaune), 240);
    EXPECT_LT(qBlue(jaune), 30);
}

TEST_F(Apercu, APrinterWithoutPrintableAreaIsRefused) {
    QPageLayout vide(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(105, 148.5, 105, 148.5),
                     QPageLayout::Millimeter);
    imprimante::qprinter().setPageLayout(vide);
    if (imprimante::mesures().utilisable()) GTEST_SKIP() << "Qt kept a printable area";
    Tdialogue_apercu a(sources());
    EXPECT_FALSE(a.imprimante_utilisable);
    // The page is laid out on an A4 shape; nothing divides by the empty area.
    EXPECT_GT(a.page.largeur, 0);
    bool ok = false;
    EXPECT_GE(a.Edit_echelle->text().toInt(&ok), 1);
    EXPECT_TRUE(ok);
    for (int tag : kTagsElements) EXPECT_TRUE(std::isfinite(a.elements[tag].diviseur)) << tag;
    bool appele = false;
    a.dialogue_impression = [&] { return appele = true; };
    EXPECT_FALSE(a.Bouton_imprimeClick());
    EXPECT_TRUE(appele);
    ASSERT_EQ(m.shown.size(), 1u);
    EXPECT_EQ(m.shown[0].text, QStringLiteral("Imprimante sans zone imprimable : impression impossible"));
    EXPECT_FALSE(printing::busy());
}

TEST_F(Apercu, AChartOfNoSizePrintsNothingOfIt) {
    QWidget vide; // a chart window of no size: its scale would be 0 / 0
    vide.resize(0, 0);
    SourcesApercu src;
    src.graphique = &vide;
    Tdialogue_apercu a(src);
    const QString pdf = s.file("page.pdf");
    a.dialogue_impression = [&] {
        imprimante::qprinter().setOutputFileName(pdf);
        return true;
    };
    EXPECT_TRUE(a.Bouton_imprimeClick());
    EXPECT_TRUE(QFile::exists(pdf));
}

TEST_F(Apercu, APdfInAMissingFolderIsReported) {
    Tdialogue_apercu a(sources());
    a.dialogue_impression = [&] {
        imprimante::qprinter().setOutputFileName(s.file("absent/page.pdf"));
        return true;
    };
    EXPECT_FALSE(a.Bouton_imprimeClick());
    EXPECT_FALSE(printing::busy());
    ASSERT_EQ(m.shown.size(), 1u);
    EXPECT_EQ(m.shown[0].icon, msg::Icon::Error);
    EXPECT_TRUE(m.shown[0].text.startsWith("Impression impossible")) << m.shown[0].text.toStdString();
    EXPECT_FALSE(QFile::exists(s.file("absent/page.pdf")));
}

TEST_F(Apercu, APdfThatCannotBeWrittenIsReported) {
    QDir().mkpath(s.file("ro"));
    QFile::setPermissions(s.file("ro"), QFile::ReadOwner | QFile::ExeOwner);
    if (QFile(s.file("ro/x")).open(QIODevice::WriteOnly)) GTEST_SKIP() << "running with rights that ignore permissions";
    Tdialogue_apercu a(sources());
    a.dialogue_impression = [&] {
        imprimante::qprinter().setOutputFileName(s.file("ro/page.pdf"));
        return true;
    };
    EXPECT_FALSE(a.Bouton_imprimeClick());
    EXPECT_FALSE(printing::busy());
    ASSERT_EQ(m.shown.size(), 1u);
    EXPECT_EQ(m.shown[0].icon, msg::Icon::Error);
    EXPECT_FALSE(QFile::exists(s.file("ro/page.pdf")));
    QFile::setPermissions(s.file("ro"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A dialog answered No prints nothing and says nothing.
    a.dialogue_impression = [] { return false; };
    m.shown.clear();
    EXPECT_FALSE(a.Bouton_imprimeClick());
    EXPECT_TRUE(m.shown.empty());
}

} // namespace
