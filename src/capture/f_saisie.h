#pragma once
// The recording window: capture modes, the polling loop and the live diagram.
#include "core/w_fenetre_durable.h"

class Tfenetre_saisie : public FenetreDurable {
    Q_OBJECT
public:
    explicit Tfenetre_saisie(QWidget* parent = nullptr);
};

inline Tfenetre_saisie* fenetre_saisie = nullptr;
