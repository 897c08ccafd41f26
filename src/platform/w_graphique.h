#pragma once
// The chart as a child window: it shows a Graphique, repaints when its data
// or settings change, takes the keyboard focus on a click, and carries a
// small command strip that the host shows or hides (ToolBar).
#include <QWidget>

#include "platform/graphique.h"

class QToolButton;

class TChartfx : public QWidget {
    Q_OBJECT
public:
    explicit TChartfx(QWidget* parent = nullptr);

    Graphique& graphique() { return graphique_; }
    const Graphique& graphique() const { return graphique_; }
    Graphique* operator->() { return &graphique_; }

    // The strip of commands, shown while ToolBar is true.
    QWidget* barre_outils() const { return barre_; }
    QToolButton* bouton_valeurs() const { return bouton_valeurs_; }
    static constexpr int kHauteurBarre = 24;

    // Where the chart is drawn in the widget: all of it, less the strip when shown.
    QRect zone_graphique() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void suit_modele();

    Graphique graphique_;
    QWidget* barre_ = nullptr;
    QToolButton* bouton_valeurs_ = nullptr;
};
