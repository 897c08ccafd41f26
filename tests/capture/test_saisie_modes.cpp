// A whole recording coded on the class-button panel, in each capture mode:
// the mode taken from the window's sheet menu, the devices played on
// pseudo-terminals (odometer frames, GGA fixes along a straight road), the
// presses made on the panel's own buttons, the ticks called under a fake
// clock. Afterwards the sections file keeps its order, the recorded sheet's
// records join, and each record holds the codes, widths and PRs pressed.
#include <gtest/gtest.h>

#include <GeographicLib/UTMUPS.hpp>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

#include "aide_saisie.h"
#include "capture/d_tablette.h"
#include "capture/f_saisie.h"
#include "core/u_fichier_sections.h"
#include "core/u_ordre_sections.h"
#include "platform/messages.h"
#include "platform/son.h"
#include "support/pty.h"

using namespace aide;

namespace {

// The straight road the vehicle drives on (UTM zone 31 north), eastward.
constexpr double kX0 = 688000, kY0 = 5857000;

struct CasMode {
    const char* nom;
    int tag;
    const char* etat;  // "Nouvelle" in the GPS modes, "Ouvrir" otherwise
    bool odometre;     // distance from the odometer frames
    bool gps;          // fixes delivered
};
void PrintTo(const CasMode& c, std::ostream* o) { *o << c.nom; }

class SaisieParPanneau : public ::testing::Test {
protected:
    void SetUp() override {
        remet_saisie();
        horloge.setDate(QDateTime(QDate(2024, 6, 3), QTime(9, 0)));
        messages.setFallback(msg::Answer::Yes);
        repertoire_programme = scratch.path() + "/";
        scratch.write("Orvel.ini", QStringLiteral("[ODOMETRE]\r\nport=1\r\n[GPS]\r\nport=5\r\n[PORTS]\r\nCOM1=%1\r\nCOM5=%2\r\n")
                                       .arg(pty_odometre.name(), pty_gps.name())
                                       .toLatin1());
        chemin = annee(scratch, encode_sections(concat({feuille("A", "01", 0, 2), ouverte(), feuille("D", "01", 0, 3)})));
        scratch.write("2024/fichvoie.dat", "A\r\nB\r\nC\r\nD\r\n");
        choisit_jeu_libelles(QString());
        // Row 4 codes point events.
        caracteristiques_unitaires[4] = 1;
        fenetre = new Tfenetre_saisie;
        fenetre->ouvre_pour_saisie();
        fenetre->montre_tablette();
        p = dialogue_tablette;
        ASSERT_NE(p, nullptr);
    }
    void TearDown() override {
        fenetre->ferme_ports();
        fenetre->libere_tablette();
        delete fenetre;
        repertoire_programme.clear();
        remet_saisie();
    }

    static std::vector<Tsection> ouverte() {
        std::vector<Tsection> f = {rec("B", "01", 0, 0.4), rec("B", "01", 0.4, 0.8), rec("B", "01", 0.8, 1.2)};
        for (size_t i = 0; i < f.size(); ++i) {
            f[i].x_debut = static_cast<std::int32_t>(kX0) + static_cast<std::int32_t>(400 * i);
            f[i].x_fin = f[i].x_debut + 400;
            f[i].y_debut = f[i].y_fin = static_cast<std::int32_t>(kY0);
        }
        return f;
    }

    // The capture mode chosen from the sheet menu.
    void prend_mode(int tag) {
        for (QAction* a : {fenetre->MenuItem_gps_odometre, fenetre->MenuItem_gps_seul, fenetre->MenuItem_odometre_seul,
                           fenetre->MenuItem_manuelle})
            if (a->data().toInt() == tag) a->trigger();
        fenetre->Timer_serie->stop(); // the test gives the ticks
    }
    // The sheet chosen in the sheets dialog.
    void choisit(const std::vector<Tsection>& f, const char* etat) {
        charge_tampon(f);
        etat_feuille = etat;
        fenetre->bouton_debute_enregistrement->show();
    }
    // The vehicle `m` metres along the road: the devices send, the window polls.
    void va(const CasMode& c, double m) {
        if (c.odometre)
            pty_odometre.deliver(QStringLiteral("A%1").arg(static_cast<int>(m), 5, 10, QLatin1Char('0')).toStdString());
        if (c.gps) fix(kX0 + m);
        horloge.advance(0.2);
        fenetre->Timer_serieTimer();
        fenetre->Timer_serie->stop();
        pty_odometre.receive(0);
    }
    // Several ticks of 6 m up to `m`, as a vehicle at about 30 m/s.
    void roule(const CasMode& c, double& ici, double m) {
        while (ici + 6 < m) va(c, ici += 6);
        va(c, ici = m);
    }
    void fix(double x) {
        double lat = 0, lon = 0;
        GeographicLib::UTMUPS::Reverse(31, true, x, kY0, lat, lon);
        pty_gps.deliver(phrase_gga(lat, lon, 1, 0.9, 12.0, ++seconde));
    }
    QToolButton* b(const char* nom) { return p->bouton(QString::fromLatin1(nom)); }
    Tsection& courante() { return fenetre->section_affichee; }
    const Tsection& avant() { return feuille_sections[static_cast<size_t>(section_courante - 1)]; }

    // The widths through the panel's buttons: 0.0 - 0.1 refused, 99.5 + 1
    // refused, 99.5 + 0.1 gives 99.6.
    void largeurs() {
        while (courante().largeur >= 1) p->sb_largeur_moins->click();
        while (courante().largeur > 0.05) p->SB_largeur_moins_dec->click();
        EXPECT_NEAR(courante().largeur, 0.0, 1e-6);
        const int bips = sons.simples;
        p->SB_largeur_moins_dec->click();
        EXPECT_EQ(sons.simples, bips + 1);
        EXPECT_NEAR(courante().largeur, 0.0, 1e-6);
        for (int i = 0; i < 99; ++i) p->SB_largeur_plus->click();
        for (int i = 0; i < 5; ++i) p->SB_largeur_plus_dec->click();
        EXPECT_EQ(p->Edit_largeur->text(), QStringLiteral("99.5"));
        p->SB_largeur_plus->click();
        EXPECT_EQ(sons.simples, bips + 2);
        EXPECT_NEAR(courante().largeur, 99.5, 1e-4);
        p->SB_largeur_plus_dec->click();
        EXPECT_NEAR(courante().largeur, 99.6, 1e-4);
        EXPECT_EQ(p->Edit_largeur->text(), QStringLiteral("99.6"));
    }

    std::vector<Tsection> du_fichier(const char* voie) {
        std::vector<Tsection> r;
        for (const Tsection& s : decode_sections(testsupport::readAll(chemin)))
            if (s.voie.view() == voie) r.push_back(s);
        return r;
    }
    // The file in order and every sheet of the road continuous.
    void joint(const std::vector<Tsection>& s) {
        EXPECT_TRUE(verifie_ordre_sections(testsupport::readAll(chemin)).empty());
        for (size_t k = 1; k < s.size(); ++k) {
            if (s[k].numero_feuille.view() != s[k - 1].numero_feuille.view()) continue;
            EXPECT_EQ(s[k].pk_debut, s[k - 1].pk_fin) << k;
            EXPECT_EQ(s[k].x_debut, s[k - 1].x_fin) << k;
            EXPECT_NEAR(s[k].longueur, double(s[k].pk_fin) - double(s[k].pk_debut), 1e-6) << k;
        }
    }
    // The record of the file starting at `m` metres (the last such, past a point at the same PK).
    static const Tsection* depuis(const std::vector<Tsection>& s, double m, bool ponctuel = false) {
        const Tsection* r = nullptr;
        for (const Tsection& x : s)
            if (std::fabs(x.pk_debut * 1000.0 - m) < 0.5 && (x.longueur == 0) == ponctuel) r = &x;
        return r;
    }

    testsupport::Scratch scratch;
    testsupport::Pty pty_odometre, pty_gps;
    clk::Fake horloge;
    msg::Scripted messages;
    son::Compteur sons;
    Tfenetre_saisie* fenetre = nullptr;
    Tdialogue_tablette* p = nullptr;
    QString chemin;
    int seconde = 0;
};

class EnModeEmbarque : public SaisieParPanneau, public ::testing::WithParamInterface<CasMode> {};

TEST_P(EnModeEmbarque, PressesCodeCutPointPrAndWidthsThenTheSheetIsSavedInOrder) {
    const CasMode& c = GetParam();
    const bool nouvelle = QString::fromLatin1(c.etat) == QStringLiteral("Nouvelle");
    prend_mode(c.tag);
    EXPECT_EQ(fenetre->MenuItem_Nouvelle->isEnabled(), c.gps);
    choisit(nouvelle ? feuille("C", "01", 0, 30) : ouverte(), c.etat);
    double ici = 0;
    if (c.gps) va(c, 0); // a fix before the start
    fenetre->bouton_debute_enregistrement->click();
    ASSERT_TRUE(fenetre->enregistrement.en_cours()) << messages.texts().join("|").toStdString();
    EXPECT_TRUE(p->L[2]->isEnabled());
    EXPECT_EQ(p->bouton_pr->isVisibleTo(p), nouvelle);
    if (c.gps) va(c, 0); // the track's first point after the start

    // A class 30 m in: cut there, its code at the next tick.
    roule(c, ici, 30);
    const int avant_presse = nb_sections;
    b("l02c2")->click();
    EXPECT_GT(nb_sections, avant_presse);
    EXPECT_NEAR(avant().pk_fin * 1000.0, 30, 1e-3);
    va(c, ici += 1);
    EXPECT_EQ(courante().code(3), '2');
    // The same button again: cut, the row's code back to "0".
    roule(c, ici, 60);
    b("l02c2")->click();
    EXPECT_FALSE(b("l02c2")->isChecked());
    EXPECT_NEAR(courante().pk_debut * 1000.0, 60, 1e-3);
    EXPECT_EQ(courante().code(3), '0');

    // A point event: a zero-length record carrying it; a second press
    // within a metre joins that record.
    roule(c, ici, 100);
    const int avant_point = nb_sections;
    b("l04c1")->click();
    EXPECT_FALSE(b("l04c1")->isChecked());
    EXPECT_EQ(nb_sections, avant_point + 2);
    EXPECT_EQ(avant().longueur, 0);
    EXPECT_EQ(avant().code(5), '1');
    va(c, ici += 1);
    const int apres_point = nb_sections;
    b("l04c2")->click();
    EXPECT_EQ(nb_sections, apres_point);
    EXPECT_EQ(avant().code(5), '2');
    EXPECT_NE(courante().code(5), '2');

    if (nouvelle) {
        // A PR crossing with "Futur PR" on 12, direction 0.
        p->ComboBox_futur_pr->setCurrentIndex(12);
        roule(c, ici, 150);
        p->bouton_pr->click();
        EXPECT_EQ(avant().pr, 12);
        EXPECT_EQ(avant().point_pr, 1);
        EXPECT_EQ(avant().abscisse_pr, 0);
        EXPECT_EQ(avant().longueur, 0);
        EXPECT_EQ(p->ComboBox_futur_pr->currentText(), QStringLiteral("13"));
        EXPECT_EQ(fenetre->Edit_pr_deb->text(), QStringLiteral(" 12"));
        EXPECT_FALSE(p->bouton_pr->isVisibleTo(p));
        horloge.advance(4);
        p->Timer_prTimer();
        EXPECT_FALSE(p->bouton_pr->isVisibleTo(p));
        horloge.advance(1);
        p->Timer_prTimer();
        EXPECT_TRUE(p->bouton_pr->isVisibleTo(p));
    }

    roule(c, ici, 170);
    largeurs();

    if (c.tag == kTagOdometreSeul) {
        // An odometer reading 5000 m away blocks the buttons.
        pty_odometre.deliver("A06000");
        horloge.advance(0.2);
        fenetre->Timer_serieTimer();
        const int n = nb_sections;
        b("l03c1")->click();
        EXPECT_TRUE(messages.saw(QStringLiteral("Verifier odomètre, marche arrière ?")));
        EXPECT_EQ(nb_sections, n);
        EXPECT_NE(courante().code(4), '1');
    }
    roule(c, ici, 200);
    fenetre->bouton_fin_enregistrement->click();
    ASSERT_FALSE(fenetre->enregistrement.en_cours()) << messages.texts().join("|").toStdString();
    EXPECT_FALSE(p->L[2]->isEnabled());

    const std::vector<Tsection> s = du_fichier(nouvelle ? "C" : "B");
    joint(s);
    ASSERT_NE(depuis(s, 30), nullptr);
    EXPECT_EQ(depuis(s, 30)->code(3), '2');
    ASSERT_NE(depuis(s, 60), nullptr);
    EXPECT_EQ(depuis(s, 60)->code(3), '0');
    const Tsection* point = depuis(s, 100, true);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->code(5), '2');
    EXPECT_EQ(point->pk_fin, point->pk_debut);
    if (nouvelle) {
        const Tsection* pr = depuis(s, 150, true);
        ASSERT_NE(pr, nullptr);
        EXPECT_EQ(pr->pr, 12);
        EXPECT_EQ(pr->point_pr, 1);
        for (const Tsection& x : s) {
            if (x.pk_debut * 1000.0 > 150.5) {
                EXPECT_EQ(x.pr, 12) << x.pk_debut;
            }
        }
    }
    // The width pressed on the section recorded at 170 m.
    bool large = false;
    for (const Tsection& x : s) large = large || std::fabs(x.largeur - 99.6) < 1e-4;
    EXPECT_TRUE(large);
    // The recorded part ends where the vehicle stopped.
    bool fin = false;
    for (const Tsection& x : s) fin = fin || std::fabs(x.pk_fin * 1000.0 - 200) < 0.5;
    EXPECT_TRUE(fin);
}

INSTANTIATE_TEST_SUITE_P(Modes, EnModeEmbarque,
                         ::testing::Values(CasMode{"GpsOdometre", kTagGpsOdometre, "Nouvelle", true, true},
                                           CasMode{"GpsSeul", kTagGpsSeul, "Nouvelle", false, true},
                                           CasMode{"OdometreSeul", kTagOdometreSeul, "Ouvrir", true, false}),
                         [](const auto& i) { return std::string(i.param.nom); });

TEST_F(SaisieParPanneau, ManualModeTheArrowsStepAndThePressesWriteTheCodes) {
    prend_mode(kTagManuel);
    EXPECT_FALSE(fenetre->MenuItem_Nouvelle->isEnabled());
    choisit(ouverte(), "Ouvrir");
    fenetre->bouton_debute_enregistrement->click();
    ASSERT_TRUE(fenetre->enregistrement.en_cours());
    EXPECT_TRUE(fenetre->bouton_suivant->isVisibleTo(fenetre));
    EXPECT_FALSE(fenetre->bouton_precedent->isEnabled());
    fenetre->bouton_suivant->click();
    EXPECT_EQ(section_courante, 2);
    EXPECT_TRUE(fenetre->bouton_precedent->isEnabled());
    b("l02c2")->click();
    EXPECT_EQ(courante().code(3), '2');
    // A point event needs a zero-length section.
    b("l04c1")->click();
    EXPECT_TRUE(messages.saw(QStringLiteral("Impossible de metre un ponctuel sur une section >0 m")));
    EXPECT_EQ(courante().code(5), '0');
    EXPECT_FALSE(b("l04c1")->isChecked());
    fenetre->Timer_serieTimer(); // the next tick leaves the refused point out
    EXPECT_EQ(courante().code(5), '0');
    largeurs();
    fenetre->bouton_suivant->click();
    EXPECT_EQ(section_courante, 3);
    EXPECT_FALSE(b("l02c2")->isChecked());
    EXPECT_FALSE(fenetre->bouton_suivant->isEnabled());
    fenetre->bouton_precedent->click();
    EXPECT_TRUE(b("l02c2")->isChecked());
    EXPECT_EQ(p->Edit_largeur->text(), QStringLiteral("99.6"));
    b("l02c1")->click();
    EXPECT_EQ(courante().code(3), '1');
    fenetre->bouton_fin_enregistrement->click();
    ASSERT_FALSE(fenetre->enregistrement.en_cours());

    const std::vector<Tsection> s = du_fichier("B");
    ASSERT_EQ(s.size(), 3u);
    joint(s);
    EXPECT_EQ(s[1].code(3), '1');
    EXPECT_NEAR(s[1].largeur, 99.6, 1e-4);
    EXPECT_EQ(s[1].code(5), '0');
    EXPECT_EQ(s[0].code(3), ouverte()[0].code(3));
    EXPECT_EQ(s[2].code(3), ouverte()[2].code(3));
}

} // namespace
