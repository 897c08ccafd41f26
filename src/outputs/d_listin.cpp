/*
 * Shows the listing of the last query under a heading of labels and a legend, and exports it as a
 * CSV file for a spreadsheet. The constructor builds the widgets, installs the default spreadsheet
 * question and finally calls complete_tableau, which keeps its result in resultat_. The export
 * writes those same rows, and reads the heading back from the labels and the legend list, so the
 * file follows what the window holds. The question comes before any writing, and the program is
 * started only once the file is written.
 */
#include "outputs/d_listin.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/u_fonpro.h"
#include "core/variables.h"
#include "maps/u_couleurs.h"
#include "maps/variables.h"
#include "outputs/u_exports.h"
#include "platform/clock.h"
#include "platform/cp1252.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/waitcursor.h"

Tdialogue_choix_tableur::Tdialogue_choix_tableur(const QString& chemin, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QDir::toNativeSeparators(chemin) + " . Ouvrir avec ?");
    // A window manager cuts a long title in its middle, which is where the
    // year and the file name are: the question is shown whole inside too.
    label_question = new QLabel(windowTitle(), this);
    label_question->setWordWrap(true);
    label_question->setMinimumWidth(360);
    RadioButton_excel = new QRadioButton("Excel", this);
    RadioButton_openoffice = new QRadioButton("OpenOffice", this);
    // The two buttons exclude each other because they share a parent, and one is checked from the
    // start, so reading RadioButton_openoffice alone gives the answer.
    RadioButton_excel->setChecked(true);
    auto* ok = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    auto* colonne = new QVBoxLayout(this);
    colonne->addWidget(label_question);
    colonne->addWidget(RadioButton_excel);
    colonne->addWidget(RadioButton_openoffice);
    colonne->addWidget(ok);
    connect(ok, &QDialogButtonBox::accepted, this, &QDialog::accept);
}

// The wait cursor object lives until the constructor returns, so it also covers the filling of the
// table.
Tdialogue_listing::Tdialogue_listing(QWidget* parent, const EnteteListing& entete) : QDialog(parent) {
    // FormCreate
    waitcursor::Scope sablier;
    setWindowTitle(QString::fromUtf8("Listing requête "));
    resize(680, 560);

    label_date = new QLabel("Date du jour : " + clk::now().date().toString("dd/MM/yyyy"), this);
    Label_caracteristique = new QLabel(entete.caracteristique, this);
    Label_situation = new QLabel(entete.situation, this);
    Label_annee = new QLabel(QString::fromUtf8("Année : ") + annee_ouverte, this);

    ListBox_listing = new QListWidget(this);
    // A disabled list cannot be clicked or selected, and is painted with the palette's Disabled
    // group, which therefore needs the legend colour too.
    ListBox_listing->setEnabled(false);
    if (mode_requete == 2 && !entete.legende.isEmpty()) {
        ListBox_listing->addItems(entete.legende);
        QPalette p = ListBox_listing->palette();
        p.setColor(QPalette::Text, couleur_palette(table_couleurs_classes.couleur[8][0]));
        p.setColor(QPalette::Disabled, QPalette::Text, couleur_palette(table_couleurs_classes.couleur[8][0]));
        ListBox_listing->setPalette(p);
    }
    // Allows 15 pixels per line plus 5: four lines give 65. In other query modes, or without a
    // legend, the list is empty and shrinks to 5.
    ListBox_listing->setFixedHeight(ListBox_listing->count() * 15 + 5);

    bouton_excel = new QToolButton(this);
    bouton_excel->setText("CSV");
    bouton_excel->setToolTip("Export TABLEUR");
    bouton_quitter = new QToolButton(this);
    bouton_quitter->setText("Quitter");
    bouton_quitter->setToolTip(QString::fromUtf8("Ferme fenêtre"));

    tableau_listing = new QTableWidget(this);
    tableau_listing->horizontalHeader()->hide();
    tableau_listing->verticalHeader()->hide();
    tableau_listing->verticalHeader()->setDefaultSectionSize(18);
    tableau_listing->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rules run past their cells and texts are cut, never ended with an ellipsis.
    tableau_listing->setTextElideMode(Qt::ElideNone);
    tableau_listing->setWordWrap(false);
    QFont f("Courier New");
    f.setStyleHint(QFont::Monospace);
    f.setBold(true);
    tableau_listing->setFont(f);

    auto* etiquettes = new QVBoxLayout;
    etiquettes->addWidget(label_date);
    etiquettes->addWidget(Label_annee);
    etiquettes->addWidget(Label_caracteristique);
    etiquettes->addWidget(Label_situation);
    auto* haut = new QHBoxLayout;
    haut->addLayout(etiquettes);
    haut->addWidget(ListBox_listing, 1);
    haut->addWidget(bouton_excel);
    haut->addWidget(bouton_quitter);
    auto* colonne = new QVBoxLayout(this);
    colonne->addLayout(haut);
    colonne->addWidget(tableau_listing, 1);

    connect(bouton_excel, &QToolButton::clicked, this, [this] { bouton_excelClick(); });
    connect(bouton_quitter, &QToolButton::clicked, this, [this] { bouton_quitterClick(); });

    // The answer has three states: true for OpenOffice, false for Excel, and no value when the
    // dialog is closed without Ok. As a member function object, the question can be replaced
    // without touching the export.
    choix_tableur = [this](const QString& chemin) -> std::optional<bool> {
        Tdialogue_choix_tableur d(chemin, this);
        if (d.exec() != QDialog::Accepted) return std::nullopt;
        return d.RadioButton_openoffice->isChecked();
    };

    // Comes last because it fills tableau_listing, which must exist by then.
    complete_tableau();
}

void Tdialogue_listing::complete_tableau() {
    resultat_ = complete_tableau_annee(pr_positifs_sens_moins);
    const auto& lignes = resultat_.lignes;
    // clear() removes the cells but keeps the table's dimensions, so the row and column counts are
    // set again for the new result.
    tableau_listing->clear();
    tableau_listing->setColumnCount(kColonnesListing);
    tableau_listing->setRowCount(static_cast<int>(lignes.size()));
    for (int c = 0; c < kColonnesListing; ++c) tableau_listing->setColumnWidth(c, kLargeursListing[c]);
    for (int r = 0; r < static_cast<int>(lignes.size()); ++r) {
        const std::string& c4 = lignes[r][4];
        // A total row is recognised by the second-to-last letter of column 4: "Total" has an a
        // there, "Totaux" a u. The length test comes first because size() - 2 is unsigned and
        // would wrap round on a shorter text.
        const bool total = c4.size() >= 2 && (c4[c4.size() - 2] == 'a' || c4[c4.size() - 2] == 'u');
        for (int c = 0; c < kColonnesListing; ++c) {
            auto* item = new QTableWidgetItem(cp1252::decode(lignes[r][c]));
            // Row 0 holds the column headings, the table's own headers being hidden; it gets a
            // yellow background and none of the column colours.
            if (r == 0) {
                item->setBackground(Qt::yellow);
            } else {
                if (c == 5) item->setForeground(Qt::blue);
                if (c == 6) item->setForeground(Qt::darkGreen);
                if (c == 5 && total) item->setBackground(QColor(192, 192, 192));
            }
            // The table takes ownership of the item and deletes it when cleared.
            tableau_listing->setItem(r, c, item);
        }
    }
}

QString Tdialogue_listing::chemin_csv() { return paths::join(dossier_annee(), "Orvel.csv"); }

void Tdialogue_listing::bouton_excelClick() {
    const QString chemin = chemin_csv();
    const std::optional<bool> openoffice = choix_tableur ? choix_tableur(chemin) : std::nullopt;
    // Tests whether there is an answer, not what it is: Excel is a present value of false and must
    // go on. A missing choix_tableur counts as a cancelled question.
    if (!openoffice) return;
    // The legend starts empty here and is filled by the loop below.
    EntetesCsv e{label_date->text(), Label_annee->text(), Label_caracteristique->text(), Label_situation->text(), {}};
    for (int i = 0; i < ListBox_listing->count(); ++i) e.legende << ListBox_listing->item(i)->text();
    // On failure the user is told the path and the method stops, so no spreadsheet is started on a
    // file that was not written.
    if (!ecrit_csv_listing(chemin, e, resultat_.lignes, *openoffice)) {
        msg::error(QString::fromUtf8("Ecriture impossible : ") + QDir::toNativeSeparators(chemin));
        return;
    }
    const bool form_openoffice = *openoffice;
    // Without fonctions_procedures the CSV file is still written, but no program is started. The
    // lambda builds the command line from the program it is given, with the same choice that
    // shaped the file.
    if (fonctions_procedures)
        fonctions_procedures->lance_programme(form_openoffice ? "scalc" : "excel", [&](const QString& programme) {
            return ligne_tableur(programme, chemin, form_openoffice);
        });
}
