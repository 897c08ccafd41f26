// The recording's devices polled at each tick: a link that goes is told once
// as a notice, never in a box, while the ticks and the other device go on; it
// is tried again every two seconds and reopened when the device comes back
// under its name; a receiver whose every sentence fails its checksum is told.
#include <gtest/gtest.h>

#include "aide_saisie.h"
#include "capture/u_dm5e.h"
#include "capture/u_gps.h"
#include "capture/u_sondage.h"
#include "capture/variables.h"
#include "core/variables.h"
#include "platform/messages.h"
#include "support/pty.h"
#include "support/test_support.h"

using testsupport::NamedPty;

namespace {

// The notices as the window is told them.
struct VueAvis : aide::VueEssai {
    std::vector<std::vector<AvisSaisie>> dits;
    void affiche_avis(const std::vector<AvisSaisie>& a) override { dits.push_back(a); }
    // How many times a notice beginning with `debut` was newly told.
    int fois(const QString& debut) const {
        int n = 0;
        bool avant = false;
        for (const auto& a : dits) {
            bool la = false;
            for (const AvisSaisie& v : a) la = la || v.texte.startsWith(debut);
            n += la && !avant;
            avant = la;
        }
        return n;
    }
    QStringList derniers() const {
        QStringList r;
        if (!dits.empty())
            for (const AvisSaisie& v : dits.back()) r << v.texte;
        return r;
    }
};

class Sondage : public ::testing::Test {
protected:
    void SetUp() override {
        aide::remet_saisie();
        ini = dir.write("Orvel.ini", "[PORTS]\r\nCOM1=" + odometre.name().toLocal8Bit() + "\r\nCOM5=" +
                                         gps.name().toLocal8Bit() + "\r\n");
    }
    void TearDown() override { aide::remet_saisie(); }
    // The capture mode's devices opened as the recording window opens them.
    void ouvre(int tag) {
        choisit_mode_saisie(tag);
        if (tag != kTagGpsSeul) {
            comm_dm5e = new Tcomm_dm5e;
            comm_dm5e->ouvre_port(ini);
            ASSERT_TRUE(comm_dm5e->port_ouvert);
        }
        if (tag != kTagOdometreSeul) {
            comm_gps = new tcomm_gps;
            comm_gps->ouvre_port(ini);
            ASSERT_TRUE(comm_gps->port_ouvert);
        }
    }
    void tick(double secondes = 0.2) {
        horloge.advance(secondes);
        e.tick();
    }

    testsupport::Scratch dir;
    NamedPty odometre{dir.file("odometre")}, gps{dir.file("gps")};
    QString ini;
    clk::Fake horloge;
    msg::Scripted messages;
    VueAvis vue;
    Tenregistrement e{&vue};
};

TEST_F(Sondage, ALostLinkIsToldOnceAsANoticeWhileTheOtherDeviceIsStillRead) {
    ouvre(kTagGpsOdometre);
    odometre.deliver("A00042");
    tick();
    EXPECT_EQ(distance_courante, "000042");
    EXPECT_TRUE(vue.dits.empty());

    odometre.unplug(); // the odometer's cable comes out; the GPS stays
    for (int i = 0; i < 5; ++i) tick();
    gps.deliver(aide::gga(48.1, 1.5));
    tick();
    EXPECT_TRUE(messages.shown.empty()) << messages.texts().join("|").toStdString();
    EXPECT_EQ(vue.fois("ODOMETRE : liaison perdue"), 1);
    EXPECT_EQ(vue.dits.size(), 1u);
    EXPECT_FALSE(comm_dm5e->port_ouvert);
    EXPECT_NE(x_gps, 0); // the receiver is still read
    EXPECT_EQ(distance_courante, "000042");

    // Both at once: a line each, the odometer's first.
    gps.unplug();
    tick();
    ASSERT_EQ(vue.derniers().size(), 2);
    EXPECT_TRUE(vue.derniers()[0].startsWith("ODOMETRE : liaison perdue"));
    EXPECT_TRUE(vue.derniers()[1].startsWith("GPS : liaison perdue"));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(Sondage, ALostLinkIsTriedAgainAndReopenedWhenTheDeviceComesBackUnderItsName) {
    struct Cas {
        int tag;
        const char* appareil;
    };
    for (const Cas& c : {Cas{kTagOdometreSeul, "ODOMETRE : "}, Cas{kTagGpsSeul, "GPS : "}}) {
        SCOPED_TRACE(c.appareil);
        const bool est_gps = c.tag == kTagGpsSeul;
        NamedPty& lien = est_gps ? gps : odometre;
        ouvre(c.tag);
        if (!est_gps) {
            lien.deliver("A00042");
            tick();
        }
        lien.unplug();
        tick();
        EXPECT_TRUE(vue.derniers().value(0).startsWith(QString(c.appareil) + "liaison perdue"));
        EXPECT_TRUE(vue.derniers().value(0).contains("nouvel essai toutes les 2 s"));
        // Tries while the name leads nowhere fail without a word.
        for (int i = 0; i < 15; ++i) tick();
        EXPECT_TRUE(vue.derniers().value(0).contains("liaison perdue"));
        lien.plugBack();
        tick(0.2);
        bool ouvert = est_gps ? comm_gps->port_ouvert : comm_dm5e->port_ouvert;
        for (int i = 0; i < 10 && !ouvert; ++i) {
            tick();
            ouvert = est_gps ? comm_gps->port_ouvert : comm_dm5e->port_ouvert;
        }
        ASSERT_TRUE(ouvert) << "reopened within two seconds";
        EXPECT_EQ(vue.derniers(), QStringList{QString(c.appareil) + "liaison rétablie, port rouvert"});
        EXPECT_EQ(vue.dits.back().front().genre, AvisSaisie::Genre::Retour);
        // The device is read again; the odometer's count was kept meanwhile.
        if (est_gps) {
            lien.deliver(aide::gga(48.1, 1.5));
            tick();
            EXPECT_NE(x_gps, 0);
        } else {
            EXPECT_EQ(distance_courante, "000042");
            lien.deliver("A00943");
            tick();
            EXPECT_EQ(distance_courante, "000943");
        }
        // The line of the return goes after a while.
        tick(kDureeRetour);
        tick();
        EXPECT_TRUE(vue.derniers().isEmpty());
        EXPECT_EQ(vue.fois(QString(c.appareil) + "liaison perdue"), 1);
        EXPECT_TRUE(messages.shown.empty()) << messages.texts().join("|").toStdString();
        e.ferme_ports();
        vue.dits.clear();
    }
}

TEST_F(Sondage, SentencesRefusedForTheirChecksumAreToldOnceAfterAFewSeconds) {
    ouvre(kTagGpsSeul);
    std::string fausse = aide::gga(48.1, 1.5);
    fausse[fausse.size() - 3] = fausse[fausse.size() - 3] == '0' ? '1' : '0'; // the checksum's last digit
    for (int s = 0; s < 6; ++s) {
        gps.deliver(fausse);
        for (int i = 0; i < 5; ++i) tick();
    }
    EXPECT_EQ(x_gps, 0); // refused, as they must be
    EXPECT_EQ(vue.fois("GPS : sommes de contrôle fausses"), 1);
    EXPECT_TRUE(messages.shown.empty());
    gps.deliver(aide::gga(48.1, 1.5));
    tick();
    EXPECT_NE(x_gps, 0);
    EXPECT_TRUE(vue.derniers().isEmpty());
    // A few bad sentences among good ones say nothing.
    for (int s = 0; s < 6; ++s) {
        gps.deliver(s % 2 ? fausse : aide::gga(48.1, 1.5));
        for (int i = 0; i < 5; ++i) tick();
    }
    EXPECT_EQ(vue.fois("GPS : sommes de contrôle fausses"), 1);
}

} // namespace
