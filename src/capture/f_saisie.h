#pragma once
// The recording window: the borderless strip along the top of the screen
// from which a road is recorded. It carries the sheet menu that starts the
// sheet operations and, while shown, the sheet tool strip over it.
#include <functional>

#include "core/u_section.h"
#include "core/w_fenetre_durable.h"

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QProgressBar;
class QToolButton;
class Tfenetre_Feuille;

// What the window asks of the other windows; empty ones do nothing.
struct ActionsSaisie {
    std::function<void()> montre_principale; // the main window back when the window hides
};
inline ActionsSaisie actions_saisie;

class Tfenetre_saisie : public FenetreDurable {
    Q_OBJECT
public:
    explicit Tfenetre_saisie(QWidget* parent = nullptr);
    ~Tfenetre_saisie() override;

    QFrame* panel_titre = nullptr;
    QLabel* label_titre = nullptr;
    QProgressBar* ma_gauge = nullptr;
    QWidget* barre_outils = nullptr;
    QToolButton* bouton_feuilles = nullptr;
    QFrame* Panel1 = nullptr;
    QComboBox* ComboBox_voies = nullptr;
    QComboBox* ComboBox_pr = nullptr;
    QToolButton* bouton_quitter = nullptr;

    QMenu* PopupMenu_feuilles = nullptr;
    QMenu* MenuItem_mode_saisie = nullptr;
    QMenu* MenuItem_embarquee = nullptr;
    QAction* MenuItem_gps_odometre = nullptr;
    QAction* MenuItem_gps_seul = nullptr;
    QAction* MenuItem_odometre_seul = nullptr;
    QAction* MenuItem_manuelle = nullptr;
    QAction* MenuItem_Nouvelle = nullptr;
    QAction* MenuItem_Ouvrir = nullptr;
    QAction* MenuItem_Renommer = nullptr;
    QAction* MenuItem_Effacer = nullptr;
    QAction* MenuItem_Couper_en_deux = nullptr;
    QAction* menuitem_modifier_sectionnement_pr = nullptr;
    QAction* MENUITEM_Ordonner_les_feuilles = nullptr;
    QAction* menuitem_Profil_en_long = nullptr;

    // The sheet tool strip, alive while the window is shown for recording.
    Tfenetre_Feuille* fenetre_feuille() const { return fenetre_feuille_; }

    // The section shown or being recorded.
    Tsection section_affichee;
    // 1 when opened on a section picked on the query map, 0 from the main menu.
    std::uint8_t appel_par_carte = 0;

    // "&Caractéristiques terrain" of the main window: the window shown for
    // recording, in the manual mode, with the sheet order available.
    void ouvre_pour_saisie();
    // Chooses the capture mode by the Tag of the menu item. The embedded
    // modes need the device polling, which this window does not run yet:
    // only the manual mode (Tag 4) is taken.
    void type_saisie_Click(int tag);
    // Resets the window after a sheet operation or a cancel.
    void mise_a_zero();
    // Docks the zoom map under the strip as the moving map.
    void ADAPTE_FENETRE_ZOOM();
    // Copies the current record of the sheet buffer into section_affichee.
    void lit_section();
    void bouton_feuillesClick();
    void bouton_quitterClick();

    // Enables the items that work on a loaded sheet (rename, delete, cut,
    // PR sectioning, profile); also called by the sheet strip.
    void active_menus_feuille(bool actifs);

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void construit_menu();
    // Runs a sheet operation of the strip and resets the window when it went through.
    void operation(bool (Tfenetre_Feuille::*op)());

    Tfenetre_Feuille* fenetre_feuille_ = nullptr;
};

inline Tfenetre_saisie* fenetre_saisie = nullptr;
