#pragma once
// The recording window: the borderless strip along the top of the screen
// from which a road is recorded. It carries the sheet menu that starts the
// sheet operations and, while shown, the sheet tool strip over it.
#include <QImage>
#include <QPoint>
#include <QMetaMethod>
#include <QPointer>
#include <QRect>
#include <cstdint>
#include <functional>
#include <memory>

#include "capture/u_enregistrement.h"
#include "capture/u_secours.h"
#include "core/f_feuill.h"
#include "core/u_section.h"
#include "core/w_fenetre_durable.h"

class QAction;
class QComboBox;
class QDialog;
class QLineEdit;
class QTimer;
class QFrame;
class QLabel;
class QMenu;
class QProgressBar;
class QToolButton;
class Tfenetre_super_zoom;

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
    QToolButton* bouton_debute_enregistrement = nullptr;
    QToolButton* bouton_coupe_section = nullptr;
    QToolButton* bouton_fin_enregistrement = nullptr;
    QToolButton* bouton_precedent = nullptr;
    QToolButton* bouton_suivant = nullptr;

    // Read-outs: PR and metres at the section start and at the vehicle,
    // the GPS values, the free track points, the PKs of the manual mode.
    QLineEdit* Edit_pr_deb = nullptr;
    QLineEdit* Edit_inter_pr_deb = nullptr;
    QLineEdit* Edit6 = nullptr;
    QLineEdit* edit_pr_fin = nullptr;
    QLineEdit* edit_inter_pr_fin = nullptr;
    QLineEdit* Edit_note = nullptr;
    QLineEdit* Edit_nsatellites = nullptr;
    QLineEdit* Edit_x = nullptr;
    QLineEdit* Edit_y = nullptr;
    QLineEdit* Edit_altitude = nullptr;
    QLineEdit* Edit_ngps = nullptr;
    QLineEdit* Edit_pkd = nullptr;
    QLineEdit* Edit_pkf = nullptr;
    // The yellow label over the read-outs, with its two pictures.
    QLabel* Label_perception_usager = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;
    // The live diagram of the section being recorded, and left of it the
    // bands in the colours of the panel's rows.
    QLabel* Image_bout = nullptr;
    QImage image_bout;
    QLabel* Image_si = nullptr;
    QImage image_si;
    // The recording's notices (lost links, refused distance) over the foot
    // of the diagram, hidden while there are none.
    QFrame* panel_avis = nullptr;
    QLabel* Label_avis = nullptr;
    // "Reprendre ici": shown while a refused distance may be taken as the position.
    QToolButton* bouton_reprise = nullptr;
    // The tile of the window's background.
    QImage toile_de_fond;
    QTimer* Timer_serie = nullptr;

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

    // The recording: its rules and fields; the section shown or being
    // recorded is its working copy.
    Tenregistrement enregistrement;
    Tsection& section_affichee = enregistrement.section_affichee;
    // The recording's recovery file, kept through its steps and the save's.
    SecoursSaisie secours{enregistrement};
    // Zoom-map pixel of the last position placed on the map.
    std::int32_t x_section_pixel = 0;
    std::int32_t y_section_pixel = 0;
    // Runs a dialog modally; tests answer it instead.
    std::function<int(QDialog&)> execute_dialogue;
    // The year's roads, listed in the consultation's road box.
    std::function<QStringList()> voies_consultation;
    // 1 when opened on a section picked on the query map, 0 from the main menu.
    std::uint8_t appel_par_carte = 0;

    // "&Caractéristiques terrain" of the main window: the window shown for
    // recording, in the manual mode, with the sheet order available.
    void ouvre_pour_saisie();
    // The window shown on the record the query map picked: arrows walk the
    // sections file, nothing can be recorded.
    void montre_consultation();
    // Opens the consultation's file on record `numero` (0-based) for
    // montre_consultation; false, the file closed, when it cannot.
    bool place_consultation(std::int64_t numero);
    // The road chosen in the consultation: its first record shown, its PRs listed.
    void ComboBox_voiesClick();
    // The class-button panel created when missing and shown over the
    // window; the bands left of the live diagram take its rows' colours.
    void montre_tablette();
    void peint_image_bout();
    // The panel let go and freed (the window hides).
    void libere_tablette();
    // Chooses the capture mode by the Tag of the menu item: 1 GPS and
    // odometer, 2 GPS only, 3 odometer only, 4 manual.
    void type_saisie_Click(int tag);
    // Resets the window after a sheet operation or a cancel.
    void mise_a_zero();
    // Docks the zoom map under the strip as the moving map.
    void ADAPTE_FENETRE_ZOOM();
    // The road list of the sheets dialog, with the chosen road.
    void copie_voies(const QStringList& voies, int choisie);
    // Progress of a long load in the title strip.
    void montre_progression(std::int64_t position, std::int64_t total);
    // The zoom map the vehicle is followed on (given by the wiring).
    void suit_zoom(Tfenetre_super_zoom* zoom);
    // Loads the current record of the sheet buffer into the window.
    void lit_section();

    // The 200 ms tick: the devices polled, the recording moved on.
    void Timer_serieTimer();
    // The rules reached the end of the recording during a tick: it is ended,
    // with its save questions, from the event loop once the tick is over
    // and every box open (a panel's warning) is answered.
    void fin_atteinte();
    // The notices of the recording, shown without stopping the timer.
    void montre_avis(const std::vector<AvisSaisie>& avis);
    void bouton_debute_enregistrementClick();
    void bouton_coupe_sectionclick();
    void bouton_fin_enregistrementClick();
    void bouton_precedentClick();
    void bouton_suivantClick();
    // The device objects of the capture mode, created and opened, or closed and freed.
    void ouvre_ports();
    void ferme_ports();
    // The loaded sheet on the zoom map, the view kept around the vehicle
    // (the section start outside the embedded modes); returns the pixel of
    // the start of section_affichee.
    QPoint DESSINE_SECTION();
    // The live diagram of section_affichee on Image_si.
    void dessine_schema_courant();
    // The vehicle's dots on the zoom map, or the map moved to follow it.
    void suit_vehicule(std::int32_t x_prec, std::int32_t y_prec, std::int32_t x, std::int32_t y);
    void bouton_feuillesClick();
    void bouton_quitterClick();

    // Enables the items that work on a loaded sheet (rename, delete, cut,
    // PR sectioning, profile); also called by the sheet strip.
    void active_menus_feuille(bool actifs);

signals:
    void cachee();                                   // hidden after recording: the main window back
    void zoom_a_docker(const QRect& cadre);          // the zoom map as the moving map, in this frame
    void zoom_a_replacer(const QRect& cadre);        // the docked map moved, its view kept
    void zoom_a_cacher();
    void bande_feuilles_creee(Tfenetre_Feuille* bande); // for wiring its sheets dialog
    void sections_enregistrees();                    // a sheet operation rewrote sections.dat
    void sections_modifiees();                       // sections.dat changed without a save (join)
    void consultation_terminee();                    // hidden after a consultation opened from the query map
    void bande_feuilles_terminee();                  // the strip's end step ran
    void ordre_feuilles_demande();                   // "Ordonner les feuilles ..."
    void profil_en_long_demande();                   // "Profil en long ..."

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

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

    void construit_enregistrement(QWidget* barre);
    // The live diagram laid right of the class-button panel; returns the
    // docked map's frame, right of it too.
    QRect place_droite_tablette();
    QWidget* colonne_gauche_ = nullptr; // the read-outs, over the panel

    QPointer<Tfenetre_Feuille> fenetre_feuille_; // the strip may also go by its own close at the quit
    QPointer<Tfenetre_super_zoom> zoom_;
    // The consultation reads sections.dat one step at a time and leaves it
    // closed between steps, for the query map and the listing; the record
    // it reads next.
    std::int64_t position_consultation_ = 0;
    void pas_consultation(void (Tenregistrement::*pas)());
    bool dans_dessin_ = false;
    class Vue;
    std::shared_ptr<Vue> vue_;
};

inline QPointer<Tfenetre_saisie> fenetre_saisie;
