// Lists the sheets of a sections.dat (road/number, record count, start and
// end PK) and checks the file's order with the program's own checker. Bytes
// after the last whole record are reported as such. The exit status is 1
// when the order is broken, 2 when the file cannot be read, 3 when the
// records are in order but the file ends with part of a record.
#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <string>

#include "core/u_ordre_sections.h"
#include "platform/numbers.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: orvel_sections <sections.dat>\n");
        return 2;
    }
    QFile f(QString::fromLocal8Bit(argv[1]));
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    const QByteArray contenu = f.readAll();
    const auto sections = decode_sections(contenu);
    std::string cle;
    size_t debut = 0;
    auto ecrit = [&](size_t fin) {
        if (cle.empty()) return;
        std::printf("%-14s %5zu  %s .. %s km\n", cle.c_str(), fin - debut,
                    num::fixed(sections[debut].pk_debut, 3).toStdString().c_str(),
                    num::fixed(sections[fin - 1].pk_fin, 3).toStdString().c_str());
    };
    for (size_t i = 0; i < sections.size(); ++i) {
        const std::string k = std::string(sections[i].voie.view()) + "/" + std::string(sections[i].numero_feuille.view());
        if (k != cle) {
            ecrit(i);
            cle = k;
            debut = i;
        }
    }
    ecrit(sections.size());
    const auto defauts = verifie_ordre_sections(sections);
    for (const auto& d : defauts) std::printf("ORDER: record %lld: %s\n", static_cast<long long>(d.enregistrement), d.raison.toUtf8().constData());
    const long long reste = contenu.size() % Tsection::kSize;
    std::printf("%zu records, order %s\n", sections.size(), defauts.empty() ? "ok" : "BROKEN");
    if (reste != 0)
        std::printf("TRAILING: %lld bytes after the last whole record (from byte %lld) are not a record; "
                    "the program drops them at its next rewrite of the file\n",
                    reste, static_cast<long long>(contenu.size() - reste));
    if (!defauts.empty()) return 1;
    return reste != 0 ? 3 : 0;
}
