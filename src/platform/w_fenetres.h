#pragma once
#include <QRect>
#include <QWidget>
#include <vector>


namespace fenetres {

// Maximises a window. Without a window manager a maximised state is only a
// wish, so the window also takes the screen's working area itself.
void maximise(QWidget* w);

// The grey 35-pixel toolbar strip of the program's windows, with its row
// layout (margins and spacing as given).
QWidget* barre_outils_grise(QWidget* parent, int marge, int espacement);

// Puts a window about to be shown in front of all of the program's windows,
// the stay-on-top ones included: a box, a modal dialog.
void devant(QWidget* w);

// Screen rectangles of the buttons the user can see on the program's shown
// windows that another window may cover (not the modal ones, always in
// front), but those of `sauf`.
std::vector<QRect> boutons_montres(const QWidget* sauf);

// The program-wide rules of its windows, for the whole run:
// - a modal window (a dialog run with exec(), a file chooser) opens in front
//   of the program's stay-on-top windows (a docked map, a button panel), as
//   a window manager keeps a plain window under them whatever its parent;
// - a label shows its text as it is, never as markup: labels show names and
//   paths read from files and disks;
// - a file dialog drawn by Qt shows the dates, sizes and kinds of its files
//   in French (TextesFichiers, platform/w_fichiers.h).
void installe_regles();

} // namespace fenetres
