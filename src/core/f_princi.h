#pragma once
// The main window: the hub from which every window is opened. It holds no
// road data; it sets a few shared variables and opens the other windows
// through its signals, which the program connects at start. An entry whose
// signal nobody listens to is disabled: nothing happens before its action.
#include <QMetaMethod>
#include <QPointer>
#include <cstdint>
#include <QWidget>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QToolButton;
class QFrame;
class QPlainTextEdit;

class TFenetre_Principale : public QWidget {
    Q_OBJECT
public:
    explicit TFenetre_Principale(QWidget* parent = nullptr);
    ~TFenetre_Principale() override;

    // Repairs the widths of the opened year's sections file.
    void efface_mauvaises_largeurs();
    // Title line of the strip.
    void ecrit_titre(const QString& titre);
    // The window once a year is open: title strip, query and diagram
    // buttons, "Saisies" for the capture year only, export and backup items.
    void montre_application_ouverte(const QString& titre_affiche);
    // The window with no usable application.
    void montre_sans_application();
    // Progress of a long load in the title strip; total 0 hides it.
    void montre_progression(std::int64_t position, std::int64_t total);
    // The state line of an export under way, and its end.
    void montre_etat_export(const QString& texte);
    void cache_etat_export();
    // Enables the entries whose action is wired, and only those.
    void actualise_entrees();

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

signals:
    void ouverture_demandee();              // "&Ouvrir ..."
    void requetes_demandees();              // "Requêtes "
    void menu_saisies_ouvert();             // after "Saisies" pops up
    void schema_itineraire_demande();       // "Schéma Itinéraire"
    void sauvegarde_amovible_demandee();
    void recuperation_amovible_demandee();
    void export_sectionne_demande();
    void export_par_classe_demande();
    void export_mid_mif_demande();
    void caracteristiques_terrain_demandees();
    void habillage_texte_demande(int tag);  // 2 communes, 3 roads
    void reprise_cartographie_demandee(int tag); // 1, 2, 3
    void table_pr_demandee();
    void ports_serie_demandes();
    void quitter_demande();                 // "&Quitter": the long-lived windows close first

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
    template <class Signal>
    bool branche(Signal s) const {
        return isSignalConnected(QMetaMethod::fromSignal(s));
    }
    bool table_enregistree_ = false;
    bool application_ouverte_ = false;
};

inline QPointer<TFenetre_Principale> fenetre_principale;

// Files the main window deletes at start and at close.
QString chemin_table_systemes();
QString chemin_page_carte_en_ligne();
