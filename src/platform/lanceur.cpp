/*
 * Starts other programs, either detached or watched for an early failure. Both entry points first
 * hand the launch to the Starter set by install, if there is one, and then nothing is watched.
 * Otherwise demarre_surveille spawns a direct child and a timer polls for its end, which needs a
 * running event loop. echec is called only when the child stops within delai_ms, by a signal or
 * with a nonzero exit code.
 */
#include "platform/lanceur.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace lanceur {
namespace {
Starter& courant() {
    static Starter s;
    return s;
}

// The program's end is read with waitpid, polled from a timer: quickly while
// it is watched, then slowly until it ends so that it leaves no zombie.
void surveille(pid_t pid, Echec echec, int delai_ms) {
    auto* minuterie = new QTimer(QCoreApplication::instance());
    auto depuis = std::make_shared<QElapsedTimer>();
    depuis->start();
    minuterie->setInterval(50);
    QObject::connect(minuterie, &QTimer::timeout, minuterie, [=] {
        int etat = 0;
        const pid_t r = waitpid(pid, &etat, WNOHANG);
        // Zero means the child is still running. Once delai_ms has passed, the poll slows from 50
        // ms to one second.
        if (r == 0) {
            if (depuis->elapsed() > delai_ms) minuterie->setInterval(1000);
            return;
        }
        minuterie->stop();
        minuterie->deleteLater();
        const qint64 duree = depuis->elapsed();
        // etat is meaningful only when waitpid returned the child's pid. An end after the delay is
        // collected but not reported.
        if (r != pid || duree > delai_ms || !echec) return;
        // Rounded to the nearest second: 2600 ms gives 3 s.
        const QString quand = duree <= 2000 ? QStringLiteral("aussitôt")
                                            : QStringLiteral("au bout de %1 s").arg((duree + 500) / 1000);
        if (WIFSIGNALED(etat))
            echec(QStringLiteral("il s'est arrêté %1 (signal %2)").arg(quand).arg(WTERMSIG(etat)));
        else if (WIFEXITED(etat) && WEXITSTATUS(etat) != 0)
            echec(QStringLiteral("il s'est arrêté %1 (code de sortie %2)").arg(quand).arg(WEXITSTATUS(etat)));
    });
    minuterie->start();
}

} // namespace

bool demarre(const QString& programme, const QStringList& arguments) {
    if (courant()) return courant()(programme, arguments);
    if (programme.isEmpty()) return false;
    return QProcess::startDetached(programme, arguments);
}

bool demarre_surveille(const QString& programme, const QStringList& arguments, Echec echec, QString* raison, int delai_ms) {
    if (courant()) {
        if (courant()(programme, arguments)) return true;
        if (raison) *raison = QStringLiteral("il n'a pas pu être démarré");
        return false;
    }
    if (programme.isEmpty()) {
        if (raison) *raison = QStringLiteral("aucun programme");
        return false;
    }
    std::vector<std::string> textes;
    textes.push_back(QFile::encodeName(programme).toStdString());
    for (const QString& a : arguments) textes.push_back(QFile::encodeName(a).toStdString());
    // Pointers are taken only once textes is complete, because a growing vector moves its strings.
    std::vector<char*> argv;
    for (std::string& t : textes) argv.push_back(t.data());
    argv.push_back(nullptr);

    // A session of its own: a signal sent to Orvel's terminal does not reach it.
    posix_spawnattr_t attributs;
    posix_spawnattr_init(&attributs);
    posix_spawnattr_setflags(&attributs, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    // posix_spawn returns the error number itself, and takes argv[0] as a path without searching
    // PATH.
    const int erreur = posix_spawn(&pid, argv[0], nullptr, &attributs, argv.data(), environ);
    posix_spawnattr_destroy(&attributs);
    if (erreur != 0) {
        if (raison) *raison = QStringLiteral("il n'a pas pu être démarré (%1)").arg(QString::fromLocal8Bit(std::strerror(erreur)));
        return false;
    }
    surveille(pid, std::move(echec), delai_ms);
    return true;
}

Starter install(Starter s) {
    // The previous Starter is returned so that the caller can put it back.
    Starter precedent = courant();
    courant() = std::move(s);
    return precedent;
}

} // namespace lanceur
