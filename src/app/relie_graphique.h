#pragma once
// The "Statistiques" window and the query window: created when the main
// window opens the query window, filled after each query, shown by
// "Graph.", released when the query window closes.
class TFenetre_Principale;

void relie_graphique(TFenetre_Principale& f);
