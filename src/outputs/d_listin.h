#pragma once
// "Listing requête ": the stretches of the current query, road by road,
// with the legend of a multiple query, and the export of the grid to a
// spreadsheet (Orvel.csv in the year folder).
#include <QDialog>
#include <QStringList>
#include <functional>
#include <optional>

#include "outputs/u_listin.h"

class QLabel;
class QListWidget;
class QTableWidget;
class QToolButton;
class QRadioButton;

// "Excel" or "OpenOffice": which spreadsheet the CSV is made for.
class Tdialogue_choix_tableur : public QDialog {
    Q_OBJECT
public:
    explicit Tdialogue_choix_tableur(const QString& chemin, QWidget* parent = nullptr);
    QLabel* label_question = nullptr;
    QRadioButton* RadioButton_excel = nullptr;
    QRadioButton* RadioButton_openoffice = nullptr;
};

// The query a listing describes, as its legend shows it.
struct EnteteListing {
    QString caracteristique;
    QString situation;
    QStringList legende; // class lines of a multiple query
};

class Tdialogue_listing : public QDialog {
    Q_OBJECT
public:
    explicit Tdialogue_listing(QWidget* parent = nullptr, const EnteteListing& entete = {});

    QLabel* label_date = nullptr;
    QLabel* Label_caracteristique = nullptr;
    QLabel* Label_situation = nullptr;
    QLabel* Label_annee = nullptr;
    QTableWidget* tableau_listing = nullptr;
    QToolButton* bouton_excel = nullptr;
    QListWidget* ListBox_listing = nullptr;
    QToolButton* bouton_quitter = nullptr;

    // Builds the grid from the current query.
    void complete_tableau();
    void bouton_excelClick();
    void bouton_quitterClick() { close(); }

    // The rows of the grid as built (row 0 is the header).
    const ResultatListing& resultat() const { return resultat_; }
    // Orvel.csv in the opened year's folder.
    static QString chemin_csv();

    // Asks which spreadsheet the CSV is for: nullopt when the user closes
    // the question, true for OpenOffice. The choice dialog unless replaced.
    std::function<std::optional<bool>(const QString& chemin)> choix_tableur;

private:
    ResultatListing resultat_;
};
