// A drawing written down then played: several plans played in bands, with
// or without a background, against the same plans played one after the
// other on one canvas; and the pieces of work handed to the threads, with
// pieces that throw.
#include <gtest/gtest.h>

#include <QImage>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <random>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include <unistd.h>

#include "maps/u_plan_dessin.h"

namespace {

// Noise, so that a band that leaves a row unpainted shows.
QImage bruit(int w, int h, unsigned graine) {
    QImage img(w, h, QImage::Format_RGB32);
    std::mt19937 g(graine);
    for (int y = 0; y < h; ++y) {
        auto* l = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) l[x] = 0xFF000000u | (g() & 0xFFFFFFu);
    }
    return img;
}

int couleurs_de(const QImage& img, TColor c) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += tcolor_de(img.pixel(x, y)) == c;
    return n;
}

// Overlapping shapes of every kind, each plan in colours of its own, so
// that playing the plans out of order changes pixels.
std::vector<PlanDessin> plans_qui_se_couvrent(int w, int h) {
    std::vector<PlanDessin> plans(3);
    std::mt19937 g(5);
    std::uniform_int_distribution<int> px(-30, w + 30), py(-30, h + 30), pas(-40, 40);
    const TColor couleurs[3] = {0x0000FF, 0x00FF00, 0xFF0000};
    for (std::size_t k = 0; k < plans.size(); ++k) {
        PlanDessin& p = plans[k];
        const TColor c = couleurs[k];
        for (int i = 0; i < 40; ++i) {
            std::vector<QPoint> points{QPoint(px(g), py(g))};
            for (int j = 0; j < 12; ++j) points.push_back(points.back() + QPoint(pas(g), pas(g)));
            p.polyligne(points, c, 1 + i % 6);
        }
        // Closed wide lines: their first point is a join, not an end.
        for (int i = 0; i < 8; ++i) {
            const int x = px(g), y = py(g), r = 20 + 9 * i;
            std::vector<QPoint> anneau;
            for (int j = 0; j <= 7; ++j)
                anneau.push_back(j == 7 ? anneau.front()
                                        : QPoint(x + static_cast<int>(r * std::cos(j * 0.9 + i)),
                                                 y + static_cast<int>(r * std::sin(j * 0.9 + i))));
            p.polyligne(anneau, c, 3 + i % 5);
        }
        for (int i = 0; i < 15; ++i) {
            const int x = px(g), y = py(g);
            p.ellipse(x, y, x + 14, y + 10, c, 3, c ^ 0x808080);
            p.rectangle(x + 5, y - 8, x + 30, y + 6, c, 0xFFFFFF);
            p.ligne(QPoint(x, y), QPoint(x + pas(g), y + pas(g)), c);
            p.corde({x - 10, y - 10, x + 10, y + 6, x + 10, y - 2, x - 10, y - 2}, c, 0x00FFFF);
        }
        PoliceCanevas police;
        police.hauteur = -14;
        police.couleur = c;
        const int f = p.police(police);
        for (int i = 0; i < 10; ++i) {
            const int x = px(g), y = py(g);
            p.texte(x, y, QString::number(100 + i), f, QRect(x - 14, y - 14, 60, 45));
        }
    }
    return plans;
}

} // namespace

TEST(PlanDessin, PlansPlayedInBandsPaintAsThePlansInTurnOnOneCanvas) {
    struct Cas { int w, h; bool fond; };
    for (const Cas& cas : {Cas{300, 200, false}, Cas{300, 200, true}, Cas{123, 411, true}, Cas{500, 31, false}}) {
        const std::vector<PlanDessin> plans = plans_qui_se_couvrent(cas.w, cas.h);
        const std::vector<const PlanDessin*> ordre{&plans[0], &plans[1], &plans[2]};
        QImage attendu = bruit(cas.w, cas.h, 3);
        {
            Canevas c(attendu);
            if (cas.fond) {
                c.brush_couleur = 0xFFFFFF;
                c.fill_rect(0, 0, cas.w, cas.h);
            }
            for (const PlanDessin* p : ordre) p->joue(c);
        }
        // Each colour both shows and is partly covered by a later plan.
        ASSERT_GT(couleurs_de(attendu, 0x0000FF), 200);
        ASSERT_GT(couleurs_de(attendu, 0xFF0000), 200);
        if (cas.fond) {
            ASSERT_GT(couleurs_de(attendu, 0xFFFFFF), cas.w * cas.h / 10);
        }
        for (int bandes : {1, 2, 3, 7, 16}) {
            QImage img = bruit(cas.w, cas.h, 3);
            PlanDessin::joue_en_bandes(img, bandes, ordre, cas.fond ? std::optional<TColor>(0xFFFFFF) : std::nullopt);
            EXPECT_TRUE(img == attendu) << cas.w << "x" << cas.h << " fond " << cas.fond << " bandes " << bandes;
        }
    }
}

TEST(EnParallele, EveryPieceRunsOnceFromAnyCaller) {
    for (std::size_t n : {0u, 1u, 3u, 1000u}) {
        std::vector<std::atomic<int>> faites(n);
        en_parallele(n, [&](std::size_t k) { ++faites[k]; });
        for (std::size_t k = 0; k < n; ++k) EXPECT_EQ(faites[k].load(), 1) << n << " " << k;
    }
    // Pieces that hand out pieces of their own, and two callers at once.
    std::vector<std::atomic<int>> faites(2 * 64);
    auto appel = [&](std::size_t base) {
        en_parallele(8, [&, base](std::size_t i) {
            en_parallele(8, [&, base, i](std::size_t j) { ++faites[base + i * 8 + j]; });
        });
    };
    for (int tour = 0; tour < 20; ++tour) {
        std::thread autre(appel, 0);
        appel(64);
        autre.join();
    }
    for (std::size_t k = 0; k < faites.size(); ++k) EXPECT_EQ(faites[k].load(), 20) << k;
    EXPECT_GE(coeurs_disponibles(), 1);
}

namespace {

// The threads of this process, by their kernel ids: a thread started
// after the listing has an id the listing lacks.
std::set<pid_t> fils_du_processus() {
    std::set<pid_t> ids;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/task"))
        ids.insert(static_cast<pid_t>(std::stol(e.path().filename().string())));
    return ids;
}

// Where the pieces of one call meet. A wait gives up after a few seconds,
// so that a thread that never comes cannot hang the test.
struct RendezVous {
    std::mutex m;
    std::condition_variable cv;
    int commencees = 0, finies = 0;
    bool leve = false;
    std::set<pid_t> fils;

    template <class Condition> void attend(Condition c) {
        std::unique_lock l(m);
        cv.wait_for(l, std::chrono::seconds(5), c);
    }
    template <class Changement> void signale(Changement c) {
        {
            std::lock_guard l(m);
            c();
        }
        cv.notify_all();
    }
};

// One call of as many pieces as there are cores, where a piece throws on
// the calling thread or on another one. The pieces wait for each other so
// that both the caller and another thread hold one, and the pieces of the
// threads that do not throw are still running when the exception starts.
void appel_qui_leve(bool sur_l_appelant, RendezVous& r) {
    const std::thread::id appelant = std::this_thread::get_id();
    en_parallele(static_cast<std::size_t>(coeurs_disponibles()), [&](std::size_t) {
        const bool ici = std::this_thread::get_id() == appelant;
        if (ici == sur_l_appelant) {
            if (sur_l_appelant) r.attend([&] { return r.commencees > 0; });
            r.signale([&] { r.leve = true; });
            throw std::runtime_error(sur_l_appelant ? "appelant" : "ailleurs");
        }
        r.signale([&] { ++r.commencees; });
        r.attend([&] { return r.leve; });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        r.signale([&] { ++r.finies; });
    });
}

} // namespace

TEST(EnParallele, AnExceptionInAPieceReachesTheCallerAfterThePiecesUnderWayAndTheTeamServesAgain) {
    if (coeurs_disponibles() < 2) GTEST_SKIP() << "one core: the pieces run one after the other on the caller";
    struct Cas {
        bool sur_l_appelant;
        bool dans_une_piece; // the team is busy: threads of its own
    };
    for (const Cas c : {Cas{false, false}, Cas{true, false}, Cas{false, true}, Cas{true, true}}) {
        SCOPED_TRACE(testing::Message() << "on the caller " << c.sur_l_appelant << ", within a piece " << c.dans_une_piece);
        RendezVous r;
        std::string recu;
        try {
            if (c.dans_une_piece)
                en_parallele(2, [&](std::size_t k) {
                    if (k == 0) appel_qui_leve(c.sur_l_appelant, r);
                });
            else
                appel_qui_leve(c.sur_l_appelant, r);
        } catch (const std::runtime_error& e) {
            recu = e.what();
        }
        EXPECT_EQ(recu, c.sur_l_appelant ? "appelant" : "ailleurs");
        {
            std::lock_guard l(r.m);
            EXPECT_EQ(r.finies, r.commencees);
        }

        // The next drawing runs on the team again, not on threads started for it.
        const std::set<pid_t> avant = fils_du_processus();
        RendezVous apres;
        en_parallele(static_cast<std::size_t>(coeurs_disponibles()), [&](std::size_t) {
            apres.signale([&] { apres.fils.insert(gettid()); });
            apres.attend([&] { return apres.fils.size() >= 2; });
        });
        EXPECT_GE(apres.fils.size(), 2u);
        for (pid_t id : apres.fils) EXPECT_TRUE(avant.contains(id)) << id;
    }
}
