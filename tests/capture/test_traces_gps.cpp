// The sheet save writes the GPS link's own track as the sheet's trace once
// the trace operations are wired to it.
#include <gtest/gtest.h>

#include <QDir>
#include <cstring>

#include "capture/u_gps.h"
#include "capture/u_traces_gps.h"
#include "capture/variables.h"
#include "core/f_feuill.h"
#include "core/u_fichier_sections.h"
#include "core/u_sauvegarde.h"
#include "core/u_traces_feuille.h"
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

} // namespace
