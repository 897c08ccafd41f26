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

// Largest sizes of a generated year: past them the files would not fit in
// memory while they are built (about 140 MB of sections, 180 MB of segments).
constexpr std::int64_t kMaxiSectionsDemo = 1000000;
constexpr std::int64_t kMaxiSegmentsDemo = 10000000;

// Refusal of the sizes (a French message), empty when they can be built.
QString refus_parametres_demo(const ParametresDemo& p);
// Refusal of a folder that exists and holds anything: a new application is
// never written over files that would be left mixed with it.
QString refus_dossier_demo(const QString& dossier);

// Writes the application into dossier (created when missing). Returns false
// with a French message in erreur when a file cannot be written or the sizes
// are refused.
bool ecrit_application_demo(const QString& dossier, const ParametresDemo& p, QString* erreur = nullptr);
