// A recording that a crash interrupted, met again at the opening of its year
// in the program as it is wired: the offer, then the sheet saved through the
// sheet save (its trace written, the rework opened, the road list and the
// maps brought up to date), or kept aside.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "aide_programme.h"
#include "app/application.h"
#include "app/demarrage.h"
#include "app/relie.h"
#include "capture/d_repcar.h"
#include "capture/u_secours.h"
#include "core/f_princi.h"
#include "core/u_coord.h"
#include "core/u_fichier_sections.h"
#include "core/u_ordre_sections.h"
#include "core/u_tri_feuilles.h"
#include "core/variables.h"
#include "maps/u_demo.h"
#include "maps/u_carte.h"
#include "maps/variables.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "support/test_support.h"

using testsupport::readAll;

namespace {

class SecoursOuverture : public ProgrammeDemoOuvert {
protected:
    void SetUp() override {
        horloge_.setDate(QDateTime(QDate(2024, 6, 3), QTime(10, 0)));
        ProgrammeDemoOuvert::SetUp();
        annee_ = dossier_.file("demo/2024");
    }
    // A new sheet of a new road, recorded with the GPS along the first
    // sections of D979 01, interrupted while its save waited in the rework.
    Secours interrompu() {
        std::vector<Tsection> d979;
        for (const Tsection& s : decode_sections(readAll(annee_ + "/sections.dat")))
            if (s.voie == std::string_view("D979") && s.numero_feuille == std::string_view("01") && d979.size() < 6)
                d979.push_back(s);
        EXPECT_EQ(d979.size(), 6u);
        Secours r;
        r.etape = EtapeSecours::Sauvegarde;
        r.mode = 2;
        r.nouvelle = true;
        // The zone the fixes gave, another than the application's 31.
        r.fuseau = 30;
        r.annee = "2024";
        r.application = kTitreDemo.toStdString();
        r.instant = QDateTime(QDate(2024, 6, 3), QTime(9, 45, 12)).toMSecsSinceEpoch();
        r.numero = 40;
        const float debut = d979.front().pk_debut;
        for (Tsection s : d979) {
            s.voie.assign("D986");
            s.numero_feuille.assign("01");
            s.pk_debut -= debut;
            s.pk_fin -= debut;
            s.fuseau_utm = 0;
            s.set_code(3, '2');
            r.sections.push_back(s);
        }
        r.section_courante = static_cast<std::int32_t>(r.sections.size());
        r.distance = static_cast<std::int32_t>(std::lround(r.sections.back().pk_fin * 1000));
        for (const Tsection& s : r.sections)
            r.points.push_back(Tpoint_gps{s.x_debut, s.y_debut + 3, 0.9f, '1', s.pk_debut * 1000});
        r.points.push_back(Tpoint_gps{r.sections.back().x_fin, r.sections.back().y_fin + 3, 0.9f, '1', r.sections.back().pk_fin * 1000});
        return r;
    }

    // The file of interrompu() in the year's folder; its bytes.
    QByteArray ecrit_interrompu() {
        EXPECT_TRUE(ecrit_secours(annee_ + "/saisie_en_cours.sec", interrompu()));
        return readAll(annee_ + "/saisie_en_cours.sec");
    }

    clk::Fake horloge_;
    QString annee_;
};

TEST_F(SecoursOuverture, YesSavesTheSheetThroughTheSheetSave) {
    const Secours r = interrompu();
    ASSERT_TRUE(ecrit_secours(annee_ + "/saisie_en_cours.sec", r));
    messages_.answer(msg::Answer::Yes);
    int reprises = 0;
    testsupport::DialogAnswer reponse(testsupport::dialogOf<Tdialogue_reprise_cartographie>(
        [&](Tdialogue_reprise_cartographie* d) {
            ++reprises;
            EXPECT_TRUE(d->reprise_automatique);
            EXPECT_GE(d->reprise.nb_points, static_cast<std::int32_t>(r.points.size()) + 1);
            d->bouton_quitter->click();
        }));
    int rechargements = 0;
    QObject::connect(application_orvel(), &ApplicationOrvel::cartes_rechargees, [&] { ++rechargements; });
    ouvre();

    ASSERT_EQ(annee_ouverte, "2024");
    EXPECT_TRUE(messages_.saw("Sauvegarder cette feuille maintenant ?")) << messages_.texts().join('\n').toStdString();
    EXPECT_TRUE(messages_.saw("Voie D986, feuille 01 (nouvelle feuille), saisie GPS seul"));
    EXPECT_EQ(reprises, 1);
    const std::vector<Tsection> f = feuille(readAll(annee_ + "/sections.dat"), "D986", "01");
    ASSERT_EQ(f.size(), r.sections.size());
    for (size_t i = 0; i < f.size(); ++i) {
        EXPECT_FLOAT_EQ(f[i].pk_fin, r.sections[i].pk_fin) << i;
        EXPECT_EQ(f[i].code(3), '2') << i;
        EXPECT_EQ(f[i].date_releve.str(), "030624") << i;
        EXPECT_EQ(f[i].fuseau_utm, 30) << i;
    }
    EXPECT_TRUE(verifie_ordre_sections(readAll(annee_ + "/sections.dat")).empty());
    std::vector<Tpoint_gps> trace;
    EXPECT_EQ(lit_trace_gps(paths::findNoCase(annee_ + "/levesGPS", "D986_01.gps"), trace), LectureTrace::Ok);
    EXPECT_EQ(trace.size(), r.points.size() + 1);
    // The sheet is in the sheets list, the road in the road list and on the maps.
    bool listee = false;
    for (const EntreeTri& e : lit_feuilles(annee_ + "/sections.dat").entrees)
        listee = listee || (e.voie == "D986" && e.numero == "01");
    EXPECT_TRUE(listee);
    EXPECT_TRUE(readAll(annee_ + "/fichvoie.dat").contains("D986\r\n"));
    EXPECT_GE(rechargements, 1);
    bool sur_la_carte = false;
    for (const Tnoeud_voie& v : liste_noeuds_voies) sur_la_carte = sur_la_carte || v.nom_voie == "D986";
    EXPECT_TRUE(sur_la_carte);
    EXPECT_FALSE(QFileInfo::exists(annee_ + "/saisie_en_cours.sec"));
    EXPECT_FALSE(feuille_chargee);
    EXPECT_TRUE(etat_feuille.isEmpty());
    EXPECT_EQ(coord_utm.fuseau, 31); // the application's own zone again
}

TEST_F(SecoursOuverture, NoKeepsTheFileAsideAndTouchesNothing) {
    const QByteArray fichier = ecrit_interrompu();
    const QByteArray sections = readAll(annee_ + "/sections.dat");
    messages_.answer(msg::Answer::No);
    ouvre();
    EXPECT_TRUE(messages_.saw("saisie_interrompue_20240603_100000.sec"));
    EXPECT_EQ(readAll(annee_ + "/sections.dat"), sections);
    EXPECT_FALSE(QFileInfo::exists(annee_ + "/saisie_en_cours.sec"));
    EXPECT_EQ(readAll(annee_ + "/saisie_interrompue_20240603_100000.sec"), fichier);
    // Not offered again at the next opening.
    messages_.shown.clear();
    ouvre();
    EXPECT_TRUE(messages_.shown.empty()) << messages_.texts().join('\n').toStdString();
}

// A question that went away with the window (the program closing under
// it) keeps the file in its place: the next opening offers it again.
TEST_F(SecoursOuverture, AnUnansweredOfferLeavesTheFileForTheNextOpening) {
    const QByteArray fichier = ecrit_interrompu();
    const QByteArray sections = readAll(annee_ + "/sections.dat");
    messages_.answer(msg::Answer::Unanswered);
    ouvre();
    EXPECT_TRUE(messages_.saw("Sauvegarder cette feuille maintenant ?"));
    EXPECT_EQ(readAll(annee_ + "/saisie_en_cours.sec"), fichier);
    EXPECT_TRUE(QDir(annee_).entryList({"saisie_interrompue_*"}).empty());
    EXPECT_EQ(readAll(annee_ + "/sections.dat"), sections);
    messages_.shown.clear();
    messages_.answer(msg::Answer::No);
    ouvre();
    EXPECT_TRUE(messages_.saw("Sauvegarder cette feuille maintenant ?"));
    EXPECT_FALSE(QFileInfo::exists(annee_ + "/saisie_en_cours.sec"));
}

// A file the former program wrote after a crash: offered by this one, and
// saved with a zone in every record though its recording had no fix yet
// (it then held -1): the application's.
TEST_F(SecoursOuverture, AFileOfTheFormerLayoutWithoutAFixIsSavedWithTheApplicationsZone) {
    Secours r = interrompu();
    r.version = 1;
    r.horodatage = "20240603094512";
    r.fuseau = -1;
    ASSERT_TRUE(ecrit_secours(annee_ + "/saisie_en_cours.sec", r));
    messages_.answer(msg::Answer::Yes);
    testsupport::DialogAnswer reponse(testsupport::dialogOf<Tdialogue_reprise_cartographie>(
        [&](Tdialogue_reprise_cartographie* d) { d->bouton_quitter->click(); }));
    ouvre();
    EXPECT_TRUE(messages_.saw("État du 03/06/2024 à 09:45:12")) << messages_.texts().join('\n').toStdString();
    const std::vector<Tsection> f = feuille(readAll(annee_ + "/sections.dat"), "D986", "01");
    ASSERT_EQ(f.size(), r.sections.size());
    for (size_t i = 0; i < f.size(); ++i) EXPECT_EQ(f[i].fuseau_utm, 31) << i;
    EXPECT_FALSE(QFileInfo::exists(annee_ + "/saisie_en_cours.sec"));
}

// D979 sheet 01 (0-3 km) driven again, killed at 478 m, in its record
// 287-655 m: the recovery file holds that record closed where the vehicle
// stood and the next one starting there, as the end of the recording would
// store them. "Oui" asks, as the end of a recording does, whether to cut
// the sheet in two there; "Oui" again cuts it on the record's own line and
// the rest becomes the road's next sheet, where it was.
TEST_F(SecoursOuverture, AnOpenedSheetLeftEarlyIsOfferedTheCutInTwo) {
    const std::vector<Tsection> d979 = feuille(readAll(annee_ + "/sections.dat"), "D979", "01");
    ASSERT_EQ(d979.size(), 17u);
    ASSERT_EQ(metres_pk(d979[2].pk_debut), 287);
    ASSERT_EQ(metres_pk(d979[2].pk_fin), 655);
    std::vector<std::string> numeros;
    for (const Tsection& x : decode_sections(readAll(annee_ + "/sections.dat")))
        if (x.voie.view() == "D979") numeros.push_back(x.numero_feuille.str());
    const std::string suivant = "0" + std::to_string(std::stoi(*std::max_element(numeros.begin(), numeros.end())) + 1);
    Secours r{.etape = EtapeSecours::Enregistrement, .mode = 1, .nouvelle = false, .fuseau = 31, .section_courante = 3,
              .distance = 478, .numero = 12, .instant = QDateTime(QDate(2024, 6, 3), QTime(9, 45, 12)).toMSecsSinceEpoch(), .horodatage = {}, .annee = "2024",
              .application = kTitreDemo.toStdString(), .sections = d979, .points = {}};
    // The vehicle 180 m aside of the sheet's line.
    r.sections[2].x_fin = d979[2].x_debut - 180;
    r.sections[2].y_fin = d979[2].y_debut + 150;
    r.sections[3].x_debut = r.sections[2].x_fin;
    r.sections[3].y_debut = r.sections[2].y_fin;
    for (int m = 0; m <= 478; m += 50) r.points.push_back(Tpoint_gps{d979[1].x_debut, d979[1].y_debut + m, 0.9f, '1', float(m)});
    ASSERT_TRUE(ecrit_secours(annee_ + "/saisie_en_cours.sec", r));
    messages_.answer(msg::Answer::Yes).answer(msg::Answer::Yes);
    ouvre();

    EXPECT_TRUE(messages_.saw("Terminé avant fin feuille, pas de lissage\rCouper feuille en deux à ce point précis ?"))
        << messages_.texts().join('\n').toStdString();
    const QByteArray apres = readAll(annee_ + "/sections.dat");
    EXPECT_TRUE(verifie_ordre_sections(apres).empty());
    const std::vector<Tsection> f01 = feuille(apres, "D979", "01"), suite = feuille(apres, "D979", suivant);
    ASSERT_EQ(f01.size(), 3u);
    ASSERT_EQ(suite.size(), 15u);
    EXPECT_EQ(metres_pk(f01.back().pk_fin), 478);
    EXPECT_EQ(metres_pk(suite.front().pk_debut), 478);
    // The cut lies on the record's line, 191 m of its 368 m.
    const auto sur_la_ligne = [&](std::int32_t a, std::int32_t b) {
        return a + static_cast<std::int32_t>(std::nearbyint((double(b) - a) / 0.368 * double(f01.back().longueur)));
    };
    EXPECT_EQ(f01.back().x_fin, sur_la_ligne(d979[2].x_debut, d979[2].x_fin));
    EXPECT_EQ(suite.front().x_debut, f01.back().x_fin);
    EXPECT_EQ(suite.front().x_fin, d979[2].x_fin);
    for (size_t i = 1; i < suite.size(); ++i) {
        EXPECT_EQ(suite[i].x_debut, d979[i + 2].x_debut) << i;
        EXPECT_EQ(suite[i].y_debut, d979[i + 2].y_debut) << i;
        EXPECT_EQ(suite[i].pk_fin, d979[i + 2].pk_fin) << i;
    }
    EXPECT_FALSE(QFileInfo::exists(annee_ + "/saisie_en_cours.sec"));
    EXPECT_FALSE(feuille_chargee);
}

} // namespace
