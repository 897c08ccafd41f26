// The map rework on an 8000-point trace along a generated winding road:
// densifying, "Lissage simple" with the odometer at half the trace length
// (so that all 57 iterations run), the sideways offset and the re-laying of
// a 3500-section sheet; and the rework's layers drawn over the generated
// year of 100 000 sections.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <cmath>

#include "annee_bench.h"
#include "capture/u_dessin_reprise.h"
#include "capture/u_reprise.h"
#include "maps/u_carte.h"
#include "maps/variables.h"

namespace {

// n points `pas` m apart (odometer metres) along a road that winds, with a
// metre of GPS noise.
void route(EtatReprise& r, int n, double pas) {
    r.vide();
    double x = 600000, y = 4850000, cap = 0.3;
    for (int i = 1; i <= n; ++i) {
        cap += 0.04 * std::sin(i / 37.0);
        x += pas * std::sin(cap);
        y += pas * std::cos(cap);
        Tpoint_gps p;
        p.x = static_cast<std::int32_t>(std::lround(x + ((i * 7919) % 3) - 1));
        p.y = static_cast<std::int32_t>(std::lround(y + ((i * 104729) % 3) - 1));
        p.hdop = 1.3f;
        p.qualite = '1';
        p.distance = static_cast<float>((i - 1) * pas);
        r.point(i) = p;
    }
    r.nb_points = n;
    mesure_odometre(r);
}

void BM_Densification(benchmark::State& st) {
    EtatReprise r;
    for (auto _ : st) {
        st.PauseTiming();
        route(r, 1900, 20);
        st.ResumeTiming();
        RAJOUTE_POINTS_GPS(r);
        benchmark::DoNotOptimize(r.nb_points);
    }
}

void BM_LissageSimple(benchmark::State& st) {
    EtatReprise r;
    for (auto _ : st) {
        st.PauseTiming();
        route(r, 8000, 5);
        r.longueur_odometre = longueur_trace(r) / 2;
        st.ResumeTiming();
        LISSAGE(r);
        benchmark::DoNotOptimize(r.compteur_jauge);
    }
}

void BM_Ecart(benchmark::State& st) {
    EtatReprise r;
    route(r, 8000, 5);
    for (auto _ : st) {
        ecarte_trace(r, 20);
        benchmark::DoNotOptimize(r.point(100).x);
    }
}

void BM_Repositionne(benchmark::State& st) {
    EtatReprise r;
    std::vector<Tsection> f(3501);
    for (auto _ : st) {
        st.PauseTiming();
        route(r, 8000, 5);
        for (int k = 1; k <= 3500; ++k) {
            f[static_cast<size_t>(k)].pk_debut = static_cast<float>((k - 1) * 0.0114);
            f[static_cast<size_t>(k)].pk_fin = static_cast<float>(k * 0.0114);
            f[static_cast<size_t>(k)].longueur = 0.0114;
        }
        std::int32_t nb = 3500;
        st.ResumeTiming();
        REPOSITIONNE(r, f, nb);
        benchmark::DoNotOptimize(f[1750].x_fin);
    }
}

void BM_DessinCouches(benchmark::State& st) {
    static bool charge = false;
    if (!charge) {
        choisit_annee_bench(100000);
        MEMORISE_DESSIN_IGN();
        MEMORISE_DESSIN_GPS();
        charge = true;
    }
    QImage image(1600, 900, QImage::Format_RGB32);
    VueReprise v;
    // The whole network, as the zoom map shows it after an open.
    v.metres_par_pixel = 60;
    v.centre(limite_x + 45000, limite_y - 25000, 1600, 900);
    v.actualise_decalages(limite_x, limite_y);
    for (auto _ : st) {
        Canevas c(image);
        dessine_couches_reprise(c, v, QRect(0, 0, 1600, 900));
        benchmark::DoNotOptimize(image.bits());
    }
}

} // namespace

BENCHMARK(BM_Densification)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LissageSimple)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ecart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Repositionne)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DessinCouches)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
