#pragma once
// "Liste des feuilles": every sheet of the open year, one row per sheet;
// the operator moves a sheet within its road, links or unlinks it to the
// sheet above it (keys O and N), and saves the new order.
#include <QDialog>
#include <string>

#include "core/u_tri_feuilles.h"
#include "platform/record_file.h"

class QLabel;
class QPushButton;
class QTableWidget;
class QToolButton;
class QWidget;
class TracesFeuille;

class Tdialogue_tri_liste_feuilles : public QDialog {
    Q_OBJECT
public:
    // `chemin_sections`: the file listed and rewritten; `fichier`: the open
    // sections file the chosen sheets are loaded from, reopened after a save;
    // `traces`: the trace operations that shift the trace of a moved sheet
    // (outlive the dialog; none leaves the traces alone).
    Tdialogue_tri_liste_feuilles(const QString& chemin_sections, RecordFile* fichier, QWidget* parent = nullptr,
                                 TracesFeuille* traces = nullptr);
    ~Tdialogue_tri_liste_feuilles() override;

    // False when the year could not be listed (read error, more sheets than
    // the list holds): the refusal was shown and the dialog is not to be shown.
    bool remplie() const { return remplie_; }
    const GrilleTri& grille() const { return grille_; }

    QToolButton* bouton_zoom_plus = nullptr;
    QToolButton* Bouton_zoom_moins = nullptr;
    QPushButton* BitBtn_sauve_tri = nullptr;
    // Leaves the list without saving, the last chosen sheet left loaded.
    QPushButton* bouton_fermer = nullptr;
    QLabel* Label1 = nullptr;
    QTableWidget* StringGrid1 = nullptr;
    QWidget* ToolBar_ordre_tri = nullptr;
    QToolButton* ToolButton_vers_haut = nullptr;
    QToolButton* ToolButton_vers_bas = nullptr;

    void Button1Click();
    void StringGrid1Click();
    void StringGrid1KeyPress(QChar touche);
    void ToolButton_vers_hautClick();
    void ToolButton_vers_basClick();
    void bouton_zoomClick(int tag);
    // The save; the dialog closes once sections.dat holds the new order.
    void BitBtn_sauve_triClick();
    int ligne_choisie() const;
    void choisit_ligne(int ligne);

signals:
    // A sheet chosen in the list is in the sheet buffer.
    void feuille_choisie();
    // The chosen sheet, loaded into the sheet buffer, to colour on the zoom map.
    void feuille_a_colorer(std::int32_t debut_voie, const std::string& voie, const std::string& numero);
    // Zoom in (1) or out (2) on the chosen sheet, then colour it.
    void zoom_demande(int tag, std::int32_t debut_voie, const std::string& voie, const std::string& numero);
    // sections.dat holds the new order.
    void tri_enregistre();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // As high as the screen's usable area allows, title bar on the screen.
    void place_sur_ecran();
    void actualise_fleches();
    // The arrows beside the chosen row.
    void place_fleches();
    void deplace(bool vers_haut);
    QWidget* colonne_fleches_ = nullptr;
    QString chemin_;
    RecordFile* fichier_ = nullptr;
    TracesFeuille* traces_ = nullptr;
    GrilleTri grille_;
    bool remplie_ = false;
    bool grille_remplie_ = false;
};
