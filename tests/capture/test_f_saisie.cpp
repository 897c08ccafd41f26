// The recording window's strip and sheet menu: the items and their enabling,
// the manual capture mode, the sheet operations reached from the menu, and
// the quit back to the main window.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QMenu>
#include <QToolButton>

#include "capture/d_tablette.h"
#include "capture/f_saisie.h"
#include "capture/u_mode_saisie.h"
#include "capture/variables.h"
#include "core/f_feuill.h"
#include "core/u_fichier_sections.h"
#include "core/u_libelles.h"
#include "core/u_section.h"
#include "core/variables.h"
#include "platform/messages.h"
#include "platform/son.h"
#include "support/test_support.h"

namespace {

class FenetreSaisie : public ::testing::Test {
protected:
    void SetUp() override {
        repertoire_application = scratch.path() + "/";
        annee_ouverte = "2024";
        Tsection s = Tsection::nouvelle();
        s.voie.assign("R");
        s.numero_feuille.assign("01");
        s.pk_fin = 1;
        s.longueur = 1;
        std::uint8_t b[Tsection::kSize];
        s.encode(b);
        scratch.write("2024/sections.dat", QByteArray(reinterpret_cast<const char*>(b), Tsection::kSize));
        scratch.write("2024/fichvoie.dat", "R\r\n");
        fenetre = new Tfenetre_saisie;
        QObject::connect(fenetre, &Tfenetre_saisie::cachee, [this] { ++principale_montree; });
    }
    void TearDown() override {
        delete fenetre;
        purge_tampon();
        etat_feuille.clear();
        choisit_mode_saisie(kTagManuel);
    }
    testsupport::Scratch scratch;
    msg::Scripted messages;
    Tfenetre_saisie* fenetre = nullptr;
    int principale_montree = 0;
};

TEST_F(FenetreSaisie, SheetMenuItemsAndTheirFirstState) {
    struct Cas {
        QAction* item;
        const char* texte;
        bool actif;
    };
    const Cas cas[] = {
        // Items whose action is not built yet are off.
        {fenetre->MenuItem_gps_odometre, "&GPS+Odomètre", true}, {fenetre->MenuItem_gps_seul, "GPS seul", true},
        {fenetre->MenuItem_odometre_seul, "Odomètre seul", true}, {fenetre->MenuItem_manuelle, "&Manuelle", true},
        {fenetre->MenuItem_Nouvelle, "&Nouvelle ...", false},     {fenetre->MenuItem_Ouvrir, "&Ouvrir ...", true},
        {fenetre->MenuItem_Renommer, "&Renommer ...", false},     {fenetre->MenuItem_Effacer, "&Effacer ...", false},
        {fenetre->MenuItem_Couper_en_deux, "&Couper en deux ...", false},
        {fenetre->menuitem_modifier_sectionnement_pr, "Modifier sectionnement PR ...", false},
        {fenetre->MENUITEM_Ordonner_les_feuilles, "Ordonner les feuilles ...", false},
        {fenetre->menuitem_Profil_en_long, "Profil en long ...", false},
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(c.item->text(), QString::fromUtf8(c.texte));
        EXPECT_EQ(c.item->isEnabled(), c.actif) << c.texte;
    }
    EXPECT_EQ(fenetre->MenuItem_manuelle->data().toInt(), 4);
    // Separators after the mode menu, after the cut and before the profile.
    QStringList ordre;
    for (QAction* a : fenetre->PopupMenu_feuilles->actions()) ordre << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(ordre, (QStringList{"&Mode saisie", "-", "&Nouvelle ...", "&Ouvrir ...", "&Renommer ...", "&Effacer ...",
                                  "&Couper en deux ...", "-", "Modifier sectionnement PR ...", "Ordonner les feuilles ...", "-",
                                  "Profil en long ..."}));
}

struct CasMode {
    const char* nom;
    bool feuille;                 // a sheet loaded before the mode is chosen
    QString etat;                 // operation under way
    bool operations_attendues;    // rename, delete, cut enabled after
    bool feuille_gardee;
};
void PrintTo(const CasMode& c, std::ostream* o) { *o << c.nom; }

class ModeManuel : public FenetreSaisie, public ::testing::WithParamInterface<CasMode> {};

TEST_P(ModeManuel, SetsTheFlagAndTheSheetItems) {
    const CasMode& c = GetParam();
    mode_gps_seul = true;
    mode_manuel = false;
    mode_consultation = true;
    if (c.feuille) {
        alloue_feuille_sections(1);
        feuille_sections[1].voie.assign("R");
    }
    etat_feuille = c.etat;
    fenetre->MenuItem_manuelle->trigger();
    EXPECT_TRUE(mode_manuel);
    EXPECT_FALSE(mode_gps_seul || mode_gps_odometre || mode_odometre_seul || mode_consultation);
    EXPECT_FALSE(report_classes);
    EXPECT_EQ(feuille_chargee, c.feuille_gardee);
    EXPECT_EQ(fenetre->MenuItem_Renommer->isEnabled(), c.operations_attendues);
    EXPECT_EQ(fenetre->MenuItem_Effacer->isEnabled(), c.operations_attendues);
    EXPECT_EQ(fenetre->MenuItem_Couper_en_deux->isEnabled(), c.operations_attendues);
    EXPECT_FALSE(fenetre->MenuItem_Nouvelle->isEnabled());
    if (c.feuille_gardee) {
        EXPECT_EQ(fenetre->section_affichee.voie.view(), "R");
    }
}

INSTANTIATE_TEST_SUITE_P(Cas, ModeManuel,
                         ::testing::Values(CasMode{"NoSheet", false, "", false, false},
                                           CasMode{"SheetBeingRenamed", true, "Renommer", true, true},
                                           CasMode{"OpenedSheetIsDropped", true, "Ouvrir", false, false}),
                         [](const auto& i) { return std::string(i.param.nom); });

// An item comes on once its action is wired.
TEST_F(FenetreSaisie, WiredItemsComeOn) {
    emit fenetre->PopupMenu_feuilles->aboutToShow();
    EXPECT_FALSE(fenetre->MENUITEM_Ordonner_les_feuilles->isEnabled()) << "nobody listens yet";
    QObject::connect(fenetre, &Tfenetre_saisie::ordre_feuilles_demande, [] {});
    emit fenetre->PopupMenu_feuilles->aboutToShow();
    EXPECT_TRUE(fenetre->MenuItem_gps_seul->isEnabled());
    EXPECT_FALSE(fenetre->MENUITEM_Ordonner_les_feuilles->isEnabled()) << "only once the window is open for recording";
    EXPECT_FALSE(fenetre->menuitem_Profil_en_long->isEnabled());
}

TEST_F(FenetreSaisie, EmbeddedModesAreTakenFromTheMenu) {
    // No device answers here: each port that fails says so and the mode is taken all the same.
    repertoire_programme = scratch.path() + "/";
    scratch.write("Orvel.ini", "[ODOMETRE]\r\nport=x\r\n[GPS]\r\nport=x\r\n");
    messages.setFallback(msg::Answer::Ok);
    struct Cas {
        QAction* item;
        bool* drapeau;
    };
    for (const Cas& c : {Cas{fenetre->MenuItem_gps_odometre, &mode_gps_odometre}, Cas{fenetre->MenuItem_gps_seul, &mode_gps_seul},
                         Cas{fenetre->MenuItem_odometre_seul, &mode_odometre_seul}}) {
        c.item->trigger();
        EXPECT_TRUE(*c.drapeau) << c.item->text().toStdString();
        EXPECT_FALSE(mode_manuel);
    }
    fenetre->ferme_ports();
    repertoire_programme.clear();
}

TEST_F(FenetreSaisie, ShowingCarriesTheSheetStripAndQuittingGivesTheMainWindowBack) {
    fenetre->ouvre_pour_saisie();
    ASSERT_NE(fenetre->fenetre_feuille(), nullptr);
    EXPECT_TRUE(fenetre->fenetre_feuille()->isVisible());
    EXPECT_TRUE(mode_manuel);
    EXPECT_EQ(fenetre->appel_par_carte, 0);
    Tfenetre_Feuille* bande = fenetre->fenetre_feuille();
    EXPECT_TRUE(bande->fichier_sections().isOpen());
    bool fermee_a_la_fin = false;
    QObject::connect(bande, &Tfenetre_Feuille::terminee, [&] { fermee_a_la_fin = !bande->fichier_sections().isOpen(); });
    fenetre->bouton_quitter->click();
    EXPECT_FALSE(fenetre->isVisible());
    EXPECT_EQ(fenetre->fenetre_feuille(), nullptr);
    EXPECT_TRUE(fermee_a_la_fin);
    EXPECT_EQ(principale_montree, 1);
}

// The sheet items after each capture mode, with and without a sheet kept
// (a sheet being renamed stays; a new or opened one is dropped).
TEST_F(FenetreSaisie, MenuEnablingByModeWithAndWithoutASheet) {
    repertoire_programme = scratch.path() + "/";
    scratch.write("Orvel.ini", "[ODOMETRE]\r\nport=x\r\n[GPS]\r\nport=x\r\n");
    messages.setFallback(msg::Answer::Ok);
    fenetre->ouvre_pour_saisie();
    Tfenetre_Feuille* bande = fenetre->fenetre_feuille();
    ASSERT_NE(bande, nullptr);
    fenetre->copie_voies({"Q", "R"}, -1);
    struct Cas {
        QAction* item;
        bool feuille;
        bool nouvelle;   // "&Nouvelle ..." and the strip's new-sheet button
        bool operations; // rename, delete, cut in two
    };
    const Cas cas[] = {
        {fenetre->MenuItem_gps_odometre, false, true, false},   {fenetre->MenuItem_gps_odometre, true, true, false},
        {fenetre->MenuItem_gps_seul, false, true, false},       {fenetre->MenuItem_gps_seul, true, true, false},
        {fenetre->MenuItem_odometre_seul, false, false, false}, {fenetre->MenuItem_odometre_seul, true, false, false},
        {fenetre->MenuItem_manuelle, false, false, false},      {fenetre->MenuItem_manuelle, true, false, true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.item->text().toStdString() + (c.feuille ? " with a sheet" : " without a sheet"));
        if (feuille_chargee) purge_tampon();
        etat_feuille.clear();
        if (c.feuille) {
            alloue_feuille_sections(2);
            feuille_sections[1].voie.assign("R");
            feuille_sections[2].voie.assign("R");
            etat_feuille = "Renommer";
        }
        c.item->trigger();
        EXPECT_EQ(fenetre->MenuItem_Nouvelle->isEnabled(), c.nouvelle);
        EXPECT_EQ(bande->bouton_nouvelle->isVisibleTo(bande), c.nouvelle);
        for (QAction* a : {fenetre->MenuItem_Renommer, fenetre->MenuItem_Effacer, fenetre->MenuItem_Couper_en_deux})
            EXPECT_EQ(a->isEnabled(), c.operations) << a->text().toStdString();
        EXPECT_TRUE(fenetre->MenuItem_Ouvrir->isEnabled());
        EXPECT_EQ(feuille_chargee, c.feuille);
        if (c.feuille) {
            EXPECT_EQ(section_courante, 1);
            EXPECT_EQ(fenetre->ComboBox_voies->currentText(), "R");
        }
        EXPECT_TRUE(fenetre->Timer_serie->isActive());
        EXPECT_FALSE(fenetre->bouton_precedent->isVisibleTo(fenetre));
        EXPECT_TRUE(fenetre->bouton_feuilles->isVisibleTo(fenetre));
    }
    fenetre->ferme_ports();
    repertoire_programme.clear();
}

// The strip's layout: the yellow label, the bands in the panel's row
// colours left of the live diagram, which runs to the window's right edge;
// the background tiled; a click on the window itself beeps.
TEST_F(FenetreSaisie, TheDiagramRunsToTheRightEdgeWithThePanelsBandsLeftOfIt) {
    son::Compteur sons;
    choisit_jeu_libelles(QString()); // nine named rows
    fenetre->toile_de_fond.fill(QColor(10, 20, 30));
    fenetre->ouvre_pour_saisie();
    fenetre->montre_tablette();
    ASSERT_NE(dialogue_tablette, nullptr);
    fenetre->resize(1280, 800);
    QCoreApplication::processEvents();
    EXPECT_TRUE(fenetre->Image_bout->isVisibleTo(fenetre));
    EXPECT_EQ(fenetre->Image_bout->size(), QSize(20, 236));
    EXPECT_EQ(fenetre->Image_si->height(), 236);
    EXPECT_GE(fenetre->Image_si->geometry().right(), fenetre->width() - 6);
    EXPECT_EQ(fenetre->Image_si->x(), fenetre->Image_bout->geometry().right() + 1);
    // Nothing under the panel (288 px wide from y 150) nor under the docked
    // zoom map (from x 290, y 317): the diagram right of the panel and above
    // the map, the read-outs and the arrows above the panel.
    auto cadre = [&](QWidget* w) { return QRect(w->mapTo(fenetre, QPoint(0, 0)), w->size()); };
    EXPECT_GE(cadre(fenetre->Image_bout).left(), 288);
    EXPECT_LE(cadre(fenetre->Image_si).bottom(), 317);
    fenetre->bouton_precedent->show();
    fenetre->bouton_suivant->show();
    fenetre->Edit_ngps->show();
    fenetre->Edit_pkd->show();
    fenetre->Edit_pkf->show();
    QCoreApplication::processEvents();
    for (QWidget* w : std::initializer_list<QWidget*>{
             fenetre->Label_perception_usager, fenetre->Edit_pr_deb, fenetre->edit_inter_pr_fin, fenetre->Edit_note,
             fenetre->Edit_nsatellites, fenetre->Edit_altitude, fenetre->Edit_ngps, fenetre->Edit_x, fenetre->Edit_y,
             fenetre->Edit_pkd, fenetre->Edit_pkf, fenetre->bouton_precedent, fenetre->bouton_suivant}) {
        EXPECT_LT(cadre(w).right(), 288) << w->metaObject()->className();
        EXPECT_LT(cadre(w).bottom(), 150) << w->metaObject()->className();
    }
    EXPECT_EQ(fenetre->Label_perception_usager->palette().color(QPalette::Window), QColor(Qt::yellow));
    EXPECT_FALSE(fenetre->ComboBox_voies->isEnabled());
    EXPECT_TRUE(fenetre->Edit_pr_deb->isEnabled());
    // Bands: row 1 from y 24 to 48, row 4 from 93 to 117, row 9 from 209 to 233; white above.
    const QImage& bout = fenetre->image_bout;
    EXPECT_EQ(bout.pixelColor(10, 10), QColor(Qt::white));
    for (const auto& [y, r] : {std::pair{30, 1}, std::pair{100, 4}, std::pair{150, 6}, std::pair{220, 9}})
        EXPECT_EQ(bout.pixelColor(10, y), dialogue_tablette->couleur_rangee(r)) << y;
    EXPECT_NE(dialogue_tablette->couleur_rangee(1), dialogue_tablette->couleur_rangee(4));
    // Row 9 hidden: its band is not painted.
    dialogue_tablette->montre_rangee(9, false);
    fenetre->peint_image_bout();
    EXPECT_EQ(bout.pixelColor(10, 220), QColor(Qt::white));
    // The background tile shows between the controls.
    const QImage vue = fenetre->grab().toImage();
    EXPECT_EQ(vue.pixelColor(fenetre->width() - 3, fenetre->height() - 3), QColor(10, 20, 30));
    QTest::mouseClick(fenetre, Qt::LeftButton, {}, QPoint(fenetre->width() - 3, fenetre->height() - 3));
    EXPECT_EQ(sons.simples, 1);
    fenetre->libere_tablette();
}

// In the consultation the diagram, its bands and the GPS read-outs go; the
// yellow label is emptied; the quit tells the query side.
TEST_F(FenetreSaisie, TheConsultationHidesTheDiagramAndSaysWhenItEnds) {
    int fins = 0;
    QObject::connect(fenetre, &Tfenetre_saisie::consultation_terminee, [&] { ++fins; });
    fenetre->Label_perception_usager->setText("x");
    ASSERT_TRUE(fenetre->place_consultation(0));
    fenetre->appel_par_carte = 1;
    fenetre->montre_consultation();
    EXPECT_FALSE(fenetre->Image_si->isVisibleTo(fenetre));
    EXPECT_FALSE(fenetre->Image_bout->isVisibleTo(fenetre));
    EXPECT_FALSE(fenetre->Edit_note->isVisibleTo(fenetre));
    EXPECT_TRUE(fenetre->Label_perception_usager->text().isEmpty());
    // Without the diagram the read-outs and arrows keep their column over the panel.
    fenetre->resize(1280, 800);
    QCoreApplication::processEvents();
    for (QWidget* w : std::initializer_list<QWidget*>{fenetre->Edit_pr_deb, fenetre->bouton_suivant, fenetre->Edit_y})
        EXPECT_LT(QRect(w->mapTo(fenetre, QPoint(0, 0)), w->size()).right(), 288) << w->metaObject()->className();
    EXPECT_EQ(fenetre->section_affichee.voie.view(), "R");
    fenetre->bouton_quitter->click();
    EXPECT_EQ(fins, 1);
    EXPECT_FALSE(mode_consultation);
    EXPECT_EQ(principale_montree, 0) << "the main window stays as it was";
    // Opened again for recording, the diagram and its bands are back.
    fenetre->ouvre_pour_saisie();
    EXPECT_TRUE(fenetre->Image_si->isVisibleTo(fenetre));
    EXPECT_TRUE(fenetre->Image_bout->isVisibleTo(fenetre));
    fenetre->bouton_quitter->click();
    EXPECT_EQ(fins, 1);
}

} // namespace
