#pragma once
// The program's two custom screen cursors: 1 is the pointer of many lists
// and pictures, 2 the pointer of the zoom map while labels are placed.
#include <QCursor>

void charge_curseurs();
QCursor curseur_ecran(int numero);
