#pragma once
// The sheet tools' trace operations (save, rename, cut) on the GPS track
// and its 17-byte points.
class TracesFeuille;

// The one object: the save completes the GPS link's track while a GPS mode
// is chosen.
TracesFeuille& traces_gps();
