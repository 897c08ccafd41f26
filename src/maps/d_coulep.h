#pragma once
// The class-colour editor: swatches of the palette, the classes of the
// query being set up, and the save of their row of colours.
#include <QDialog>
#include <QStringList>
#include <vector>

class QListWidget;
class QToolButton;
class QPushButton;

class Tdialogue_couleurs_epaisseurs : public QDialog {
    Q_OBJECT
public:
    // libelles: the simple dialog's class labels (ignored after a multiple
    // query set-up, where the list holds "retenu").
    explicit Tdialogue_couleurs_epaisseurs(const QStringList& libelles, QWidget* parent = nullptr);

    // Row and column of the table cell an item edits.
    int ligne_table() const;
    // The selected item's cell takes the palette index `tag`.
    void choisit_couleur(int tag);
    // Writes the row to configur.ini; false when the file could not be written.
    bool Bouton_enregistre_configurationClick();

    QListWidget* ListBox_classes = nullptr;
    std::vector<QToolButton*> nuancier;
    QToolButton* Bouton_enregistre_configuration = nullptr;
    QPushButton* Bouton_ok = nullptr;
};
