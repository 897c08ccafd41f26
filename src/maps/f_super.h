#pragma once
// The zoom map window: the surveyor's working view of the map.
#include "core/w_fenetre_durable.h"

class Tfenetre_super_zoom : public FenetreDurable {
    Q_OBJECT
public:
    explicit Tfenetre_super_zoom(QWidget* parent = nullptr);
    int mode_zoom = 0;
};

inline Tfenetre_super_zoom* fenetre_super_zoom = nullptr;
