#pragma once
// Wiring of the online-map tool window and of the MapInfo export.
class TFenetre_Principale;

void relie_carte_en_ligne(TFenetre_Principale& f);
