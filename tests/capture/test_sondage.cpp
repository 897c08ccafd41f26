// The recording's device poll under a firing timer: a device that fails is
// told once, after the poll, and no poll ever runs inside another, even while
// the message box spins its own event loop.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>

#include "aide_saisie.h"
#include "capture/u_dm5e.h"
#include "capture/u_gps.h"
#include "capture/u_sondage.h"
#include "capture/variables.h"
#include "core/variables.h"
#include "platform/messages.h"
#include "support/pty.h"
#include "support/test_support.h"

using testsupport::Pty;

namespace {

// How deep the polls of the devices run inside one another.
struct Profondeur {
    int courante = 0;
    int maximum = 0;
    int appels = 0;
    void entre() {
        ++appels;
        maximum = std::max(maximum, ++courante);
    }
    void sort() { --courante; }
};

class Odometre : public Tcomm_dm5e {
public:
    explicit Odometre(Profondeur& p) : p_(p) {}
    void lit() override {
        p_.entre();
        Tcomm_dm5e::lit();
        p_.sort();
    }
private:
    Profondeur& p_;
};

class Gps : public tcomm_gps {
public:
    explicit Gps(Profondeur& p) : p_(p) {}
    void lit() override {
        p_.entre();
        tcomm_gps::lit();
        p_.sort();
    }
private:
    Profondeur& p_;
};

// A message service that behaves as a modal box does: it runs an event loop
// for a while (so timers keep firing) before it is answered.
class BoiteModale : public msg::Service {
public:
    explicit BoiteModale(const Profondeur& polls) : polls_(polls) { previous_ = msg::install(this); }
    ~BoiteModale() override { msg::install(previous_); }
    msg::Answer show(const msg::Message& m) override {
        textes << m.text;
        if (polls_.courante > 0) depuis_un_poll = true;
        profondeur_max = std::max(profondeur_max, ++profondeur_);
        QEventLoop boucle;
        QTimer::singleShot(60, &boucle, &QEventLoop::quit);
        boucle.exec();
        --profondeur_;
        return msg::Answer::Ok;
    }
    std::optional<QString> askText(const msg::TextRequest&) override { return std::nullopt; }

    QStringList textes;
    bool depuis_un_poll = false;
    int profondeur_max = 0;

private:
    const Profondeur& polls_;
    msg::Service* previous_ = nullptr;
    int profondeur_ = 0;
};

void attend(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct Remise {
    ~Remise() {
        feuille_chargee = false;
        nb_sections = 0;
        feuille_sections.clear();
    }
};

TEST(SondageAppareils, ADeviceThatFailsIsToldOnceAfterThePollWhileTheTimerKeepsFiring) {
    Remise remise;
    Pty pty_odometre, pty_gps;
    testsupport::Scratch dir;
    const QString ini = dir.write("Orvel.ini", "[PORTS]\r\nCOM1=" + pty_odometre.name().toLocal8Bit() +
                                                   "\r\nCOM5=" + pty_gps.name().toLocal8Bit() + "\r\n");
    Profondeur polls;
    BoiteModale boite(polls);
    Odometre odometre(polls);
    Gps gps(polls);
    odometre.ouvre_port(ini);
    gps.ouvre_port(ini);
    ASSERT_TRUE(odometre.port_ouvert);
    ASSERT_TRUE(gps.port_ouvert);

    Tsondage_appareils sondage(&odometre, &gps);
    int sautes = 0;
    // Qt never fires one timer inside its own handler, but another source of
    // ticks (a second timer here) reaches the poll while a box is up.
    QTimer minuterie, autre;
    for (QTimer* t : {&minuterie, &autre}) {
        t->setInterval(t == &minuterie ? 2 : 3);
        QObject::connect(t, &QTimer::timeout, [&] {
            if (!sondage.sonde()) ++sautes;
        });
        t->start();
    }

    pty_odometre.deliver("A00042");
    attend(40);
    EXPECT_EQ(distance_courante, "000042");
    EXPECT_TRUE(boite.textes.isEmpty());

    pty_odometre.unplug(); // the odometer's cable comes out; the GPS stays
    attend(300);
    minuterie.stop();
    autre.stop();

    ASSERT_EQ(boite.textes.size(), 1) << boite.textes.join("|").toStdString();
    EXPECT_TRUE(boite.textes[0].startsWith("ODOMETRE : liaison perdue"));
    EXPECT_FALSE(boite.depuis_un_poll);
    EXPECT_EQ(boite.profondeur_max, 1);
    EXPECT_EQ(polls.maximum, 1);
    EXPECT_GT(sautes, 0);           // ticks came while the box was up, and did nothing
    EXPECT_FALSE(odometre.port_ouvert);
    EXPECT_TRUE(gps.port_ouvert);   // the other device goes on being polled
    const int appels = polls.appels;
    attend(30);
    EXPECT_EQ(polls.appels, appels);  // the timer is stopped: nothing polls behind our back
}

TEST(SondageAppareils, BothDevicesFailingInOneTickAreToldOneAfterTheOther) {
    Remise remise;
    Pty pty_odometre, pty_gps;
    testsupport::Scratch dir;
    const QString ini = dir.write("Orvel.ini", "[PORTS]\r\nCOM1=" + pty_odometre.name().toLocal8Bit() +
                                                   "\r\nCOM5=" + pty_gps.name().toLocal8Bit() + "\r\n");
    msg::Scripted messages;
    Tcomm_dm5e odometre;
    tcomm_gps gps;
    odometre.ouvre_port(ini);
    gps.ouvre_port(ini);
    Tsondage_appareils sondage(&odometre, &gps);
    pty_odometre.unplug();
    pty_gps.unplug();
    EXPECT_TRUE(sondage.sonde());
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_TRUE(messages.shown[0].text.startsWith("ODOMETRE : liaison perdue"));
    EXPECT_TRUE(messages.shown[1].text.startsWith("GPS : liaison perdue"));
    EXPECT_TRUE(sondage.sonde());
    EXPECT_EQ(messages.shown.size(), 2u);
    EXPECT_FALSE(sondage.en_cours());
    // A device left out is simply not polled.
    Tsondage_appareils seul(nullptr, &gps);
    EXPECT_TRUE(seul.sonde());
}

// The recording's own tick goes through the same poll: a receiver lost during
// a recording is told once, after the reads, and later ticks stay quiet.
TEST(SondageAppareils, TheRecordingTickTellsALostReceiverOnce) {
    aide::remet_saisie();
    Pty pty;
    testsupport::Scratch dir;
    const QString ini = dir.write("Orvel.ini", "[PORTS]\r\nCOM5=" + pty.name().toLocal8Bit() + "\r\n");
    msg::Scripted messages;
    comm_gps = new tcomm_gps;
    comm_gps->ouvre_port(ini);
    ASSERT_TRUE(comm_gps->port_ouvert);
    choisit_mode_saisie(kTagGpsSeul);
    aide::VueEssai vue;
    Tenregistrement e{&vue};
    e.tick();
    EXPECT_TRUE(messages.shown.empty());
    pty.unplug();
    e.tick();
    e.tick();
    int pertes = 0;
    for (const auto& m : messages.shown) pertes += m.text.startsWith("GPS : liaison perdue");
    EXPECT_EQ(pertes, 1) << messages.texts().join("|").toStdString();
    aide::remet_saisie();
}

} // namespace
