// Backup of a 250,000-record year to a folder standing for the key and its
// restore, beside level-9 compression alone of the same files (what the
// read-back, the flushes and the renames add on top).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "annee_bench.h"
#include "core/u_backup.h"
#include "platform/ini.h"
#include "platform/messages.h"
#include "platform/paths.h"

namespace {

constexpr std::int64_t kSections = 250000;

// A file of the year as the backup finds it (names without regard to case).
QString chemin(const Tentree_backup& e) {
    QString c = repertoire_application;
    for (const QString& p : e.nom.split('/')) c = paths::findNoCase(c, p);
    return c;
}

t_outil_backup outil(const QString& ini) {
    choisit_annee_bench(kSections);
    t_outil_backup o;
    o.ini_produit = ini;
    return o;
}

std::int64_t octets_annee() {
    std::int64_t total = 0;
    for (const Tentree_backup& e : liste_fichiers_backup(annee_ouverte))
        total += QFileInfo(chemin(e)).size();
    return total;
}

void BM_CompressionSeule(benchmark::State& st) {
    choisit_annee_bench(kSections);
    std::vector<QByteArray> fichiers;
    for (const Tentree_backup& e : liste_fichiers_backup(annee_ouverte)) {
        QFile f(chemin(e));
        if (f.open(QIODevice::ReadOnly)) fichiers.push_back(f.readAll());
    }
    for (auto _ : st)
        for (const QByteArray& f : fichiers) benchmark::DoNotOptimize(compresse_zlib(f).size());
    st.SetBytesProcessed(st.iterations() * octets_annee());
}
BENCHMARK(BM_CompressionSeule)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Sauvegarde(benchmark::State& st) {
    QTemporaryDir cle;
    msg::Scripted m;
    t_outil_backup o = outil(cle.filePath("Orvel.ini"));
    for (auto _ : st)
        if (!o.sauvegarde_vers(cle.path())) st.SkipWithError("backup failed");
    st.SetBytesProcessed(st.iterations() * octets_annee());
}
BENCHMARK(BM_Sauvegarde)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Recuperation(benchmark::State& st) {
    QTemporaryDir cle, dest;
    msg::Scripted m;
    t_outil_backup o = outil(cle.filePath("Orvel.ini"));
    if (!o.sauvegarde_vers(cle.path())) {
        st.SkipWithError("backup failed");
        return;
    }
    const QString configur = cle.path() + QDir(repertoire_application).absolutePath() + "/configur.ini";
    ini::writeString(o.ini_produit, "INITIALISATION", "1", "Routes du Gard," + dest.path() + "/");
    for (auto _ : st) {
        t_outil_backup r = outil(o.ini_produit);
        if (!r.recupere(configur)) st.SkipWithError("restore failed");
    }
    st.SetBytesProcessed(st.iterations() * octets_annee());
}
BENCHMARK(BM_Recuperation)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
