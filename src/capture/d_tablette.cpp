/*
 * Builds the floating button panel used while a road is being recorded and hands its clicks to the
 * entry rules. The constructor lays out a PR line, a width row and the class rows described by
 * disposition_tablette. A click on a class or point button first settles its row, then goes to
 * regles_, which works on the same record as e_. enregistrement_change turns the rows on or off
 * with the recording, and the panel can be dragged only outside one. Sizes at scale 1 are stored
 * as widget properties, and zoom recomputes the layout from them.
 */
#include "capture/d_tablette.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <cstdlib>

#include "capture/variables.h"
#include "core/u_fichier_sections.h"
#include "core/u_libelles.h"
#include "core/variables.h"
#include "platform/clock.h"
#include "platform/ini.h"
#include "platform/numbers.h"

namespace {

// $BBGGRR as the colour values of the configuration give them.
QColor couleur(unsigned bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// A plain child widget does not paint its palette's background by itself, so autofill must be on
// for the colour to show.
void fond(QWidget* w, const QColor& c) {
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
}

// Height at scale 1 of the PR line, the width row and the name labels; the class rows bring their
// own height.
constexpr int kHauteurLigne = 50;
// The panel's background, $BBGGRR: a light blue.
constexpr unsigned kCouleurPanneau = 0xFF8000;
constexpr int kPolicePanneau = 13;

// What the panel's scale applies to, kept on each widget at scale 1.
const char* const kBaseRect = "orvel_base_rect";
// Fixed height, minimum size and fixed width at scale 1, each on its own property, so that a
// widget is scaled only in the respects it was given.
const char* const kBaseHauteur = "orvel_base_hauteur";
const char* const kBaseMini = "orvel_base_mini";
const char* const kBaseLargeur = "orvel_base_largeur";
// The whole caption, kept apart because ajuste_libelle overwrites the button's text with the
// broken one.
const char* const kLibelle = "orvel_libelle";

// For widgets placed by hand in a parent without a layout: applique_echelle multiplies the stored
// rectangle, never the current geometry.
void place_base(QWidget* w, const QRect& r) {
    w->setProperty(kBaseRect, r);
    w->setGeometry(r);
}
void hauteur_base(QWidget* w, int h) {
    w->setProperty(kBaseHauteur, h);
    w->setFixedHeight(h);
}
// A size at scale e, never below one pixel.
int echelonne(int v, double e) { return std::max(1, static_cast<int>(std::lround(v * e))); }

// A pressed class button shows its caption in red, a released one in black.
void colore_libelle(QToolButton* b, bool enfonce) {
    // Starting from the parent's palette, not the button's own, drops the red a previous press may
    // have left in the Disabled group.
    QPalette p = b->parentWidget() ? b->parentWidget()->palette() : b->palette();
    const QColor c = enfonce ? QColor(Qt::red) : QColor(Qt::black);
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) p.setColor(g, QPalette::ButtonText, c);
    // Rows are off outside a recording, as while a record is consulted: the
    // class shown stays readable there.
    if (enfonce) p.setColor(QPalette::Disabled, QPalette::ButtonText, c);
    b->setPalette(p);
}

// Room kept between a button's caption and its edges.
constexpr int kMargeLibelle = 6;
constexpr int kPoliceMini = 8;
// Shorter words are only set smaller.
constexpr int kMotCoupable = 6;

// Checks the width of each line on its own; the height is not looked at.
bool tient(const QFont& f, const QString& texte, int largeur) {
    const QFontMetrics m(f);
    for (const QString& l : texte.split(QLatin1Char('\n')))
        if (m.horizontalAdvance(l) > largeur) return false;
    return true;
}

// The caption of a narrow button kept whole: broken at the space nearest
// its middle when one line is too wide (a single word is hyphenated in its
// middle), then set smaller until it fits.
void ajuste_libelle(QToolButton* b) {
    // Works on the text the button has now, so the whole caption and the full font size must be
    // set back before a second call. It makes one break at most, and at kPoliceMini it stops
    // shrinking even if the text is still too wide.
    QString texte = b->text();
    const int largeur = b->width() - kMargeLibelle;
    QFont f = b->font();
    if (tient(f, texte, largeur)) return;
    int coupure = -1;
    for (int i = 0; i < texte.size(); ++i)
        if (texte[i] == QLatin1Char(' ') && (coupure < 0 || std::abs(i - texte.size() / 2) < std::abs(coupure - texte.size() / 2)))
            coupure = i;
    // For a 10-character text with spaces at 2 and 5, the distances to the middle are 3 and 0, so
    // the break goes at 5. Without a space, a 7-letter word is cut after (7 + 1) / 2 = 4 letters,
    // while a 5-letter one stays on one line.
    if (coupure > 0)
        texte[coupure] = QLatin1Char('\n');
    else if (texte.size() >= kMotCoupable)
        texte.insert((texte.size() + 1) / 2, QStringLiteral("-\n"));
    while (!tient(f, texte, largeur) && f.pixelSize() > kPoliceMini) f.setPixelSize(f.pixelSize() - 1);
    b->setText(texte);
    b->setFont(f);
}

} // namespace

Tdialogue_tablette::Tdialogue_tablette(Tenregistrement& enregistrement, QWidget* parent)
    : QDialog(parent), e_(enregistrement), regles_(enregistrement) {
    // Without a frame there is no title bar to drag, hence the mouse handlers at the end.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setWindowTitle(QStringLiteral("Tablette"));
    move(kPlaceTablette);
    QFont police(QStringLiteral("Arial"));
    police.setPixelSize(kPolicePanneau);
    police.setBold(true);
    setFont(police);

    auto* racine = new QVBoxLayout(this);
    racine->setContentsMargins(0, 0, 0, 0);
    Panel_fenetre = new QFrame(this);
    fond(Panel_fenetre, couleur(kCouleurPanneau));
    Panel_fenetre->setCursor(Qt::CrossCursor);
    racine->addWidget(Panel_fenetre);
    auto* colonne = new QVBoxLayout(Panel_fenetre);
    colonne->setContentsMargins(0, 0, 0, 0);
    colonne->setSpacing(1);

    // The PR line: the button and the number of the next PR.
    auto* ligne_pr = new QWidget(Panel_fenetre);
    hauteur_base(ligne_pr, kHauteurLigne);
    bouton_pr = new QToolButton(ligne_pr);
    bouton_pr->setText(QStringLiteral("PR"));
    place_base(bouton_pr, QRect(0, 0, 81, 49));
    bouton_pr->hide();
    Panel_PR = new QFrame(ligne_pr);
    place_base(Panel_PR, QRect(90, 0, 190, 49));
    auto* lpr = new QHBoxLayout(Panel_PR);
    lpr->setContentsMargins(2, 2, 2, 2);
    lpr->addWidget(new QLabel(QStringLiteral("Futur PR"), Panel_PR));
    ComboBox_futur_pr = new QComboBox(Panel_PR);
    // The items run from 0 without a gap, so an item's index equals its PR number; the
    // setCurrentIndex calls rely on it.
    for (int i = 0; i <= kPrFuturMaxi; ++i) ComboBox_futur_pr->addItem(QString::number(i));
    lpr->addWidget(ComboBox_futur_pr);
    Panel_PR->hide();
    colonne->addWidget(ligne_pr);

    // The rows and their buttons depend on the configuration entry read here; an absent entry
    // gives an empty string.
    const DispositionTablette d =
        disposition_tablette(ini::readString(chemin_configur(), titre_application, QStringLiteral("Département"), QString()));

    // The width row.
    ligne_largeur = new QFrame(Panel_fenetre);
    hauteur_base(ligne_largeur, kHauteurLigne);
    fond(ligne_largeur, couleur(0xFFFF80));
    auto* ll = new QHBoxLayout(ligne_largeur);
    ll->setContentsMargins(2, 2, 2, 2);
    ll->addWidget(new QLabel(QStringLiteral(" Larg. "), ligne_largeur));
    // The tag is what tells regles_.largeur which of the four buttons was clicked.
    auto largeur_bouton = [&](const QString& t, int tag) {
        auto* b = new QToolButton(ligne_largeur);
        b->setText(t);
        b->setProperty(kBaseMini, QSize(40, 44));
        b->setMinimumSize(40, 44);
        connect(b, &QToolButton::clicked, this, [this, tag] { SB_largeur_plusClick(tag); });
        return b;
    };
    SB_largeur_plus = largeur_bouton(QStringLiteral("+"), 1);
    sb_largeur_moins = largeur_bouton(QStringLiteral("-"), 2);
    Edit_largeur = new QLineEdit(QStringLiteral("0"), ligne_largeur);
    // The field only displays: its text changes through affiche_largeur and vide, and it never
    // takes the focus from the buttons.
    Edit_largeur->setReadOnly(true);
    Edit_largeur->setProperty(kBaseLargeur, 50);
    Edit_largeur->setFixedWidth(50);
    Edit_largeur->setFocusPolicy(Qt::NoFocus);
    SB_largeur_plus_dec = largeur_bouton(QStringLiteral(".+"), 3);
    SB_largeur_moins_dec = largeur_bouton(QStringLiteral(".-"), 4);
    for (QWidget* w : {static_cast<QWidget*>(SB_largeur_plus), static_cast<QWidget*>(sb_largeur_moins),
                       static_cast<QWidget*>(Edit_largeur), static_cast<QWidget*>(SB_largeur_plus_dec),
                       static_cast<QWidget*>(SB_largeur_moins_dec)})
        ll->addWidget(w);
    ligne_largeur->setEnabled(false);
    colonne->addWidget(ligne_largeur);

    for (const RangeeDisposition& r : d.rangees) {
        auto* ligne = new QFrame(Panel_fenetre);
        ligne->setObjectName(QStringLiteral("L%1").arg(r.rangee));
        hauteur_base(ligne, r.hauteur);
        fond(ligne, couleur(r.couleur));
        auto* nom = new QLabel(r.nom, ligne);
        nom->setWordWrap(true);
        place_base(nom, QRect(2, 0, 106, kHauteurLigne));
        for (const BoutonDisposition& bd : r.boutons) {
            auto* b = new QToolButton(ligne);
            b->setObjectName(bd.nom);
            b->setText(bd.texte);
            b->setCheckable(true);
            // The handlers know a button only by these two properties: niveau gives the class,
            // rangee gives the row and, through code_index, the code.
            b->setProperty("niveau", bd.niveau);
            b->setProperty("rangee", r.rangee);
            b->setProperty(kLibelle, bd.texte);
            place_base(b, QRect(bd.gauche, bd.haut, bd.largeur, bd.hauteur));
            // Must come after place_base, since the fitting reads the button's width.
            ajuste_libelle(b);
            colore_libelle(b, false);
            // toggled also fires when the code calls setChecked, so the colour follows releases
            // made by regle_rangee or relache_tout.
            connect(b, &QToolButton::toggled, b, [b](bool enfonce) { colore_libelle(b, enfonce); });
            b->setVisible(bd.visible);
            b->setEnabled(bd.visible);
            // clicked, unlike toggled, does not fire on setChecked: showing a record or clearing
            // the panel enters nothing through the rules.
            if (bd.ponctuel)
                connect(b, &QToolButton::clicked, this, [this, b] { l04_Click(b); });
            else
                connect(b, &QToolButton::clicked, this, [this, b] { ligne_bouton_Click(b); });
            boutons_.push_back(b);
        }
        ligne->setVisible(r.visible);
        ligne->setEnabled(false);
        // Indexed by row number; row 0 is the width row, which has its own member.
        L[static_cast<size_t>(r.rangee)] = ligne;
        colonne->addWidget(ligne);
    }
    colonne->addStretch();
    if (!d.largeur_visible) ligne_largeur->hide();

    // Rows shown per the application's configuration.
    const RangeesVisibles v = lit_config_saisie(chemin_configur());
    // The configuration can only hide rows here; one already hidden by the layout stays hidden.
    for (int i = 0; i < 10; ++i)
        if (!v[static_cast<size_t>(i)]) montre_rangee(i, false);

    // Started by an accepted PR click; each second it checks whether the button may come back.
    Timer_pr = new QTimer(this);
    Timer_pr->setInterval(1000);
    connect(Timer_pr, &QTimer::timeout, this, &Tdialogue_tablette::Timer_prTimer);
    connect(bouton_pr, &QToolButton::clicked, this, &Tdialogue_tablette::bouton_prClick);
    connect(ComboBox_futur_pr, &QComboBox::currentIndexChanged, this, &Tdialogue_tablette::ComboBox_futur_prChange);
    resize(kTailleTablette);
}

// The case of the name is ignored; null when no button has it, so callers must test the result.
QToolButton* Tdialogue_tablette::bouton(const QString& nom) const {
    for (QToolButton* b : boutons_)
        if (b->objectName().compare(nom, Qt::CaseInsensitive) == 0) return b;
    return nullptr;
}

std::vector<BoutonPanel> Tdialogue_tablette::boutons_panel() const {
    std::vector<BoutonPanel> r;
    r.reserve(boutons_.size());
    for (QToolButton* b : boutons_) r.push_back({b->objectName(), b->isChecked()});
    return r;
}

// A row's code sits one further than its number: row 1 uses code 2.
int Tdialogue_tablette::code_index(QToolButton* b) const { return b->property("rangee").toInt() + 1; }
int Tdialogue_tablette::niveau(QToolButton* b) const { return b->property("niveau").toInt(); }

// Pressing a button releases the others of its row. Unlike an exclusive group, a second click may
// leave the row with none pressed.
void Tdialogue_tablette::regle_rangee(QToolButton* b) {
    if (!b->isChecked()) return;
    for (QToolButton* autre : boutons_)
        if (autre != b && autre->property("rangee") == b->property("rangee")) autre->setChecked(false);
}

// Shows a recorded code on its row: '3' presses the button of niveau 3 and releases the others,
// and a character outside '1' to '4' releases the whole row.
void Tdialogue_tablette::enfonce_releve(int code_index, int rangee, const Tsection& s) {
    const char c = s.code(code_index);
    for (QToolButton* b : boutons_) {
        if (b->property("rangee").toInt() != rangee) continue;
        b->setChecked(c >= '1' && c <= '4' && niveau(b) == c - '0');
    }
}

void Tdialogue_tablette::relache_tout() {
    for (QToolButton* b : boutons_) b->setChecked(false);
}

// Takes rows 0 to 9, 0 being the width row; a row the layout did not create is skipped.
void Tdialogue_tablette::montre_rangee(int rangee, bool visible) {
    QWidget* w = rangee == 0 ? static_cast<QWidget*>(ligne_largeur) : L[static_cast<size_t>(rangee)];
    if (w) w->setVisible(visible);
}

bool Tdialogue_tablette::rangee_visible(int rangee) const {
    const QWidget* w = rangee == 0 ? static_cast<QWidget*>(ligne_largeur) : L[static_cast<size_t>(rangee)];
    // isHidden tells whether the row itself was hidden; isVisible would also be false while the
    // panel is not on screen.
    return w && !w->isHidden();
}

// White stands for the width row, a number out of range or a row that was not created.
QColor Tdialogue_tablette::couleur_rangee(int rangee) const {
    const QWidget* w = rangee >= 1 && rangee <= 9 ? L[static_cast<size_t>(rangee)] : nullptr;
    return w ? w->palette().color(QPalette::Window) : QColor(Qt::white);
}

// To be called when a recording starts or ends. It also drops a drag in progress, so the panel
// does not follow the mouse into a recording.
void Tdialogue_tablette::enregistrement_change(bool en_cours, bool nouvelle, int pr_futur) {
    for (int r = 1; r <= 9; ++r)
        if (L[static_cast<size_t>(r)]) L[static_cast<size_t>(r)]->setEnabled(en_cours);
    ligne_largeur->setEnabled(en_cours);
    Panel_fenetre->setCursor(en_cours ? Qt::ForbiddenCursor : Qt::CrossCursor);
    glissement = false;
    // The PR button only while a new sheet is recorded; its timer ends with the recording.
    Timer_pr->stop();
    const bool pr = en_cours && nouvelle;
    bouton_pr->setVisible(pr);
    bouton_pr->setEnabled(pr);
    Panel_PR->setVisible(pr);
    if (pr) ComboBox_futur_pr->setCurrentIndex(pr_futur_borne(pr_futur));
    // Starts from the width of the section on display rather than from what the field last showed.
    if (en_cours) affiche_largeur(e_.section_affichee.largeur);
}

// Clears the display only; the record is not touched.
void Tdialogue_tablette::vide() {
    relache_tout();
    Edit_largeur->setText(QStringLiteral("0"));
}

void Tdialogue_tablette::affiche_largeur(double largeur) { Edit_largeur->setText(num::fixed(largeur, 1)); }

double Tdialogue_tablette::zoom(double facteur) {
    const QScreen* e = screen();
    // Without a screen, a 1024 x 768 area is assumed.
    return zoom(facteur, e ? e->availableGeometry() : QRect(QPoint(0, 0), QSize(1024, 768)));
}

// The factor multiplies the current scale, so 1.1 applied twice gives 1.21, and the scale never
// asks for less than largeur_mini. Returns the resulting width in pixels.
double Tdialogue_tablette::zoom(double facteur, const QRect& ecran) {
    const double mini = static_cast<double>(largeur_mini) / kTailleTablette.width();
    echelle_ = std::max(mini, echelle_ * facteur);
    // Back to its own size at the smallest scale, whatever the rounding on the way.
    if (echelle_ < mini * (1 + 1e-9)) echelle_ = mini;
    // The scale granted replaces the one asked for: if 3.0 is asked and 2.5 granted, a next factor
    // of 0.9 gives 2.25, not 2.7.
    const CadreTablette c = cadre_tablette(echelle_, place_, ecran);
    // At its widest, "-" makes it smaller at once.
    echelle_ = c.echelle_x;
    // The contents are scaled before the window: when shrinking, the old minimum sizes would
    // otherwise hold setGeometry back.
    applique_echelle(c.echelle_x, c.echelle_y);
    setGeometry(c.cadre);
    emit cadre_change();
    return c.cadre.width();
}

// Each size is computed from its stored base, so rounding does not build up over successive zooms.
void Tdialogue_tablette::applique_echelle(double ex, double ey) {
    QFont police = font();
    // The smaller scale rules the font so that it suits both directions: with 2.0 and 1.5, 13 *
    // 1.5 = 19.5 gives 20 pixels.
    police.setPixelSize(std::max(kPoliceMini, static_cast<int>(std::lround(kPolicePanneau * std::min(ex, ey)))));
    setFont(police);
    for (QWidget* w : findChildren<QWidget*>()) {
        // Widgets without the property, such as the inner parts of a combo box, give an invalid
        // value and are left to their layout.
        const QVariant r = w->property(kBaseRect);
        if (r.isValid()) {
            const QRect b = r.toRect();
            w->setGeometry(static_cast<int>(std::lround(b.x() * ex)), static_cast<int>(std::lround(b.y() * ey)),
                           echelonne(b.width(), ex), echelonne(b.height(), ey));
        }
        const QVariant h = w->property(kBaseHauteur);
        if (h.isValid()) w->setFixedHeight(echelonne(h.toInt(), ey));
        const QVariant m = w->property(kBaseMini);
        if (m.isValid()) w->setMinimumSize(echelonne(m.toSize().width(), ex), echelonne(m.toSize().height(), ey));
        const QVariant l = w->property(kBaseLargeur);
        if (l.isValid()) w->setFixedWidth(echelonne(l.toInt(), ex));
    }
    // The captions set again at the new size, broken or made smaller as needed.
    for (QToolButton* b : boutons_) {
        // Font and caption go back to their full form first; otherwise breaks would pile up and a
        // shrunken caption would not grow again.
        b->setFont(police);
        b->setText(b->property(kLibelle).toString());
        ajuste_libelle(b);
    }
    // The window's smallest size follows at once, before the panel is
    // sized: the layouts are computed again from the inside out.
    for (QWidget* w : findChildren<QWidget*>())
        if (w->layout()) {
            w->layout()->invalidate();
            w->updateGeometry();
        }
    // findChildren does not return the dialog itself, so its own layout is handled here; activate
    // applies it now instead of at a later event.
    layout()->invalidate();
    layout()->activate();
}

void Tdialogue_tablette::bouton_prClick() {
    if (!bouton_pr->isEnabled()) return;
    bool ok = false;
    const int numero = ComboBox_futur_pr->currentText().toInt(&ok);
    // The rules work on a copy, so a refused PR leaves heure_pr, the button and the timer as they
    // were.
    double heure = heure_pr;
    if (!regles_.pr(ok ? numero : -1, heure)) return;
    heure_pr = heure;
    bouton_pr->hide();
    bouton_pr->setEnabled(false);
    // The direction of the first section goes into the choice of the next number, with 0 when the
    // sheet has no section.
    ComboBox_futur_pr->setCurrentIndex(pr_futur_suivant(numero, nb_sections >= 1 ? section_feuille(1).sens : 0));
    Timer_pr->start();
}

// After a number is chosen, the focus returns to the PR button, ready to be pressed from the
// keyboard.
void Tdialogue_tablette::ComboBox_futur_prChange() {
    if (e_.en_cours() && bouton_pr->isVisible()) bouton_pr->setFocus();
}

// A refused change leaves the displayed width alone; an accepted one is read back from the record.
void Tdialogue_tablette::SB_largeur_plusClick(int tag) {
    if (regles_.largeur(tag)) affiche_largeur(e_.section_affichee.largeur);
}

void Tdialogue_tablette::ligne_bouton_Click(QToolButton* b) {
    // The row is settled first, so that the rules find at most one button pressed in it.
    regle_rangee(b);
    if (!regles_.classe(code_index(b), niveau(b), b->isChecked())) return;
}

void Tdialogue_tablette::l04_Click(QToolButton* b) {
    regle_rangee(b);
    // Read before the button may be raised below, because the rules still need to know that the
    // click pressed it.
    const bool enfonce = b->isChecked();
    const int rangee = b->property("rangee").toInt();
    // In the embedded modes a point button is up again before the cuts
    // read the buttons, or the section after the point would take it too.
    if (caracteristiques_unitaires[static_cast<size_t>(rangee)] && (mode_gps_odometre || mode_gps_seul || mode_odometre_seul))
        b->setChecked(false);
    bool relache = false;
    regles_.ponctuel(code_index(b), niveau(b), enfonce, relache);
    // A point event does not stay pressed.
    if (relache) b->setChecked(false);
}

void Tdialogue_tablette::Timer_prTimer() {
    // Ticks go on until enough time has passed since the last accepted PR.
    if (!bouton_pr_revient(heure_pr, clk::seconds())) return;
    Timer_pr->stop();
    // If the recording has ended meanwhile, the button stays hidden.
    if (!e_.en_cours()) return;
    bouton_pr->setEnabled(true);
    bouton_pr->show();
    bouton_pr->setFocus();
}

// While action_fermeture is 0, a request to close the window is refused.
void Tdialogue_tablette::closeEvent(QCloseEvent* e) {
    if (action_fermeture == 0) e->ignore();
    else QDialog::closeEvent(e);
}

// Escape reaches a dialog through reject without a close event, so the same condition is needed
// here.
void Tdialogue_tablette::reject() {
    if (action_fermeture != 0) QDialog::reject();
}

void Tdialogue_tablette::mousePressEvent(QMouseEvent* e) {
    if (e_.en_cours() || e->button() != Qt::LeftButton) return;
    glissement = true;
    // Screen coordinates, because positions relative to the panel would shift as it moves under
    // the mouse.
    origine_x = static_cast<std::int32_t>(e->globalPosition().x());
    origine_y = static_cast<std::int32_t>(e->globalPosition().y());
}

void Tdialogue_tablette::mouseMoveEvent(QMouseEvent* e) {
    if (!glissement || e_.en_cours()) return;
    const int x = static_cast<int>(e->globalPosition().x()), y = static_cast<int>(e->globalPosition().y());
    // Moves by the step since the last event: from 100 to 108 the panel goes 8 pixels, then 108
    // becomes the new origin.
    move(pos() + QPoint(x - origine_x, y - origine_y));
    origine_x = x;
    origine_y = y;
}

void Tdialogue_tablette::mouseReleaseEvent(QMouseEvent*) {
    // Where the user leaves the panel is its place from now on.
    const bool deplace = glissement;
    // zoom passes place_ to cadre_tablette for the next frame. A left click without movement also
    // comes through here and emits cadre_change.
    if (glissement) place_ = pos();
    glissement = false;
    if (deplace) emit cadre_change();
}
