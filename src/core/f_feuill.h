#pragma once
// The sheet tool strip shown over the recording window: it owns the sheets
// dialog, keeps sections.dat open from its creation to its end step, and
// carries the operations on one sheet.
#include <QMetaMethod>
#include <QWidget>
#include <functional>

#include "core/u_sauvegarde.h"
#include "platform/record_file.h"

class QToolButton;
class QDialog;
class Tdialogue_feuilles;
class TracesFeuille;

class Tfenetre_Feuille : public QWidget, private SuiviSauvegarde {
    Q_OBJECT
public:
    // `traces`: the trace operations of the capture carrying the strip
    // (outlives it); none leaves the traces alone.
    explicit Tfenetre_Feuille(QWidget* parent = nullptr, TracesFeuille* traces = nullptr);
    ~Tfenetre_Feuille() override;

    // The roads of the year offered by the sheets dialog.
    void remplit_voies(const QStringList& voies);
    // The end of the strip, while the program runs: the sheet buffer
    // released, the road list rebuilt, sections.dat closed, then terminee().
    // Runs once; the destructor only releases.
    void termine();
    bool terminee_deja() const { return termine_; }
    // What the recording window may ask of the strip: the "N" button shown
    // or hidden (a new sheet needs the GPS), the strip shown with "O", and the
    // next free sheet number of the road prepared (false when there is none).
    void permet_nouvelle(bool permise);
    void montre_outils();
    bool prepare_numero_suivant();
    // Width of the class-button panel after a zoom asked by the strip.
    void tablette_redimensionnee(double largeur);
    // Runs the strip's dialogs through `execute` instead of exec() (tests answer them).
    void execute_dialogues_par(std::function<int(QDialog&)> execute) { execute_ = std::move(execute); }
    Tdialogue_feuilles* dialogue() const { return dialogue_feuilles; }
    // The year's sections.dat, open from the strip's creation to its end
    // step; the sheets dialog, the operations and the save work on it.
    RecordFile& fichier_sections() { return fichier_sections_; }
    const RecordFile& fichier_sections() const { return fichier_sections_; }

    Tdialogue_feuilles* dialogue_feuilles = nullptr;
    QToolButton* bouton_nouvelle = nullptr;
    QToolButton* bouton_ouvrir = nullptr;
    QToolButton* bouton_zoom_plus = nullptr;
    QToolButton* Bouton_zoom_moins = nullptr;
    QToolButton* bouton_config_saisie = nullptr;

    bool NOUVELLE();
    bool OUVRIR();
    bool RENOMMER();
    bool EFFACER();
    bool COUPER_EN_DEUX();
    bool modifier_sectionnement_PR();
    bool SAUVEGARDE(const QString& operation);
    void purge_tampon();

    void bouton_nouvelleClick();
    void bouton_ouvrirClick(bool depuis_schema = false);
    // A sheet loaded into the buffer by another window (the sheet order) is
    // shown as one opened here.
    void suit_feuille_choisie();
    void bouton_zoom_plusClick();
    void Bouton_zoom_moinsClick();
    void bouton_config_saisieClick();
    void avertissement_batterie();

signals:
    void remise_a_zero_demandee();         // after a cancelled operation: the recording window reset
    void feuille_nouvelle();               // a new sheet is in the buffer
    void feuille_ouverte();                // a sheet was opened into the buffer
    void zoom_tablette_demande(double facteur); // scales the class-button panel
    void config_saisie_demandee();         // "Configuration tablette de saisie"
    void ordre_feuilles_perime();          // a save is under way
    void reecriture_commencee();           // a save begins to rewrite sections.dat with the buffer as it stands
    void sections_enregistrees();          // sections.dat rewritten by a save
    void terminee();                       // end step done: road list rebuilt, sections.dat closed
    // A save after a GPS capture wrote the trace `nom_trace` (file name in
    // levesGPS): its map rework, shown modally before the save goes on.
    void reprise_automatique_demandee(const QString& nom_trace);

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    int execute(QDialog& d);
    void prepare_dialogue(const QString& operation);
    // The save's options: the capture's traces, this window following it.
    OptionsSauvegarde options();
    void actualise_boutons();
    // Told by the save.
    void sauvegarde_commencee() override { emit ordre_feuilles_perime(); }
    void avant_reecriture() override { emit reecriture_commencee(); }
    void sauvegarde_terminee() override { emit sections_enregistrees(); }
    void reprise_automatique(const QString& nom_trace) override { emit reprise_automatique_demandee(nom_trace); }

    template <class Signal>
    bool branche(Signal s) const {
        return isSignalConnected(QMetaMethod::fromSignal(s));
    }

    TracesFeuille* traces_ = nullptr;
    RecordFile fichier_sections_{Tsection::kSize};
    std::function<int(QDialog&)> execute_;
    bool termine_ = false;
};
// Width of the class-button panel below which it is not reduced further.
constexpr int kLargeurMiniTablette = 288;
