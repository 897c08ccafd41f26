#include "maps/f_requet.h"

#include <QVBoxLayout>

Tfenetre_requetes::Tfenetre_requetes(QWidget* parent) : FenetreDurable(parent) {
    setWindowTitle(QString::fromUtf8("Requêtes"));
    auto* l = new QVBoxLayout(this);
    barre_outils = new QWidget(this);
    barre_outils->setObjectName("barre_outils");
    l->addWidget(barre_outils);
    l->addStretch(1);
}
