#pragma once
// The query window: the map of all roads, its toolbar and the queries.
#include "core/w_fenetre_durable.h"

class Tfenetre_requetes : public FenetreDurable {
    Q_OBJECT
public:
    explicit Tfenetre_requetes(QWidget* parent = nullptr);
    QWidget* barre_outils = nullptr;
};

inline Tfenetre_requetes* fenetre_requetes = nullptr;
