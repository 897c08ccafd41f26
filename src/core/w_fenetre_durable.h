#pragma once
// Base of the long-lived windows (query, recording, zoom): until "Quitter"
// has set etat_sortie to 2 they refuse to close; afterwards they are freed
// when closed.
#include <QCloseEvent>
#include <QWidget>

#include "core/variables.h"

class FenetreDurable : public QWidget {
public:
    explicit FenetreDurable(QWidget* parent = nullptr) : QWidget(parent, Qt::Window) {}

protected:
    // A window with a state of its own (the zoom window's quit button) says
    // here whether it may close before "Quitter".
    virtual bool fermeture_permise() const { return false; }

    void closeEvent(QCloseEvent* e) override {
        if (etat_sortie == 2) {
            setAttribute(Qt::WA_DeleteOnClose);
            e->accept();
        } else if (fermeture_permise()) {
            e->accept();
        } else {
            e->ignore();
        }
    }
};
