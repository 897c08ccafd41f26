#include "capture/f_saisie.h"

Tfenetre_saisie::Tfenetre_saisie(QWidget* parent) : FenetreDurable(parent) {
    setWindowTitle("Saisie");
}
