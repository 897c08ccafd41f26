#pragma once
// "Tables des PR": the reference points of a recorded sheet as a table of
// (PR, metres) rows; saving the table rebuilds the sheet on them (see
// u_table_pr.h) and saves it when its length is unchanged. The table can be
// copied and pasted between the two carriageways of a road.
#include <QDialog>
#include <QStringList>
#include <functional>
#include <vector>

#include "core/u_table_pr.h"

class QAction;
class QMenu;
class QTableWidget;
class QToolButton;
class Tfenetre_Feuille;

class Tdialogue_table_pr_voie : public QDialog {
    Q_OBJECT
public:
    // `voies`: the roads of the year offered by the sheets dialog.
    explicit Tdialogue_table_pr_voie(const QStringList& voies, QWidget* parent = nullptr);
    ~Tdialogue_table_pr_voie() override;

    // The sheet window: holds sections.dat open while the dialog lives,
    // opens and saves the sheet.
    Tfenetre_Feuille* fenetre_Feuille = nullptr;
    QToolButton* bouton_ouvrir = nullptr;
    QToolButton* Bouton_enregistre = nullptr;
    QToolButton* bouton_copier = nullptr;
    QToolButton* bouton_coller = nullptr;
    QToolButton* bouton_info = nullptr;
    QTableWidget* StringGrid_pr = nullptr;
    QMenu* PopupMenu_lignes = nullptr;
    QAction* MenuItem_Inserer_ligne = nullptr;
    QAction* MenuItem_effacer_ligne = nullptr;

    BornesFeuille bornes;
    MemoireTable memoire_table;

    void bouton_ouvrirClick();
    void Bouton_enregistreClick();
    void bouton_copierClick();
    void bouton_collerClick();
    void bouton_infoClick();
    void MenuItem_Inserer_ligneClick();
    void MenuItem_effacer_ligneClick();
    // Checks the grid; a faulty cell is selected and its message shown.
    bool verifie_valeurs();

    std::vector<LignePr> lignes() const;
    void montre_lignes(const std::vector<LignePr>& l);
    // Runs the sheets dialog through `execute` instead of exec() (tests answer it).
    void execute_dialogues_par(std::function<int(QDialog&)> execute);

signals:
    // After an open: the zoom map hidden.
    void zoom_a_cacher();

protected:
    void done(int r) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // The question on pending changes; false when the action must stop.
    bool modifications_traitees();
    bool remplissage_ = false;
};
