// Speed of the WGS84/UTM conversions beside GeographicLib's transverse
// Mercator on the same points.
#include <benchmark/benchmark.h>

#include <GeographicLib/TransverseMercator.hpp>
#include <cstdint>
#include <vector>

#include "core/u_coord.h"

namespace {

// Measures four conversions, forward and reverse for each library, over one shared list of 4096
// points. The list is built on the first call of points, which each benchmark makes before its
// loop, so building it is not timed. Each reverse benchmark starts from the coordinates its own
// library's forward conversion produced. One iteration converts the whole list, and the item count
// turns that into conversions per second.
struct Point {
    double lat, lon;
    std::int32_t zone;
    double est, nord; // our northing convention
    double x, y;      // GeographicLib's, before the false origins
};

const std::vector<Point>& points() {
    static const std::vector<Point> liste = [] {
        std::vector<Point> v;
        std::uint64_t etat = 12345;
        const auto tirage = [&etat] {
            // A linear congruential generator that relies on unsigned arithmetic wrapping at 64
            // bits. With its fixed start value the points are the same in each run.
            etat = etat * 6364136223846793005ULL + 1442695040888963407ULL;
            // Keeps the top 53 bits, as many as a double holds exactly, and scales them by 2^-53:
            // the result is at least 0 and always below 1.
            return static_cast<double>(etat >> 11) * 0x1.0p-53;
        };
        const GeographicLib::TransverseMercator& tm = GeographicLib::TransverseMercator::UTM();
        for (int i = 0; i < 4096; ++i) {
            Point p{};
            // Zones run from 1 to 60 and start again: i = 59 gives 60, i = 60 gives 1.
            p.zone = i % 60 + 1;
            p.lat = -80 + 164 * tirage();
            // Keeps the point inside its zone, which is 6 degrees wide. For zone 31 a draw of 0
            // gives longitude 0 and a draw of 0.5 gives 3, the central meridian that 6 * 31 - 183
            // yields below.
            p.lon = 6.0 * p.zone - 186 + 6 * tirage();
            tm.Forward(6.0 * p.zone - 183, p.lat, p.lon, p.x, p.y);
            TCoord_UTM utm;
            latlon_vers_utm(TCoord_geo{p.lat, p.lon, 0}, utm);
            p.est = utm.x;
            p.nord = utm.y;
            v.push_back(p);
        }
        return v;
    }();
    return liste;
}

void BM_latlon_vers_utm(benchmark::State& state) {
    const auto& v = points();
    TCoord_UTM utm;
    for (auto _ : state) {
        for (const Point& p : v) {
            latlon_vers_utm(TCoord_geo{p.lat, p.lon, 0}, utm);
            benchmark::DoNotOptimize(utm);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(v.size()));
}
BENCHMARK(BM_latlon_vers_utm);

void BM_utm_vers_latlon(benchmark::State& state) {
    const auto& v = points();
    TCoord_geo geo;
    for (auto _ : state) {
        for (const Point& p : v) {
            TCoord_UTM utm;
            utm.x = p.est;
            utm.y = p.nord;
            // Easting and northing repeat from zone to zone, so the reverse conversion needs the
            // zone number as well.
            utm.fuseau = p.zone;
            utm_vers_latlon(utm, geo);
            benchmark::DoNotOptimize(geo);
        }
    }
    // 100 iterations count as 409,600 conversions.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(v.size()));
}
BENCHMARK(BM_utm_vers_latlon);

void BM_GeographicLib_Forward(benchmark::State& state) {
    const auto& v = points();
    const GeographicLib::TransverseMercator& tm = GeographicLib::TransverseMercator::UTM();
    for (auto _ : state) {
        for (const Point& p : v) {
            double x, y;
            tm.Forward(6.0 * p.zone - 183, p.lat, p.lon, x, y);
            // Both results are marked as used, or the compiler could drop the work behind them.
            benchmark::DoNotOptimize(x);
            benchmark::DoNotOptimize(y);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(v.size()));
}
BENCHMARK(BM_GeographicLib_Forward);

void BM_GeographicLib_Reverse(benchmark::State& state) {
    const auto& v = points();
    const GeographicLib::TransverseMercator& tm = GeographicLib::TransverseMercator::UTM();
    for (auto _ : state) {
        for (const Point& p : v) {
            double lat, lon;
            // Takes x and y without false origins, as Forward returned them; est and nord follow
            // the other convention and do not fit here.
            tm.Reverse(6.0 * p.zone - 183, p.x, p.y, lat, lon);
            benchmark::DoNotOptimize(lat);
            benchmark::DoNotOptimize(lon);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(v.size()));
}
BENCHMARK(BM_GeographicLib_Reverse);

} // namespace

BENCHMARK_MAIN();
