// The rewrite of a 250,000-record year in a new sheet order (every road's
// sheets reversed, every other sheet linked) beside a plain copy of the
// same file followed by a flush: what the backup copy, the checks of every
// record and the safe replacement cost on top of moving the bytes.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <unistd.h>

#include "annee_bench.h"
#include "core/u_fonpro.h"
#include "core/u_tri_feuilles.h"
#include "platform/clock.h"
#include "platform/messages.h"

namespace {

constexpr std::int64_t kSections = 250000;

QString copie_de_travail(QTemporaryDir& d) {
    choisit_annee_bench(kSections);
    const QString source = repertoire_application + annee_ouverte + "/sections.dat";
    const QString annee = d.path() + "/" + annee_ouverte;
    QDir().mkpath(annee);
    const QString chemin = annee + "/sections.dat";
    QFile::copy(source, chemin);
    return chemin;
}

// Every road's sheets in reverse order, every other sheet linked.
std::vector<EtapeTri> ordre_inverse(const QString& chemin) {
    LectureFeuilles l = lit_feuilles(chemin);
    std::vector<EtapeTri> o;
    size_t debut = 0;
    for (size_t i = 1; i <= l.entrees.size(); ++i) {
        if (i < l.entrees.size() && l.entrees[i].numero_voie == l.entrees[debut].numero_voie) continue;
        for (size_t k = i; k-- > debut;) o.push_back({l.entrees[k], o.size() % 2 == 1});
        debut = i;
    }
    return o;
}

void BM_CopieEtFlush(benchmark::State& st) {
    QTemporaryDir d;
    const QString chemin = copie_de_travail(d);
    t_fonctions_procedures f;
    for (auto _ : st) {
        const QString cible = d.path() + "/copie.dat";
        if (!f.copie_fichier(chemin, cible)) st.SkipWithError("copy failed");
        QFile c(cible);
        if (!c.open(QIODevice::ReadWrite) || ::fsync(c.handle()) != 0) st.SkipWithError("flush failed");
    }
    st.SetBytesProcessed(st.iterations() * QFileInfo(chemin).size());
}
BENCHMARK(BM_CopieEtFlush)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SauvegardeTri(benchmark::State& st) {
    QTemporaryDir d;
    const QString chemin = copie_de_travail(d);
    repertoire_application = d.path() + "/";
    clk::Fake horloge;
    msg::Scripted m;
    std::size_t feuilles = 0;
    for (auto _ : st) {
        st.PauseTiming();
        const std::vector<EtapeTri> o = ordre_inverse(chemin);
        feuilles = o.size();
        st.ResumeTiming();
        if (!sauvegarde_tri(chemin, o)) st.SkipWithError("rewrite refused");
    }
    st.counters["feuilles"] = static_cast<double>(feuilles);
    st.SetBytesProcessed(st.iterations() * QFileInfo(chemin).size());
}
BENCHMARK(BM_SauvegardeTri)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
