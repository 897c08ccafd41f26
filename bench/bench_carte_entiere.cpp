// The pieces of the general map's full redraw that work on the whole
// picture, on a generated year of 250 000 sections: the outside fill (the
// border layer drawn once, then filled from the redraw's seed, on one band
// and on the machine's share) and the labels.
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

// The labels of both kinds over the filled outside, on the whole picture.
void BM_EtiquettesCarteGenerale(benchmark::State& st) {
    choisit_annee_bench(250000);
    MEMORISE_DESSIN_IGN();
    MEMORISE_DESSIN_TEXTE(2, 3);
    QImage img(static_cast<int>(st.range(0)), static_cast<int>(st.range(1)), QImage::Format_RGB32);
    img.fill(Qt::white);
    for (auto _ : st) {
        Canevas c(img);
        ECRIT_TEXTES(c);
    }
    st.counters["etiquettes"] = static_cast<double>(liste_noeuds_textes[2].size() + liste_noeuds_textes[3].size());
}

} // namespace

BENCHMARK(BM_RemplissageExterieur)
    ->ArgsProduct({{1280}, {870}, {0, 1}})
    ->ArgsProduct({{4000}, {3000}, {0, 1}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_EtiquettesCarteGenerale)->Args({1280, 870})->Args({4000, 3000})->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
