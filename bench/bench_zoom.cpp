// The zoom map on generated survey years of 100k and 250k sections with
// 1M background segments: the visible list plus a full redraw of a
// 1600 x 900 picture at three zoom levels, and one pan step (drag, then
// the view rebuilt around the new centre).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <map>

#include "annee_bench.h"
#include "cpu_processus.h"
#include "core/variables.h"
#include "maps/u_carte.h"
#include "maps/u_demo.h"
#include "maps/u_dessin_zoom.h"
#include "maps/variables.h"

namespace {

constexpr int kLargeur = 1600;
constexpr int kHauteur = 900;


// Loads the year once per size; the lists stay for the runs that follow.
void ouvre(std::int64_t sections) {
    static std::int64_t ouverte = -1;
    if (ouverte == sections) return;
    choisit_annee_bench(sections);
    MEMORISE_DESSIN_IGN();
    MEMORISE_DESSIN_GPS();
    MEMORISE_DESSIN_TEXTE(2, 3);
    ouverte = sections;
}

// Zoom levels: the whole network (1), the view after an open (divide / 3)
// and four times closer.
double zoom_de(std::int64_t niveau) {
    switch (niveau) {
    case 0: return 1.0;
    case 1: return 46.0 / 3;
    default: return 46.0 / 3 * 4;
    }
}

VueZoom vue(double zoom) {
    VueZoom v;
    v.prend_cadre();
    v.zoom = zoom;
    v.largeur_image = kLargeur;
    v.hauteur_image = kHauteur;
    // Centred on the middle section of the year, so that the closer views show roads.
    const Tnoeud_section& n = liste_noeuds_sections[liste_noeuds_sections.size() / 2];
    v.centre_sur(n.x1 / divide, n.y1 / divide);
    return v;
}

void BM_SelectionEtDessin(benchmark::State& st) {
    ouvre(st.range(0));
    const VueZoom v = vue(zoom_de(st.range(1)));
    QImage img(kLargeur, kHauteur, QImage::Format_RGB32);
    InterrupteursCouches couches;
    couches.couche_pr_moins = 1;
    std::size_t visibles = 0;
    // Third argument: the picture painted in bands at once (1) or on one canvas (0).
    const bool bandes = st.range(2) != 0;
    const double cpu_avant = cpu_processus_ms();
    for (auto _ : st) {
        const ListeVisible l = selectionne_sections_visibles(v);
        if (bandes) {
            dessine_zoom(img, v, l, couches);
        } else {
            Canevas c(img);
            dessine_zoom(c, v, l, couches);
        }
        visibles = l.size();
    }
    st.counters["cpu_tous_ms"] = benchmark::Counter(cpu_processus_ms() - cpu_avant, benchmark::Counter::kAvgIterations);
    st.counters["visibles"] = static_cast<double>(visibles);
    st.counters["zoom"] = v.zoom;
}

void BM_PasDeGlissement(benchmark::State& st) {
    ouvre(st.range(0));
    VueZoom v = vue(46.0 / 3);
    QImage img(kLargeur, kHauteur, QImage::Format_RGB32);
    InterrupteursCouches couches;
    int sens = 1;
    const double cpu_avant = cpu_processus_ms();
    for (auto _ : st) {
        // The picture follows the mouse, then the view is rebuilt at the new centre.
        const QImage copie = img.copy();
        {
            QPainter p(&img);
            p.fillRect(img.rect(), Qt::white);
            p.drawImage(120 * sens, 0, copie);
        }
        const QPoint c = v.centre_apres_glissement(800, 450, 800 + 120 * sens, 450);
        v.centre_sur(c.x(), c.y());
        const ListeVisible l = selectionne_sections_visibles(v);
        if (st.range(1)) {
            dessine_zoom(img, v, l, couches);
        } else {
            Canevas cv(img);
            dessine_zoom(cv, v, l, couches);
        }
        sens = -sens;
    }
    st.counters["cpu_tous_ms"] = benchmark::Counter(cpu_processus_ms() - cpu_avant, benchmark::Counter::kAvgIterations);
}

// The pieces of the whole-network redraw, to see where its time goes.
void BM_Morceaux(benchmark::State& st) {
    ouvre(250000);
    const VueZoom v = vue(zoom_de(st.range(1)));
    QImage img(kLargeur, kHauteur, QImage::Format_RGB32);
    InterrupteursCouches couches;
    couches.couche_pr_moins = 1;
    const ListeVisible l = selectionne_sections_visibles(v);
    for (auto _ : st) {
        Canevas c(img);
        switch (st.range(0)) {
        case 0: dessine_couche_zoom(c, v, 1); dessine_couche_zoom(c, v, 2); break;
        case 4: benchmark::DoNotOptimize(selectionne_sections_visibles(v)); break;
        case 1: dessine_sections_zoom(c, v, l); break;
        case 2: dessine_symboles_zoom(c, v, l); ecrit_textes_zoom(c, v, couches); break;
        default: dessine_pr_zoom(c, v, couches); break;
        }
    }
}

void BM_ListeVisibleSeule(benchmark::State& st) {
    ouvre(st.range(0));
    const VueZoom v = vue(46.0 / 3);
    for (auto _ : st) benchmark::DoNotOptimize(selectionne_sections_visibles(v));
}

} // namespace

BENCHMARK(BM_SelectionEtDessin)
    ->ArgsProduct({{100000, 250000}, {0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PasDeGlissement)
    ->ArgsProduct({{100000, 250000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Morceaux)->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListeVisibleSeule)->Arg(100000)->Arg(250000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
