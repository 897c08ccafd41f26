#pragma once
// The online-map tool window, shown beside the query window: one button
// writes the page of the opened year and opens it in the web browser, the
// other copies the last page and its images into a save folder.
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>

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
    // The same on the screen `ecran` (screen coordinates).
    void place_sur(const QRect& ecran);
    void ToolButton_fenetre_geClick() { indice_Click(); }
    // Writes the page and its images, then opens the page.
    void indice_Click();
    void ToolButton_sauve_webClick();

    // Where the page takes what the legend window shows (its images are
    // drawn from it) and the application title, asked while `contexte`
    // lives; none: an empty legend and no title.
    void lit_legende_par(QObject* contexte, std::function<LegendePage()> legende, std::function<QString()> titre);
    LegendePage legende_courante() const;
    QString titre_courant() const;

    Tpage_carte_en_ligne page;

private:
    QPointer<QObject> contexte_legende_;
    std::function<LegendePage()> legende_;
    std::function<QString()> titre_;
};

inline QPointer<Tdialogue_outils_GE> dialogue_outils_GE;
