// The sheet save into a generated year of 250,000 records (backup copy,
// merge, flush, rename) beside copying the same file twice with a flush,
// what the save cannot do without. The save's own pauses cost nothing on
// the fake clock.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <unistd.h>

#include "annee_bench.h"
#include "core/u_fichier_sections.h"
#include "core/u_fonpro.h"
#include "core/u_sauvegarde.h"
#include "core/variables.h"
#include "platform/clock.h"
#include "platform/messages.h"

namespace {

// Times saving one sheet against a plain copy of the whole file, both on a private copy of the
// year. prepare_annee makes that copy on first use and chemin_sections leads the rest of the code
// to it. The sheet is read once before the loop, then put back in the global buffer before each
// save.
constexpr std::int64_t kSections = 250000;

// A copy of the generated year of its own: the save writes its backups there.
QString prepare_annee() {
    // Static, so the folder is built on the first call and later calls return the same one.
    static QString dossier;
    if (!dossier.isEmpty()) return dossier;
    const QString source = application_bench(kSections) + "/" + QString::number(kAnneeBench);
    dossier = QDir::tempPath() + "/orvel_bench_sauvegarde";
    // QFile::copy refuses to overwrite, so files left by an earlier run would otherwise stay in
    // place of the new copies.
    QDir(dossier).removeRecursively();
    QDir().mkpath(dossier + "/" + QString::number(kAnneeBench));
    for (const char* nom : {"sections.dat", "fichvoie.dat"})
        QFile::copy(source + "/" + nom, dossier + "/" + QString::number(kAnneeBench) + "/" + nom);
    return dossier;
}

QString chemin_sections() { return prepare_annee() + "/" + QString::number(kAnneeBench) + "/sections.dat"; }

// The sheet of the record in the middle of the file, as the buffer holds it.
std::vector<Tsection> feuille_du_milieu() {
    QFile f(chemin_sections());
    f.open(QIODevice::ReadOnly);
    const QByteArray tout = f.readAll();
    // Whole division: an incomplete record at the end of the file is not counted.
    const std::int64_t n = tout.size() / Tsection::kSize;
    auto rec = [&](std::int64_t i) {
        return Tsection::decode(reinterpret_cast<const std::uint8_t*>(tout.constData()) + i * Tsection::kSize);
    };
    const Tsection milieu = rec(n / 2);
    auto meme = [&](const Tsection& s) { return s.voie == milieu.voie && s.numero_feuille == milieu.numero_feuille; };
    // Walks back from the middle to the first record with the same road and sheet number, then
    // forward to the last. If the sheet covers records 124990 to 125020 of 250000, debut goes from
    // 125000 to 124990 and 31 records are returned.
    std::int64_t debut = n / 2;
    while (debut > 0 && meme(rec(debut - 1))) --debut;
    std::vector<Tsection> feuille;
    for (std::int64_t i = debut; i < n && meme(rec(i)); ++i) feuille.push_back(rec(i));
    return feuille;
}

void BM_SauvegardeFeuille(benchmark::State& st) {
    repertoire_application = prepare_annee() + "/";
    annee_ouverte = QString::number(kAnneeBench);
    const std::vector<Tsection> feuille = feuille_du_milieu();
    clk::Fake horloge;
    msg::Scripted messages;
    OptionsSauvegarde o;
    o.chemin_sections = chemin_sections();
    for (auto _ : st) {
        // Refilled inside the timed part, so each save starts from the same records whatever the
        // one before did to the buffer. The buffer counts from 1: feuille[0] goes to
        // feuille_sections[1].
        alloue_feuille_sections(static_cast<std::int32_t>(feuille.size()));
        for (std::size_t i = 0; i < feuille.size(); ++i) feuille_sections[i + 1] = feuille[i];
        if (!SAUVEGARDE(QStringLiteral("Ouvrir"), o)) st.SkipWithError("save refused");
    }
    // Counts the size of the whole file for each save, not that of the sheet, which makes the rate
    // comparable with the copy benchmark.
    st.SetBytesProcessed(st.iterations() * QFileInfo(chemin_sections()).size());
    st.counters["enregistrements_feuille"] = static_cast<double>(feuille.size());
}

bool flush(const QString& chemin) {
    // A read-only descriptor is enough: fsync flushes the file's data, even when it was written
    // through another descriptor.
    const int fd = ::open(QFile::encodeName(chemin).constData(), O_RDONLY);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

void BM_CopieDeuxFoisEtFlush(benchmark::State& st) {
    const QString source = chemin_sections();
    const QString a = source + ".bench_a";
    const QString b = source + ".bench_b";
    t_fonctions_procedures outils;
    for (auto _ : st) {
        // The tests stop at the first failure, so a file is flushed only after both copies have
        // succeeded.
        if (!outils.copie_fichier(source, a) || !outils.copie_fichier(source, b) || !flush(a) || !flush(b))
            st.SkipWithError("copy failed");
    }
    QFile::remove(a);
    QFile::remove(b);
    st.SetBytesProcessed(st.iterations() * QFileInfo(source).size());
}

} // namespace

// Real time, because waiting for the disk in fsync uses hardly any processor time.
BENCHMARK(BM_SauvegardeFeuille)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopieDeuxFoisEtFlush)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
