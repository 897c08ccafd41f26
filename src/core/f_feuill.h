#pragma once
// The sheet tool strip shown over the recording window: it owns the sheets
// dialog, keeps sections.dat open while it lives, and carries the
// operations on one sheet.
#include <QWidget>
#include <functional>

class QToolButton;
class QDialog;
class Tdialogue_feuilles;

// What the strip asks of the recording window and the panel of class
// buttons; empty ones do nothing.
struct ActionsFenetreFeuille {
    std::function<void()> mise_a_zero;                 // recording window reset
    std::function<void()> montre_debut_enregistrement; // "Debut Enr." shown
    std::function<void(bool)> active_menus_feuille;    // rename, delete, cut, PR sectioning, profile
    std::function<void()> lit_et_dessine_section;      // current section loaded and drawn
    std::function<double(double facteur)> zoom_tablette; // scales the panel, returns its width
    std::function<void(QWidget* proprietaire)> config_saisie;
    std::function<void()> recharge_et_dessine_cartes;  // map lists reloaded and the whole map drawn
    std::function<QStringList()> voies;                // road list from fichvoie.dat
    std::function<QStringList()> situations;           // first two situation labels
    // Runs a dialog modally; tests answer it instead.
    std::function<int(QDialog&)> execute;
};
inline ActionsFenetreFeuille actions_fenetre_feuille;

class Tfenetre_Feuille : public QWidget {
    Q_OBJECT
public:
    explicit Tfenetre_Feuille(QWidget* parent = nullptr);
    ~Tfenetre_Feuille() override;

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
    void bouton_zoom_plusClick();
    void Bouton_zoom_moinsClick();
    void bouton_config_saisieClick();
    void avertissement_batterie();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    int execute(QDialog& d);
    void prepare_dialogue(const QString& operation);
};

inline Tfenetre_Feuille* fenetre_Feuille = nullptr;
// Width of the class-button panel below which it is not reduced further.
constexpr int kLargeurMiniTablette = 288;
