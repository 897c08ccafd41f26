// The recording window driving real ports: the capture modes open the
// devices of the mode and start the timer; "&Debut Enr.", the ticks,
// "&Coupe se." and "F&in Enreg." record an opened sheet from the odometer's
// frames on a pseudo-terminal; the typed cut of the manual mode goes
// through its dialog.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "aide_saisie.h"
#include "capture/d_coupe_section.h"
#include "capture/f_saisie.h"
#include "core/f_feuill.h"
#include "core/u_fichier_sections.h"
#include "platform/messages.h"
#include "maps/f_super.h"
#include "maps/u_dessin.h"
#include "support/pty.h"

using namespace aide;

namespace {

// Fixture that joins a recording window to two pseudo-terminals, a fake clock and scripted
// answers. A test picks a mode, loads sheet B/01, feeds frames and ticks by hand, then reads the
// sections file back to see what was saved.
class FenetreEnregistrement : public ::testing::Test {
protected:
    void SetUp() override {
        // The capture state lives in globals shared between tests, hence the reset here and again
        // in TearDown.
        remet_saisie();
        horloge.setDate(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
        messages.setFallback(msg::Answer::Yes);
        repertoire_programme = scratch.path() + "/";
        // The numbers under [ODOMETRE] and [GPS] select the COM1 and COM5 entries of [PORTS],
        // which lead to the two pseudo-terminals.
        scratch.write("Orvel.ini", QStringLiteral("[ODOMETRE]\r\nport=1\r\nvitesse=96\r\n[GPS]\r\nport=5\r\n[PORTS]\r\nCOM1=%1\r\nCOM5=%2\r\n")
                                       .arg(odometre.name(), gps.name())
                                       .toLatin1());
        // Sheet A/01 stands beside B/01 so that a save of B/01 can be seen to leave its neighbour
        // at two sections.
        avant = encode_sections(concat({feuille("A", "01", 0, 2), ouverte()}));
        chemin = annee(scratch, avant);
        scratch.write("2024/fichvoie.dat", "A\r\nB\r\n");
        fenetre = new Tfenetre_saisie;
        fenetre->ouvre_pour_saisie();
    }
    void TearDown() override {
        // Ports are closed while the window still exists; the pseudo-terminals are fixture members
        // and outlive both steps.
        fenetre->ferme_ports();
        delete fenetre;
        repertoire_programme.clear();
        remet_saisie();
    }
    // Three sections of 400 m, with joints at 400 and 800 m and the end at 1200 m. The same list
    // goes into the file and into the buffer, and the frame values in the tests are chosen against
    // these limits.
    static std::vector<Tsection> ouverte() {
        return {rec("B", "01", 0, 0.4), rec("B", "01", 0.4, 0.8), rec("B", "01", 0.8, 1.2)};
    }
    // The sheet strip opened sheet B/01, as its dialog leaves it.
    void ouvre_feuille() {
        // Call this after type_saisie_Click: choosing a mode drops a sheet whose state is
        // "Ouvrir".
        charge_tampon(ouverte());
        etat_feuille = "Ouvrir";
        fenetre->bouton_debute_enregistrement->show();
    }
    // Moves the fake clock by the timer's 200 ms and calls the slot directly, so a test decides
    // exactly when a tick happens without waiting for the event loop.
    void tick() {
        horloge.advance(0.2);
        fenetre->Timer_serieTimer();
    }

    testsupport::Scratch scratch;
    testsupport::Pty odometre, gps;
    clk::Fake horloge;
    msg::Scripted messages;
    Tfenetre_saisie* fenetre = nullptr;
    QString chemin;
    QByteArray avant;
};

TEST_F(FenetreEnregistrement, EachModeOpensItsDevicesAndStartsTheTimer) {
    struct Cas {
        int tag;
        bool odometre, gps, nouvelle;
    };
    // The order matters: GPS alone must close the odometer opened by the first case, and the
    // manual mode must end with both ports closed.
    for (const Cas& c : {Cas{kTagGpsOdometre, true, true, true}, Cas{kTagGpsSeul, false, true, true},
                         Cas{kTagOdometreSeul, true, false, false}, Cas{kTagManuel, false, false, false}}) {
        SCOPED_TRACE(c.tag);
        fenetre->type_saisie_Click(c.tag);
        EXPECT_EQ(comm_dm5e != nullptr && comm_dm5e->port_ouvert, c.odometre);
        EXPECT_EQ(comm_gps != nullptr && comm_gps->port_ouvert, c.gps);
        EXPECT_TRUE(fenetre->Timer_serie->isActive());
        EXPECT_EQ(fenetre->Timer_serie->interval(), 200);
        EXPECT_EQ(fenetre->MenuItem_Nouvelle->isEnabled(), c.nouvelle);
        EXPECT_EQ(fenetre->fenetre_feuille()->bouton_nouvelle->isVisibleTo(fenetre->fenetre_feuille()), c.nouvelle);
    }
    // The fallback would answer Yes to an unexpected box unnoticed, so the absence of boxes is
    // checked explicitly.
    EXPECT_TRUE(messages.shown.empty()) << messages.texts().join("|").toStdString();
}

TEST_F(FenetreEnregistrement, AnOpenedSheetRecordedFromTheOdometerFrames) {
    fenetre->type_saisie_Click(kTagOdometreSeul);
    // Reads off anything the mode change has already sent, so that the exact comparison below sees
    // the start's bytes alone.
    odometre.receive(50);
    ouvre_feuille();
    fenetre->bouton_debute_enregistrementClick();
    EXPECT_EQ(odometre.receive(), "VISUEACOMPTAAVANTAA00000");
    EXPECT_TRUE(fenetre->bouton_fin_enregistrement->isVisibleTo(fenetre));
    EXPECT_FALSE(fenetre->bouton_debute_enregistrement->isVisibleTo(fenetre));
    EXPECT_FALSE(fenetre->bouton_feuilles->isVisibleTo(fenetre));

    odometre.deliver("A00160");
    tick();
    EXPECT_EQ(section_courante, 1);
    EXPECT_EQ(fenetre->edit_inter_pr_fin->text(), "160");
    // 450 m is past the joint at 400 m, so the tick moves on to section 2.
    odometre.deliver("A00450");
    tick();
    EXPECT_EQ(section_courante, 2);
    odometre.deliver("A00600");
    tick();
    // At 600 m the cut splits section 2 (400 to 800 m): three sections become four and recording
    // goes on in the second half, number 3.
    fenetre->bouton_coupe_sectionclick();
    EXPECT_EQ(nb_sections, 4);
    EXPECT_EQ(section_courante, 3);
    // 1190 m lies in the former third section, now number 4, and stays 10 m short of the end, so
    // the sheet is ended by the button and its confirmation.
    odometre.deliver("A01190");
    tick();
    tick();
    EXPECT_EQ(section_courante, 4);
    fenetre->bouton_fin_enregistrementClick();
    EXPECT_TRUE(messages.saw("Fin enregistrement ?"));
    EXPECT_TRUE(messages.saw("Sauvegarder feuille en cours ?"));
    EXPECT_FALSE(feuille_chargee);
    EXPECT_FALSE(fenetre->bouton_fin_enregistrement->isVisibleTo(fenetre));
    EXPECT_TRUE(fenetre->bouton_feuilles->isVisibleTo(fenetre));
    EXPECT_TRUE(fenetre->Timer_serie->isActive());
    // End: stop counting; after the save, count again from 0.
    EXPECT_EQ(odometre.receive(), "VISUEASTOPEAAVANTAVISUEACOMPTAAVANTAA00000");
    const QByteArray apres = testsupport::readAll(chemin);
    EXPECT_EQ(defauts(apres), "");
    EXPECT_EQ(feuilles_de(apres), (std::vector<std::string>{"A/01:2", "B/01:4"}));
}

// The tick opens no box: past the sheet's end it stops the timer and tells
// the window, and the end with its save questions follows from the event
// loop once the tick is over, the timer still stopped.
TEST_F(FenetreEnregistrement, TheEndOfTheSheetIsAskedAfterTheTickWithTheTimerStopped) {
    fenetre->type_saisie_Click(kTagOdometreSeul);
    ouvre_feuille();
    fenetre->bouton_debute_enregistrementClick();
    odometre.deliver("A00450");
    tick();
    // Takes over from the fixture's messages and notes, before a box is answered, whether a tick
    // was running and whether the timer was active. Both vectors are filled in step with shown,
    // which lets the loop below use one index.
    struct Boites : msg::Scripted {
        Tfenetre_saisie* f = nullptr;
        bool dans_le_tick = false;
        std::vector<bool> pendant_le_tick, minuterie;
        msg::Answer show(const msg::Message& m) override {
            pendant_le_tick.push_back(dans_le_tick);
            minuterie.push_back(f->Timer_serie->isActive());
            return Scripted::show(m);
        }
    } boites;
    boites.f = fenetre;
    odometre.deliver("A01300"); // past the end: ended by the rules
    boites.dans_le_tick = true;
    tick();
    boites.dans_le_tick = false;
    EXPECT_TRUE(boites.shown.empty()) << boites.texts().join("|").toStdString();
    EXPECT_TRUE(fenetre->enregistrement.fin_attendue());
    EXPECT_FALSE(fenetre->Timer_serie->isActive());
    // Calls the slot although the timer is stopped, as a tick already under way would.
    tick(); // a late tick moves nothing
    EXPECT_TRUE(boites.shown.empty());
    // Delivers the queued end without running timers, so no real tick can slip in between.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(boites.saw("Sauvegarder feuille en cours ?"));
    // That question belongs to the button; an end reached by distance goes straight to the save.
    EXPECT_FALSE(boites.saw("Fin enregistrement ?"));
    for (size_t i = 0; i < boites.shown.size(); ++i) {
        EXPECT_FALSE(boites.pendant_le_tick[i]) << i;
        EXPECT_FALSE(boites.minuterie[i]) << i;
    }
    EXPECT_FALSE(feuille_chargee);
    EXPECT_FALSE(fenetre->enregistrement.fin_attendue());
    EXPECT_TRUE(fenetre->Timer_serie->isActive());
    EXPECT_EQ(feuilles_de(testsupport::readAll(chemin)), (std::vector<std::string>{"A/01:2", "B/01:3"}));
}

TEST_F(FenetreEnregistrement, TheManualCutGoesThroughItsDialog) {
    fenetre->type_saisie_Click(kTagManuel);
    ouvre_feuille();
    fenetre->bouton_debute_enregistrementClick();
    EXPECT_TRUE(fenetre->bouton_suivant->isVisibleTo(fenetre));
    EXPECT_FALSE(fenetre->bouton_precedent->isEnabled());
    EXPECT_TRUE(fenetre->Edit_pkd->isVisibleTo(fenetre));
    EXPECT_EQ(fenetre->Edit_pkf->text(), "0.400");
    QString titre, mini, maxi;
    // Stands in for running the dialog: it reads the labels, types the cut and accepts. The cast
    // relies on the cut dialog being the one passed here.
    fenetre->execute_dialogue = [&](QDialog& d) {
        auto& c = static_cast<Tdialogue_coupe_section&>(d);
        titre = c.windowTitle();
        mini = c.label_Mini->text();
        maxi = c.label_maxi->text();
        c.Edit_pk_coupure->setText("250");
        return int(QDialog::Accepted);
    };
    fenetre->bouton_coupe_sectionclick();
    EXPECT_EQ(titre, "Coupure section (mètres)");
    EXPECT_EQ(mini, "Mini :        0");
    EXPECT_EQ(maxi, "Maxi :      400");
    // The typed 250 is in metres and the fields in kilometres, hence 0.250. Unlike the odometer's
    // cut, the current section stays on the first half until the next arrow is used.
    EXPECT_EQ(nb_sections, 4);
    EXPECT_EQ(fenetre->Edit_pkf->text(), "0.250");
    fenetre->bouton_suivantClick();
    EXPECT_EQ(section_courante, 2);
    EXPECT_EQ(fenetre->Edit_pkd->text(), "0.250");
    fenetre->bouton_fin_enregistrementClick();
    EXPECT_FALSE(messages.saw("Fin enregistrement ?"));
    EXPECT_EQ(feuilles_de(testsupport::readAll(chemin)), (std::vector<std::string>{"A/01:2", "B/01:4"}));
}

TEST_F(FenetreEnregistrement, TheVehicleLeavesAGreenDotBehindARedOne) {
    limite_x = 600000;
    limite_y = 4900000;
    divide = 10;
    auto* z = new Tfenetre_super_zoom;
    fenetre->suit_zoom(z);
    // Scale 0.1 pixel per metre, the map's origin at the image's corner.
    z->regle_taille_image(400, 300);
    z->regle_zoom(1.0);
    z->selection_sections_visibles(200, 150);
    // The pixels below rest on these values: x 601000 gives 1000 m × 0.1 = 100, and y 4898000 lies
    // 2000 m below limite_y, giving 200, since rows grow southwards.
    ASSERT_DOUBLE_EQ(z->vue().echelle, 0.1);
    ASSERT_EQ(z->vue().decalage_x, 0);
    ASSERT_EQ(z->vue().decalage_y, 0);
    QImage& image = z->Image_zoom->picture;
    // Replaces the drawn map with a white image, so that any coloured pixel comes from
    // suit_vehicule.
    image = QImage(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    // No previous position: the red dot alone.
    fenetre->suit_vehicule(0, 0, 601000, 4898000);
    EXPECT_EQ(image.pixel(100, 200), rgb_de(0x0000FF));
    fenetre->suit_vehicule(601000, 4898000, 601500, 4898500);
    EXPECT_EQ(image.pixel(100, 200), rgb_de(0x008000));
    EXPECT_EQ(image.pixel(150, 150), rgb_de(0x0000FF));
    // Halfway between the two positions: still white, so no line joins the dots.
    EXPECT_EQ(image.pixel(125, 175), qRgb(255, 255, 255));
    EXPECT_EQ(fenetre->x_section_pixel, 150);
    EXPECT_EQ(fenetre->y_section_pixel, 150);
    etat_sortie = 2;
    delete z;
    // This global would otherwise carry the value 2 into the following tests.
    etat_sortie = 0;
}

} // namespace
