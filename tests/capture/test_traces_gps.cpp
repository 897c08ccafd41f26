// The sheet save writes the GPS link's own track as the sheet's trace once
// the trace operations are wired to it; the sheet order and the cut carry
// the traces along.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <cstring>

#include "capture/u_gps.h"
#include "capture/u_reprise.h"
#include "capture/u_traces_gps.h"
#include "capture/variables.h"
#include "core/f_feuill.h"
#include "core/u_feuilles.h"
#include "core/u_fichier_sections.h"
#include "core/u_operations_feuille.h"
#include "core/u_sauvegarde.h"
#include "core/u_traces_feuille.h"
#include "core/u_tri_feuilles.h"
#include "core/variables.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "support/test_support.h"

namespace {

QByteArray point(std::int32_t x, std::int32_t y, float h, char q, float d) {
    char b[17];
    std::memcpy(b, &x, 4); std::memcpy(b + 4, &y, 4); std::memcpy(b + 8, &h, 4);
    b[12] = q; std::memcpy(b + 13, &d, 4);
    return QByteArray(b, 17);
}

// Sheet RN7 01 in the buffer: two sections of 1 km from PK 0.
void charge_rn7() {
    ASSERT_TRUE(alloue_feuille_sections(2));
    for (int i = 1; i <= 2; ++i) {
        Tsection& r = feuille_sections[static_cast<size_t>(i)];
        r = Tsection::nouvelle();
        r.voie.assign("RN7");
        r.numero_feuille.assign("01");
        r.pk_debut = static_cast<float>(i - 1);
        r.pk_fin = static_cast<float>(i);
        r.longueur = 1;
    }
}

// A year 2024 in a scratch folder, under a fake clock.
class TracesGps : public ::testing::Test {
protected:
    void SetUp() override {
        horloge.setDate(QDateTime(QDate(2024, 1, 2), QTime(9, 0)));
        repertoire_application = s.path() + "/";
        annee_ouverte = "2024";
    }
    testsupport::Scratch s;
    clk::Fake horloge;
    msg::Scripted messages;
};

TEST_F(TracesGps, SaveWritesTheLinksTrackCompletedToTheSheet) {
    QDir().mkpath(s.file("2024/levesGPS"));
    s.write("2024/sections.dat", {});

    tcomm_gps gps;
    comm_gps = &gps;
    gps.nb_points = 2;
    if (gps.points.size() < 4) gps.points.resize(4);
    gps.points[1] = Tpoint_gps{10, 20, 1.0f, '1', 90};
    gps.points[2] = Tpoint_gps{30, 40, 0.8f, '2', 1900};

    charge_rn7();
    feuille_sections[1].x_debut = 5; feuille_sections[1].y_debut = 6;
    feuille_sections[2].x_fin = 7; feuille_sections[2].y_fin = 8;
    OptionsSauvegarde o;
    o.capture_gps = true;
    o.nb_points_gps = gps.nb_points;
    o.traces = &traces_gps();
    EXPECT_TRUE(SAUVEGARDE("Nouvelle", o));
    EXPECT_EQ(testsupport::readAll(s.file("2024/levesGPS/RN7_01.gps")),
              point(5, 6, 0.8f, '2', 0) + point(30, 40, 0.8f, '2', 1900) + point(7, 8, 0.8f, '2', 2000));
    EXPECT_EQ(gps.nb_points, 3);
    EXPECT_TRUE(messages.shown.empty());

    comm_gps = nullptr;
    purge_tampon();
}

// An opened sheet ended well before its end drops its track (one point
// left): the save of the strip then writes no trace and opens no rework,
// which would otherwise re-lay the sheet on the trace of an earlier survey.
TEST_F(TracesGps, ADroppedTrackWritesNoTraceAndOpensNoRework) {
    const QByteArray ancienne = point(1, 2, 1.0f, '1', 0) + point(3, 4, 1.0f, '1', 1000) + point(5, 6, 1.0f, '1', 2000);
    s.write("2024/levesGPS/RN7_01.gps", ancienne);
    s.write("2024/sections.dat", {});
    mode_manuel = false;
    mode_gps_seul = true;
    tcomm_gps gps;
    comm_gps = &gps;
    gps.nb_points = 1;
    gps.points[1] = Tpoint_gps{10, 20, 1.0f, '1', 0};
    {
        Tfenetre_Feuille bande(nullptr, &traces_gps());
        QStringList reprises;
        QObject::connect(&bande, &Tfenetre_Feuille::reprise_automatique_demandee, [&](const QString& nom) { reprises << nom; });
        charge_rn7();
        EXPECT_TRUE(bande.SAUVEGARDE("Ouvrir"));
        EXPECT_EQ(reprises, QStringList());
        bande.termine();
    }
    EXPECT_EQ(testsupport::readAll(s.file("2024/levesGPS/RN7_01.gps")), ancienne);
    EXPECT_EQ(testsupport::readAll(s.file("2024/sections.dat")).size(), 2 * Tsection::kSize);
    comm_gps = nullptr;
    mode_gps_seul = false;
    mode_manuel = true;
    if (feuille_chargee) purge_tampon();
}

// D979 as the surveyor left it: sheets 01, 02 and 03 of 3 km laid end to
// end, sections of 125 m, each with the trace of its drive (a point every
// 10 m). The order moves 02 to the end of the road (from 3-6 km to 6-9 km);
// cut in two at 7.5 km, each part's trace as the map rework loads it
// ("levé initial GPS") lies on its own sheet, and the trace is split where
// the cut is.
TEST_F(TracesGps, ASortedSheetCutInTwoGivesEachPartATraceOnItsSheet) {
    QByteArray sections;
    for (int f = 1; f <= 3; ++f) {
        const std::string numero = "0" + std::to_string(f);
        const int debut = (f - 1) * 3000;
        QByteArray trace;
        for (int m = 0; m <= 3000; m += 10)
            trace += point(615000 + f * 4000 + m, 4858000 + m / 2, 0.9f, '1', static_cast<float>(debut + m));
        s.write(QString::fromStdString("2024/levesGPS/D979_" + numero + ".gps"), trace);
        for (int k = 0; k < 24; ++k) {
            Tsection r = Tsection::nouvelle();
            r.voie.assign("D979");
            r.numero_feuille.assign(numero);
            r.pk_debut = static_cast<float>((debut + k * 125) / 1000.0);
            r.pk_fin = static_cast<float>((debut + (k + 1) * 125) / 1000.0);
            r.longueur = 0.125;
            r.x_debut = 615000 + f * 4000 + k * 125;
            r.x_fin = r.x_debut + 125;
            const auto b = r.bytes();
            sections.append(reinterpret_cast<const char*>(b.data()), Tsection::kSize);
        }
    }
    const QString chemin = s.write("2024/sections.dat", sections);
    RecordFile fichier(Tsection::kSize);
    ASSERT_TRUE(ouvre_fichier_sections(fichier));

    GrilleTri g;
    g.remplit(lit_feuilles(chemin).entrees);
    ASSERT_TRUE(g.descend(2));
    ASSERT_TRUE(sauvegarde_tri(chemin, ordre_de(g), nullptr, {}, &fichier, &traces_gps()));

    // D979/02 opened from the new file and cut at 7.5 km.
    const LectureFeuilles apres_tri = lit_feuilles(chemin);
    ASSERT_EQ(apres_tri.entrees.size(), 3u);
    const EntreeTri& e02 = apres_tri.entrees[2];
    ASSERT_EQ(e02.numero, "02");
    ASSERT_TRUE(charge_feuille(fichier, e02.voie, e02.numero, e02.premier));
    OptionsSauvegarde o;
    o.traces = &traces_gps();
    o.fichier_ouvert = &fichier;
    ASSERT_TRUE(coupe_feuille_en_deux(7.5, "04", chemin, o));

    struct Partie {
        const char* numero;
        float debut_m, fin_m;
        qint64 octets; // the points before the cut or from it, and the junction point
    } parties[] = {{"02", 6000, 7500, 151 * 17}, {"04", 7500, 9000, 152 * 17}};
    for (const Partie& p : parties) {
        SCOPED_TRACE(p.numero);
        const FeuilleLue f = lit_feuille(chemin, "D979", p.numero);
        ASSERT_GE(f.nb, 1);
        EXPECT_FLOAT_EQ(f.sections[1].pk_debut * 1000, p.debut_m);
        EXPECT_FLOAT_EQ(f.sections[static_cast<size_t>(f.nb)].pk_fin * 1000, p.fin_m);
        const QString trace = chemin_trace(chemin, "D979", p.numero);
        EXPECT_EQ(QFileInfo(trace).size(), p.octets);
        EtatReprise r;
        const TraceLue t = lit_trace_reprise(trace, r);
        ASSERT_TRUE(t.ok) << t.refus.toStdString();
        EXPECT_TRUE(t.avertissement.isEmpty());
        int hors_feuille = 0;
        for (int i = 1; i <= r.nb_points; ++i)
            if (r.point(i).distance < p.debut_m || r.point(i).distance > p.fin_m) ++hors_feuille;
        EXPECT_EQ(hors_feuille, 0) << "of " << r.nb_points;
        EXPECT_EQ(r.point(r.nb_points).distance, p.fin_m);
    }
    EXPECT_TRUE(messages.shown.empty());
    fichier.close();
    purge_tampon();
}

} // namespace
