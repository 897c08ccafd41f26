#pragma once
// Wires the sheet store's trace operations (save, rename, cut) to the GPS
// track and its 17-byte points.
void branche_traces_gps();
