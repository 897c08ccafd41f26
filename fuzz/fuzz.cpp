#include "fuzz.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

namespace fuzz {

QString dossier() {
    // Kept for the whole run; libFuzzer runs millions of inputs in one process.
    static const std::unique_ptr<QTemporaryDir> d = [] {
        // In memory when it can: the writers flush every file to the disk.
        QString base = QString::fromLocal8Bit(qgetenv("ORVEL_FUZZ_TMP"));
        if (base.isEmpty()) base = QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        auto t = std::make_unique<QTemporaryDir>(base + "/orvel-fuzz-XXXXXX");
        if (!t->isValid()) {
            std::fprintf(stderr, "no scratch folder\n");
            std::abort();
        }
        return t;
    }();
    return d->path();
}

QString ecrit(const QString& nom, const QByteArray& contenu) {
    const QString chemin = dossier() + "/" + nom;
    QDir().mkpath(QFileInfo(chemin).path());
    QFile f(chemin);
    FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(f.write(contenu) == contenu.size());
    return chemin;
}

QByteArray lit(const QString& chemin) {
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

} // namespace fuzz
