#pragma once
// "Rechercher des applications Orvel": finds configur.ini files below a
// chosen folder and registers the chosen application in Orvel.ini.
#include <QDialog>
#include <functional>

class QFileSystemModel;
class QLabel;
class QListWidget;
class QPushButton;
class QTreeView;

class Tdialogue_liste_applications : public QDialog {
    Q_OBJECT
public:
    explicit Tdialogue_liste_applications(QWidget* parent = nullptr);

    QTreeView* ShellTreeView1 = nullptr;
    QPushButton* BitBtn_rechercher = nullptr;
    QListWidget* ListBox_configur_ini = nullptr;
    QPushButton* BitBtn_ajouter = nullptr;
    QLabel* Label_progression = nullptr;

    QString dossier_selectionne() const;
    void selectionne_dossier(const QString& dossier);

    void BitBtn_rechercherClick();
    void ListBox_configur_iniClick();
    void BitBtn_ajouterClick();

signals:
    // The title of each application registered, so that the open dialog can list it.
    void application_ajoutee(const QString& titre);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QFileSystemModel* modele_ = nullptr;
};
