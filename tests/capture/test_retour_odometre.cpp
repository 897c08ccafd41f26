// An odometer back after a loss, weighed tick by tick: kept its count or
// lost it, set counting from the distance held plus the road driven since,
// and a device that does not obey told as such and taken up.
#include <gtest/gtest.h>

#include <random>

#include "capture/u_retour_odometre.h"

namespace {

using Etat = RetourOdometre::Etat;
using Defaut = RetourOdometre::Defaut;

// A recording held at 1450 m on a sheet starting at 1200 m; the GPS sees
// the vehicle drive east at 25 m/s, one fix a second.
struct Essai {
    RetourOdometre r;
    double t = 100;
    double x = 688000;
    double vitesse = 25;
    std::int64_t acquis = 1450;
    double x_acquis = 0;
    // Where the receiver puts the vehicle off its true place, at this tick.
    double dx = 0, dy = 0;
    // The road driven since the recording was held, a fix lags up to 25 m behind.
    double route() const { return x - x_acquis; }

    // One tick of 200 ms; `lu` a frame read, negative for none.
    std::optional<std::int64_t> tick(std::int64_t lu = -1, bool reouvert = false, double silence = 0) {
        t += 0.2;
        x += vitesse * 0.2;
        RetourOdometre::Tick k;
        k.instant = t;
        k.reouvert = reouvert;
        k.trame = lu >= 0;
        k.silence = silence;
        k.lu = lu;
        k.compte = lu - 1200;
        k.acquis = acquis;
        k.fix = static_cast<std::int64_t>(t * 5 + 0.5) % 5 == 0;
        k.x = static_cast<std::int32_t>(x + dx);
        k.y = static_cast<std::int32_t>(5857000 + dy);
        return r.suit(k);
    }
    // Driving with fixes, the recording reaching 1450 m.
    void avant_la_coupure() {
        for (int i = 0; i < 10; ++i) tick(1450);
        r.avance();
        x_acquis = x;
    }
    // Seconds of GPS fixes with no frame (the odometer away).
    void sans_odometre(double secondes) {
        for (int i = 0; i < static_cast<int>(secondes * 5 + 0.5); ++i) EXPECT_FALSE(tick());
    }
};

TEST(RetourOdometre, WhatTheFirstReadingAfterTheReturnTells) {
    struct Cas {
        const char* nom;
        double vitesse;   // m/s, as the GPS sees it
        std::int64_t lu;  // first reading after the reopen; negative: none for a second
        bool remis;       // set counting from 1450 m plus the road driven
    };
    // 20 s away: the GPS saw 500 m at 25 m/s.
    const Cas cas[] = {
        {"counted on", 25, 1955, false},
        {"a short reverse of a vehicle standing", 0, 1442, false},
        {"back from 0", 25, 1203, true},
        {"back not counting", 25, 1200, true},
        {"silent", 25, -1, true},
        // Ahead of the recording, by much less than the road driven: it
        // restarted from 0 and counted 300 m since.
        {"ahead by far too little", 25, 1500, true},
        {"a short reverse while the GPS drove on", 25, 1442, true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Essai e;
        e.vitesse = c.vitesse;
        e.avant_la_coupure();
        e.sans_odometre(20);
        EXPECT_FALSE(e.tick(-1, true));
        EXPECT_EQ(e.r.etat(), Etat::Attente);
        EXPECT_TRUE(e.r.refuse(1449));
        std::optional<std::int64_t> remis;
        if (c.lu >= 0) {
            remis = e.tick(c.lu);
        } else {
            for (int i = 0; i < 5 && !remis; ++i) remis = e.tick();
        }
        ASSERT_EQ(remis.has_value(), c.remis);
        if (!remis) {
            EXPECT_EQ(e.r.etat(), Etat::Aucun);
            EXPECT_FALSE(e.r.refuse(1442)) << "followed as before";
            continue;
        }
        EXPECT_NEAR(static_cast<double>(*remis), 1450 + e.route(), 25);
        EXPECT_EQ(e.r.etat(), Etat::Verification);
        EXPECT_TRUE(e.r.refuse(1449));
        EXPECT_FALSE(e.r.refuse(1450));
        EXPECT_TRUE(e.r.attendu_par_relance(*remis)) << "taken though more than 1000 m may separate them";
    }
}

TEST(RetourOdometre, FramesAgainAfterASilenceAreAReturnTooButNotSteadyFrames) {
    Essai e;
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(e.tick(1450));
    EXPECT_FALSE(e.tick(1300, false, 1.8)) << "a reverse after a short gap is followed";
    EXPECT_EQ(e.r.etat(), Etat::Aucun);
    e.sans_odometre(5);
    const auto remis = e.tick(1200, false, 5.2);
    ASSERT_TRUE(remis);
    EXPECT_EQ(e.r.etat(), Etat::Verification);
}

TEST(RetourOdometre, ADeviceThatDoesNotObeyIsToldAndTakenUp) {
    Essai e;
    e.avant_la_coupure();
    e.sans_odometre(20);
    e.tick(-1, true);
    const std::int64_t remis = *e.tick(1203);
    // Still counting from its power-up: it read behind, every reading refused until taken up.
    e.tick(1208);
    EXPECT_EQ(e.r.defaut(), Defaut::Recul);
    EXPECT_TRUE(e.r.refuse(remis + 40));
    e.tick(1213);
    const auto prise = e.r.reprend(e.t, e.acquis);
    ASSERT_TRUE(prise);
    EXPECT_FALSE(prise->relance);
    // Its reading of 1213 m is followed as the road driven since 1450 m.
    EXPECT_NEAR(static_cast<double>(1213 + prise->recalage), 1450 + e.route(), 25);
    EXPECT_EQ(e.r.defaut(), Defaut::Aucun);
    EXPECT_FALSE(e.tick(1213 + prise->recalage + 5));
    EXPECT_EQ(e.r.etat(), Etat::Aucun) << "it counts from there";

    // Set counting, it stays on the preset while the GPS drives on: told
    // once the GPS is 30 m further, then sent the start sequence again.
    Essai f;
    f.avant_la_coupure();
    f.sans_odometre(20);
    f.tick(-1, true);
    const std::int64_t p = *f.tick(1200);
    f.acquis = p;
    for (int i = 0; i < 5; ++i) f.tick(p);
    EXPECT_EQ(f.r.defaut(), Defaut::Aucun) << "25 m of GPS only";
    for (int i = 0; i < 5; ++i) f.tick(p);
    EXPECT_EQ(f.r.defaut(), Defaut::Immobile);
    EXPECT_FALSE(f.r.refuse(p));
    const auto relance = f.r.reprend(f.t, f.acquis);
    ASSERT_TRUE(relance && relance->relance);
    EXPECT_GE(*relance->relance, p + 30);
    EXPECT_EQ(relance->recalage, 0);
    EXPECT_FALSE(f.r.reprend(f.t, f.acquis)) << "nothing to take up until it is told again";
}

// A vehicle standing a few minutes, its fixes wandering within a few metres,
// with an odometer that sends nothing while it does not count: the fixes make
// no road, so the frames that come again when it drives off are followed as
// they are, and no silence is told. The same wander while driving costs the
// road nothing.
TEST(RetourOdometre, AStandingVehicleDrivesNoRoadWhateverItsFixesDo) {
    std::mt19937 alea(7);
    std::uniform_real_distribution<double> erre(-4, 4);
    Essai e;
    e.avant_la_coupure();
    e.vitesse = 0;
    for (int i = 0; i < 5 * 180; ++i) {
        e.dx = erre(alea);
        e.dy = erre(alea);
        EXPECT_FALSE(e.tick());
        EXPECT_FALSE(e.r.silence_a_dire(0.2 * i, true)) << i;
    }
    EXPECT_LT(e.r.parcours_gps(), kPasGps);
    e.vitesse = 25;
    EXPECT_FALSE(e.tick(1452, false, 180));
    EXPECT_EQ(e.r.etat(), Etat::Aucun) << "it kept its count";
    EXPECT_FALSE(e.r.refuse(1452));

    // Driving, wandering as much: the road it sees is the road driven.
    Essai f;
    f.avant_la_coupure();
    for (int i = 0; i < 5 * 20; ++i) {
        f.dx = erre(alea);
        f.dy = erre(alea);
        f.tick();
    }
    EXPECT_NEAR(f.r.parcours_gps(), f.route(), 25);
    EXPECT_TRUE(f.r.silence_a_dire(20, true));
    EXPECT_FALSE(f.r.silence_a_dire(1.8, true)) << "a frame or two missed is no silence";
    // Without a GPS nothing tells a stop from a dark odometer: told later.
    EXPECT_FALSE(f.r.silence_a_dire(5, false));
    EXPECT_TRUE(f.r.silence_a_dire(kSilenceOdometreSeul + 0.2, false));
}

} // namespace
