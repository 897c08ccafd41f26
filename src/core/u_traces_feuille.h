#pragma once
// The GPS trace of a sheet (levesGPS/<road>_<sheet>.gps, a plain sequence
// of fixed-size points) as the sheet operations change it: completed to the
// sheet's ends when the sheet is saved, shifted when the sheet is renamed,
// split when it is cut in two. The point type is the GPS link's; it brings
// its own size, decoding and encoding, and x, y and distance fields.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/whole_file.h"
#include "core/u_section.h"
#include "platform/messages.h"
#include "platform/numbers.h"

// Text of the box shown when the sheet ends short of the GPS track.
inline QString message_fin_trace(float ecart) {
    return QStringLiteral("ERREUR différence entre fin feuille et fin enregistrement GPS") +
           num::general(static_cast<double>(ecart)) + QStringLiteral(" m");
}

// Reads every whole point of a trace; nullopt when it cannot be read. An
// absent file gives no point.
template <class Point>
std::optional<std::vector<Point>> lit_points_trace(const QString& chemin) {
    std::vector<Point> points;
    if (!QFileInfo::exists(chemin)) return points;
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray o = f.readAll();
    if (f.error() != QFileDevice::NoError) return std::nullopt;
    const qsizetype n = o.size() / Point::kSize;
    points.reserve(static_cast<size_t>(n));
    for (qsizetype i = 0; i < n; ++i)
        points.push_back(Point::decode(reinterpret_cast<const std::uint8_t*>(o.constData()) + i * Point::kSize));
    return points;
}

// Writes the points to a new file that replaces the trace only once whole.
template <class Point>
bool ecrit_points_trace(const QString& chemin, const Point* points, std::int64_t nombre) {
    QDir().mkpath(QFileInfo(chemin).absolutePath());
    QByteArray o(static_cast<qsizetype>(nombre * Point::kSize), '\0');
    for (std::int64_t i = 0; i < nombre; ++i) points[i].encode(reinterpret_cast<std::uint8_t*>(o.data()) + i * Point::kSize);
    return wholefile::write(chemin, o);
}

// The save's trace: point 1 becomes point 2 moved to the sheet start, a
// closing point (the last moved to the sheet end) is added, and points 1 to
// n + 1 are written. points is indexed from 1 like the track; nb_points grows
// by one. A sheet ending short of the track shows the difference. False when
// the trace file could not be written.
template <class Point>
bool complete_et_ecrit_trace(std::vector<Point>& points, std::int32_t& nb_points, const Tsection& premier,
                             const Tsection& dernier, const QString& chemin) {
    const std::int32_t n = nb_points;
    if (n < 2) return true;
    if (points.size() < static_cast<size_t>(n) + 2) points.resize(static_cast<size_t>(n) + 2);
    Point debut = points[2];
    debut.x = premier.x_debut;
    debut.y = premier.y_debut;
    debut.distance = premier.pk_debut * 1000.0f;
    points[1] = debut;
    Point fin = points[static_cast<size_t>(n)];
    fin.x = dernier.x_fin;
    fin.y = dernier.y_fin;
    fin.distance = dernier.pk_fin * 1000.0f;
    // The end in km, held in single precision, may come back a hair short
    // of its metre (1.009 km gives 1008.99994 m): a sheet ending on the
    // track's last metre ends there, with no short end told and no step back.
    const float derniere = points[static_cast<size_t>(n)].distance;
    if (fin.distance < derniere && derniere - fin.distance < 0.5f) fin.distance = derniere;
    points[static_cast<size_t>(n) + 1] = fin;
    const float ecart = fin.distance - derniere;
    if (fin.distance < derniere) msg::error(message_fin_trace(ecart));
    nb_points = n + 1;
    return ecrit_points_trace(chemin, points.data() + 1, nb_points);
}

// The rename's trace: the old trace shifted so that its first point lies at
// the new start, written to `nouvelle`. The old trace is left in place: the
// rename removes it only once sections.dat holds the renamed sheet. A missing
// trace is skipped.
template <class Point>
bool decale_trace(const QString& ancienne, const QString& nouvelle, double nouveau_debut_km) {
    if (!QFileInfo::exists(ancienne)) return true;
    auto points = lit_points_trace<Point>(ancienne);
    if (!points) return false;
    if (!points->empty()) {
        const float decalage = static_cast<float>(nouveau_debut_km * 1000.0) - points->front().distance;
        for (Point& p : *points) p.distance += decalage;
    }
    return ecrit_points_trace(nouvelle, points->data(), static_cast<std::int64_t>(points->size()));
}

// The cut's trace: points before the cut go to the .gpk, the others to the
// new sheet's trace, each part getting the junction point (the first point
// at or past the cut, moved to the second sheet's start). The old trace is
// left whole: the cut puts the .gpk over it only once sections.dat holds
// both sheets. A missing or empty trace gives two empty parts.
template <class Point>
bool coupe_trace(const QString& gps, const QString& gpk, const QString& gps_nouvelle, double coupure_km,
                 const Tsection& debut_seconde) {
    auto points = lit_points_trace<Point>(gps);
    if (!points) return false;
    std::vector<Point> avant, apres;
    bool jonction = false;
    for (const Point& p : *points) {
        if (!jonction && static_cast<double>(p.distance) / 1000.0 < coupure_km) {
            avant.push_back(p);
            continue;
        }
        if (!jonction) {
            Point j = p;
            j.x = debut_seconde.x_debut;
            j.y = debut_seconde.y_debut;
            j.distance = debut_seconde.pk_debut * 1000.0f;
            avant.push_back(j);
            apres.push_back(j);
            jonction = true;
        }
        apres.push_back(p);
    }
    if (!ecrit_points_trace(gpk, avant.data(), static_cast<std::int64_t>(avant.size()))) return false;
    return ecrit_points_trace(gps_nouvelle, apres.data(), static_cast<std::int64_t>(apres.size()));
}

// Puts a trace written aside (`de`) in the place of `vers` in one rename,
// replacing what was there.
inline bool remplace_trace(const QString& de, const QString& vers) {
    std::error_code e;
    std::filesystem::rename(QFile::encodeName(de).toStdString(), QFile::encodeName(vers).toStdString(), e);
    return !e;
}

// The trace operations of the sheet tools, given by the capture where the
// point type and the track live. The sheet window holds one and hands it to
// the operations; without one the traces are left alone.
class TracesFeuille {
public:
    virtual ~TracesFeuille() = default;
    // The sheet is being captured with the GPS (with or without the odometer).
    virtual bool capture_gps() const = 0;
    // Points of the captured track; below 2 the save writes no trace and
    // opens no rework (a track dropped by an early end keeps one point).
    virtual std::int32_t nb_points() const { return 0; }
    // Save: the captured track completed to the sheet's ends and written to
    // the trace file. False when the trace could not be written.
    virtual bool ecrit(const Tsection& premier, const Tsection& dernier, const QString& chemin) = 0;
    // Rename: the old trace rewritten under the new name, shifted to the new start.
    virtual bool decale(const QString& ancienne, const QString& nouvelle, double nouveau_debut_km) = 0;
    // Cut: the trace split at the cut, the first part keeping the old name.
    virtual bool coupe(const QString& gps, const QString& gpk, const QString& gps_nouvelle, double coupure_km,
                       const Tsection& debut_seconde) = 0;
};

// The rename and cut of traces made of `Point`s; no track of its own.
template <class Point>
class TracesDePoints : public TracesFeuille {
public:
    bool capture_gps() const override { return false; }
    bool ecrit(const Tsection&, const Tsection&, const QString&) override { return true; }
    bool decale(const QString& ancienne, const QString& nouvelle, double nouveau_debut_km) override {
        return decale_trace<Point>(ancienne, nouvelle, nouveau_debut_km);
    }
    bool coupe(const QString& gps, const QString& gpk, const QString& gps_nouvelle, double coupure_km,
               const Tsection& debut_seconde) override {
        return coupe_trace<Point>(gps, gpk, gps_nouvelle, coupure_km, debut_seconde);
    }
};
