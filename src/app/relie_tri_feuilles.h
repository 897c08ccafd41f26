#pragma once
// Wires the recording window's "Ordonner les feuilles ..." to the sheet
// order dialog, its sheet colouring on the zoom map, and the reload of the
// maps after its save.
class Tfenetre_saisie;
class Tfenetre_super_zoom;
void relie_tri_feuilles(Tfenetre_saisie* saisie, Tfenetre_super_zoom* zoom);
