#include "outputs/d_outils_google_earth.h"

Tdialogue_outils_GE::Tdialogue_outils_GE(QWidget* parent) : QWidget(parent, Qt::Tool) {
    setWindowTitle("Carte en ligne");
}
