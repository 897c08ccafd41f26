#pragma once
// The class-button panel reached from the main window's menu and from the
// sheet strip's panel buttons, and the consultation of a record picked on
// the query map.
class TFenetre_Principale;
void relie_tablette(TFenetre_Principale& f);
