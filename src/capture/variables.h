#pragma once
// Shared state of the field capture: the distance of the recording, the
// last GPS position, the device objects and the capture mode.
#include <QString>
#include <cstdint>

class Tcomm_dm5e;
class tcomm_gps;

// Distance of the recording in metres, as text: written by the odometer
// frames, or by the GPS fixes in the GPS-only mode, and by the start of a
// recording. Read by everything that follows the vehicle.
inline QString distance_courante = QStringLiteral("00000");

// The device objects; nullptr while no capture mode uses the device.
inline Tcomm_dm5e* comm_dm5e = nullptr;
inline tcomm_gps* comm_gps = nullptr;

// Last GPS position in UTM metres (northing negated in the south) and altitude.
inline std::int32_t x_gps = 0;
inline std::int32_t y_gps = 0;
inline std::int32_t altitude_gps = 0;
// The track is being recorded.
inline bool enregistrement_gps = false;
// Distance measured from the fixes in the GPS-only mode, metres.
inline double distance_gps = 0;
// Fix of the previous distance step in the GPS-only mode; 0 means none.
inline std::int32_t x_gps_precedent = 0;
inline std::int32_t y_gps_precedent = 0;
inline QString texte_distance_gps;

// Capture mode of the recording window; exactly one is true.
inline bool mode_gps_odometre = false;
inline bool mode_gps_seul = false;
inline bool mode_odometre_seul = false;
inline bool mode_manuel = true;
inline bool mode_consultation = false;
// Set when the recording last moved forward to a new section, whose classes
// are then carried over from the previous one.
inline bool report_classes = false;

