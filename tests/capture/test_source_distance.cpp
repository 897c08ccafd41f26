// The recording's one source of distance, tick by tick: the road the GPS
// sees driven, which a standing receiver's wander does not grow; an odometer
// back after a loss, or whose count falls behind faster than any reverse,
// set counting from the distance held plus the road driven since; a device
// that could not hear the order told again, one that does not obey told as
// such and taken up.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "capture/u_source_distance.h"

namespace {

using Etat = SourceDistance::Etat;
using Defaut = SourceDistance::Defaut;
using Cause = SourceDistance::Cause;
using Origine = SourceDistance::Origine;

// Where a standing receiver puts the vehicle, fix after fix: a wander of
// ±10 m on each axis, and jumps of 16 to 20 m to one side that last a fix or
// three before it comes back.
const double kErrance[][2] = {{10, 10},  {-10, -10}, {10, -10}, {-10, 10}, {0, 16},  {0, 0},   {0, 18},
                              {0, 18},   {-10, 0},   {0, 20},   {0, 20},   {0, 20},  {10, 0},  {-10, -10},
                              {3, 17},   {-8, 8},    {8, -8},   {0, 19},   {-10, 5}, {10, 10}, {0, 16}};
constexpr int kNombreErrance = sizeof kErrance / sizeof kErrance[0];

// ---- the road the GPS sees ------------------------------------------------------

TEST(ParcoursGps, AStopAddsNoRoadHoweverTheFixesWanderOrJump) {
    ParcoursGps p;
    // Five minutes standing, one fix a second.
    for (int i = 0; i < 300; ++i) {
        p.ajoute(688000 + static_cast<std::int32_t>(kErrance[i % kNombreErrance][0]),
                 5857000 + static_cast<std::int32_t>(kErrance[i % kNombreErrance][1]), 100.0 + i);
        EXPECT_EQ(p.route(100.0 + i + 0.5), 0.0) << i;
    }
    // Driven 500 m, then standing five minutes under the same wander: the
    // road is the road driven, and the stop does not grow it.
    ParcoursGps q;
    double t = 0;
    for (int i = 0; i <= 20; ++i, t += 1) q.ajoute(688000 + 25 * i, 5857000, t);
    std::vector<double> pendant;
    for (int i = 0; i < 300; ++i, t += 1) {
        q.ajoute(688500 + static_cast<std::int32_t>(kErrance[i % kNombreErrance][0]),
                 5857000 + static_cast<std::int32_t>(kErrance[i % kNombreErrance][1]), t);
        pendant.push_back(q.route(t));
    }
    for (size_t i = 5; i < pendant.size(); ++i) EXPECT_NEAR(pendant[i], 500, 15) << i;
    EXPECT_LE(q.confirmee(), 500 + 2 * 20);
}

// Driving, whether the fixes are clean or wander by a few metres, the road
// measured follows the road driven at each moment, between fixes too: the
// time since the last fix is counted at the vehicle's speed.
TEST(ParcoursGps, ADrivingVehicleIsMeasuredBetweenItsFixesToo) {
    struct Cas {
        const char* nom;
        double vitesse; // m/s
        double errance; // m either way on each axis
    };
    for (const Cas& c : {Cas{"90 km/h", 25, 0}, Cas{"90 km/h wandering", 25, 4}, Cas{"30 km/h", 8.3, 0},
                         Cas{"30 km/h wandering", 8.3, 4}}) {
        SCOPED_TRACE(c.nom);
        ParcoursGps p;
        for (int i = 0; i <= 60; ++i) {
            const double e = c.errance * kErrance[i % 4][0] / 10.0;
            p.ajoute(static_cast<std::int32_t>(688000 + c.vitesse * i + e), static_cast<std::int32_t>(5857000 - e), i);
            if (i < 10) continue;
            for (double entre : {0.0, 0.4, 0.8})
                EXPECT_NEAR(p.route(i + entre), c.vitesse * (i + entre), 12) << i << " + " << entre;
        }
    }
}

// A vehicle that sets off after a long stop is measured at its speed from
// its second chord on, not at the mean speed since the stop began.
TEST(ParcoursGps, AVehicleSettingOffIsMeasuredAtItsOwnSpeed) {
    ParcoursGps p;
    for (int i = 0; i < 60; ++i) p.ajoute(688000 + static_cast<std::int32_t>(kErrance[i % 4][0]), 5857000, i);
    for (int i = 1; i <= 10; ++i) p.ajoute(688000 + 20 * i, 5857000, 59 + i);
    EXPECT_NEAR(p.route(69.5), 210, 25);
}

// ---- the source ----------------------------------------------------------------

// A recording on a sheet starting at 1200 m, its odometer read at each tick
// of 200 ms; the GPS sees the vehicle drive east at `vitesse`, one fix a
// second. The test stands for the recording: it takes what the source
// accepts, and writes each preset asked for at once (unless told not to).
struct Essai {
    SourceDistance s;
    double t = 100;
    double x = 688000;
    double vitesse = 25;
    // Where the receiver puts the vehicle off its true place, at this tick.
    double dx = 0, dy = 0;
    bool gps = true;
    bool ecrit = true;
    int reouvertures = 0;
    double instant_trame = -1;
    std::int64_t lu = 1350;
    std::int64_t recalage = 0;
    double x_acquis = 0;
    std::vector<std::int64_t> relances; // the presets written

    Essai() { s.commence(releve(), 1200, lu); }
    SourceDistance::Tick releve() const {
        SourceDistance::Tick k;
        k.instant = t;
        k.lu = lu;
        k.odometre = true;
        k.port_ouvert = true;
        k.reouvertures = reouvertures;
        k.instant_trame = instant_trame;
        k.compte = lu - 1200 - recalage;
        k.gps = gps;
        return k;
    }
    // The road driven since the distance held.
    double route() const { return x - x_acquis; }
    // One tick of 200 ms; `frame` a frame read, none when nothing came.
    std::optional<std::int64_t> tick(std::optional<std::int64_t> frame = {}, bool reouvert = false) {
        t += 0.2;
        x += vitesse * 0.2;
        if (gps && std::lround(t * 5) % 5 == 0)
            s.fix(static_cast<std::int32_t>(x + dx), static_cast<std::int32_t>(5857000 + dy), t);
        if (reouvert) ++reouvertures;
        if (frame) {
            lu = *frame;
            instant_trame = t;
        }
        const std::optional<std::int64_t> r = s.suit(releve());
        const SourceDistance::Pesee p = s.pese(lu, 1200);
        if (p.acceptee) s.prend(lu, t);
        if (r && ecrit) {
            s.relance_ecrite(*r, t);
            relances.push_back(*r);
        }
        return r;
    }
    // Four seconds driving with the odometer counting, the recording reaching 1450 m.
    void avant_la_coupure() {
        for (int i = 19; i >= 0; --i) tick(1450 - static_cast<std::int64_t>(vitesse * 0.2 * i));
        x_acquis = x;
        ASSERT_EQ(s.acquis(), 1450);
    }
    // Tick i of a stop with no frame, the receiver putting the vehicle where
    // kErrance says, a place a second.
    std::optional<std::int64_t> tick_debout(int i) {
        vitesse = 0;
        dx = kErrance[(i / 5) % kNombreErrance][0];
        dy = kErrance[(i / 5) % kNombreErrance][1];
        return tick();
    }
    // Seconds with no frame (the odometer away).
    void sans_odometre(double secondes) {
        for (int i = 0; i < static_cast<int>(secondes * 5 + 0.5); ++i) EXPECT_FALSE(tick());
    }
};

TEST(SourceDistance, WhatTheFirstReadingAfterTheReturnTells) {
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
        EXPECT_FALSE(e.tick({}, true));
        EXPECT_EQ(e.s.etat(), Etat::Attente);
        EXPECT_EQ(e.s.cause(), Cause::PortRouvert);
        EXPECT_FALSE(e.s.pese(1449, 1200).acceptee);
        std::optional<std::int64_t> remis;
        if (c.lu >= 0) {
            remis = e.tick(c.lu);
        } else {
            for (int i = 0; i < 5 && !remis; ++i) remis = e.tick();
        }
        ASSERT_EQ(remis.has_value(), c.remis);
        if (!remis) {
            EXPECT_EQ(e.s.etat(), Etat::Aucun);
            EXPECT_TRUE(e.s.pese(1442, 1200).acceptee) << "followed as before";
            continue;
        }
        // The road up to the moment it is set counting, not up to the last fix.
        EXPECT_NEAR(static_cast<double>(*remis), 1450 + e.route(), 6);
        EXPECT_EQ(e.s.origine(), Origine::Gps);
        EXPECT_EQ(e.s.etat(), Etat::Verification);
        EXPECT_FALSE(e.s.pese(1449, 1200).acceptee);
        // Told to count, it is followed from the distance it was told.
        EXPECT_FALSE(e.s.pese(1451, 1200).acceptee);
        EXPECT_FALSE(e.s.pese(*remis - 1, 1200).acceptee);
        EXPECT_TRUE(e.s.pese(*remis, 1200).acceptee) << "taken though more than 1000 m may separate them";
        EXPECT_TRUE(e.s.pese(*remis + 5, 1200).acceptee);
    }
}

// A reading behind the recording is a reverse while it falls no faster than
// a vehicle reverses (kReculTolere, plus kVitesseReculMaxi for each second
// between the two readings), and a count lost, whatever the silence, past
// that; a wild frame is no fall to come back from.
TEST(SourceDistance, AReadingThatFallsFasterThanAnyReverseIsAReturnWhateverTheSilence) {
    struct Cas {
        const char* nom;
        double ecart;       // seconds between the last reading of 1450 m and this one
        std::int64_t lu;
        bool retour;
        Cause cause;
    };
    const Cas cas[] = {
        {"brown-out, frames flowing", 0.2, 1200, true, Cause::Chute},
        {"a reverse of 10 m", 0.2, 1440, false, Cause::Chute},
        {"11 m in 0.2 s", 0.2, 1439, false, Cause::Chute},
        {"12 m in 0.2 s", 0.2, 1438, true, Cause::Chute},
        {"the count back 100 m after 1.8 s", 1.8, 1350, true, Cause::Chute},
        {"a reverse at walking pace after 1.8 s", 1.8, 1447, false, Cause::Chute},
        {"16 m in 1.6 s", 1.6, 1434, false, Cause::Chute},
        {"25 m in 1.6 s", 1.6, 1425, true, Cause::Chute},
        {"after 5 s of silence", 5.2, 1200, true, Cause::Silence},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Essai e;
        e.vitesse = 0;
        e.avant_la_coupure();
        for (int i = 0; i < static_cast<int>(c.ecart * 5 + 0.5) - 1; ++i) e.tick();
        const std::optional<std::int64_t> remis = e.tick(c.lu);
        EXPECT_EQ(remis.has_value(), c.retour);
        if (c.retour) {
            EXPECT_EQ(e.s.cause(), c.cause);
            // Standing: set counting where the recording stands.
            EXPECT_EQ(*remis, 1450);
            EXPECT_FALSE(e.s.pese(c.lu, 1200).acceptee) << "never followed back";
            if (c.cause == Cause::Chute) {
                EXPECT_EQ(e.s.chute_depuis(), 1450);
                EXPECT_EQ(e.s.chute_vers(), c.lu);
            }
        } else {
            EXPECT_EQ(e.s.etat(), Etat::Aucun);
            EXPECT_TRUE(e.s.pese(c.lu, 1200).acceptee) << "a reverse is followed";
        }
    }
    // A wild frame far ahead, refused, and the count right again: nothing fell.
    Essai e;
    e.avant_la_coupure();
    EXPECT_FALSE(e.tick(6450));
    EXPECT_FALSE(e.s.pese(6450, 1200).acceptee);
    EXPECT_FALSE(e.tick(1456));
    EXPECT_EQ(e.s.etat(), Etat::Aucun);
    EXPECT_EQ(e.s.acquis(), 1456);
}

// Its count fallen with its frames flowing, an odometer is set counting
// from the distance held plus what it counted since: in the odometer-only
// mode nothing of the road is lost; with the GPS, the larger of the two,
// and the notice says which measured it.
TEST(SourceDistance, TheRoadOfTheRelaunchComesFromTheGpsOrTheCountAndSaysWhich) {
    struct Cas {
        const char* nom;
        bool gps;
        double vitesse;
        std::int64_t compte; // what it counted since it restarted
        Origine origine;
    };
    for (const Cas& c : {Cas{"odometer only", false, 25, 4, Origine::Odometre}, Cas{"with the GPS", true, 25, 4, Origine::Gps},
                         Cas{"the GPS standing", true, 0, 0, Origine::Gps},
                         Cas{"the GPS behind the count", true, 0, 9, Origine::Odometre}}) {
        SCOPED_TRACE(c.nom);
        Essai e;
        e.gps = c.gps;
        e.vitesse = c.vitesse;
        e.s.commence(e.releve(), 1200, e.lu);
        e.avant_la_coupure();
        const std::optional<std::int64_t> remis = e.tick(1200 + c.compte);
        ASSERT_TRUE(remis);
        EXPECT_EQ(e.s.origine(), c.origine);
        EXPECT_EQ(*remis, 1450 + e.s.route_relance());
        EXPECT_GE(e.s.route_relance(), c.compte);
        EXPECT_NEAR(static_cast<double>(*remis), 1450 + std::max<double>(c.compte, e.route()), 6);
    }
}

TEST(SourceDistance, ADeviceThatDoesNotObeyIsToldAndTakenUp) {
    Essai e;
    e.avant_la_coupure();
    e.sans_odometre(20);
    e.tick({}, true);
    const std::int64_t remis = *e.tick(1203);
    // Still counting from its power-up a tick after the preset: it reads
    // behind, every reading refused until taken up.
    e.tick(1208);
    EXPECT_EQ(e.s.defaut(), Defaut::Recul);
    e.tick(1213);
    EXPECT_FALSE(e.s.pese(remis + 40, 1200).acceptee);
    const auto prise = e.s.reprend(e.t);
    ASSERT_TRUE(prise);
    EXPECT_FALSE(prise->relance);
    // Its reading of 1213 m is followed as the road driven since 1450 m.
    EXPECT_NEAR(static_cast<double>(1213 + prise->recalage), 1450 + e.route(), 6);
    EXPECT_EQ(e.s.defaut(), Defaut::Aucun);
    e.recalage = prise->recalage;
    EXPECT_FALSE(e.tick(1213 + prise->recalage + 5));
    EXPECT_EQ(e.s.etat(), Etat::Aucun) << "it counts from there";

    // Set counting, it stays on the preset while the GPS drives on: told
    // once the GPS is 30 m further, then sent the order again.
    Essai f;
    f.avant_la_coupure();
    f.sans_odometre(20);
    f.tick({}, true);
    const std::int64_t p = *f.tick(1200);
    for (int i = 0; i < 5; ++i) f.tick(p);
    EXPECT_EQ(f.s.defaut(), Defaut::Aucun) << "25 m of GPS only";
    for (int i = 0; i < 5; ++i) f.tick(p);
    EXPECT_EQ(f.s.defaut(), Defaut::Immobile);
    EXPECT_TRUE(f.s.pese(p, 1200).acceptee);
    const auto relance = f.s.reprend(f.t);
    ASSERT_TRUE(relance && relance->relance);
    const std::optional<std::int64_t> encore = f.tick(p);
    ASSERT_TRUE(encore);
    EXPECT_NEAR(static_cast<double>(*encore), 1450 + f.route(), 6);
    EXPECT_FALSE(f.s.reprend(f.t)) << "nothing to take up until it is told again";
}

// A device slow to wake after its port reopens says nothing and hears
// nothing for a while: it is told again every second, and once more when
// it first talks, before it is said not to obey. One that talks before the
// order is awake, and told at once when it does not obey.
TEST(SourceDistance, ADeviceStillWakingIsToldAgainBeforeItIsSaidNotToObey) {
    struct Cas {
        const char* nom;
        double reveil;      // seconds after the reopen it talks, counting from 0
        bool obeit;         // it takes the order sent once it talks
        int ordres;         // orders it is sent
        Defaut defaut;
    };
    for (const Cas& c : {Cas{"awake at 2 s, obeys", 2, true, 2, Defaut::Aucun},
                         Cas{"awake at 2.5 s, obeys", 2.5, true, 3, Defaut::Aucun},
                         Cas{"awake at 4.4 s, past the silent orders, obeys", 4.4, true, 4, Defaut::Aucun},
                         Cas{"awake at 4.4 s, deaf", 4.4, false, 4, Defaut::Recul},
                         Cas{"awake at 2 s, deaf", 2, false, 2, Defaut::Recul},
                         Cas{"talking at once, deaf", 0.2, false, 1, Defaut::Recul}}) {
        SCOPED_TRACE(c.nom);
        Essai e;
        e.avant_la_coupure();
        e.sans_odometre(20);
        e.tick({}, true);
        double depuis = 0;
        std::int64_t compte = 0;
        bool ecoute = false;
        for (int i = 0; i < 25; ++i) {
            depuis += 0.2;
            const size_t avant = e.relances.size();
            std::optional<std::int64_t> frame;
            if (depuis >= c.reveil - 1e-6) {
                compte += 5;
                // Counting from the last order it heard, or from 0.
                frame = ecoute ? e.relances.back() + compte : 1200 + compte;
            }
            e.tick(frame);
            if (e.relances.size() != avant && depuis >= c.reveil - 1e-6 && c.obeit) {
                ecoute = true;
                compte = 0;
            }
        }
        EXPECT_EQ(static_cast<int>(e.relances.size()), c.ordres);
        EXPECT_EQ(e.s.defaut(), c.defaut);
        EXPECT_EQ(e.s.etat(), c.defaut == Defaut::Aucun ? Etat::Aucun : Etat::Verification);
    }
}

// A vehicle standing a few minutes, its fixes wandering and jumping, with an
// odometer that sends nothing while it does not count (or whose cable is
// wiggled): the fixes make no road, so the frames that come again are
// followed as they are, and no silence is told.
TEST(SourceDistance, AStandingVehicleDrivesNoRoadWhateverItsFixesDo) {
    Essai e;
    e.avant_la_coupure();
    for (int i = 0; i < 5 * 180; ++i) {
        EXPECT_FALSE(e.tick_debout(i));
        EXPECT_FALSE(e.s.silence_a_dire(0.2 * i, e.t)) << i;
    }
    EXPECT_LT(e.s.route_depuis_acquis(e.t), 15);
    EXPECT_FALSE(e.tick(1452, true));
    EXPECT_FALSE(e.tick(1452));
    EXPECT_EQ(e.s.etat(), Etat::Aucun) << "it kept its count";
    EXPECT_TRUE(e.s.pese(1452, 1200).acceptee);

    // Its power cut while standing so: set counting where it stands.
    Essai f;
    f.avant_la_coupure();
    for (int i = 0; i < 5 * 20; ++i) f.tick_debout(i);
    const std::optional<std::int64_t> remis = f.tick(1200, true);
    ASSERT_TRUE(remis);
    EXPECT_NEAR(static_cast<double>(*remis), 1450, 15);

    // Driving: the road it sees is the road driven, and a silence then is told.
    Essai g;
    g.avant_la_coupure();
    g.sans_odometre(20);
    EXPECT_NEAR(g.s.route_depuis_acquis(g.t), g.route(), 6);
    EXPECT_TRUE(g.s.silence_a_dire(20, g.t));
    EXPECT_FALSE(g.s.silence_a_dire(1.8, g.t)) << "a frame or two missed is no silence";
    // Without a GPS nothing tells a stop from a dark odometer: told later.
    Essai h;
    h.gps = false;
    h.s.commence(h.releve(), 1200, h.lu);
    h.avant_la_coupure();
    EXPECT_FALSE(h.s.silence_a_dire(5, h.t));
    EXPECT_TRUE(h.s.silence_a_dire(kSilenceOdometreSeul + 0.2, h.t));
}

} // namespace
