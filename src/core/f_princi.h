#pragma once
// The main window: the hub from which every window is opened. It holds no
// road data; it sets a few shared variables and opens the other windows
// through the actions the program wires in at start.
#include <QWidget>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QToolButton;
class QFrame;
class QPlainTextEdit;

// What the main window's buttons and menu entries do beyond the window
// itself. Windows of the other folders are wired in by the program at
// start; an entry whose action is empty does nothing.
struct ActionsPrincipales {
    std::function<void()> ouvrir_application;     // "&Ouvrir ..."
    std::function<void()> requetes;               // "Requêtes "
    std::function<void()> desactive_outils_requetes; // after "Saisies" pops up
    std::function<void()> schema_itineraire;      // "Schéma Itinéraire"
    std::function<void()> sauvegarde_amovible;
    std::function<void()> recuperation_amovible;
    std::function<void()> export_sectionne;
    std::function<void()> export_par_classe;
    std::function<void()> export_mid_mif;
    std::function<void()> caracteristiques_terrain;
    std::function<void(int tag)> habillage_texte;  // 2 communes, 3 roads
    std::function<void(int tag)> reprise_cartographie; // 1, 2, 3
    std::function<void()> table_pr;
    std::function<void()> ports_serie;
    std::function<void()> ferme_fenetres_longues; // "&Quitter": query and recording windows
};

class TFenetre_Principale : public QWidget {
    Q_OBJECT
public:
    explicit TFenetre_Principale(QWidget* parent = nullptr);
    ~TFenetre_Principale() override;

    ActionsPrincipales actions;

    // Repairs the widths of the opened year's sections file.
    void efface_mauvaises_largeurs();
    // Title line of the strip.
    void ecrit_titre(const QString& titre);

    // Components other windows read and switch.
    QFrame* Panel_titre = nullptr;
    QLabel* Label_titre = nullptr;
    QProgressBar* ma_gauge = nullptr;
    QWidget* barre_outils = nullptr;
    QToolButton* bouton_fichier = nullptr;
    QToolButton* bouton_requetes = nullptr;
    QToolButton* bouton_saisies = nullptr;
    QToolButton* bouton_si = nullptr;
    QToolButton* bouton_aide = nullptr;
    QToolButton* bouton_quitter = nullptr;
    QFrame* Panel_dos = nullptr;
    QPlainTextEdit* Memo_fichiers = nullptr;
    QLabel* Label_etat_export = nullptr;

    QMenu* PopupMenu_fichiers = nullptr;
    QAction* MenuItem_ouvrir = nullptr;
    QAction* menuitem_Sauvegarde_donnees = nullptr;
    QAction* menuitem_recuperation_donnees = nullptr;
    QMenu* menuitem_Export = nullptr;
    QAction* menuitem_fichier_sectionne = nullptr;
    QAction* menuitem_fichier_par_classe = nullptr;
    QAction* menutiem_export_mid_mif = nullptr;
    QAction* MenuItem_Quitter = nullptr;

    QMenu* PopupMenu_saisies = nullptr;
    QAction* MenuItem_Caracteristiques_terrain = nullptr;
    QMenu* MenuItem_habillage_texte = nullptr;
    QAction* MenuItem_Communes = nullptr;
    QAction* MenuItem_Voies = nullptr;
    QMenu* menu_Reprise_Cartographie = nullptr;
    QAction* MenuItem_leve_initial = nullptr;
    QAction* MenuItem_leve_lisse = nullptr;
    QAction* MenuItem_retard_gps = nullptr;
    QAction* menuitem_table_pr = nullptr;
    QAction* menuitem_Configuration_ports_SERIE = nullptr;
    QAction* MenuItem_deduire_surface = nullptr;
    QAction* MenuItem_deduire_structure = nullptr;

    // Handlers, public so that tests and other windows can run them.
    void bouton_fichierClick();
    void bouton_saisiesClick();
    void bouton_aideClick();
    void MenuItem_QuitterClick();
    void menuitem_recuperation_donneesClick();

    // True once the start-up found the coordinate table in place.
    bool table_systemes_enregistree() const { return table_enregistree_; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void FORMCREATE();
    void construit_menus();
    void maximise();
    QToolButton* ajoute_bouton(const QString& texte, int largeur);

    QPixmap* Image1 = nullptr;
    bool table_enregistree_ = false;
};

inline TFenetre_Principale* fenetre_principale = nullptr;

// Files the main window deletes at start and at close.
QString chemin_table_systemes();
QString chemin_page_carte_en_ligne();
