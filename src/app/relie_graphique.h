#pragma once
// The "Statistiques" window and the query window: created when the main
// window opens the query window, filled after each query, shown by
// "Graph.", released when the query window closes.
class TFenetre_Principale;

// Call once the main window's actions and the query window's hooks are set.
void relie_graphique(TFenetre_Principale& f);
