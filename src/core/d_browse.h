#pragma once
// The dialog in which the user locates the executable of an outside
// program: a folder tree, the path of the folder chosen, a list that only
// ever shows the program's executable, "J'ai de la chance" (the usual
// install folders), "&Rechercher" (a search of the folder's tree) and
// "Enregistrer".
#include <QDialog>
#include <QString>

#include "core/u_lance.h"

class QTreeView;
class QFileSystemModel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

class Tdialogue_browse : public QDialog {
    Q_OBJECT
public:
    Tdialogue_browse(int type, QWidget* parent = nullptr);
    ~Tdialogue_browse() override;

    QTreeView* ShellTreeView1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QListWidget* ShellListView1 = nullptr;
    QProgressBar* Animate1 = nullptr;
    QPushButton* Button_chance = nullptr;
    QPushButton* BitBtn_rechercher = nullptr;
    QPushButton* BitBtn_annuler_rechercher = nullptr;
    QPushButton* BitBtn_enregistrer = nullptr;

    int type_recherche = 0;
    QString repertoire_initial;
    QString chemin_trouve;
    // Where "J'ai de la chance" looks for the usual install folders ("/").
    QString racine_installation = "/";

    // Opens the tree on a folder, as a click in the tree does.
    void ouvre_dossier(const QString& dossier);

    void FormShow();
    void ShellTreeView1Change(const QString& dossier);
    void Button_chanceClick();
    void BitBtn_rechercherClick();
    void BitBtn_annuler_rechercherClick();

    const tscruteur_executable& scruteur() const { return *scruteur_; }

    // Closing stops a search in progress.
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    // Fills the list with the accepted items of the folder.
    void ShellListView1AddFolder(const QString& dossier);
    void met_a_jour_enregistrer();

    const Tprogramme_exterieur* programme_ = nullptr;
    QFileSystemModel* modele_ = nullptr;
    tscruteur_executable* scruteur_ = nullptr;
    bool deja_montre_ = false;
    bool recherche_en_cours_ = false;
};

// The locator of lance_programme that shows this dialog.
void installe_dialogue_browse();
