// Query, full redraw and picking on generated years of 10k, 100k and 250k
// sections, each with a million background segments.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>
#include <map>
#include <memory>

#include "cpu_processus.h"

#include "core/u_libelles.h"
#include "core/variables.h"
#include "maps/u_carte.h"
#include "maps/u_carte_generale.h"
#include "maps/u_couleurs.h"
#include "maps/u_demo.h"
#include "maps/u_requete.h"
#include "maps/variables.h"
#include "platform/ini.h"
#include "platform/paths.h"

namespace {

// The benchmarks share the program's own globals: ouvre fills the lists and settings from a
// generated year, a benchmark then sets the query it wants and times one operation on them. The
// two that draw query results call lit_fichier once before their loop, so their picture comes from
// their own query and not from one left by an earlier benchmark. Picking and the redraw pieces
// need only the loaded lists.
constexpr std::int64_t kSegments = 1000000;

// One generated application per size, kept for the whole run; switching
// size reloads the lists.
struct Annee {
    QTemporaryDir dir;
    QString annee;
};
// The map owns the temporary folders until the program ends, when QTemporaryDir deletes them.
// Returning to a size therefore finds its files still on disk.
std::map<std::int64_t, std::unique_ptr<Annee>> annees;
// No size equals -1, so the first call of ouvre goes on to load.
std::int64_t chargee = -1;

void ouvre(std::int64_t nb) {
    // The library may call a benchmark function several times while it settles the iteration
    // count; this return spares a reload each time.
    if (chargee == nb) return;
    // Indexing creates an empty pointer for a new size, and only then is a year generated. With
    // 10000, 100000, then 10000 again, the third call reloads the lists but generates nothing.
    auto& a = annees[nb];
    if (!a) {
        a = std::make_unique<Annee>();
        ParametresDemo p;
        p.nb_sections = nb;
        p.nb_segments = kSegments;
        p.annee = 2024;
        if (!ecrit_application_demo(a->dir.path(), p)) std::abort();
        a->annee = "2024";
    }
    // The MEMORISE calls below take no path, so the folder, the year and the map settings are put
    // in the globals before them.
    repertoire_application = paths::withSeparator(a->dir.path());
    annee_ouverte = a->annee;
    const QString ini = paths::join(a->dir.path(), "configur.ini");
    limite_x = ini::readInt(ini, kTitreDemo, "limite_x", 0);
    limite_y = ini::readInt(ini, kTitreDemo, "limite_y", 0);
    divide = ini::readInt(ini, kTitreDemo, "divide", 1);
    maxix = static_cast<std::uint16_t>(ini::readInt(ini, kTitreDemo, "maxix", 1280));
    maxiy = static_cast<std::uint16_t>(ini::readInt(ini, kTitreDemo, "maxiy", 870));
    choisit_jeu_libelles(QString());
    libelles_largeurs();
    lit_couleurs_classes(ini);
    MEMORISE_DESSIN_GPS();
    MEMORISE_DESSIN_IGN();
    // Cleared first, or the roads of the size loaded before would stay selected beside those of
    // this one.
    voies_selectionnees.clear();
    for (const QString& v : remplit_listbox_voies()) voies_selectionnees.insert(v.toStdString());
    // Set last, once the lists and settings belong to this size.
    chargee = nb;
}

void BM_RequeteSimple(benchmark::State& st) {
    ouvre(st.range(0));
    mode_requete = 0;
    caracteristique_requete = 2;
    unite_requete = 1;
    for (auto _ : st) benchmark::DoNotOptimize(lit_fichier());
    st.counters["sections"] = static_cast<double>(liste_noeuds_sections.size());
}

void BM_RequeteMultiple(benchmark::State& st) {
    ouvre(st.range(0));
    mode_requete = 2;
    requete_et = true;
    selection_multiple = {0, 1, 8, 9, 16, -6, -6, -6, -6, -6, -6};
    for (auto _ : st) benchmark::DoNotOptimize(lit_fichier());
}

void BM_DessinTotalCarte(benchmark::State& st) {
    ouvre(st.range(0));
    mode_requete = 0;
    caracteristique_requete = 2;
    unite_requete = 1;
    // Run once outside the loop, so the query is not part of the redraw time.
    lit_fichier();
    QImage img(static_cast<int>(st.range(1)), static_cast<int>(st.range(2)), QImage::Format_RGB32);
    for (auto _ : st) {
        // The fourth argument picks the overload: 1 hands over the image itself, 0 draws on a
        // canvas whose construction is timed too.
        if (st.range(3)) {
            DESSIN_TOTAL_CARTE(img);
        } else {
            Canevas c(img);
            DESSIN_TOTAL_CARTE(c);
        }
    }
    st.counters["segments"] = static_cast<double>(liste_noeuds_segments[1].size() + liste_noeuds_segments[2].size());
}

// After a query the window draws only the sections, over the picture it keeps.
void BM_DessinRequetes(benchmark::State& st) {
    ouvre(st.range(0));
    mode_requete = 0;
    caracteristique_requete = 2;
    unite_requete = 1;
    lit_fichier();
    QImage img(1280, 870, QImage::Format_RGB32);
    {
        // The inner block ends this canvas before the timed calls take the image themselves.
        Canevas c(img);
        DESSIN_TOTAL_CARTE(c);
    }
    // 0: as many bands as the program itself would use here.
    const int bandes = st.range(1) > 0 ? static_cast<int>(st.range(1)) : bandes_requetes();
    const double cpu_avant = cpu_processus_ms();
    for (auto _ : st) dessine_requetes(img, bandes);
    // kAvgIterations divides by the iteration count: 300 ms of processor time over 100 iterations
    // is shown as 3.
    st.counters["cpu_tous_ms"] = benchmark::Counter(cpu_processus_ms() - cpu_avant, benchmark::Counter::kAvgIterations);
    st.counters["bandes"] = bandes;
}

// The pieces of the full redraw at 1280 x 870, to see where its time goes.
void BM_MorceauxCarteGenerale(benchmark::State& st) {
    ouvre(250000);
    QImage img(1280, 870, QImage::Format_RGB32);
    for (auto _ : st) {
        Canevas c(img);
        c.pen_epaisseur = 2;
        switch (st.range(0)) {
        case 0: DESSINE_COUCHE_IGN(c, 2); break;
        case 1: DESSINE_COUCHE_IGN(c, 1); break;
        case 2: c.brush_couleur = 0x408080; c.flood_fill(2, 500, 0); break;
        default: ECRIT_TEXTES(c); break;
        }
    }
}

void BM_RechercheSection(benchmark::State& st) {
    ouvre(st.range(0));
    // Aims at the first end of the section in the middle of the list, turned into pixels, so the
    // search is made at a place where a section lies. With 10000 entries that is index 5000.
    const auto& n = liste_noeuds_sections[liste_noeuds_sections.size() / 2];
    const std::int32_t x = pixel_carte(n.x1), y = pixel_carte(n.y1);
    for (auto _ : st) benchmark::DoNotOptimize(recherche_section(x, y, divide));
}

} // namespace

BENCHMARK(BM_RequeteSimple)->Arg(10000)->Arg(100000)->Arg(250000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RequeteMultiple)->Arg(10000)->Arg(100000)->Arg(250000)->Unit(benchmark::kMillisecond);
// Each product gives 3 sizes x 2 overloads = 6 runs, so 12 in all.
BENCHMARK(BM_DessinTotalCarte)
    ->ArgsProduct({{10000, 100000, 250000}, {1280}, {870}, {0, 1}})
    ->ArgsProduct({{10000, 100000, 250000}, {4000}, {3000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DessinRequetes)->ArgsProduct({{100000, 250000}, {1, 2, 4, 8, 0}})->UseRealTime()->Unit(benchmark::kMillisecond);
// Both bounds are included: 0, 1 and 2 have their own case and 3 takes the default, the texts.
BENCHMARK(BM_MorceauxCarteGenerale)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RechercheSection)->Arg(10000)->Arg(100000)->Arg(250000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Must come before the application object, which chooses its platform plugin while it is
    // constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
