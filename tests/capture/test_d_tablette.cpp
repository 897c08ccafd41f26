// The class-button panel over the real recording window: its rows, the
// presses that cut and code sections while the odometer runs on a
// pseudo-terminal, the PR button and its timer on the fake clock, the
// width row, the rows configur.ini hides and the capture configuration.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QFile>
#include <QLayout>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "aide_saisie.h"
#include "capture/d_config_saisie.h"
#include "capture/d_tablette.h"
#include "capture/f_saisie.h"
#include "core/d_modifier_section_pr.h"
#include "core/f_feuill.h"
#include "core/u_fichier_sections.h"
#include "platform/messages.h"
#include "platform/son.h"
#include "platform/ini.h"
#include "support/pty.h"

using namespace aide;

namespace {

class Panneau : public ::testing::Test {
protected:
    void SetUp() override {
        remet_saisie();
        horloge.setDate(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
        messages.setFallback(msg::Answer::Yes);
        repertoire_programme = scratch.path() + "/";
        scratch.write("Orvel.ini", QStringLiteral("[ODOMETRE]\r\nport=1\r\nvitesse=96\r\n[PORTS]\r\nCOM1=%1\r\n")
                                       .arg(odometre.name())
                                       .toLatin1());
        chemin = annee(scratch, encode_sections(feuille("A", "01", 0, 2)));
        scratch.write("2024/fichvoie.dat", "A\r\nB\r\n");
        choisit_jeu_libelles(QString());
    }
    void TearDown() override {
        if (fenetre) {
            fenetre->ferme_ports();
            fenetre->libere_tablette();
            delete fenetre;
        }
        repertoire_programme.clear();
        titre_application.clear();
        remet_saisie();
        choisit_jeu_libelles(QString());
    }
    void ouvre() {
        fenetre = new Tfenetre_saisie;
        fenetre->ouvre_pour_saisie();
        fenetre->montre_tablette();
        ASSERT_TRUE(dialogue_tablette);
        p = dialogue_tablette;
    }
    // Odometer only on a loaded buffer, recording started.
    void enregistre(const std::vector<Tsection>& tampon, const QString& etat) {
        fenetre->type_saisie_Click(kTagOdometreSeul);
        odometre.receive(50);
        charge_tampon(tampon);
        etat_feuille = etat;
        fenetre->bouton_debute_enregistrementClick();
        ASSERT_TRUE(fenetre->enregistrement.en_cours());
    }
    void roule(int metres) {
        odometre.deliver(QStringLiteral("A%1").arg(metres, 5, 10, QLatin1Char('0')).toStdString());
        horloge.advance(0.2);
        fenetre->Timer_serieTimer();
    }
    QToolButton* b(const char* nom) { return p->bouton(QString::fromLatin1(nom)); }

    testsupport::Scratch scratch;
    testsupport::Pty odometre;
    clk::Fake horloge;
    msg::Scripted messages;
    son::Compteur sons;
    Tfenetre_saisie* fenetre = nullptr;
    Tdialogue_tablette* p = nullptr;
    QString chemin;
};

std::vector<Tsection> ouverte() { return {rec("B", "01", 0, 0.4), rec("B", "01", 0.4, 0.8), rec("B", "01", 0.8, 1.2)}; }

TEST_F(Panneau, RowsKeepAtMostOneButtonDownAndPressesCutAndCodeTheSections) {
    ouvre();
    // Outside a recording the rows are off.
    EXPECT_FALSE(p->L[2]->isEnabled());
    enregistre(ouverte(), QStringLiteral("Ouvrir"));
    EXPECT_TRUE(p->L[2]->isEnabled());
    EXPECT_FALSE(p->bouton_pr->isVisibleTo(p)); // an opened sheet takes no PR
    roule(30);
    b("l02c2")->click();
    EXPECT_EQ(nb_sections, 4);
    EXPECT_FLOAT_EQ(feuille_sections[1].pk_fin, 0.03f);
    roule(31);
    EXPECT_EQ(fenetre->section_affichee.code(3), '2');

    roule(60);
    b("l02c1")->click();
    EXPECT_TRUE(b("l02c1")->isChecked());
    EXPECT_FALSE(b("l02c2")->isChecked());
    EXPECT_EQ(nb_sections, 5);
    roule(61);
    EXPECT_EQ(fenetre->section_affichee.code(3), '1');
    roule(90);
    b("l02c1")->click(); // the button down released: every button of the row up
    EXPECT_FALSE(b("l02c1")->isChecked());
    EXPECT_FALSE(b("l02c2")->isChecked());
    EXPECT_EQ(nb_sections, 6);
    EXPECT_EQ(fenetre->section_affichee.code(3), '0');

    // A point event springs back up and leaves a zero-length record.
    caracteristiques_unitaires[4] = 1;
    roule(150);
    b("l04c1")->click();
    EXPECT_FALSE(b("l04c1")->isChecked());
    EXPECT_EQ(nb_sections, 8);
    EXPECT_EQ(feuille_sections[static_cast<size_t>(section_courante - 1)].longueur, 0);
    EXPECT_EQ(feuille_sections[static_cast<size_t>(section_courante - 1)].code(5), '1');
    // The section after the point does not carry it.
    EXPECT_NE(fenetre->section_affichee.code(5), '1');
    roule(151);
    EXPECT_NE(fenetre->section_affichee.code(5), '1');

    // Widths: 99.5 + 1 refused, + 0.1 gives 99.6.
    fenetre->section_affichee.largeur = 99.5;
    p->SB_largeur_plus->click();
    EXPECT_EQ(sons.simples, 1);
    EXPECT_DOUBLE_EQ(fenetre->section_affichee.largeur, 99.5);
    p->SB_largeur_plus_dec->click();
    EXPECT_NEAR(fenetre->section_affichee.largeur, 99.6, 1e-6);
    EXPECT_EQ(p->Edit_largeur->text(), QStringLiteral("99.6"));

    fenetre->bouton_fin_enregistrementClick();
    EXPECT_FALSE(p->L[2]->isEnabled());
    const std::vector<Tsection> f = decode_sections(testsupport::readAll(chemin));
    std::vector<char> codes;
    for (const Tsection& s : f)
        if (s.voie.view() == "B") codes.push_back(s.code(3));
    ASSERT_GE(codes.size(), 8u); // ended early at 151 m: the offer to cut the sheet was taken
    EXPECT_EQ(codes[0], Tsection::nouvelle().code(3));
    EXPECT_EQ(codes[1], '2');
    EXPECT_EQ(codes[2], '1');
    EXPECT_EQ(codes[3], '0');
}

// Red pixels of a widget as the user sees it.
int rouges(QWidget* w) {
    const QImage im = w->grab().toImage();
    int n = 0;
    for (int y = 0; y < im.height(); ++y)
        for (int x = 0; x < im.width(); ++x) {
            const QColor c = im.pixelColor(x, y);
            n += c.red() > 200 && c.green() < 60 && c.blue() < 60;
        }
    return n;
}

// The panel's background is the light blue its colour value $FF8000 gives
// (blue FF, green 80, red 00); a pressed class button's caption is red, a
// released one's is not. Once the sheet is saved and unloaded, no button
// stays pressed and the width box is back to 0.
TEST_F(Panneau, BlueBackgroundRedPressedCaptionsAndNothingLeftAfterTheSave) {
    ouvre();
    const QImage fond = p->grab().toImage();
    EXPECT_EQ(fond.pixelColor(p->width() - 3, 3), QColor(0x00, 0x80, 0xFF));

    enregistre(ouverte(), QStringLiteral("Ouvrir"));
    roule(30);
    b("l02c2")->click();
    p->SB_largeur_plus->click();
    EXPECT_EQ(p->Edit_largeur->text(), QStringLiteral("7.0"));
    roule(31);
    ASSERT_TRUE(b("l02c2")->isChecked());
    EXPECT_GT(rouges(b("l02c2")), 5);
    EXPECT_EQ(rouges(b("l02c1")), 0);
    b("l02c1")->click();
    EXPECT_EQ(rouges(b("l02c2")), 0);
    EXPECT_GT(rouges(b("l02c1")), 5);

    fenetre->bouton_fin_enregistrementClick();
    ASSERT_FALSE(feuille_chargee);
    ASSERT_TRUE(QFile::exists(scratch.file("2024/temposec.ba1"))); // saved
    for (const BoutonPanel& bp : p->boutons_panel()) EXPECT_FALSE(bp.enfonce) << bp.nom.toStdString();
    EXPECT_EQ(rouges(b("l02c1")), 0);
    EXPECT_EQ(p->Edit_largeur->text(), QStringLiteral("0"));

    // The next sheet opened in the manual mode keeps its own classes: no
    // button left down writes the last sheet's into its first section.
    fenetre->type_saisie_Click(kTagManuel);
    std::vector<Tsection> f = ouverte();
    f[0].set_code(3, '2');
    f[0].largeur = 7.5;
    charge_tampon(f);
    etat_feuille = QStringLiteral("Ouvrir");
    fenetre->enregistrement.lit_premiere_section();
    EXPECT_EQ(fenetre->section_affichee.code(3), '2');
    ASSERT_TRUE(b("l02c2")->isChecked());
    // A sheet operation that saves and unloads the sheet (the PR grid) leaves
    // nothing of it on the panel either, nor on the live diagram, which
    // shows its section until then.
    ASSERT_EQ(p->Edit_largeur->text(), QStringLiteral("7.5"));
    auto traits_du_schema = [&] {
        const QImage vu = fenetre->Image_si->pixmap().toImage();
        int n = 0;
        for (int y = 0; y < vu.height(); ++y)
            for (int x = 0; x < vu.width(); ++x) n += (vu.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
        return n;
    };
    ASSERT_GT(traits_du_schema(), 1000);
    fenetre->active_menus_feuille(true);
    fenetre->fenetre_feuille()->execute_dialogues_par([](QDialog& d) {
        qobject_cast<Tdialogue_modifier_section_PR*>(&d)->BitBtn2Click();
        return d.result();
    });
    fenetre->menuitem_modifier_sectionnement_pr->trigger();
    ASSERT_FALSE(feuille_chargee);
    EXPECT_FALSE(b("l02c2")->isChecked());
    EXPECT_EQ(p->Edit_largeur->text(), QStringLiteral("0"));
    EXPECT_EQ(traits_du_schema(), 0);
}

// "+" scales the buttons with the panel and "−" brings them back; the panel
// keeps its place on screens of 1024 x 768 and 1280 x 800, its bottom on
// the screen, its buttons inside it.
TEST_F(Panneau, PlusScalesTheButtonsAndThePanelKeepsItsPlace) {
    ouvre();
    std::vector<std::pair<QToolButton*, QRect>> base;
    for (const BoutonPanel& bp : p->boutons_panel()) base.emplace_back(b(bp.nom.toLatin1().constData()), b(bp.nom.toLatin1().constData())->geometry());
    const QRect rangee = p->L[1]->geometry();
    EXPECT_EQ(p->pos(), QPoint(0, 150));
    EXPECT_EQ(p->size(), QSize(288, 615));
    for (const QRect ecran : {QRect(0, 0, 1024, 768), QRect(0, 0, 1280, 800)}) {
        SCOPED_TRACE(ecran.height());
        EXPECT_EQ(p->zoom(10.0 / 9.0, ecran), 320);
        EXPECT_EQ(p->zoom(10.0 / 9.0, ecran), 356);
        EXPECT_EQ(p->geometry().topLeft(), QPoint(0, 150));
        EXPECT_LE(p->geometry().bottom(), ecran.bottom());
        p->layout()->activate();
        for (const auto& [x, r] : base) {
            if (x->isHidden()) continue;
            const std::string n = x->objectName().toStdString();
            EXPECT_GE(x->width(), r.width() * 5 / 4 - 1) << n;
            EXPECT_GE(x->height(), r.height()) << n;
            EXPECT_TRUE(QRect(QPoint(0, 0), x->parentWidget()->size()).contains(x->geometry())) << n;
            const QRect dans(x->mapTo(p, QPoint(0, 0)), x->size());
            if (x->parentWidget()->isVisibleTo(p)) {
                EXPECT_TRUE(p->rect().contains(dans)) << n;
            }
        }
        EXPECT_GE(p->L[1]->width(), rangee.width() * 6 / 5);
        EXPECT_GE(p->font().pixelSize(), 13);
        EXPECT_EQ(p->zoom(0.9, ecran), 320);
        EXPECT_EQ(p->zoom(0.9, ecran), 288);
        EXPECT_EQ(p->geometry(), QRect(0, 150, 288, 615));
        for (const auto& [x, r] : base) EXPECT_EQ(x->geometry(), r) << x->objectName().toStdString();
        EXPECT_EQ(p->font().pixelSize(), 13);
        // The capture configuration leaves the panel where it is.
        Tdialogue_config_saisie d(p);
        d.cases[3]->setChecked(false);
        d.cases[3]->setChecked(true);
        EXPECT_EQ(p->geometry(), QRect(0, 150, 288, 615));
    }
}

TEST_F(Panneau, ThePrButtonEntersThePrAndComesBackAboutFiveSecondsLater) {
    ouvre();
    std::vector<Tsection> f = feuille("B", "02", 0, 10, 0.1);
    for (Tsection& s : f) s.pr = 11;
    enregistre(f, QStringLiteral("Nouvelle"));
    ASSERT_TRUE(p->bouton_pr->isVisibleTo(p));
    EXPECT_EQ(p->ComboBox_futur_pr->currentText(), "12");
    roule(10);
    p->bouton_pr->click();
    const int k = section_courante - 1;
    EXPECT_EQ(feuille_sections[static_cast<size_t>(k)].pr, 12);
    EXPECT_EQ(feuille_sections[static_cast<size_t>(k)].point_pr, 1);
    EXPECT_EQ(p->ComboBox_futur_pr->currentText(), "13");
    EXPECT_EQ(fenetre->Edit_pr_deb->text(), " 12");
    EXPECT_FALSE(p->bouton_pr->isVisibleTo(p));
    EXPECT_TRUE(p->Timer_pr->isActive());
    horloge.advance(4);
    p->Timer_prTimer();
    EXPECT_FALSE(p->bouton_pr->isVisibleTo(p));
    horloge.advance(1);
    p->Timer_prTimer();
    EXPECT_TRUE(p->bouton_pr->isVisibleTo(p));
    EXPECT_FALSE(p->Timer_pr->isActive());
}

TEST_F(Panneau, APrPressedJustBeforeTheEndDoesNotBringTheButtonBack) {
    ouvre();
    enregistre(feuille("B", "02", 0, 10, 0.1), QStringLiteral("Nouvelle"));
    roule(10);
    p->bouton_pr->click();
    fenetre->bouton_fin_enregistrementClick();
    EXPECT_FALSE(fenetre->enregistrement.en_cours());
    EXPECT_FALSE(p->Timer_pr->isActive());
    horloge.advance(6);
    p->Timer_prTimer();
    EXPECT_FALSE(p->bouton_pr->isVisibleTo(p));
    // The next recording, of an opened sheet, shows no PR button either.
    enregistre(ouverte(), QStringLiteral("Ouvrir"));
    EXPECT_FALSE(p->bouton_pr->isVisibleTo(p));
    EXPECT_FALSE(p->Timer_pr->isActive());
}

TEST_F(Panneau, FuturPrStopsAtItsEnds) {
    struct Cas {
        int pr;
        std::uint8_t sens;
        const char* avant;
        const char* apres;
    };
    for (const Cas c : {Cas{599, 0, "600", "600"}, Cas{1, 1, "0", "0"}}) {
        SCOPED_TRACE(c.pr);
        ouvre();
        std::vector<Tsection> f = feuille("B", "02", 0, 10, 0.1);
        for (Tsection& s : f) {
            s.pr = static_cast<std::int16_t>(c.pr);
            s.sens = c.sens;
        }
        enregistre(f, QStringLiteral("Nouvelle"));
        EXPECT_EQ(p->ComboBox_futur_pr->currentText(), c.avant);
        roule(10);
        p->bouton_pr->click();
        EXPECT_EQ(p->ComboBox_futur_pr->currentText(), c.apres);
        fenetre->ferme_ports();
        fenetre->libere_tablette();
        delete fenetre;
        fenetre = nullptr;
        remet_saisie();
    }
}

TEST_F(Panneau, TheConfigurationHidesRowsAndSaveWritesTheTenKeys) {
    scratch.write("configur.ini", "[CONFIG_SAISIE]\r\n3=0\r\n10=0\r\n");
    ouvre();
    EXPECT_FALSE(p->rangee_visible(3));
    EXPECT_FALSE(p->rangee_visible(0));
    for (int r : {1, 2, 4, 5, 6, 7, 8}) EXPECT_TRUE(p->rangee_visible(r)) << r;

    Tdialogue_config_saisie d(p);
    EXPECT_EQ(d.windowTitle(), "Configuration de la saisie");
    EXPECT_FALSE(d.cases[3]->isChecked());
    EXPECT_FALSE(d.cases[0]->isChecked());
    EXPECT_TRUE(d.cases[1]->isChecked());
    d.cases[3]->setChecked(true);
    EXPECT_TRUE(p->rangee_visible(3));
    d.cases[6]->setChecked(false);
    EXPECT_FALSE(p->rangee_visible(6));
    d.bouton_sauve->click();
    const RangeesVisibles v = lit_config_saisie(scratch.file("configur.ini"));
    EXPECT_EQ(v, (RangeesVisibles{false, true, true, true, true, true, false, true, true, true}));
    EXPECT_EQ(ini::keys(scratch.file("configur.ini"), "CONFIG_SAISIE").size(), 10);
}

TEST_F(Panneau, NoConfigurationShowsEveryRowAndQ7tpGivesRowFiveFourButtons) {
    ouvre();
    for (int r = 0; r <= 8; ++r) EXPECT_TRUE(p->rangee_visible(r)) << r;
    EXPECT_FALSE(b("l05c3")->isVisibleTo(p));
    fenetre->libere_tablette();

    titre_application = QStringLiteral("Essai");
    scratch.write("configur.ini", "[Essai]\r\nD\xe9partement=Q7TP\r\n"); // Windows-1252
    choisit_jeu_libelles(kDepartementQ7TP);
    fenetre->montre_tablette();
    p = dialogue_tablette;
    for (const char* n : {"l05c1", "l05c2", "l05c3", "l05c4"}) EXPECT_TRUE(b(n)->isVisibleTo(p)) << n;
    EXPECT_EQ(b("l05c3")->y(), 50);
    EXPECT_EQ(p->L[5]->height(), 100);
}

TEST_F(Panneau, InTheConsultationPreviousOnTheFirstRecordShowsTheLastAndTheFileStaysAsItWas) {
    std::vector<Tsection> f = feuille("A", "01", 0, 3);
    f[2].set_code(3, '2');
    f[2].largeur = 7.5;
    const std::vector<Tsection> b = feuille("B", "01", 5, 2);
    const QByteArray avant = encode_sections(concat({f, b}));
    chemin = annee(scratch, avant);
    fenetre = new Tfenetre_saisie;
    ASSERT_TRUE(fenetre->place_consultation(0));
    fenetre->montre_tablette();
    p = dialogue_tablette;
    fenetre->montre_consultation();
    EXPECT_FALSE(fenetre->enregistrement.fichier_consultation().isOpen()) << "closed between steps";
    EXPECT_TRUE(mode_consultation);
    EXPECT_FALSE(fenetre->bouton_feuilles->isVisibleTo(fenetre));
    EXPECT_TRUE(fenetre->bouton_precedent->isVisibleTo(fenetre));
    EXPECT_FLOAT_EQ(fenetre->section_affichee.pk_debut, 0.0f);
    fenetre->bouton_precedentClick();
    EXPECT_FLOAT_EQ(fenetre->section_affichee.pk_debut, 6.0f); // the last record of the file
    fenetre->bouton_precedentClick();
    fenetre->bouton_precedentClick();
    EXPECT_FLOAT_EQ(fenetre->section_affichee.pk_debut, 2.0f);
    EXPECT_TRUE(this->b("l02c2")->isChecked());
    EXPECT_EQ(p->Edit_largeur->text(), QStringLiteral("7.5"));
    EXPECT_EQ(x_gps, f[2].x_fin);
    fenetre->bouton_precedentClick();
    EXPECT_FLOAT_EQ(fenetre->section_affichee.pk_debut, 1.0f);
    EXPECT_FALSE(this->b("l02c2")->isChecked());
    for (int i = 0; i < 4; ++i) fenetre->bouton_suivantClick();
    EXPECT_FLOAT_EQ(fenetre->section_affichee.pk_debut, 0.0f); // from the last back to the first
    // The road box: the first record of the chosen road.
    fenetre->ComboBox_voies->addItems({"A", "B"});
    fenetre->ComboBox_voies->setCurrentIndex(1);
    fenetre->ComboBox_voiesClick();
    EXPECT_EQ(fenetre->section_affichee.voie.view(), "B");
    EXPECT_FLOAT_EQ(fenetre->section_affichee.pk_debut, 5.0f);
    fenetre->ComboBox_voies->setCurrentIndex(0);
    fenetre->ComboBox_voiesClick();
    EXPECT_EQ(fenetre->section_affichee.voie.view(), "A");
    EXPECT_FLOAT_EQ(fenetre->section_affichee.pk_debut, 0.0f);
    fenetre->hide();
    EXPECT_FALSE(fenetre->enregistrement.fichier_consultation().isOpen());
    EXPECT_EQ(dialogue_tablette, nullptr);
    EXPECT_EQ(testsupport::readAll(chemin), avant);
}

TEST_F(Panneau, ThePanelRefusesToCloseUntilTheWindowLetsItGo) {
    ouvre();
    p->close();
    EXPECT_TRUE(p->isVisible());
    fenetre->hide();
    EXPECT_EQ(dialogue_tablette, nullptr);
}

// Narrow buttons of three-level rows keep their whole caption, in every preset.
TEST_F(Panneau, EveryCaptionFitsItsButton) {
    for (const QString& preset : {QString(), QString(kDepartementQ7), QString(kDepartementQ7TP)}) {
        SCOPED_TRACE(preset.toStdString());
        choisit_jeu_libelles(preset);
        fenetre = new Tfenetre_saisie;
        fenetre->montre_tablette();
        p = dialogue_tablette;
        int vus = 0;
        for (const BoutonPanel& bp : p->boutons_panel()) {
            QToolButton* x = p->bouton(bp.nom);
            if (x->isHidden()) continue;
            ++vus;
            const QFontMetrics m(x->font());
            QString entier = x->text();
            entier.replace(QStringLiteral("-\n"), QString()).replace(QLatin1Char('\n'), QLatin1Char(' '));
            // Set smaller only as far as needed: the three-level captions stay readable.
            EXPECT_GE(x->font().pixelSize(), 10) << bp.nom.toStdString();
            EXPECT_EQ(entier, libelles_classes[static_cast<size_t>(bp.nom.mid(1, 2).toInt())]
                                              [static_cast<size_t>(bp.nom.mid(4).toInt())].trimmed());
            for (const QString& ligne : x->text().split(QLatin1Char('\n')))
                EXPECT_LE(m.horizontalAdvance(ligne), x->width() - 4) << bp.nom.toStdString() << " " << ligne.toStdString();
            EXPECT_LE(x->text().count(QLatin1Char('\n')) * m.lineSpacing() + m.height(), x->height()) << bp.nom.toStdString();
        }
        EXPECT_GT(vus, 10);
        fenetre->libere_tablette();
        delete fenetre;
        fenetre = nullptr;
    }
}

// A point pressed on a full sheet is refused with "Feuille pleine"; while
// that box waits, the timer goes on and the next step forward reaches the
// sheet's limit. Why the recording stopped, then the save question, come
// once the box is answered, never over it, and nothing stays open after the save.
TEST_F(Panneau, FeuillePleineIsAnsweredBeforeTheSaveQuestion) {
    ouvre();
    enregistre(feuille("B", "01", 0, kMaxSectionsSaisie, 0.002), QStringLiteral("Ouvrir"));
    caracteristiques_unitaires[4] = 1;
    roule(1);
    struct Boites : msg::Scripted {
        std::function<void()> pendant_feuille_pleine;
        // In the order they open: the text, and the boxes open then, itself included.
        std::vector<std::pair<std::string, int>> ouvertes;
        msg::Answer show(const msg::Message& m) override {
            ouvertes.push_back({m.text.toStdString(), msg::boites_ouvertes()});
            if (m.text.contains(QStringLiteral("Feuille pleine")) && pendant_feuille_pleine) {
                // A real box runs the event loop while it waits.
                pendant_feuille_pleine();
                QCoreApplication::sendPostedEvents();
            }
            return Scripted::show(m);
        }
    } boites;
    boites.pendant_feuille_pleine = [this] { roule(5); };
    b("l04c1")->click();
    EXPECT_TRUE(fenetre->enregistrement.en_cours()); // the end waits for the box
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(boites.ouvertes.size(), 3u) << boites.texts().join("|").toStdString();
    EXPECT_EQ(boites.ouvertes[0].first.rfind("Feuille pleine", 0), 0u) << boites.ouvertes[0].first;
    // Then why the recording stopped, then the save.
    EXPECT_EQ(boites.ouvertes[1].first, "Feuille pleine (3490 sections) : l'enregistrement s'arrête ici.");
    EXPECT_EQ(boites.ouvertes[2].first, "Sauvegarder feuille en cours ?");
    for (const auto& [texte, ouvertes] : boites.ouvertes) EXPECT_EQ(ouvertes, 1) << texte;
    EXPECT_EQ(msg::boites_ouvertes(), 0);
    EXPECT_FALSE(fenetre->enregistrement.en_cours());
    EXPECT_FALSE(feuille_chargee);
    EXPECT_EQ(feuilles_de(testsupport::readAll(chemin)),
              (std::vector<std::string>{"A/01:2", "B/01:" + std::to_string(kMaxSectionsSaisie)}));
}

} // namespace
