#pragma once
#include <QWidget>


namespace fenetres {

// Maximises a window. Without a window manager a maximised state is only a
// wish, so the window also takes the screen's working area itself.
void maximise(QWidget* w);

// The grey 35-pixel toolbar strip of the program's windows, with its row
// layout (margins and spacing as given).
QWidget* barre_outils_grise(QWidget* parent, int marge, int espacement);

} // namespace fenetres
