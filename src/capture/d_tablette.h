#pragma once
// The panel of big class buttons the operator codes the road on while
// driving: one row per characteristic, a width row, and the PR button with
// the number of the next PR. It stays on top of the recording window and
// can be dragged when no recording runs. The rules of its presses are in
// u_tablette; this file lays the buttons out and passes the presses on.
#include <QColor>
#include <QDialog>
#include <QPointer>
#include <array>
#include <vector>

#include "capture/u_enregistrement.h"
#include "capture/u_tablette.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QTimer;
class QToolButton;

class Tdialogue_tablette : public QDialog {
    Q_OBJECT
public:
    explicit Tdialogue_tablette(Tenregistrement& enregistrement, QWidget* parent = nullptr);

    QFrame* Panel_fenetre = nullptr;
    QToolButton* bouton_pr = nullptr;
    QFrame* Panel_PR = nullptr;
    QComboBox* ComboBox_futur_pr = nullptr;
    QFrame* ligne_largeur = nullptr;
    QToolButton* SB_largeur_plus = nullptr;
    QToolButton* sb_largeur_moins = nullptr;
    QToolButton* SB_largeur_plus_dec = nullptr;
    QToolButton* SB_largeur_moins_dec = nullptr;
    QLineEdit* Edit_largeur = nullptr;
    // Rows L1 .. L9 at [1] .. [9].
    std::array<QFrame*, 10> L{};
    QTimer* Timer_pr = nullptr;

    std::int32_t origine_x = 0, origine_y = 0;
    bool glissement = false;
    // When the PR button was last pressed, seconds of the platform clock.
    double heure_pr = 0;
    // 0 refuses to close; 2 once the recording window lets the panel go.
    std::uint8_t action_fermeture = 0;
    std::int32_t largeur_mini = 288;

    // A button by its name ("l02c2"), nullptr when none.
    QToolButton* bouton(const QString& nom) const;
    // The class buttons in component order with their state.
    std::vector<BoutonPanel> boutons_panel() const;
    // Sets the buttons of a row from codes[code_index] of the shown section.
    void enfonce_releve(int code_index, int rangee, const Tsection& s);
    void relache_tout();
    // No sheet loaded any more: no class pressed, the width box back to 0.
    void vide();
    // Row 1..9 or the width row (0) shown or hidden.
    void montre_rangee(int rangee, bool visible);
    bool rangee_visible(int rangee) const;
    // The colour of row 1..9.
    QColor couleur_rangee(int rangee) const;
    // A recording started or ended: rows, PR button, "Futur PR".
    void enregistrement_change(bool en_cours, bool nouvelle, int pr_futur);
    // Sets the width box from a width.
    void affiche_largeur(double largeur);
    // Scales the panel and its buttons by `facteur`, within the screen's
    // working area (`ecran`, else the panel's screen); the panel keeps its
    // place where it fits (cadre_tablette). Returns its new width, never
    // below largeur_mini, nor above what leaves the recording window's live
    // diagram and map their room.
    double zoom(double facteur);
    double zoom(double facteur, const QRect& ecran);
    double echelle() const { return echelle_; }

    void bouton_prClick();
    void ComboBox_futur_prChange();
    void SB_largeur_plusClick(int tag);
    void ligne_bouton_Click(QToolButton* b);
    void l04_Click(QToolButton* b);
    void Timer_prTimer();

signals:
    // Scaled or dragged to another place.
    void cadre_change();

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    // At most one button of a row down; pressing the one down releases it.
    void regle_rangee(QToolButton* b);
    int code_index(QToolButton* b) const;
    int niveau(QToolButton* b) const;
    // Every row, button and caption at the scale given, from its size at 1.
    void applique_echelle(double ex, double ey);
    Tenregistrement& e_;
    double echelle_ = 1.0;
    QPoint place_ = kPlaceTablette;
    ReglesTablette regles_;
    std::vector<QToolButton*> boutons_;
};

inline QPointer<Tdialogue_tablette> dialogue_tablette;
