// The map rework window on the demo application: loading sheets and trace
// files, the refusals, the view, the drawing, the offset, the save through
// the sheet save and the quit without save; the GPS delay tool's slide.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include "capture/d_decale_gps.h"
#include "capture/d_repcar.h"
#include "core/aide_feuilles.h"
#include "core/u_fichier_sections.h"
#include "core/u_ordre_sections.h"
#include "core/variables.h"
#include "maps/u_demo.h"
#include "maps/u_ouverture.h"
#include "maps/variables.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/son.h"
#include "support/test_support.h"

using testsupport::readAll;



namespace {

// The demo application opened in a fresh folder.
struct Demo {
    testsupport::Scratch dossier;
    msg::Scripted messages;
    clk::Fake horloge;
    Demo() {
        ParametresDemo p;
        p.annee = 2024;
        EXPECT_TRUE(ecrit_application_demo(dossier.file("demo"), p));
        EXPECT_EQ(ouvre_annee(dossier.file("demo"), kTitreDemo, "2024", 0), ResultatOuverture::Ouverte);
    }
    ~Demo() {
        if (feuille_chargee) purge_tampon();
    }
    QString sections() const { return chemin_sections(); }
    QString traces() const { return paths::findNoCase(dossier_annee(), "levesGPS"); }
};

// A rework window shown (its first activation run) in a mode.
std::unique_ptr<Tdialogue_reprise_cartographie> ouvre(int mode, const Demo& d) {
    auto f = std::make_unique<Tdialogue_reprise_cartographie>(nullptr, mode, d.sections());
    f->execute_dialogues_par([](QDialog& dlg) { return dlg.exec(); });
    f->show();
    return f;
}

bool choisit(QComboBox* c, const QString& texte) {
    const int i = c->findText(texte);
    if (i < 0) return false;
    c->setCurrentIndex(i);
    return true;
}

int compte_pixels(const QImage& img, QRgb couleur) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) == couleur) ++n;
    return n;
}

// The records of the content outside one sheet, in order.
QByteArray sans_feuille(const QByteArray& contenu, const std::string& voie, const std::string& numero) {
    std::vector<Tsection> autres;
    for (const Tsection& s : decode_sections(contenu))
        if (std::string(s.voie.view()) != voie || std::string(s.numero_feuille.view()) != numero) autres.push_back(s);
    return encode_sections(autres);
}

std::vector<Tsection> de_la_feuille(const QByteArray& contenu, const std::string& voie, const std::string& numero) {
    std::vector<Tsection> f;
    for (const Tsection& s : decode_sections(contenu))
        if (std::string(s.voie.view()) == voie && std::string(s.numero_feuille.view()) == numero) f.push_back(s);
    return f;
}

TEST(RepriseCartographie, ASheetIsShownWithItsTraceAndSections) {
    Demo d;
    auto f = ouvre(2, d);
    ASSERT_GT(f->ComboBox_fichiers_lisses->count(), 3);
    EXPECT_TRUE(f->ComboBox_fichiers_gps->isHidden());
    EXPECT_FALSE(f->CheckBox_elastique->isHidden());
    // Matched regardless of case against the road list.
    f->ComboBox_fichiers_lisses->addItem("d979_01");
    ASSERT_TRUE(choisit(f->ComboBox_fichiers_lisses, "d979_01"));
    f->ComboBox_fichiers_lissesChange();
    EXPECT_TRUE(d.messages.shown.empty()) << d.messages.texts().join("|").toStdString();
    ASSERT_TRUE(feuille_chargee);
    EXPECT_EQ(std::string(feuille_sections[1].voie.view()), "D979");
    EXPECT_EQ(f->reprise.nb_points, nb_sections + 1);
    EXPECT_FALSE(f->bouton_sauve->isHidden());
    EXPECT_FALSE(f->bouton_ecart->isHidden());
    EXPECT_TRUE(f->bouton_lissage_simple->isHidden());
    EXPECT_GE(f->vue.metres_par_pixel, 0.7);
    EXPECT_TRUE(f->Label_info->text().startsWith("Longueurs (GPS: ")) << f->Label_info->text().toStdString();
    EXPECT_TRUE(f->Label_info->text().contains(QString::fromUtf8(" m Odomètre: ")));
    EXPECT_TRUE(f->Label_info->text().endsWith(" m)"));
    // The sheet in the title on one line: the window manager's title as the strip's.
    EXPECT_EQ(f->windowTitle().toStdString(), "Reprise cartographie:  Voie: D979  Feuille: 01");
    const QLabel* titre = f->Panel_titre->findChild<QLabel*>(QStringLiteral("titre"));
    ASSERT_NE(titre, nullptr);
    EXPECT_EQ(titre->text().toStdString(), f->windowTitle().toStdString());

    // The trace in red, the sections of the map in yellow, on their pixels.
    const QImage& img = f->Image_reprise_carto->image;
    const QPoint p = f->vue.pixel_monde(f->reprise.point(5).x, f->reprise.point(5).y);
    EXPECT_EQ(img.pixel(p), qRgb(255, 0, 0));
    EXPECT_GT(compte_pixels(img, qRgb(255, 255, 0)), 20);
    EXPECT_GT(compte_pixels(img, qRgb(255, 0, 0)), 50);
}

TEST(RepriseCartographie, UnknownSheetAndNonGpsFiles) {
    Demo d;
    {
        auto f = ouvre(2, d);
        f->ComboBox_fichiers_lisses->addItem("XX_01");
        ASSERT_TRUE(choisit(f->ComboBox_fichiers_lisses, "XX_01"));
        f->ComboBox_fichiers_lissesChange();
        EXPECT_TRUE(d.messages.saw("Feuille inconnue !!!"));
        EXPECT_FALSE(feuille_chargee);
        EXPECT_TRUE(f->bouton_original->isHidden());
        EXPECT_TRUE(f->bouton_sauve->isHidden());
    }
    d.messages.shown.clear();
    // A trace of a single record, and one of more than the room.
    QFile un(d.traces() + "/D979_01.gps");
    ASSERT_TRUE(un.open(QIODevice::ReadWrite));
    const QByteArray entier = un.readAll();
    un.resize(17);
    un.close();
    {
        QByteArray long_(17 * 8001, '\0');
        for (int i = 0; i < 8001; ++i) long_[i * 17 + 12] = '1';
        QFile l(d.traces() + "/D979_02.gps");
        ASSERT_TRUE(l.open(QIODevice::WriteOnly | QIODevice::Truncate));
        l.write(long_);
    }
    auto f = ouvre(1, d);
    ASSERT_TRUE(choisit(f->ComboBox_fichiers_gps, "D979_01.gps"));
    f->ComboBox_fichiers_gpsChange();
    EXPECT_TRUE(d.messages.saw("Fichier non GPS !!!"));
    EXPECT_FALSE(feuille_chargee);
    EXPECT_EQ(f->reprise.nb_points, 0);
    d.messages.shown.clear();
    ASSERT_TRUE(choisit(f->ComboBox_fichiers_gps, "D979_02.gps"));
    f->ComboBox_fichiers_gpsChange();
    EXPECT_TRUE(d.messages.saw("trop long")) << d.messages.texts().join("|").toStdString();
    EXPECT_TRUE(d.messages.saw("non chargée"));
    EXPECT_EQ(f->reprise.nb_points, 0);
    EXPECT_TRUE(f->bouton_sauve->isHidden());
    // The real trace file loads, densified, with the smoothing offered.
    d.messages.shown.clear();
    QFile r(d.traces() + "/D979_01.gps");
    ASSERT_TRUE(r.open(QIODevice::WriteOnly | QIODevice::Truncate));
    r.write(entier);
    r.close();
    ASSERT_TRUE(choisit(f->ComboBox_fichiers_gps, "D979_01.gps"));
    f->ComboBox_fichiers_gpsChange();
    EXPECT_TRUE(d.messages.shown.empty()) << d.messages.texts().join("|").toStdString();
    EXPECT_GE(f->reprise.nb_points, entier.size() / 17);
    for (int i = 2; i <= f->reprise.nb_points; ++i)
        EXPECT_LE(f->reprise.point(i).distance - f->reprise.point(i - 1).distance, 10.0f);
    EXPECT_FALSE(f->bouton_lissage_simple->isHidden());
    EXPECT_FALSE(f->bouton_sauve->isHidden());
}

TEST(RepriseCartographie, ATinySheetIsShownAt07MetrePerPixel) {
    std::vector<Tsection> f(2);
    f[1].x_debut = 500000;
    f[1].x_fin = 500003;
    f[1].y_debut = f[1].y_fin = 6000000;
    const VueReprise v = vue_de_feuille(f, 1, 1000, 700, 400000, 7000000);
    EXPECT_DOUBLE_EQ(v.metres_par_pixel, 0.7);
    // Centred: the sheet's middle at the image's middle.
    const QPoint m = v.pixel_monde(500001, 6000000);
    EXPECT_NEAR(m.x(), 500, 2);
    EXPECT_NEAR(m.y(), 350, 2);
    EXPECT_EQ(v.pixel_carte(500001 - 400000, 7000000 - 6000000), m);
}

TEST(RepriseCartographie, SmoothAndSaveLeavesTheOtherSheetsAlone) {
    Demo d;
    const QByteArray avant = readAll(d.sections());
    auto f = ouvre(1, d);
    ASSERT_TRUE(choisit(f->ComboBox_fichiers_gps, "D979_02.gps"));
    f->ComboBox_fichiers_gpsChange();
    ASSERT_TRUE(feuille_chargee);
    // Drag the start away by hand, then smooth.
    const Tpoint_gps premier = f->reprise.point(1);
    deplace_point(f->reprise, 1, premier.x - 40, premier.y + 30, false, maxi_points_lisses);
    f->bouton_lissage_simple->click();
    EXPECT_EQ(f->reprise.etat_reprise, 1);
    EXPECT_TRUE(f->ma_gauge->isHidden());
    ASSERT_TRUE(f->bouton_sauveClick());
    const QByteArray apres = readAll(d.sections());
    EXPECT_NE(apres, avant);
    EXPECT_EQ(sans_feuille(apres, "D979", "02"), sans_feuille(avant, "D979", "02"));
    EXPECT_EQ(aide::defauts(apres), "");
    const auto feuille = de_la_feuille(apres, "D979", "02");
    ASSERT_FALSE(feuille.empty());
    EXPECT_EQ(feuille.front().x_debut, premier.x - 40);
    EXPECT_EQ(feuille.front().y_debut, premier.y + 30);
    // A backup copy of the old file is kept beside it.
    bool copie = false;
    for (const QFileInfo& i : QDir(dossier_annee()).entryInfoList({"temposec.ba*"}, QDir::Files))
        copie = copie || readAll(i.absoluteFilePath()) == avant;
    EXPECT_TRUE(copie);
    // Reloaded after the save: the trace file again.
    EXPECT_EQ(f->reprise.etat_reprise, 0);
    EXPECT_FALSE(f->bouton_original->isHidden());
}

TEST(RepriseCartographie, OffsetTwentyMetresAndSave) {
    Demo d;
    const QByteArray avant = readAll(d.sections());
    auto f = ouvre(2, d);
    ASSERT_TRUE(choisit(f->ComboBox_fichiers_lisses, "D999_01"));
    f->ComboBox_fichiers_lissesChange();
    ASSERT_TRUE(feuille_chargee);
    const std::vector<Tsection> vieille = de_la_feuille(avant, "D999", "01");
    f->execute_dialogues_par([](QDialog& dlg) {
        auto* e = qobject_cast<Tdialogue_ecart*>(&dlg);
        if (!e) return static_cast<int>(QDialog::Rejected);
        EXPECT_EQ(e->windowTitle(), "Ecartement de la voie");
        EXPECT_EQ(e->valeur(), 20);
        return static_cast<int>(QDialog::Accepted);
    });
    f->bouton_ecart->click();
    ASSERT_TRUE(f->bouton_sauveClick());
    const QByteArray apres = readAll(d.sections());
    EXPECT_EQ(sans_feuille(apres, "D999", "01"), sans_feuille(avant, "D999", "01"));
    EXPECT_EQ(aide::defauts(apres), "");
    const auto nouvelle = de_la_feuille(apres, "D999", "01");
    ASSERT_EQ(nouvelle.size(), vieille.size());
    // Every joint about 20 m from where it was.
    int ecartes = 0;
    for (size_t k = 0; k < vieille.size(); ++k) {
        const double e = std::hypot(nouvelle[k].x_debut - vieille[k].x_debut, nouvelle[k].y_debut - vieille[k].y_debut);
        if (std::abs(e - 20) <= 3) ++ecartes;
    }
    EXPECT_GE(ecartes, static_cast<int>(vieille.size()) * 8 / 10);
}

// Whatever was done to the trace before "Ecarter" (a roundabout nudged on
// its pad, a smoothing, a point dragged by hand), the offset starts from the
// sheet as loaded and the save writes the sheet's own records moved 20 m to
// the right of travel: never laid on the circle nor cut again.
TEST(RepriseCartographie, OffsetAfterAnyToolStartsFromTheSheetAsLoaded) {
    enum class Outil { Aucun, Giratoire, Lissage, Poignee };
    for (Outil outil : {Outil::Aucun, Outil::Giratoire, Outil::Lissage, Outil::Poignee}) {
        SCOPED_TRACE(static_cast<int>(outil));
        Demo d;
        // A short sheet of three records of 100 m going north-north-east
        // (60 m east, 80 m north each), after the demo's roads in the file.
        std::vector<Tsection> courte = aide::feuille("ZR", "01", 0.0, 3, 0.1);
        for (int k = 0; k < 3; ++k) {
            Tsection& s = courte[static_cast<size_t>(k)];
            s.x_debut = 610000 + 60 * k;
            s.y_debut = 4860000 + 80 * k;
            s.x_fin = s.x_debut + 60;
            s.y_fin = s.y_debut + 80;
        }
        QByteArray contenu = readAll(d.sections());
        contenu += encode_sections(courte);
        ASSERT_TRUE(testsupport::writeAll(d.sections(), contenu));

        auto f = ouvre(2, d);
        ASSERT_TRUE(choisit(f->ComboBox_fichiers_lisses, "ZR_01"));
        f->ComboBox_fichiers_lissesChange();
        ASSERT_TRUE(feuille_chargee);
        ASSERT_EQ(nb_sections, 3);
        f->execute_dialogues_par([](QDialog& dlg) {
            if (auto* g = qobject_cast<Tdialogue_giratoire*>(&dlg)) g->boutons[0]->click();
            return static_cast<int>(QDialog::Accepted); // the pad closed, 20 m to the right
        });
        switch (outil) {
        case Outil::Aucun: break;
        case Outil::Giratoire:
            f->bouton_giratoireClick();
            ASSERT_EQ(f->reprise.etat_reprise, 3);
            break;
        case Outil::Lissage:
            f->bouton_lissage_simpleClick();
            ASSERT_EQ(f->reprise.etat_reprise, 1);
            break;
        case Outil::Poignee:
            deplace_point(f->reprise, 2, 610500, 4860500, false, maxi_points_lisses);
            break;
        }
        f->bouton_ecart->click();
        EXPECT_EQ(f->reprise.etat_reprise, 0);
        ASSERT_TRUE(f->bouton_sauveClick());
        const auto sauvee = de_la_feuille(readAll(d.sections()), "ZR", "01");
        ASSERT_EQ(sauvee.size(), courte.size());
        for (size_t k = 0; k < courte.size(); ++k) {
            // Right of a course of 60 east, 80 north: 16 m east, 12 m south.
            EXPECT_NEAR(sauvee[k].x_debut, courte[k].x_debut + 16, 1) << k;
            EXPECT_NEAR(sauvee[k].y_debut, courte[k].y_debut - 12, 1) << k;
            EXPECT_NEAR(sauvee[k].x_fin, courte[k].x_fin + 16, 1) << k;
            EXPECT_NEAR(sauvee[k].y_fin, courte[k].y_fin - 12, 1) << k;
            EXPECT_FLOAT_EQ(sauvee[k].pk_debut, courte[k].pk_debut) << k;
        }
    }
}

TEST(RepriseCartographie, QuitWithoutSaveLeavesTheFileAndDropsTheSheet) {
    Demo d;
    const QByteArray avant = readAll(d.sections());
    auto f = ouvre(2, d);
    ASSERT_TRUE(choisit(f->ComboBox_fichiers_lisses, "D979_01"));
    f->ComboBox_fichiers_lissesChange();
    ecarte_trace(f->reprise, 20);
    f->bouton_quitter->click();
    EXPECT_FALSE(feuille_chargee);
    EXPECT_EQ(readAll(d.sections()), avant);
    EXPECT_EQ(f->result(), 1);
}

TEST(RepriseCartographie, ARefusedSaveKeepsTheReworkToSaveAgain) {
    Demo d;
    const QByteArray avant = readAll(d.sections());
    auto f = ouvre(2, d);
    ASSERT_TRUE(choisit(f->ComboBox_fichiers_lisses, "D979_01"));
    f->ComboBox_fichiers_lissesChange();
    ecarte_trace(f->reprise, 10);
    const Tpoint_gps p = f->reprise.point(3);
    // No backup can be made: the save is refused before anything is written.
    const QString dossier = dossier_annee();
    for (char c = '1'; c <= '5'; ++c) QDir().mkpath(dossier + "temposec.ba" + c);
    EXPECT_FALSE(f->bouton_sauveClick());
    EXPECT_EQ(readAll(d.sections()), avant);
    EXPECT_TRUE(feuille_chargee);
    EXPECT_EQ(f->reprise.point(3).x, p.x);
    EXPECT_FALSE(f->bouton_original->isHidden());
    for (char c = '1'; c <= '5'; ++c) QDir(dossier + "temposec.ba" + c).removeRecursively();
    EXPECT_TRUE(f->bouton_sauveClick());
    EXPECT_NE(readAll(d.sections()), avant);
}

TEST(RepriseCartographie, RoundaboutOfferedUnder1000m) {
    Demo d;
    auto f = ouvre(2, d);
    ASSERT_TRUE(choisit(f->ComboBox_fichiers_lisses, "D979_01"));
    f->ComboBox_fichiers_lissesChange();
    // The demo's sheets are long and open: no roundabout.
    EXPECT_TRUE(f->bouton_giratoire->isHidden());
}

TEST(RepriseCartographie, ElasticToolboxSetsThePointCount) {
    Demo d;
    auto f = ouvre(2, d);
    f->execute_dialogues_par([](QDialog& dlg) {
        auto* b = qobject_cast<Tdialogue_boite_outils*>(&dlg);
        if (!b) return static_cast<int>(QDialog::Rejected);
        EXPECT_EQ(b->ComboBox_maxi_points_lisses->currentText(), "27");
        b->ComboBox_maxi_points_lisses->setCurrentText("9");
        // The preview: the smoothed points in red.
        EXPECT_GT(compte_pixels(b->Image_bezier->pixmap().toImage(), qRgb(255, 0, 0)), 20);
        return static_cast<int>(QDialog::Accepted);
    });
    f->CheckBox_elastique->click();
    EXPECT_EQ(maxi_points_lisses, 9);
    // A typed value out of the list chooses nothing.
    f->CheckBox_elastique->setChecked(false);
    f->execute_dialogues_par([](QDialog& dlg) {
        auto* b = qobject_cast<Tdialogue_boite_outils*>(&dlg);
        if (!b) return static_cast<int>(QDialog::Rejected);
        b->ComboBox_maxi_points_lisses->setCurrentText("8");
        return static_cast<int>(QDialog::Accepted);
    });
    f->CheckBox_elastique->click();
    EXPECT_EQ(maxi_points_lisses, 9);
}

TEST(RetardGps, SlideBetweenTwoPrsAndSave) {
    Demo d;
    const QByteArray avant = readAll(d.sections());
    auto f = ouvre(3, d);
    ASSERT_NE(f->decalage_gps, nullptr);
    ASSERT_TRUE(choisit(f->ComboBox_fichiers_lisses, "D979_02"));
    f->ComboBox_fichiers_lissesChange();
    ASSERT_TRUE(feuille_chargee);
    Tdialogue_decalage_gps* g = f->decalage_gps;
    if (liste_pr_feuille.empty()) {
        EXPECT_TRUE(d.messages.saw("Pas de PR"));
        GTEST_SKIP() << "the demo sheet has no PR post";
    }
    EXPECT_TRUE(g->isVisible());
    EXPECT_EQ(g->ComboBox_metre->currentText(), "8");
    EXPECT_EQ(g->TrackBar_deb->value(), g->TrackBar_deb->minimum());
    EXPECT_EQ(g->TrackBar_fin->value(), g->TrackBar_fin->maximum());
    EXPECT_DOUBLE_EQ(f->vue.metres_par_pixel, 3.0);
    // The start bar past the end pushes the end one metre after it.
    g->TrackBar_deb->setValue(g->TrackBar_fin->maximum());
    EXPECT_EQ(g->TrackBar_fin->value(), g->TrackBar_fin->maximum());
    g->TrackBar_deb->setValue(g->TrackBar_deb->minimum());
    const std::vector<couche_pr_record> carte = liste_noeuds_pr;
    const Tpoint_gps milieu = f->reprise.point(f->reprise.nb_points / 2);
    g->Button_glisser->click();
    const Tpoint_gps glisse = f->reprise.point(f->reprise.nb_points / 2);
    EXPECT_TRUE(glisse.x != milieu.x || glisse.y != milieu.y);
    // The map's own posts are never changed.
    ASSERT_EQ(liste_noeuds_pr.size(), carte.size());
    for (size_t i = 0; i < carte.size(); ++i) EXPECT_EQ(liste_noeuds_pr[i].x, carte[i].x);
    ASSERT_TRUE(f->bouton_sauveClick());
    const QByteArray apres = readAll(d.sections());
    EXPECT_EQ(sans_feuille(apres, "D979", "02"), sans_feuille(avant, "D979", "02"));
    EXPECT_EQ(aide::defauts(apres), "");
    // "Original" reloads the saved sheet.
    f->bouton_original->click();
    EXPECT_EQ(f->reprise.point(f->reprise.nb_points / 2).x, glisse.x);
}

TEST(RepriseCartographie, TheHandleMovesAPointAndSnapsTheEnds) {
    Demo d;
    auto f = ouvre(2, d);
    ASSERT_TRUE(choisit(f->ComboBox_fichiers_lisses, "D979_01"));
    f->ComboBox_fichiers_lissesChange();
    const int n = f->reprise.nb_points;
    ASSERT_GE(n, 5);
    // The pointer over point 3: the handle stands on it, its hint the number.
    const Tpoint_gps p3 = f->reprise.point(3);
    const QPoint px = f->vue.pixel_monde(p3.x, p3.y);
    f->Image_reprise_cartoMouseMove(px.x(), px.y());
    ASSERT_NE(f->point_poignee, nullptr);
    EXPECT_FALSE(f->point_poignee->isHidden());
    const int attendu = f->point_poignee->indice;
    EXPECT_TRUE(attendu == 3 || f->reprise.point(attendu).x == p3.x);
    // Dragged 10 pixels east and let go: the point moves, becomes an anchor.
    f->point_poignee->move(f->point_poignee->pos() + QPoint(10, 0));
    f->poignee_lachee();
    const Tpoint_gps& m = f->reprise.point(attendu);
    EXPECT_NEAR(m.x - p3.x, 10 * f->vue.metres_par_pixel, f->vue.metres_par_pixel + 1);
    EXPECT_TRUE(est_ancre(m));
    // A right click on the handle zooms to 1.2 m per pixel, a second one back to the sheet.
    const double entier = f->vue.metres_par_pixel;
    f->poignee_clic_droit();
    if (entier >= 0.8) { EXPECT_DOUBLE_EQ(f->vue.metres_par_pixel, 1.2); }
    f->vue.metres_par_pixel = 0.5;
    f->poignee_clic_droit();
    EXPECT_DOUBLE_EQ(f->vue.metres_par_pixel, entier);
}

TEST(RepriseCartographie, ClicksBeepOutsideTheSheetModes) {
    Demo d;
    son::Compteur bips;
    auto f = ouvre(1, d);
    f->Image_reprise_cartoMouseDown(10, 10, Qt::LeftButton);
    EXPECT_EQ(bips.simples, 1);
    auto g = ouvre(2, d);
    g->Image_reprise_cartoMouseDown(10, 10, Qt::LeftButton); // no sheet shown yet
    EXPECT_EQ(bips.simples, 2);
    ASSERT_TRUE(choisit(g->ComboBox_fichiers_lisses, "D979_01"));
    g->ComboBox_fichiers_lissesChange();
    g->Image_reprise_cartoMouseDown(10, 10, Qt::RightButton);
    EXPECT_EQ(bips.simples, 3);
    // A left click on a section of another sheet loads that sheet.
    const Tpoint_gps p = g->reprise.point(2);
    const QPoint px = g->vue.pixel_monde(p.x, p.y);
    g->Image_reprise_cartoMouseDown(px.x(), px.y(), Qt::LeftButton);
    EXPECT_EQ(bips.simples, 3);
    EXPECT_TRUE(g->ComboBox_fichiers_lisses->currentText().startsWith("D979"));
    EXPECT_TRUE(feuille_chargee);
}

TEST(RepriseCartographie, TheSituationOfTheWholeSheet) {
    Demo d;
    auto f = ouvre(2, d);
    ASSERT_TRUE(choisit(f->ComboBox_fichiers_lisses, "D979_01"));
    f->ComboBox_fichiers_lissesChange();
    ASSERT_EQ(f->LISTE_SITUATIONS->count(), 3);
    f->LISTE_SITUATIONS->setCurrentIndex(2);
    f->LISTE_SITUATIONSClick();
    for (int k = 1; k <= nb_sections; ++k) EXPECT_EQ(feuille_sections[static_cast<size_t>(k)].code(1), '3') << k;
}

TEST(RepriseCartographie, RoundaboutPadMovesTheRing) {
    Demo d;
    auto f = ouvre(2, d);
    ASSERT_TRUE(choisit(f->ComboBox_fichiers_lisses, "D979_01"));
    f->ComboBox_fichiers_lissesChange();
    f->reprise.longueur_odometre = 300;
    std::vector<int> poussees;
    f->execute_dialogues_par([&](QDialog& dlg) {
        auto* g = qobject_cast<Tdialogue_giratoire*>(&dlg);
        if (!g) return static_cast<int>(QDialog::Rejected);
        EXPECT_EQ(g->windowTitle(), "Giratoire");
        const Tpoint_gps avant = f->reprise.point(2);
        g->boutons[0]->click(); // north
        g->boutons[3]->click(); // east
        EXPECT_EQ(f->reprise.point(2).y, avant.y + 1);
        EXPECT_EQ(f->reprise.point(2).x, avant.x + 1);
        poussees.push_back(1);
        return static_cast<int>(QDialog::Accepted);
    });
    f->bouton_giratoireClick();
    EXPECT_EQ(poussees.size(), 1u);
    EXPECT_EQ(f->reprise.etat_reprise, 3);
    const int n = f->reprise.nb_points;
    EXPECT_EQ(f->reprise.point(n).x, f->reprise.point(1).x);
}

TEST(RetardGps, NoPostGivesPasDePrAndTheHelp) {
    Demo d;
    const std::vector<couche_pr_record> carte = liste_noeuds_pr;
    liste_noeuds_pr.clear();
    auto f = ouvre(3, d);
    ASSERT_TRUE(choisit(f->ComboBox_fichiers_lisses, "D979_01"));
    f->ComboBox_fichiers_lissesChange();
    EXPECT_TRUE(d.messages.saw("Pas de PR"));
    EXPECT_FALSE(f->decalage_gps->isVisible());
    EXPECT_TRUE(feuille_chargee); // the sheet stays loaded
    liste_noeuds_pr = carte;
    d.messages.shown.clear();
    f->decalage_gps->BitBtn1Click();
    ASSERT_EQ(d.messages.shown.size(), 1u);
    EXPECT_TRUE(d.messages.shown[0].text.startsWith("Conseils\r********\r\rIl faut tenir compte"));
    EXPECT_TRUE(d.messages.shown[0].text.endsWith(QString::fromUtf8("la fin sera dégressive\r")));
}

TEST(RepriseCartographie, TheRoadNameShowsOverASection) {
    Demo d;
    auto f = ouvre(2, d);
    ASSERT_TRUE(choisit(f->ComboBox_fichiers_lisses, "D999_02"));
    f->ComboBox_fichiers_lissesChange();
    // A yellow pixel: a section of the map that the trace does not cover.
    const QImage& img = f->Image_reprise_carto->image;
    QPoint jaune(-1, -1);
    for (int y = 0; y < img.height() && jaune.x() < 0; ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) == qRgb(255, 255, 0)) {
                jaune = QPoint(x, y);
                break;
            }
    ASSERT_GE(jaune.x(), 0);
    f->Image_reprise_cartoMouseMove(jaune.x(), jaune.y());
    EXPECT_FALSE(f->Label_info_bulle->isHidden());
    EXPECT_FALSE(f->Label_info_bulle->text().isEmpty());
    EXPECT_TRUE(f->Label_souris->text().contains('\t'));
    // Over white the tip goes.
    f->Image_reprise_cartoMouseMove(1, 1);
    EXPECT_TRUE(f->Label_info_bulle->isHidden());
}

TEST(RetardGps, TheBarsAndTheStripChooseThePost) {
    Demo d;
    auto f = ouvre(3, d);
    ASSERT_TRUE(choisit(f->ComboBox_fichiers_lisses, "D979_02"));
    f->ComboBox_fichiers_lissesChange();
    Tdialogue_decalage_gps* g = f->decalage_gps;
    ASSERT_GE(liste_pr_feuille.size(), 2u);
    const int mini = g->TrackBar_deb->minimum();
    // The end bar below the start: the start goes one metre before it.
    g->TrackBar_deb->setValue(mini + 500);
    g->TrackBar_fin->setValue(mini + 200);
    EXPECT_EQ(g->TrackBar_deb->value(), mini + 199);
    // The start bar past the end: the end goes one metre after it.
    g->TrackBar_deb->setValue(mini + 300);
    EXPECT_EQ(g->TrackBar_fin->value(), mini + 301);
    // The start bar at the sheet's start picks the first post of the range.
    g->TrackBar_fin->setValue(g->TrackBar_fin->maximum());
    g->TrackBar_deb->setValue(mini);
    EXPECT_EQ(g->pr_courant, liste_pr_feuille.front().numero_pr);
    // The pointer over the strip at the second post picks it, and the view centres on it.
    const couche_pr_record& p = liste_pr_feuille[1];
    const int y = static_cast<int>(std::lround((p.pk - feuille_sections[1].pk_debut) * 1000.0 / g->echelle_bande)) + 12;
    g->Image_reperesMouseMove(y);
    EXPECT_EQ(g->pr_courant, p.numero_pr);
    const QPoint centre = f->vue.pixel_carte(p.x, p.y);
    EXPECT_NEAR(centre.x(), f->largeur_image() / 2, 2);
    EXPECT_NEAR(centre.y(), f->hauteur_image() / 2, 2);
    // Zoom + halves the metres per pixel.
    const double m = f->vue.metres_par_pixel;
    g->bouton_zoom->click();
    EXPECT_DOUBLE_EQ(f->vue.metres_par_pixel, m / 2);
    g->Bouton_zoom_moins->click();
    EXPECT_DOUBLE_EQ(f->vue.metres_par_pixel, m);
}

} // namespace
