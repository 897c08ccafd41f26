// orvel_demo FOLDER [SECTIONS [SEGMENTS]]: writes the demo application into
// FOLDER; with a section count, a large survey year for the benchmarks. A
// folder that holds anything and sizes past the generator's bounds are
// refused (exit status 2) before anything is written. "--help" or "-h"
// prints the usage; any other argument that begins with "-" is an unknown
// option, never a folder name, so a mistyped option writes nothing.
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

#include "maps/u_demo.h"

namespace {

void usage(std::FILE* vers) {
    std::fprintf(vers,
                 "usage : orvel_demo DOSSIER [SECTIONS [SEGMENTS]]\n"
                 "Écrit l'application de démonstration « %s » dans DOSSIER, absent ou vide.\n"
                 "  SECTIONS  nombre de sections de l'année générée (jusqu'à %lld), pour les mesures de vitesse\n"
                 "  SEGMENTS  nombre de segments des couches de fond (jusqu'à %lld)\n"
                 "  -h, --help  affiche cette aide\n"
                 "Un dossier dont le nom commence par « - » s'écrit ./-nom.\n",
                 qPrintable(kTitreDemo), static_cast<long long>(kMaxiSectionsDemo),
                 static_cast<long long>(kMaxiSegmentsDemo));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    for (const QString& a : args)
        if (a == "--help" || a == "-h") {
            usage(stdout);
            return 0;
        }
    for (qsizetype i = 0; i < args.size(); ++i) {
        // A negative count is refused below as a count; only the folder's
        // place and what is no number are taken for options.
        bool nombre = false;
        args[i].toLongLong(&nombre);
        if (args[i].startsWith('-') && (i == 0 || !nombre)) {
            std::fprintf(stderr, "orvel_demo: option inconnue : %s\n", qPrintable(args[i]));
            usage(stderr);
            return 2;
        }
    }
    if (args.isEmpty() || args.size() > 3) {
        usage(stderr);
        return 2;
    }
    ParametresDemo p;
    bool ok = true;
    if (args.size() >= 2) p.nb_sections = args[1].toLongLong(&ok);
    if (ok && args.size() >= 3) p.nb_segments = args[2].toLongLong(&ok);
    if (!ok) {
        std::fprintf(stderr, "orvel_demo: nombre invalide\n");
        return 2;
    }
    for (const QString& refus : {refus_parametres_demo(p), refus_dossier_demo(args[0])}) {
        if (refus.isEmpty()) continue;
        std::fprintf(stderr, "orvel_demo: %s\n", qPrintable(refus));
        return 2;
    }
    QString erreur;
    if (!ecrit_application_demo(args[0], p, &erreur)) {
        std::fprintf(stderr, "orvel_demo: %s\n", qPrintable(erreur));
        return 1;
    }
    std::printf("%s\n", qPrintable(kTitreDemo));
    return 0;
}
