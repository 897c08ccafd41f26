#pragma once
// The demo application: a complete, deterministic application folder (a
// corner of the Gard in UTM zone 31) for a first start, and, with a section
// count, large survey years for the benchmarks of the loaders.
#include <QString>
#include <cstdint>

struct ParametresDemo {
    std::int64_t nb_sections = 0;  // 0: the small demo (a few roads of several sheets)
    std::int64_t nb_segments = -1; // background segments of a large year; -1: four per section
    int annee = 0;                 // survey year; 0: the clock's year, so it is the capture year
    bool traces = true;            // GPS traces in levesGPS (left out of large years)
};

// Title of the demo application: its section in configur.ini and its name in Orvel.ini.
inline const QString kTitreDemo = QStringLiteral("Routes du Gard");

// Writes the application into dossier (created when missing). Returns false
// with a French message in erreur when a file cannot be written.
bool ecrit_application_demo(const QString& dossier, const ParametresDemo& p, QString* erreur = nullptr);
