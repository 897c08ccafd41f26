// The recording window's strip and sheet menu: the items and their enabling,
// the manual capture mode, the sheet operations reached from the menu, and
// the quit back to the main window.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QToolButton>

#include "capture/f_saisie.h"
#include "capture/u_mode_saisie.h"
#include "capture/variables.h"
#include "core/f_feuill.h"
#include "core/u_fichier_sections.h"
#include "core/u_section.h"
#include "core/variables.h"
#include "platform/messages.h"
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

} // namespace
