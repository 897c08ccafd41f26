#pragma once
// The map rework: the main window's three "Reprise Cartographie" entries,
// and the automatic rework that a sheet save opens after a GPS capture.
class TFenetre_Principale;

void relie_reprise(TFenetre_Principale& f);
