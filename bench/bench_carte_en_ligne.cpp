// The MapInfo export and the online-map page text on generated years of
// 10k and 250k sections (the border layer left out: it is the same for
// every year and would hide the cost per section).
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>

#include "annee_bench.h"
#include "core/u_coord.h"
#include "core/u_libelles.h"
#include "core/variables.h"
#include "maps/u_carte.h"
#include "maps/variables.h"
#include "outputs/u_carte_en_ligne.h"
#include "outputs/u_expmif.h"
#include "platform/messages.h"

namespace {

// Compares two exports of the same loaded year: the files written to disk and the page built in
// memory. Both draw on the map lists held in shared variables, which ouvre fills before the timed
// loop starts. Each reports section nodes per second, so the cost per section can be compared
// between sizes.
std::int64_t chargee = -1;

void ouvre(std::int64_t sections) {
    // The library may call a benchmark several times while it settles the iteration count; those
    // calls find their size in place and skip the load. The initial -1 matches no size.
    if (chargee == sections) return;
    choisit_annee_bench(sections);
    fuseau_application = 31;
    hemisphere_sud = false;
    choisit_jeu_libelles(QString());
    MEMORISE_DESSIN_GPS();
    liste_noeuds_segments[1].clear();
    chargee = sections;
}

void BM_ExportMidMif(benchmark::State& st) {
    ouvre(st.range(0));
    QTemporaryDir dossier;
    msg::Scripted boites;
    for (auto _ : st) {
        Tobj_exporte_midmif e;
        if (!e.ecrit_fichiers(dossier.path())) st.SkipWithError("export refused");
    }
    st.SetItemsProcessed(st.iterations() * static_cast<std::int64_t>(liste_noeuds_sections.size()));
}

void BM_TextePage(benchmark::State& st) {
    ouvre(st.range(0));
    // Read once and reused by every pass, so the roads stay out of the time, while the traces are
    // rebuilt inside it.
    const auto voies = lit_voies_page(nullptr);
    if (!voies) {
        st.SkipWithError("roads unreadable");
        return;
    }
    for (auto _ : st) {
        const auto traces = prepare_trace_NOTE_xy_virtuel();
        const QByteArray page = REQUETE_MAPS(1, traces, *voies, ReglagesCarteEnLigne{}, QString());
        benchmark::DoNotOptimize(page.data());
        // Overwritten on each pass: the report shows the last page's size.
        st.counters["octets"] = static_cast<double>(page.size());
    }
    st.SetItemsProcessed(st.iterations() * static_cast<std::int64_t>(liste_noeuds_sections.size()));
}

} // namespace

BENCHMARK(BM_ExportMidMif)->Arg(10000)->Arg(250000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextePage)->Arg(10000)->Arg(250000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
