// The outside fill of the general map on its own: the border layer of a
// generated year drawn once, then filled from the full redraw's seed, at the
// window's size and at a big one, on one band and on the machine's share.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "annee_bench.h"
#include "maps/u_carte.h"
#include "maps/u_carte_generale.h"
#include "maps/u_dessin.h"

namespace {

void BM_RemplissageExterieur(benchmark::State& st) {
    static bool charge = false;
    if (!charge) {
        choisit_annee_bench(250000);
        MEMORISE_DESSIN_IGN();
        charge = true;
    }
    const int w = static_cast<int>(st.range(0)), h = static_cast<int>(st.range(1));
    const int bandes = st.range(2) ? bandes_remplissage(w, h) : 1;
    QImage dessin(w, h, QImage::Format_RGB32);
    dessin.fill(Qt::white);
    {
        Canevas c(dessin);
        DESSINE_COUCHE_IGN(c, 1);
    }
    QImage img = dessin;
    for (auto _ : st) {
        st.PauseTiming();
        img = dessin;
        img.detach();
        st.ResumeTiming();
        benchmark::DoNotOptimize(remplit_region(img, 2, 500, rgb_de(0), rgb_de(0x408080), bandes));
    }
    st.counters["bandes"] = bandes;
}

} // namespace

BENCHMARK(BM_RemplissageExterieur)
    ->ArgsProduct({{1280}, {870}, {0, 1}})
    ->ArgsProduct({{4000}, {3000}, {0, 1}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
