// orvel_demo FOLDER [SECTIONS [SEGMENTS]]: writes the demo application into
// FOLDER; with a section count, a large survey year for the benchmarks. A
// folder that holds anything and sizes past the generator's bounds are
// refused (exit status 2) before anything is written.
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

#include "maps/u_demo.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2 || args.size() > 4) {
        std::fprintf(stderr, "usage: orvel_demo DOSSIER [SECTIONS [SEGMENTS]]\n");
        return 2;
    }
    ParametresDemo p;
    bool ok = true;
    if (args.size() >= 3) p.nb_sections = args[2].toLongLong(&ok);
    if (ok && args.size() >= 4) p.nb_segments = args[3].toLongLong(&ok);
    if (!ok) {
        std::fprintf(stderr, "orvel_demo: nombre invalide\n");
        return 2;
    }
    for (const QString& refus : {refus_parametres_demo(p), refus_dossier_demo(args[1])}) {
        if (refus.isEmpty()) continue;
        std::fprintf(stderr, "orvel_demo: %s\n", qPrintable(refus));
        return 2;
    }
    QString erreur;
    if (!ecrit_application_demo(args[1], p, &erreur)) {
        std::fprintf(stderr, "orvel_demo: %s\n", qPrintable(erreur));
        return 1;
    }
    std::printf("%s\n", qPrintable(kTitreDemo));
    return 0;
}
