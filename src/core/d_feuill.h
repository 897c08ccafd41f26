#pragma once
// The sheets dialog: picks a road and a sheet for the sheet operations,
// lists the road's sheets, proposes and checks the start of a new sheet,
// checks a cut point, joins a sheet to the previous one and zooms on it.
#include <QDialog>
#include <QPointer>

#include "core/u_feuilles.h"
#include "platform/record_file.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QLabel;
class QGroupBox;

class Tdialogue_feuilles : public QDialog {
    Q_OBJECT
public:
    explicit Tdialogue_feuilles(QWidget* parent = nullptr);
    ~Tdialogue_feuilles() override;

    QComboBox* list_voies = nullptr;
    QComboBox* LISTE_SITUATIONS = nullptr;
    QComboBox* liste_sens = nullptr;
    QLineEdit* Edit_pr_debut = nullptr;
    QLineEdit* Edit_inter_pr_debut = nullptr;
    QLineEdit* Edit_pk_debut = nullptr;
    QLineEdit* Edit_pk_fin = nullptr;
    QPushButton* bouton_conseil = nullptr;
    QPushButton* Bouton_simulation_creation = nullptr;
    QLabel* Label_derniere_saisie = nullptr;
    QListWidget* Liste_feuilles = nullptr;
    QPushButton* BitBtn_coller_feuille_precedente = nullptr;
    QPushButton* BitBtn_zoom_debut_feuille = nullptr;
    QGroupBox* groupe_coupure = nullptr;
    QLineEdit* Edit_pk_coupure = nullptr;
    QPushButton* Bouton_simulation_coupure = nullptr;
    QPushButton* bouton_ok = nullptr;

    // Road text of the road list as a record stores it (u_nom_voie.h).
    QString voie() const;
    // Typing allowed in the road list or pick only; typed names hold at most 10 characters.
    void voies_modifiables(bool modifiable);
    // Next free number into donnees_feuilles.numero_feuille; false, with a
    // message, when the road already holds 99 sheets. Mode 2 keeps the listed lines.
    bool fiction_feuille(int mode);
    bool VERIFIE_PK();
    void lit_le_fichier();

    void list_voiesChange(bool avec_sender = false);
    void Bouton_choix_feuilleClick(bool avec_sender);
    void Liste_feuillesChange(bool avec_sender = true);
    void Bouton_conseilClick();
    void Bouton_simulation_creationClick();
    void Bouton_simulation_coupureClick();
    void bouton_okclick();
    void BitBtn_coller_feuille_precedenteClick();
    void BitBtn_zoom_debut_feuilleClick();

    // The sheet in the buffer, loaded by another window (the sheet order) or
    // about to be acted on: its road and its line are selected and the fields
    // show it, as after its opening here, without reading it again. False
    // when the road lists no sheet of that number.
    bool suit_feuille_chargee();
    // The road list, with the chosen road, to the recording window (as OK gives it).
    void annonce_voies();

    // The sections file the sheet window holds open while its tools run;
    // without one the dialog lists nothing.
    void lit_dans(RecordFile* fichier) { fichier_ = fichier; }
    // The zoom map the dialog colours sheets on, while it is visible.
    void suit_zoom(QWidget* zoom) { zoom_ = zoom; }

signals:
    void zoom_a_adapter();                              // closing: the zoom map docked again
    void feuille_a_colorer(const Tsection& debut);      // sheet coloured on the visible zoom map
    void zoom_sur_feuille(const Tsection& debut);       // zoom map twice closer, sheet coloured
    void section_a_dessiner(const Tsection& section);   // recording window
    void odometre_a_remettre();                         // odometer distance preset to 0
    void voies_choisies(const QStringList& voies, int choisie); // road list of the recording window
    void sections_modifiees();                          // a join rewrote sections.dat

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // The fields filled from the sheet in the buffer, whose line is selected.
    void montre_feuille_chargee();
    void ajoute_voie_saisie();
    bool zoom_visible() const { return zoom_ && zoom_->isVisible(); }
    RecordFile& fichier() const;
    RecordFile* fichier_ = nullptr;
    QPointer<QWidget> zoom_;
    int ligne_chargee_ = -1; // line whose sheet is in the buffer; -1 when none
};
