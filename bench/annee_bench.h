#pragma once
// The generated survey years the benchmarks load: one application per size,
// written once into the temporary folder and kept between runs.
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <cstdint>
#include <map>

#include "core/variables.h"
#include "maps/u_demo.h"

inline constexpr int kAnneeBench = 2030;
inline constexpr std::int64_t kSegmentsBench = 1000000;

inline QString application_bench(std::int64_t sections) {
    static std::map<std::int64_t, QString> faites;
    auto it = faites.find(sections);
    if (it != faites.end()) return it->second;
    const QString dossier = QDir::tempPath() + "/orvel_bench_" + QString::number(sections);
    if (!QFileInfo::exists(dossier + "/" + QString::number(kAnneeBench) + "/sections.dat")) {
        ParametresDemo p;
        p.nb_sections = sections;
        p.nb_segments = kSegmentsBench;
        p.annee = kAnneeBench;
        ecrit_application_demo(dossier, p);
    }
    faites[sections] = dossier;
    return dossier;
}

// Points the shared variables at the generated year of that size (the
// demo's frame: its limits and divisor).
inline void choisit_annee_bench(std::int64_t sections) {
    repertoire_application = application_bench(sections) + "/";
    annee_ouverte = QString::number(kAnneeBench);
    limite_x = 595000;
    limite_y = 4885000;
    divide = 46;
}
