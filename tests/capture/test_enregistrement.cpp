// The rules of a recording without its window: the distance follow along a
// new or an opened sheet, the cuts, the end and the save, and the faults of
// the distance, the track, the GPS start and the save that they guard against.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <cmath>

#include "aide_saisie.h"
#include "core/u_fichier_sections.h"
#include "core/u_operations_feuille.h"
#include "platform/messages.h"
#include "platform/son.h"

using namespace aide;
using testsupport::Scratch;

namespace {

const QString kQuestionSauve = QStringLiteral("Sauvegarder feuille en cours ?");
const QString kQuestionCoupe = QStringLiteral("Couper feuille en deux");

class Saisie : public ::testing::Test {
protected:
    void SetUp() override {
        remet_saisie();
        horloge.setDate(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
        messages.setFallback(msg::Answer::Yes);
    }
    void TearDown() override {
        remet_saisie();
    }

    // The year holds `fichier`; the buffer `tampon` is loaded as `etat`, in the mode of `tag`.
    void prepare(const std::vector<Tsection>& fichier, const std::vector<Tsection>& tampon, const QString& etat, int tag) {
        avant = encode_sections(fichier);
        chemin = annee(scratch, avant);
        vue.chemin_sections = chemin;
        charge_tampon(tampon);
        etat_feuille = etat;
        choisit_mode_saisie(tag);
        if (tag == kTagGpsOdometre || tag == kTagGpsSeul) {
            delete comm_gps; // a test may prepare several recordings in turn
            comm_gps = new tcomm_gps;
            envoie(*comm_gps, gga(48.1, 1.5));
        }
        distance_courante = QString::number(std::lround(tampon.front().pk_debut * 1000));
    }
    void lis(int metres) {
        distance_courante = QString::number(metres);
        horloge.advance(0.2);
        // The receiver gives a fix along the road at each reading.
        if (comm_gps) envoie(*comm_gps, gga(48.1 + metres * 1e-5, 1.5));
        e.tick();
        // As the window does once the tick is over.
        e.termine_attendue();
    }
    std::vector<Tsection> fichier() { return decode_sections(testsupport::readAll(chemin)); }
    std::vector<Tsection> feuille_du_fichier(const char* voie, const char* num) {
        std::vector<Tsection> r;
        for (const Tsection& s : fichier())
            if (s.voie.view() == voie && s.numero_feuille.view() == num) r.push_back(s);
        return r;
    }
    int questions(const QString& fragment) {
        int n = 0;
        for (const auto& m : messages.shown) n += m.text.contains(fragment);
        return n;
    }

    Scratch scratch;
    clk::Fake horloge;
    msg::Scripted messages;
    son::Compteur sons;
    VueEssai vue;
    Tenregistrement e{&vue};
    QString chemin;
    QByteArray avant;
};

std::vector<Tsection> ouverte_3() {
    return {rec("B", "01", 0, 0.4), rec("B", "01", 0.4, 0.8), rec("B", "01", 0.8, 1.2)};
}

// ---- edge cases of the follow -------------------------------------------------

TEST_F(Saisie, OnANewSheetReadingsOf5_15_25MetresGiveOneCutAt25) {
    prepare(feuille("B", "01", 0, 2), feuille("B", "02", 2, 30), "Nouvelle", kTagGpsOdometre);
    distance_courante = "2000";
    ASSERT_TRUE(e.debute());
    for (int m : {2005, 2015}) lis(m);
    EXPECT_EQ(nb_sections, 30);
    lis(2025);
    EXPECT_EQ(nb_sections, 31);
    EXPECT_EQ(section_courante, 2);
    EXPECT_FLOAT_EQ(feuille_sections[1].pk_fin, 2.025f);
    EXPECT_FLOAT_EQ(feuille_sections[2].pk_debut, 2.025f);
    EXPECT_FLOAT_EQ(feuille_sections[2].pk_fin, 3.0f);
    EXPECT_EQ(feuille_sections[1].x_fin, x_gps);
    EXPECT_EQ(feuille_sections[2].x_debut, x_gps);
}

TEST_F(Saisie, OpenedSheetStepsForwardBackAndIgnoresWildReadings) {
    std::vector<Tsection> f = {rec("B", "01", 0, 0.15), rec("B", "01", 0.15, 0.4), rec("B", "01", 0.4, 1.0)};
    prepare(f, f, "Ouvrir", kTagOdometreSeul);
    ASSERT_TRUE(e.debute());
    lis(160);
    EXPECT_EQ(section_courante, 2);
    EXPECT_TRUE(report_classes);
    lis(1500); // a jump of more than 1000 m
    EXPECT_FLOAT_EQ(e.distance_km, 0.16f);
    EXPECT_EQ(section_courante, 2);
    lis(0); // the sheet start itself
    EXPECT_FLOAT_EQ(e.distance_km, 0.16f);
    lis(140); // reversing
    EXPECT_EQ(section_courante, 1);
    EXPECT_FALSE(report_classes);
    lis(450);
    EXPECT_EQ(section_courante, 3);
    EXPECT_EQ(nb_sections, 3);
}

TEST_F(Saisie, NewSheetEndedAt461MetresOnItsSection22KeepsTwentyTwoSections) {
    prepare(feuille("B", "01", 0, 2), feuille("B", "02", 2, 30), "Nouvelle", kTagGpsOdometre);
    distance_courante = "2000";
    ASSERT_TRUE(e.debute());
    for (int i = 1; i <= 21; ++i) lis(2000 + 21 * i);
    EXPECT_EQ(section_courante, 22);
    lis(2461);
    e.termine(true);
    const auto s = feuille_du_fichier("B", "02");
    ASSERT_EQ(s.size(), 22u);
    EXPECT_FLOAT_EQ(s.back().pk_fin, 2.461f);
    EXPECT_FLOAT_EQ(s.back().pk_debut, 2.441f);
    EXPECT_EQ(defauts(testsupport::readAll(chemin)), "");
    EXPECT_EQ(questions(kQuestionSauve), 1);
    EXPECT_FALSE(feuille_chargee);
}

// A new sheet is cut when the vehicle is more than 20 m, in whole metres,
// past the section start, and ends at the vehicle: ended where a section
// starts (stopped on a cut, or backed up to it), the sheet ends with the
// record before, never with a record of no length.
TEST_F(Saisie, ANewSheetEndedWhereASectionStartsHasNoEmptyLastRecord) {
    struct Cas {
        const char* nom;
        std::vector<int> lectures;
        std::vector<float> fins;
    };
    const Cas cas[] = {
        {"arret_sur_une_coupe", {2010, 2021}, {2.021f}},
        {"marche_arriere_jusqu_au_debut", {2010, 2021, 2035, 2043, 2050, 2040, 2021}, {2.021f}},
        {"marche_arriere_dans_la_section", {2010, 2021, 2035, 2043, 2050, 2040, 2030}, {2.021f, 2.030f}},
        // 20 m exactly is not more than 20 m, whatever the floats say.
        {"vingt_metres_tout_juste", {2010, 2031, 2051}, {2.031f, 2.051f}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        prepare(feuille("B", "01", 0, 2), feuille("B", "02", 2, 30), "Nouvelle", kTagGpsOdometre);
        distance_courante = "2000";
        ASSERT_TRUE(e.debute());
        for (int m : c.lectures) lis(m);
        e.termine(true);
        const auto s = feuille_du_fichier("B", "02");
        EXPECT_EQ(s.size(), c.fins.size());
        for (size_t k = 0; k < s.size(); ++k) {
            if (k < c.fins.size()) {
                EXPECT_FLOAT_EQ(s[k].pk_fin, c.fins[k]) << k;
            }
            EXPECT_GT(metres_pk(s[k].pk_fin), metres_pk(s[k].pk_debut)) << k;
        }
        EXPECT_EQ(defauts(testsupport::readAll(chemin)), "");
    }
}

TEST_F(Saisie, OpenedSheetEndedEarlyOffersTheCutInTwoOnlyPast20Metres) {
    struct Cas {
        int fin;
        bool question;
        std::vector<std::string> feuilles;
        float fin_01;
    };
    for (const Cas& c : {Cas{1185, false, {"B/01:3"}, 1.2f}, Cas{1150, true, {"B/01:3", "B/05:1"}, 1.15f}}) {
        SCOPED_TRACE(c.fin);
        messages.shown.clear();
        prepare(ouverte_3(), ouverte_3(), "Ouvrir", kTagOdometreSeul);
        ASSERT_TRUE(e.debute());
        for (int m = 100; m < c.fin; m += 100) lis(m);
        lis(c.fin);
        e.termine(true);
        EXPECT_EQ(questions(kQuestionCoupe), c.question ? 1 : 0);
        const QByteArray apres = testsupport::readAll(chemin);
        EXPECT_EQ(feuilles_de(apres), c.feuilles);
        EXPECT_EQ(defauts(apres), "");
        EXPECT_FLOAT_EQ(feuille_du_fichier("B", "01").back().pk_fin, c.fin_01);
        if (c.question) {
            const auto n = feuille_du_fichier("B", "05");
            EXPECT_FLOAT_EQ(n[0].pk_debut, 1.15f);
            EXPECT_FLOAT_EQ(n[0].pk_fin, 1.2f);
            EXPECT_EQ(n[0].x_debut, feuille_du_fichier("B", "01").back().x_fin);
        }
    }
}

TEST_F(Saisie, ATypedCutMustLieStrictlyInsideTheSection) {
    prepare(ouverte_3(), ouverte_3(), "Ouvrir", kTagManuel);
    ASSERT_TRUE(e.debute());
    for (const char* refuse : {"0", "400", "abc", "-5"}) {
        vue.coupure = QString(refuse);
        e.coupe();
        EXPECT_EQ(nb_sections, 3) << refuse;
    }
    EXPECT_EQ(vue.mini, "Mini :        0");
    EXPECT_EQ(vue.maxi, "Maxi :      400");
    vue.coupure = QStringLiteral("100");
    e.coupe();
    ASSERT_EQ(nb_sections, 4);
    EXPECT_EQ(section_courante, 1);
    EXPECT_FLOAT_EQ(feuille_sections[1].pk_fin, 0.1f);
    EXPECT_EQ(feuille_sections[1].x_fin, 100); // a quarter of the way from 0 to 400
    EXPECT_FLOAT_EQ(feuille_sections[2].pk_debut, 0.1f);
    EXPECT_EQ(feuille_sections[2].x_debut, 100);
    EXPECT_NEAR(feuille_sections[2].longueur, 0.3, 1e-6);
}

TEST_F(Saisie, ClassesCarryForwardOnANewSheetButNotAPointEvent) {
    prepare(feuille("B", "01", 0, 2), feuille("B", "02", 2, 30), "Nouvelle", kTagGpsOdometre);
    caracteristiques_unitaires[4] = 1;
    distance_courante = "2000";
    ASSERT_TRUE(e.debute());
    for (int k = 2; k <= 10; ++k) e.section_affichee.set_code(k, '2');
    e.section_affichee.largeur = 7.5;
    lis(2030);
    EXPECT_EQ(section_courante, 2);
    EXPECT_EQ(e.section_affichee.code(5), '0');
    for (int k : {2, 3, 4, 6, 7, 8, 9, 10}) EXPECT_EQ(e.section_affichee.code(k), '2') << k;
    EXPECT_DOUBLE_EQ(e.section_affichee.largeur, 7.5);
    EXPECT_EQ(e.etat_boutons, QString(40, '5'));
}

TEST_F(Saisie, OnAnOpenedSheetHiddenRowsKeepTheirOwnCodes) {
    auto f = ouverte_3();
    f[1].set_code(4, '1');
    f[1].set_code(3, '1');
    prepare(f, f, "Ouvrir", kTagOdometreSeul);
    vue.visibles[3] = false;
    ASSERT_TRUE(e.debute());
    e.section_affichee.set_code(4, '2');
    e.section_affichee.set_code(3, '2');
    lis(450);
    EXPECT_EQ(section_courante, 2);
    EXPECT_EQ(e.section_affichee.code(4), '1');
    EXPECT_EQ(e.section_affichee.code(3), '2');
}

TEST_F(Saisie, ACutWithTheOdometerOnlyLiesOnTheStraightLineOfTheSection) {
    auto f = ouverte_3();
    f[0].y_debut = 1000;
    f[0].y_fin = 1800;
    prepare(f, f, "Ouvrir", kTagOdometreSeul);
    ASSERT_TRUE(e.debute());
    lis(100);
    e.coupe();
    ASSERT_EQ(nb_sections, 4);
    EXPECT_EQ(feuille_sections[1].x_fin, 100);
    EXPECT_EQ(feuille_sections[1].y_fin, 1200);
    EXPECT_EQ(feuille_sections[2].y_debut, 1200);
    EXPECT_EQ(section_courante, 2);
}

TEST_F(Saisie, TheAbscissaFollowsOnAlongTheSameReferencePoint) {
    for (std::uint8_t sens : {0, 1}) {
        std::vector<Tsection> f = {rec("B", "01", 0, 0.15, sens), rec("B", "01", 0.15, 0.4, sens)};
        for (auto& s : f) s.pr = 12;
        f[0].abscisse_pr = 300;
        prepare(f, f, "Ouvrir", kTagOdometreSeul);
        ASSERT_TRUE(e.debute());
        lis(160);
        EXPECT_EQ(feuille_sections[2].abscisse_pr, sens == 0 ? 450 : 150);
        EXPECT_EQ(e.section_affichee.abscisse_pr, sens == 0 ? 450 : 150);
        purge_tampon();
    }
}

TEST_F(Saisie, TheLastSectionButOneBeepsAndThePanelSetsTheCodes) {
    prepare(ouverte_3(), ouverte_3(), "Ouvrir", kTagOdometreSeul);
    ASSERT_TRUE(e.debute());
    vue.boutons = {{"l01c2", true}, {"l05c1", false}, {"l05c3", true}, {"l05c4", true}, {"pr", true}};
    lis(100);
    EXPECT_EQ(e.section_affichee.code(2), '2');
    EXPECT_EQ(e.section_affichee.code(6), '3'); // two pressed: the lower level
    EXPECT_EQ(e.etat_boutons.left(5), "10111");
    lis(450);
    EXPECT_EQ(section_courante, 2);
    EXPECT_EQ(sons.avertissements, 0);
    lis(850); // leaving section 2 of 3
    EXPECT_EQ(sons.avertissements, 1);
}

// Once the sheet is saved and released, the odometer still counts but no
// road places its distance: the PR read-out at the vehicle stays empty.
TEST_F(Saisie, WithoutASheetTheDistanceGivesNoPrReading) {
    prepare(ouverte_3(), ouverte_3(), "Ouvrir", kTagOdometreSeul);
    ASSERT_TRUE(e.debute());
    lis(160);
    EXPECT_FALSE(vue.inter_pr_fin.isEmpty());
    purge_tampon();
    lis(0);
    lis(40);
    EXPECT_TRUE(vue.inter_pr_fin.isEmpty()) << vue.inter_pr_fin.toStdString();
}

TEST_F(Saisie, InConsultationTheNextRecordOfTheFileIsReadAndTheEndWrapsToTheFirst) {
    prepare(ouverte_3(), ouverte_3(), "", kTagManuel);
    purge_tampon();
    mode_manuel = false;
    mode_consultation = true;
    ASSERT_TRUE(ouvre_fichier_sections(e.fichier_consultation()));
    e.fichier_consultation().seek(2);
    e.lit_section();
    EXPECT_FLOAT_EQ(e.section_affichee.pk_debut, 0.8f);
    e.lit_section();
    EXPECT_FLOAT_EQ(e.section_affichee.pk_debut, 0.0f);
    EXPECT_EQ(vue.inter_pr_fin, "400");
    mode_consultation = false;
}

TEST(SuiviCarte, DotsInsideTheInnerRectangleRedrawOutsideWhiteFarAway) {
    EXPECT_EQ(suivi_carte(40, 40, 800, 600), SuiviCarte::Points);
    EXPECT_EQ(suivi_carte(20, 300, 800, 600), SuiviCarte::Redessine);
    EXPECT_EQ(suivi_carte(400, 590, 800, 600), SuiviCarte::Redessine);
    EXPECT_EQ(suivi_carte(16001, 300, 800, 600), SuiviCarte::Blanc);
    EXPECT_EQ(suivi_carte(NAN, 300, 800, 600), SuiviCarte::Blanc);
}

// ---- faults ---------------------------------------------------------------------

// A new sheet driven across its 1 km boundaries at several speeds and phases
// of the odometer: the 20 m rule and the record end fall in one tick now and then.
TEST_F(Saisie, KilometreBoundariesAtEverySpeedKeepTheSheetInOrder) {
    for (double kmh : {30.0, 50.0, 90.0}) {
        for (int phase = 0; phase < 10; ++phase) {
            SCOPED_TRACE(testing::Message() << kmh << " km/h, phase " << phase);
            messages.shown.clear();
            prepare(feuille("B", "01", 0, 2), feuille("B", "02", 2, 30), "Nouvelle", kTagGpsOdometre);
            distance_courante = "2000";
            ASSERT_TRUE(e.debute());
            // The speed wavers by a tenth around its mean, as a driver's does.
            int derniere = 0;
            double parcouru = phase;
            for (int i = 1; derniere < 4300; ++i) {
                parcouru += kmh / 3.6 * 0.2 * (1.0 + 0.1 * std::sin(0.7 * i + phase));
                derniere = 2000 + static_cast<int>(std::lround(parcouru));
                lis(derniere);
            }
            e.termine(true);
            const QByteArray apres = testsupport::readAll(chemin);
            EXPECT_EQ(defauts(apres), "");
            const auto s = feuille_du_fichier("B", "02");
            ASSERT_FALSE(s.empty());
            for (size_t k = 0; k < s.size(); ++k) {
                EXPECT_GE(s[k].longueur, 0.0) << k;
                EXPECT_NEAR(s[k].longueur, double(s[k].pk_fin) - double(s[k].pk_debut), 1e-6) << k;
                if (k) {
                    EXPECT_EQ(s[k].pk_debut, s[k - 1].pk_fin) << k;
                }
            }
            EXPECT_FLOAT_EQ(s.back().pk_fin, derniere / 1000.0f);
        }
    }
}

TEST_F(Saisie, AWildFrameIsNeitherCutNorTakenAsTheEnd) {
    prepare(ouverte_3(), ouverte_3(), "Ouvrir", kTagOdometreSeul);
    ASSERT_TRUE(e.debute());
    lis(100);
    lis(5100); // refused: more than 1000 m from the last accepted reading
    e.coupe();
    ASSERT_EQ(nb_sections, 4);
    EXPECT_FLOAT_EQ(feuille_sections[1].pk_fin, 0.1f);
    EXPECT_NEAR(feuille_sections[2].longueur, 0.3, 1e-6);
    messages.answer(msg::Answer::Yes).answer(msg::Answer::Yes).answer(msg::Answer::No);
    e.termine(true);
    // Stopped at 0.1 km, far from the end at 1.2 km.
    EXPECT_EQ(questions(kQuestionCoupe), 1);
    const auto s = feuille_du_fichier("B", "01");
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(defauts(testsupport::readAll(chemin)), "");
}

TEST_F(Saisie, AFullTrackAtTheLastSectionEndsTheRecordingOnce) {
    std::vector<Tsection> f = {rec("B", "01", 0, 0.1), rec("B", "01", 0.1, 0.2)};
    prepare(f, f, "Ouvrir", kTagGpsOdometre);
    ASSERT_TRUE(e.debute());
    comm_gps->nb_points = 7000;
    lis(150);
    EXPECT_EQ(section_courante, 2);
    EXPECT_TRUE(e.en_cours());
    comm_gps->nb_points = 7951;
    lis(250);
    EXPECT_FALSE(e.en_cours());
    EXPECT_EQ(questions(kQuestionSauve), 1);
    EXPECT_EQ(vue.remises, 1);
    EXPECT_EQ(vue.sauvegardes, 1);
}

// A recording stopped by a limit of the sheet or of the GPS track, not by
// the road's end nor by the operator, says why before the save question.
TEST_F(Saisie, ALimitReachedOnTheWaySaysWhyBeforeTheSaveQuestion) {
    struct Cas {
        const char* nom;
        int sections;
        int points;
        const char* raison;
    };
    for (const Cas& c : {Cas{"sheet full", kMaxSectionsSaisie - 1, 0, "Feuille pleine (3490 sections)"},
                         Cas{"track full", 30, kMaxPointsGps - 49, "Trace GPS pleine"}}) {
        SCOPED_TRACE(c.nom);
        prepare(feuille("B", "01", 0, 2), feuille("B", "02", 2, c.sections), "Nouvelle", kTagGpsOdometre);
        messages.shown.clear();
        distance_courante = "2000";
        ASSERT_TRUE(e.debute());
        lis(2025);
        ASSERT_TRUE(e.en_cours());
        comm_gps->nb_points = c.points;
        lis(2050);
        EXPECT_FALSE(e.en_cours());
        ASSERT_EQ(messages.shown.size(), 2u);
        EXPECT_TRUE(messages.shown[0].text.startsWith(QString::fromUtf8(c.raison))) << messages.shown[0].text.toStdString();
        EXPECT_TRUE(messages.shown[0].text.endsWith(QStringLiteral("l'enregistrement s'arrête ici.")));
        EXPECT_EQ(messages.shown[1].text, kQuestionSauve);
        EXPECT_EQ(feuille_du_fichier("B", "02").back().pk_fin * 1000, 2050.0f);
        remet_saisie();
    }
}

// A new sheet is prepared as 30 records of 1 km: driven into the last of
// them, the recording stops and says why, and how to go on along the road,
// before the save question. An opened sheet driven to its end asks the save
// question alone.
TEST_F(Saisie, ANewSheetThatReachesItsLastPreparedKilometreSaysWhyBeforeTheSaveQuestion) {
    struct Cas {
        const char* nom;
        bool nouvelle;
        std::int16_t abscisse; // of the new sheet's start: 0 makes its first record a PR point
        int arret_m;           // the sheet saved ends there
        const char* raison;    // the box before the save question; empty: none
    };
    const Cas cas[] = {
        {"new sheet from abscissa 0", true, 0, 28025,
         "Nouvelle feuille préparée de 0.000 à 29.000 km : son dernier kilomètre est atteint, l'enregistrement "
         "s'arrête ici, à 28.025 km.\rPour continuer la voie, sauvegardez cette feuille, puis créez une nouvelle "
         "feuille qui part de 28.025 km (« Automatique » la propose quand aucune autre feuille de la voie ne suit) "
         "et lancez « Debut Enr. » à ce point."},
        {"new sheet from abscissa 250", true, 250, 29025,
         "Nouvelle feuille préparée de 0.000 à 30.000 km : son dernier kilomètre est atteint, l'enregistrement "
         "s'arrête ici, à 29.025 km.\rPour continuer la voie, sauvegardez cette feuille, puis créez une nouvelle "
         "feuille qui part de 29.025 km (« Automatique » la propose quand aucune autre feuille de la voie ne suit) "
         "et lancez « Debut Enr. » à ce point."},
        {"opened sheet to its end", false, 0, 1200, ""},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const std::vector<Tsection> tampon =
            c.nouvelle ? construit_nouvelle_feuille("B", "02", 0, 0, 1, c.abscisse, 0.0) : ouverte_3();
        prepare(c.nouvelle ? feuille("A", "01", 0, 2) : ouverte_3(), tampon, c.nouvelle ? "Nouvelle" : "Ouvrir",
                kTagGpsOdometre);
        ASSERT_TRUE(e.debute());
        messages.shown.clear();
        // 25 m/s until the rules end the recording.
        int m = 0;
        while (e.en_cours() && m < 40000) lis(m += 5);
        EXPECT_FALSE(e.en_cours());
        const QString raison = QString::fromUtf8(c.raison);
        QStringList attendus;
        if (!raison.isEmpty()) attendus << raison;
        attendus << kQuestionSauve;
        EXPECT_EQ(messages.texts().join(QStringLiteral(" | ")).toStdString(), attendus.join(QStringLiteral(" | ")).toStdString());
        if (!raison.isEmpty()) {
            EXPECT_EQ(messages.shown[0].icon, msg::Icon::Information);
        }
        const auto s = feuille_du_fichier("B", c.nouvelle ? "02" : "01");
        ASSERT_FALSE(s.empty());
        EXPECT_EQ(metres_pk(s.back().pk_fin), c.arret_m);
        remet_saisie();
    }
}

TEST_F(Saisie, AGpsStartNeedsAFreshFix) {
    struct Cas {
        const char* nom;
        double age; // seconds since the last fix; negative: never one
        bool part;
        const char* raison; // what the refusal says beside the X and Y shown
    };
    for (const Cas& c : {Cas{"silent receiver", -1, false, "aucune position.\rLes X et Y affichés ne viennent pas du récepteur"},
                         Cas{"fix 6 s old", 6, false, "date de 6 s ; il en faut une de moins de 5 s"},
                         Cas{"fix 130 s old", 130, false, "date de 2 min 10 s"}, Cas{"fix 4 s old", 4, true, ""}}) {
        SCOPED_TRACE(c.nom);
        messages.shown.clear();
        auto f = ouverte_3();
        for (auto& s : f) s.y_debut = s.y_fin = 5300000;
        prepare(f, f, "Ouvrir", kTagGpsOdometre);
        if (c.age < 0) {
            delete comm_gps;
            comm_gps = new tcomm_gps;
            envoie(*comm_gps, gga(0, 0, 0));
        }
        horloge.advance(std::max(0.0, c.age));
        // The sheets dialog put the map on the sheet start.
        x_gps = f[0].x_debut + 1;
        y_gps = f[0].y_debut;
        EXPECT_EQ(e.debute(), c.part);
        EXPECT_EQ(messages.saw("SAISIE GPS IMPOSSIBLE, pas de XY"), !c.part);
        if (!c.part) {
            EXPECT_TRUE(messages.saw(QString::fromUtf8(c.raison))) << messages.texts().join("|").toStdString();
            EXPECT_FALSE(feuille_chargee);
            EXPECT_FALSE(enregistrement_gps);
            EXPECT_EQ(testsupport::readAll(chemin), avant);
        }
        remet_saisie();
    }
}

// Readings refused for a few seconds in a row are told at once; one ahead
// of the recording may be taken as its position, and the stretch between
// takes the classes in force; one behind (an odometer counting from 0
// again) may not.
TEST_F(Saisie, ReadingsRefusedForSecondsAreToldAndOneAheadMayBeTakenUp) {
    struct Cas {
        const char* nom;
        int lu; // m, after 300 m accepted
        bool reprise;
        const char* avis;
    };
    for (const Cas& c : {Cas{"jump ahead", 2900, true, "l'enregistrement est resté à 1500 m, la distance lue est plus de 1000 m plus loin"},
                         Cas{"count restarted", 100, false, "revenue plus de 1000 m en arrière, ou avant le début de la feuille ; l'enregistrement est resté à 1500 m. Vérifier l'odomètre"}}) {
        SCOPED_TRACE(c.nom);
        const std::vector<Tsection> f = {rec("B", "01", 0, 0.4),   rec("B", "01", 0.4, 0.8), rec("B", "01", 0.8, 1.2),
                                         rec("B", "01", 1.2, 1.6), rec("B", "01", 1.6, 2.4), rec("B", "01", 2.4, 4.0)};
        prepare(f, f, "Ouvrir", kTagOdometreSeul);
        vue.avis.clear();
        ASSERT_TRUE(e.debute());
        for (int m : {300, 800, 1300, 1500}) lis(m);
        ASSERT_EQ(section_courante, 4);
        vue.panel = true;
        vue.boutons = {{"l02c2", true}};
        lis(1500);
        EXPECT_EQ(e.section_affichee.code(3), '2');
        for (int i = 0; i < 14; ++i) lis(c.lu);
        EXPECT_TRUE(vue.avis.empty()) << "under three seconds";
        EXPECT_FALSE(e.reprend_distance());
        for (int i = 0; i < 3; ++i) lis(c.lu);
        ASSERT_EQ(vue.avis.size(), 1u);
        EXPECT_TRUE(vue.avis[0].texte.contains(QString::fromUtf8(c.avis))) << vue.avis[0].texte.toStdString();
        EXPECT_EQ(vue.avis[0].reprise, c.reprise);
        EXPECT_EQ(e.reprend_distance(), c.reprise);
        if (c.reprise) {
            EXPECT_TRUE(vue.avis.empty());
            EXPECT_EQ(section_courante, 6);
            EXPECT_FLOAT_EQ(e.distance_km, 2.9f);
            // The sections driven unseen carry the classes in force.
            for (int i = 4; i <= 5; ++i) EXPECT_EQ(feuille_sections[static_cast<size_t>(i)].code(3), '2') << i;
            EXPECT_EQ(e.section_affichee.code(3), '2');
            EXPECT_NE(feuille_sections[3].code(3), '2');
            lis(2910);
            EXPECT_FLOAT_EQ(e.distance_km, 2.91f);
        } else {
            EXPECT_EQ(section_courante, 4);
        }
        vue.panel = false;
        vue.boutons.clear();
        e.termine(true);
        remet_saisie();
    }
}

// After "Debut Enr." the vehicle may stand at the sheet start for a while (a
// junction, traffic): its reading, the start itself, is not taken as a
// distance, but it is no fault to tell either. A reading before the start,
// once the vehicle drove, still is.
TEST_F(Saisie, AVehicleStandingAtTheSheetStartIsNoRefusalToTell) {
    struct Cas {
        const char* nom;
        int tag;
        const char* etat;
        std::vector<Tsection> fichier, tampon;
    };
    const std::vector<Tsection> nouvelle = feuille("B", "02", 2, 30);
    for (const Cas& c : {Cas{"new sheet, GPS and odometer", kTagGpsOdometre, "Nouvelle", feuille("B", "01", 0, 2), nouvelle},
                         Cas{"opened sheet, odometer only", kTagOdometreSeul, "Ouvrir", ouverte_3(), ouverte_3()}}) {
        SCOPED_TRACE(c.nom);
        prepare(c.fichier, c.tampon, c.etat, c.tag);
        const int debut = static_cast<int>(std::lround(c.tampon.front().pk_debut * 1000));
        vue.avis.clear();
        ASSERT_TRUE(e.debute());
        for (int i = 0; i < 25; ++i) lis(debut); // five seconds at a standstill
        EXPECT_TRUE(vue.avis.empty()) << vue.avis.front().texte.toStdString();
        lis(debut + 30);
        EXPECT_FLOAT_EQ(e.distance_km, (debut + 30) / 1000.0f);
        for (int i = 0; i < 20; ++i) lis(debut - 5);
        ASSERT_EQ(vue.avis.size(), 1u);
        EXPECT_TRUE(vue.avis[0].texte.contains(QStringLiteral("avant le début de la feuille"))) << vue.avis[0].texte.toStdString();
        e.termine(true);
        remet_saisie();
    }
}

// The sheets dialog centres the map on a sheet through x_gps, y_gps: a new
// sheet still starts where the receiver is.
TEST_F(Saisie, ANewSheetStartsAtTheReceiversFixNotAtTheMapsCentre) {
    const auto f = feuille("N", "01", 0, 30);
    prepare(f, f, "Nouvelle", kTagGpsOdometre);
    const std::int32_t fx = comm_gps->x_fix, fy = comm_gps->y_fix;
    ASSERT_NE(fx, 0);
    x_gps = fx + 5000;
    y_gps = fy - 3000;
    ASSERT_TRUE(e.debute());
    EXPECT_EQ(e.section_affichee.x_debut, fx);
    EXPECT_EQ(e.section_affichee.y_debut, fy);
    lis(25);
    EXPECT_EQ(feuille_sections[1].x_debut, fx);
}

TEST_F(Saisie, AFullOpenedSheetEndedEarlyIsSavedWholeWithoutTheCutOffer) {
    const auto f = feuille("B", "01", 0, kCapaciteFeuille, 0.002);
    prepare(f, f, "Ouvrir", kTagOdometreSeul);
    ASSERT_TRUE(e.debute());
    lis(1); // inside section 1: a forward step would end the recording at 3490 sections
    ASSERT_TRUE(e.en_cours());
    e.termine(true);
    EXPECT_EQ(questions(kQuestionCoupe), 0);
    EXPECT_TRUE(messages.saw("pas de place pour la couper en deux"));
    const auto s = feuille_du_fichier("B", "01");
    EXPECT_EQ(s.size(), static_cast<size_t>(kCapaciteFeuille));
    EXPECT_EQ(defauts(testsupport::readAll(chemin)), "");
}

class CopieEnPanne : public FichiersSauvegarde {
public:
    int pannes = 1;
    QString copie_sauvegarde(const QString& c) override {
        if (pannes > 0) {
            --pannes;
            return {};
        }
        return FichiersSauvegarde::copie_sauvegarde(c);
    }
};

TEST_F(Saisie, ARefusedSaveKeepsTheRecordingAndAsksAgain) {
    CopieEnPanne panne;
    vue.fichiers = &panne;
    prepare(feuille("B", "01", 0, 2), feuille("B", "02", 2, 30), "Nouvelle", kTagGpsOdometre);
    distance_courante = "2000";
    ASSERT_TRUE(e.debute());
    for (int m = 2010; m <= 2300; m += 10) lis(m);
    const int points = comm_gps->nb_points;
    e.termine(true);
    EXPECT_TRUE(messages.saw("Copie de sauvegarde"));
    EXPECT_EQ(questions(kQuestionSauve), 2);
    EXPECT_EQ(vue.sauvegardes, 2);
    const auto s = feuille_du_fichier("B", "02");
    ASSERT_FALSE(s.empty());
    EXPECT_FLOAT_EQ(s.back().pk_fin, 2.3f);
    EXPECT_EQ(defauts(testsupport::readAll(chemin)), "");
    // The trace holds the track once, with its two ends.
    const QFileInfo trace(scratch.file("2024/levesGPS/B_02.gps"));
    ASSERT_TRUE(trace.exists());
    EXPECT_EQ(trace.size(), 17 * (points + 1));
}

TEST_F(Saisie, ARefusedSaveDeclinedTwiceDropsTheRecording) {
    CopieEnPanne panne;
    vue.fichiers = &panne;
    prepare(ouverte_3(), ouverte_3(), "Ouvrir", kTagOdometreSeul);
    ASSERT_TRUE(e.debute());
    lis(500);
    // Save, the refusal box, then the save declined twice.
    messages.answer(msg::Answer::Yes).answer(msg::Answer::Ok).answer(msg::Answer::Abort).answer(msg::Answer::Abort);
    lis(1300); // past the end: ended by the rules, without "Fin enregistrement ?"
    EXPECT_FALSE(messages.saw("Fin enregistrement ?"));
    EXPECT_EQ(vue.sauvegardes, 1);
    EXPECT_FALSE(feuille_chargee);
    EXPECT_EQ(testsupport::readAll(chemin), avant);
}

} // namespace
