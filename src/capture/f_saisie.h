#pragma once
// The recording window: the borderless strip along the top of the screen
// from which a road is recorded. It carries the sheet menu that starts the
// sheet operations and, while shown, the sheet tool strip over it.
#include <QPointer>
#include <QMetaMethod>
#include <QRect>
#include <cstdint>

#include "core/f_feuill.h"
#include "core/u_section.h"
#include "core/w_fenetre_durable.h"

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QProgressBar;
class QToolButton;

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
    // The road list of the sheets dialog, with the chosen road.
    void copie_voies(const QStringList& voies, int choisie);
    // Progress of a long load in the title strip.
    void montre_progression(std::int64_t position, std::int64_t total);
    // Copies the current record of the sheet buffer into section_affichee.
    void lit_section();
    void bouton_feuillesClick();
    void bouton_quitterClick();

    // Enables the items that work on a loaded sheet (rename, delete, cut,
    // PR sectioning, profile); also called by the sheet strip.
    void active_menus_feuille(bool actifs);

signals:
    void cachee();                                   // hidden after recording: the main window back
    void zoom_a_docker(const QRect& ecran);          // the zoom map as the moving map on this screen
    void zoom_a_cacher();
    void bande_feuilles_creee(Tfenetre_Feuille* bande); // for wiring its sheets dialog
    void sections_enregistrees();                    // a sheet operation rewrote sections.dat
    void sections_modifiees();                       // sections.dat changed without a save (join)
    void bande_feuilles_terminee();                  // the strip's end step ran
    void mode_embarque_demande(int tag);             // "GPS+Odomètre", "GPS seul", "Odomètre seul"
    void ordre_feuilles_demande();                   // "Ordonner les feuilles ..."
    void profil_en_long_demande();                   // "Profil en long ..."

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void construit_menu();
    // Runs a sheet operation of the strip and resets the window when it went through.
    void operation(bool (Tfenetre_Feuille::*op)());
    void cree_bande_feuilles();
    // Items whose action is not wired stay off.
    void actualise_menu();
    template <class Signal>
    bool branche(Signal s) const {
        return isSignalConnected(QMetaMethod::fromSignal(s));
    }
    bool ordre_permis_ = false;
    bool profil_permis_ = false;
    void termine_bande_feuilles();

    QPointer<Tfenetre_Feuille> fenetre_feuille_; // the strip may also go by its own close at the quit
};

inline QPointer<Tfenetre_saisie> fenetre_saisie;
