#pragma once
// Wires the main window's "&Table des PR par feuille" to the PR table dialog.
class TFenetre_Principale;
void relie_table_pr(TFenetre_Principale& f);
