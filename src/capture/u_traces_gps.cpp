/*
 * Lets the sheet tools work on the GPS track held by comm_gps, through one shared object; without
 * a device object the track counts zero points and a save succeeds without writing anything.
 */
#include "capture/u_traces_gps.h"

#include "capture/u_gps.h"
#include "capture/variables.h"
#include "core/u_traces_feuille.h"

namespace {

class TracesGps final : public TracesDePoints<Tpoint_gps> {
public:
    bool capture_gps() const override { return mode_gps_odometre || mode_gps_seul; }
    std::int32_t nb_points() const override { return comm_gps ? comm_gps->nb_points : 0; }
    bool ecrit(const Tsection& premier, const Tsection& dernier, const QString& chemin) override {
        if (!comm_gps) return true;
        return complete_et_ecrit_trace(comm_gps->points, comm_gps->nb_points, premier, dernier, chemin);
    }
};

} // namespace

TracesFeuille& traces_gps() {
    static TracesGps traces;
    return traces;
}
