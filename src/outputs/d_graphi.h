#pragma once
// The "Statistiques" window: the chart of the class totals of the last
// query in the class colours, with a movable legend, the characteristic,
// the year, the situation and road filters, the date and the grand total.
// It is also a page of the printed layout, so its components keep fixed
// places and sizes.
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>

#include "maps/u_couleurs.h"
#include "outputs/u_graphi.h"

class QLabel;
class QMenu;
class QAction;
class QToolButton;
class QPushButton;
class TChartfx;

// An owner-drawn list of lines: each line in its own colour, written at the
// top-left corner of its item on the list's background.
class ListeLegende : public QWidget {
    Q_OBJECT
public:
    explicit ListeLegende(QWidget* parent = nullptr);
    void setLignes(const QStringList& lignes);
    const QStringList& lignes() const { return lignes_; }
    void setHauteurItem(int h);
    int hauteurItem() const { return hauteur_item_; }
    // Colour of line i; none keeps the list's text colour.
    std::function<std::optional<TColor>(int)> couleur_ligne;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QStringList lignes_;
    int hauteur_item_ = 16;
};

class Tdialogue_graphique : public QDialog {
    Q_OBJECT
public:
    explicit Tdialogue_graphique(QWidget* parent = nullptr);
    ~Tdialogue_graphique() override;

    static constexpr int kLargeur = 634;
    static constexpr int kHauteur = 448;

    // Refills the window after a query from what the legend shows of it
    // and the query state.
    void complete_Graphique(const SourceGraphique& legende);

    void bouton_optionsClick();
    void bouton_taille_legendeClick();
    void LabelMouseDown(QLabel* label);
    void MenuItem_FontesClick();
    void MenuItem_couleur_fondClick();
    void PANEL_LEGENDEMouseDown(int x, int y);
    void PANEL_LEGENDEMouseMove(int x, int y);
    void PANEL_LEGENDEMouseUp(int x, int y);
    // Clamps the legend panel inside the window and repaints the chart.
    void fin_deplacement();
    // On a left-button release while the chart has the focus, the legend
    // comes back in front of it; the event always goes on.
    void AppMessage(QEvent* e);

    QLabel* label_date = nullptr;
    QLabel* Label_caracteristique = nullptr;
    QLabel* Label_annee = nullptr;
    QLabel* Label_situation = nullptr;
    QLabel* label_nom_voie = nullptr;
    QLabel* label_voie = nullptr;
    QLabel* Label_total = nullptr;
    QWidget* Shape1 = nullptr;
    QWidget* Shape2 = nullptr;
    QWidget* Shape3 = nullptr;
    TChartfx* mon_Chart = nullptr;
    QWidget* PANEL_LEGENDE = nullptr;
    ListeLegende* ListBox_legende = nullptr;
    ListeLegende* ListBox_legende2 = nullptr;
    QToolButton* bouton_options = nullptr;
    QToolButton* bouton_taille_legende = nullptr;
    QPushButton* Bouton_apercu = nullptr;
    QPushButton* bouton_quitter = nullptr;
    QMenu* PopupMenu_options = nullptr;
    QAction* MenuItem_Fontes = nullptr;
    QAction* MenuItem_couleur_fond = nullptr;

    QLabel* label_clique = nullptr;
    bool deplacement_legende = false;
    int x_depart = 0;
    int y_depart = 0;
    int mode_precedent = -1;
    int largeur_legende = 0;
    int largeur_legende2 = 0;
    int nb_lignes_legende = 0;

    // Whether the window's message hook is in place (while it is active).
    bool filtre_installe() const { return filtre_installe_; }

signals:
    // "Aperçu impression": the query window's print preview.
    void apercu_demande();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    QLabel* cree_label(int gauche, int haut, const QFont& fonte, const QColor& couleur, const QString& texte = {});
    void installe_filtre(bool oui);

    QObject* filtre_application_ = nullptr;
    bool filtre_installe_ = false;
};

inline QPointer<Tdialogue_graphique> dialogue_graphique;
