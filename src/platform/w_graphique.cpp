/*
 * Draws a chart in a widget, under an optional command strip. The chart object holds the state:
 * the strip's button writes into it, and its change callback runs suit_modele, which brings strip
 * and button back in line and asks for a repaint.
 */
#include "platform/w_graphique.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

TChartfx::TChartfx(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background before a paint, so each paint has to cover its whole
    // area.
    setAttribute(Qt::WA_OpaquePaintEvent);
    barre_ = new QWidget(this);
    barre_->setAutoFillBackground(true);
    QPalette pal = barre_->palette();
    pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    barre_->setPalette(pal);
    auto* l = new QHBoxLayout(barre_);
    l->setContentsMargins(2, 1, 2, 1);
    l->setSpacing(2);
    bouton_valeurs_ = new QToolButton(barre_);
    bouton_valeurs_->setText(QStringLiteral("123"));
    bouton_valeurs_->setToolTip(QStringLiteral("Valeurs sur les barres"));
    bouton_valeurs_->setCheckable(true);
    bouton_valeurs_->setChecked(graphique_.valeursVisibles());
    bouton_valeurs_->setFixedHeight(kHauteurBarre - 2);
    l->addWidget(bouton_valeurs_);
    l->addStretch(1);
    barre_->hide();
    connect(bouton_valeurs_, &QToolButton::toggled, this, [this](bool v) { graphique_.setValeursVisibles(v); });
    graphique_.changement = [this] { suit_modele(); };
}

QRect TChartfx::zone_graphique() const {
    if (!graphique_.ToolBar()) return rect();
    // With the strip shown, a 300 x 200 widget leaves 300 x 176 below it.
    return rect().adjusted(0, kHauteurBarre, 0, 0);
}

void TChartfx::suit_modele() {
    // isVisibleTo tells the strip's own state even while this widget is hidden, when isVisible
    // would be false.
    if (barre_->isVisibleTo(this) != graphique_.ToolBar()) {
        barre_->setGeometry(0, 0, width(), kHauteurBarre);
        barre_->setVisible(graphique_.ToolBar());
    }
    // setChecked fires toggled, which writes into the chart again; comparing first stops the round
    // trip once both agree.
    if (bouton_valeurs_->isChecked() != graphique_.valeursVisibles()) bouton_valeurs_->setChecked(graphique_.valeursVisibles());
    update();
}

void TChartfx::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    graphique_.setTaille(size());
    barre_->setGeometry(0, 0, width(), kHauteurBarre);
}

void TChartfx::paintEvent(QPaintEvent*) {
    QPainter p(this);
    graphique_.paint(p, zone_graphique());
}
