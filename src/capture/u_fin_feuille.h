#pragma once
// What the operator is told when a new sheet reaches the last of the
// records it was prepared with: why the recording stops there, before the
// save question, and how to go on along the road.
#include <QString>

#include "core/u_section.h"

// A new sheet prepared from the start of `premier` to the end of `dernier`
// (its first and last records) whose recording stops at `arret_km` (the
// saved sheet ends there, at most at the prepared end).
QString raison_fin_nouvelle_feuille(const Tsection& premier, const Tsection& dernier, double arret_km);
