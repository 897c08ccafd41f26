#pragma once
// "Nouvelle application": the names of the new application and of its
// folder, and the folder that will hold it. The creation itself is done by
// cree_nouvelle_application (core/u_nouvelle_application.h); the caller
// hands the dialog the opened application and what the zoom map shows.
#include <QDialog>
#include <QPixmap>

#include "core/u_nouvelle_application.h"

class QComboBox;
class QFileSystemModel;
class QLineEdit;
class QPushButton;
class QTreeView;

class Tdialogue_nouveau : public QDialog {
    Q_OBJECT
public:
    explicit Tdialogue_nouveau(QWidget* parent = nullptr);

    QLineEdit* Edit_nom_application = nullptr;
    QComboBox* ComboBox_drive = nullptr;
    QTreeView* combobox_rep = nullptr;
    QLineEdit* Edit_nom_repertoire = nullptr;
    QPushButton* bouton_ok = nullptr;
    QPixmap image_disque_fixe;

    // The opened application and the zoom map's content, given by the caller.
    SourceNouvelle source;
    ContenuNouvelle contenu;

    // Lists the fixed volumes and opens the folder tree on the first.
    void FormCreate();
    // Opens the folder tree on the chosen volume.
    void ComboBox_driveChange(int index);
    // Selects a folder of the tree (as a click does).
    void choisit_dossier(const QString& dossier);
    // The folder chosen to hold the new one: the selected folder, else the volume's root.
    QString dossier_choisi() const;
    // Checks the names, creates the application and says how it went;
    // closes the dialog once it is written.
    void bouton_okClick();

private:
    QFileSystemModel* modele_ = nullptr;
};
