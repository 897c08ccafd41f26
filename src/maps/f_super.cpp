#include "maps/f_super.h"

Tfenetre_super_zoom::Tfenetre_super_zoom(QWidget* parent) : FenetreDurable(parent) {
    setWindowTitle("Zoom carte");
}
