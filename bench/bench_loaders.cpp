// Loading generated survey years into the map lists, beside a plain
// sequential read of the same files (the disk-bound limit of the machine).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <map>

#include "annee_bench.h"
#include "core/variables.h"
#include "maps/u_carte.h"
#include "maps/u_demo.h"
#include "maps/variables.h"

namespace {

// Sets each loader of the map lists against a bare read of the files it is compared with, both
// reported in bytes per second. ouvre only points the shared variables at a year, generating it if
// it is absent, so the loading itself falls inside the timed loops. The section pair runs on three
// sizes, the background layers on one.
void ouvre(std::int64_t sections) { choisit_annee_bench(sections); }

std::int64_t lecture_simple(const QString& chemin, int bloc) {
    QFile f(chemin);
    f.open(QIODevice::ReadOnly);
    QByteArray b(bloc, '\0');
    std::int64_t total = 0;
    // Stops on 0 at the end of the file and on -1 for an error, so the total holds only bytes
    // really read.
    for (qint64 n; (n = f.read(b.data(), bloc)) > 0;) {
        total += n;
        benchmark::DoNotOptimize(b.data());
    }
    return total;
}

void BM_MemoriseGps(benchmark::State& st) {
    ouvre(st.range(0));
    for (auto _ : st) {
        MEMORISE_DESSIN_GPS();
        benchmark::DoNotOptimize(liste_noeuds_sections.data());
    }
    // Counts 131 bytes a section: 10,000 sections make 1,310,000 bytes a pass.
    st.SetBytesProcessed(st.iterations() * st.range(0) * 131);
    st.counters["noeuds"] = static_cast<double>(liste_noeuds_sections.size());
    st.counters["postes"] = static_cast<double>(liste_noeuds_pr.size());
}

void BM_LectureSections(benchmark::State& st) {
    ouvre(st.range(0));
    const QString chemin = dossier_annee() + "sections.dat";
    std::int64_t octets = 0;
    // The block is a whole number of sections: 3500 x 131 = 458,500 bytes.
    for (auto _ : st) octets += lecture_simple(chemin, 458500);
    st.SetBytesProcessed(octets);
}

void BM_MemoriseIgn(benchmark::State& st) {
    // The smallest year is enough, as every generated year asks for the same million segments
    // whatever its section count.
    ouvre(10000);
    for (auto _ : st) {
        MEMORISE_DESSIN_IGN();
        benchmark::DoNotOptimize(liste_noeuds_segments[2].data());
    }
    // Both layer files are summed, as in the plain read below, to keep the two rates comparable.
    const std::int64_t octets = QFileInfo(dossier_annee() + "cart_ign.kvt").size() +
                                QFileInfo(dossier_annee() + "fron_ign.kvt").size();
    st.SetBytesProcessed(st.iterations() * octets);
    st.counters["segments"] = static_cast<double>(liste_noeuds_segments[2].size());
}

void BM_LectureCouches(benchmark::State& st) {
    ouvre(10000);
    std::int64_t octets = 0;
    for (auto _ : st)
        octets += lecture_simple(dossier_annee() + "cart_ign.kvt", 65520) +
                  lecture_simple(dossier_annee() + "fron_ign.kvt", 65520);
    st.SetBytesProcessed(octets);
}

} // namespace

BENCHMARK(BM_MemoriseGps)->Arg(10000)->Arg(100000)->Arg(250000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LectureSections)->Arg(10000)->Arg(100000)->Arg(250000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoriseIgn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LectureCouches)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // No picture is drawn here, so the core application suffices and no display platform is
    // needed.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
