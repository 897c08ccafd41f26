#pragma once
#include <QWidget>

namespace fenetres {

// Maximises a window. Without a window manager a maximised state is only a
// wish, so the window also takes the screen's working area itself.
void maximise(QWidget* w);

} // namespace fenetres
