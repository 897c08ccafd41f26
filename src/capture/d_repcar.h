#pragma once
// The map rework window: one sheet of a road over the background layers,
// its trace in red, the tools that correct the trace (smoothing, points
// dragged by hand, roundabout, sideways offset, the GPS delay tool), then
// the sections re-laid along it and saved through the sheet save. The
// computations are plain code (capture/u_reprise.h, u_dessin_reprise.h).
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <functional>

#include "capture/u_dessin_reprise.h"
#include "capture/u_reprise.h"

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;
class QToolButton;
class QWidget;
class Tdialogue_decalage_gps;
class Tdialogue_reprise_cartographie;

// The draggable handle of a trace point.
class un_point : public QWidget {
    Q_OBJECT
public:
    explicit un_point(Tdialogue_reprise_cartographie* fenetre);
    bool en_deplacement = false;
    std::int32_t prise_x = 0, prise_y = 0;
    std::int32_t indice = 0;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    Tdialogue_reprise_cartographie* fenetre_;
};

// The image of the rework: shows its picture and tells the window of the mouse.
class ImageReprise : public QWidget {
    Q_OBJECT
public:
    explicit ImageReprise(QWidget* parent);
    QImage image;
signals:
    void souris_bougee(int x, int y);
    void souris_appuyee(int x, int y, Qt::MouseButton bouton);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
};

class Tdialogue_reprise_cartographie : public QDialog {
    Q_OBJECT
public:
    // mode: 1 initial GPS survey, 2 smoothed survey, 3 GPS delay. The sheets
    // come from `chemin_sections`; in the automatic rework (after a GPS
    // capture) the sheet is the one in the sheet buffer and `trace` names
    // its file in levesGPS.
    Tdialogue_reprise_cartographie(QWidget* parent, int mode, const QString& chemin_sections, bool automatique = false,
                                   const QString& trace = {});
    ~Tdialogue_reprise_cartographie() override;

    // Runs the window's own dialogs through `execute` instead of exec() (tests answer them).
    void execute_dialogues_par(std::function<int(QDialog&)> execute) { execute_ = std::move(execute); }

    // Components.
    QWidget* Panel_titre = nullptr;
    QLabel* ma_gauge = nullptr;
    QLabel* Label_souris = nullptr;
    QWidget* barre_outils = nullptr;
    QComboBox* ComboBox_fichiers_gps = nullptr;
    QPushButton* bouton_original = nullptr;
    QPushButton* bouton_lissage_simple = nullptr;
    QComboBox* ComboBox_fichiers_lisses = nullptr;
    QPushButton* bouton_giratoire = nullptr;
    QPushButton* bouton_ecart = nullptr;
    QPushButton* bouton_sauve = nullptr;
    QCheckBox* CheckBox_elastique = nullptr;
    QPushButton* bouton_quitter = nullptr;
    ImageReprise* Image_reprise_carto = nullptr;
    QWidget* Panel_info = nullptr;
    QLabel* Label_info = nullptr;
    QComboBox* LISTE_SITUATIONS = nullptr;
    QLabel* Label_info_bulle = nullptr;
    QStringList ListBox_voieS;
    QPointer<un_point> point_poignee;
    QPointer<Tdialogue_decalage_gps> decalage_gps;

    // State.
    EtatReprise reprise;
    VueReprise vue;
    int mode_reprise = 1;
    bool reprise_automatique = false;
    std::int32_t premier_enregistrement = 0;
    std::int32_t dernier_enregistrement = 0;
    QString chemin_sections;

    // The trace computations on this window's trace and the sheet buffer
    // (capture/u_reprise.h); REPOSITIONNE shows its refusal and returns false.
    void RAJOUTE_POINTS_GPS();
    void CALCULE_BEZIER();
    void LISSAGE();
    bool REPOSITIONNE();

    // Loads the chosen trace file (mode 1) or sheet (modes 2 and 3).
    void ComboBox_fichiers_gpsChange();
    void ComboBox_fichiers_lissesChange();
    bool simule_feuille(const QString& element, int a, int b);
    void change_plan();
    void taille_fenetre();
    void DESSINE_COUCHES_CARTO();
    void DESSINE_COUCHE_GPS();
    void redessine();
    void ERREUR_FICHIER_GPS(const QString& message);
    void bouton_originalClick();
    void bouton_lissage_simpleClick();
    void bouton_giratoireClick();
    void bouton_ecartClick();
    void CheckBox_elastiqueClick();
    // False when the save was refused (the trace and the sheet stay as they were).
    bool bouton_sauveClick();
    void bouton_quitterClick();
    void LISTE_SITUATIONSClick();
    void Image_reprise_cartoMouseMove(int x, int y);
    void Image_reprise_cartoMouseDown(int x, int y, Qt::MouseButton bouton);
    void Bouton_decalage_gpsClick();
    // The handle let go at its place: the point moves there.
    void poignee_lachee();
    void poignee_clic_droit();
    // Width and height of the drawing area.
    int largeur_image() const;
    int hauteur_image() const;
    // The sheet is shown (the "Original" button is visible).
    bool feuille_montree() const;

signals:
    // sections.dat was rewritten by a save of the rework.
    void sections_enregistrees();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void FormActivate();
    int execute(QDialog& d);
    void montre_gauge(std::int32_t position, std::int32_t total);
    void couleurs_boutons(bool original, bool lissage, bool ecart);
    QString dossier_traces() const;
    std::function<int(QDialog&)> execute_;
    bool quitte_ = false;
};

// "Giratoire": four buttons that move the roundabout by one metre.
class Tdialogue_giratoire : public QDialog {
    Q_OBJECT
public:
    explicit Tdialogue_giratoire(QWidget* parent);
    QToolButton* boutons[4] = {};
signals:
    void pousse(int tag); // 1 north, 2 west, 3 south, 4 east
};

// "Ecartement de la voie": the sideways distance in metres.
class Tdialogue_ecart : public QDialog {
    Q_OBJECT
public:
    explicit Tdialogue_ecart(QWidget* parent);
    QListWidget* ListBox_ecart = nullptr;
    QPushButton* bouton_ok = nullptr;
    std::int32_t valeur() const;
};

// The toolbox of the elastic option: the number of points re-smoothed.
class Tdialogue_boite_outils : public QDialog {
    Q_OBJECT
public:
    explicit Tdialogue_boite_outils(QWidget* parent);
    QComboBox* ComboBox_maxi_points_lisses = nullptr;
    QLabel* Image_bezier = nullptr;
    QPushButton* bouton_ok = nullptr;
    // The chosen count; none when the typed text is not one of the list.
    std::optional<std::int32_t> choisi() const;
    void apercu();
};
