#pragma once
class TFenetre_Principale;

// "Co&mmunes" and "&Voies" of the main window: the label editor over the
// zoom map in text mode, and the maps brought back when it closes.
void relie_habillage(TFenetre_Principale& f);
