#pragma once
// The online-map tool window, shown beside the query window: one button
// writes the page of the opened year and opens it in the web browser, the
// other copies the last page and its images into a save folder.
#include <QPointer>
#include <QWidget>

#include "outputs/u_carte_en_ligne.h"

class QToolBar;
class QToolButton;

class Tdialogue_outils_GE : public QWidget {
    Q_OBJECT
public:
    explicit Tdialogue_outils_GE(QWidget* parent = nullptr);

    QToolBar* ToolBar_GE = nullptr;
    QToolButton* ToolButton_fenetre_ge = nullptr;
    QToolButton* ToolButton_sauve_web = nullptr;

    // Top of the screen, 100 px left of its right edge.
    void FormCreate();
    void ToolButton_fenetre_geClick() { indice_Click(); }
    // Writes the page and its images, then opens the page.
    void indice_Click();
    void ToolButton_sauve_webClick();

    // What the legend window shows now (the images are drawn from it).
    static LegendePage legende_courante();

    Tpage_carte_en_ligne page;
};

inline QPointer<Tdialogue_outils_GE> dialogue_outils_GE;
