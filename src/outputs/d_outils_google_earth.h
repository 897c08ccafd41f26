#pragma once
// The online-map tool window, shown beside the query window.
#include <QPointer>
#include <QWidget>

class Tdialogue_outils_GE : public QWidget {
    Q_OBJECT
public:
    explicit Tdialogue_outils_GE(QWidget* parent = nullptr);
};

inline QPointer<Tdialogue_outils_GE> dialogue_outils_GE;
