#pragma once
// Wires the removable-disk backup and restore into the main window.
class TFenetre_Principale;
void relie_amovible(TFenetre_Principale& f);
