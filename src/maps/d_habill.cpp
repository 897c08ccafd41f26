/*
 * Edits the text labels laid over the zoom map: a bar of tools at the top of the screen and one
 * small un_label widget per label on the map. lit_etiquettes loads the labels and font, then
 * FormShow creates the widgets; the view, redraw and centring are reached through the callbacks of
 * support_. etiquettes_ holds the data and labels_ the widgets, in the same order, and both are
 * addressed by a 1-based index. Mouse events on a label come back to the bar, which updates the
 * data and calls place to show it. Nothing reaches the files until enregistre runs on quitting.
 */
#include "maps/d_habill.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QValidator>
#include <QVBoxLayout>

#include "core/u_curseurs.h"
#include "core/variables.h"
#include "maps/u_carte_generale.h"
#include "maps/u_requete.h"
#include "maps/variables.h"
#include "platform/cp1252.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/waitcursor.h"

namespace {

// At most 25 characters, each with a byte in the code page of the files.
class ValidateurTexte : public QValidator {
public:
    using QValidator::QValidator;
    // Invalid makes the line edit refuse the change altogether, so Edit_texte does not hold a
    // typed character that the file's code page lacks.
    State validate(QString& s, int&) const override {
        if (s.size() > kLongueurTexteEtiquette || !cp1252::canEncode(s)) return Invalid;
        return Acceptable;
    }
};

QString configur() { return paths::findNoCase(repertoire_application, QStringLiteral("configur.ini")); }

// Characters the road list shows when closed.
constexpr int kLargeurListeVoies = 12;

} // namespace

// ---- un_label ----

un_label::un_label(Tdialogue_habille_texte* editeur, QWidget* parent, int i)
    : QWidget(parent), indice(i), editeur_(editeur) {
    // Without a background of its own the widget shows only its text, and the map stays visible
    // around slanted letters.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setCursor(curseur_ecran(1));
}

void un_label::paintEvent(QPaintEvent*) {
    if (!affiche) return;
    // The text, angle and colour are read from the bar at each painting, so after a change it is
    // enough to update the widget. indice counts from 1, hence the - 1.
    const EtiquetteEditee& e = editeur_->etiquettes()[static_cast<std::size_t>(indice - 1)];
    QPainter p(this);
    peint_etiquette(p, geometrie, e.angle, e.texte_complet(), editeur_->police_labels(), editeur_->fonte().couleur);
}

void un_label::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) editeur_->label_appuye(this, e->globalPosition().toPoint());
}

// Moves are passed on whatever button is held; label_bouge checks glisse to decide whether the
// label follows.
void un_label::mouseMoveEvent(QMouseEvent* e) { editeur_->label_bouge(this, e->globalPosition().toPoint()); }

void un_label::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) editeur_->label_lache(this);
}

// ---- the bar ----

Tdialogue_habille_texte::Tdialogue_habille_texte(int type, SupportCarteEtiquettes support, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      support_(std::move(support)), type_habillage_(type) {
    setObjectName("dialogue_habille_texte");
    // Two lines, so that the bar fits a screen 1024 pixels wide with a label
    // chosen: the bar's tools and its quit button on the first, what edits
    // the chosen label on the second. The second keeps its room while no
    // label is chosen, so the map under the bar never moves.
    auto* lignes = new QVBoxLayout(this);
    lignes->setContentsMargins(4, 2, 4, 2);
    lignes->setSpacing(2);
    auto* ligne = new QHBoxLayout;
    auto* ligne_texte = new QHBoxLayout;
    lignes->addLayout(ligne);
    lignes->addLayout(ligne_texte);

    Panel_titre = new QLabel(type == kHabillageCommune ? QStringLiteral("Habillage texte Comunnes")
                                                       : QStringLiteral("Habillage texte Voies"),
                             this);
    Panel_titre->setObjectName("Panel_titre");
    ligne->addWidget(Panel_titre);
    bouton_nouveau = new QPushButton(QStringLiteral("Nouveau texte"), this);
    bouton_nouveau->setObjectName("bouton_nouveau");
    bouton_fonte = new QPushButton(QStringLiteral("Fonte"), this);
    bouton_fonte->setObjectName("bouton_fonte");
    ligne->addWidget(bouton_nouveau);
    ligne->addWidget(bouton_fonte);

    ligne->addWidget(new QLabel(QStringLiteral("Liste voies"), this));
    ComboBox_voies = new QComboBox(this);
    ComboBox_voies->setObjectName("ComboBox_voies");
    // A long road name widens the list that drops down, not the bar.
    ComboBox_voies->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ComboBox_voies->setMinimumContentsLength(kLargeurListeVoies);
    ligne->addWidget(ComboBox_voies);
    ligne->addWidget(new QLabel(QString::fromUtf8("Coefficient fonte (décimal)"), this));
    ComboBox_coeff_fonte = new QComboBox(this);
    ComboBox_coeff_fonte->setObjectName("ComboBox_coeff_fonte");
    ComboBox_coeff_fonte->addItems(coefficients_proposes());
    ligne->addWidget(ComboBox_coeff_fonte);
    ligne->addStretch(1);
    Edit_n_label = new QLineEdit(this);
    Edit_n_label->setObjectName("Edit_n_label");
    Edit_n_label->setEnabled(false);
    Edit_n_label->setFixedWidth(90);
    ligne->addWidget(Edit_n_label);
    bouton_quitter = new QPushButton(QString::fromUtf8("Ferme fenêtre"), this);
    bouton_quitter->setObjectName("bouton_quitter");
    ligne->addWidget(bouton_quitter);

    Panel_texte = new QWidget(this);
    Panel_texte->setObjectName("Panel_texte");
    auto* texte = new QHBoxLayout(Panel_texte);
    texte->setContentsMargins(0, 0, 0, 0);
    texte->addWidget(new QLabel(QStringLiteral("Angle texte"), Panel_texte));
    ComboBox_orientatio = new QComboBox(Panel_texte);
    ComboBox_orientatio->setObjectName("ComboBox_orientatio");
    texte->addWidget(ComboBox_orientatio);
    texte->addWidget(new QLabel(QString::fromUtf8("Libellé du texte"), Panel_texte));
    Edit_texte = new QLineEdit(Panel_texte);
    Edit_texte->setObjectName("Edit_texte");
    Edit_texte->setMaxLength(kLongueurTexteEtiquette);
    Edit_texte->setMinimumWidth(190);
    Edit_texte->setValidator(new ValidateurTexte(Edit_texte));
    texte->addWidget(Edit_texte);
    bouton_efface = new QPushButton(QString::fromUtf8("Détruit texte"), Panel_texte);
    bouton_efface->setObjectName("bouton_efface");
    texte->addWidget(bouton_efface);
    texte->addStretch(1);
    QSizePolicy garde = Panel_texte->sizePolicy();
    garde.setRetainSizeWhenHidden(true);
    Panel_texte->setSizePolicy(garde);
    ligne_texte->addWidget(Panel_texte, 1);
    Panel_texte->hide();

    // Only the text line takes keys. The buttons and lists of the bar are
    // worked with the mouse: a Tab typed among the letters of a label would
    // otherwise carry the next Space onto "Détruit texte" or "Nouveau texte",
    // or the next letters onto a road, an angle or a coefficient.
    for (QPushButton* b : {bouton_nouveau, bouton_fonte, bouton_quitter, bouton_efface}) b->setFocusPolicy(Qt::NoFocus);
    for (QComboBox* c : {ComboBox_voies, ComboBox_coeff_fonte, ComboBox_orientatio}) c->setFocusPolicy(Qt::ClickFocus);
    Edit_n_label->setFocusPolicy(Qt::NoFocus);

    ComboBox_voies->addItems(remplit_listbox_voies());
    ComboBox_voies->setCurrentIndex(-1);
    ComboBox_orientatio->addItems(angles_proposes());

    // The bar takes the full width of the primary screen at its top edge. A size of 1280 by 800 is
    // assumed when Qt reports no screen.
    const QScreen* ecran = QGuiApplication::primaryScreen();
    const QRect zone = ecran ? ecran->geometry() : QRect(0, 0, 1280, 800);
    setGeometry(zone.left(), zone.top(), zone.width(), sizeHint().height());

    // Escape leaves the chosen label, from the bar or from the map the
    // labels are dragged on.
    auto* echap = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(echap, &QShortcut::activated, this, [this] { quitte_choix(); });
    // By default a QShortcut answers only while its parent's window is active, so the map's window
    // needs one of its own besides the bar's.
    if (support_.surface) {
        echap_carte_ = new QShortcut(QKeySequence(Qt::Key_Escape), support_.surface->window());
        connect(echap_carte_, &QShortcut::activated, this, [this] { quitte_choix(); });
    }

    connect(bouton_nouveau, &QPushButton::clicked, this, [this] { bouton_nouveauClick(); });
    connect(bouton_fonte, &QPushButton::clicked, this, [this] { bouton_fonteClick(); });
    connect(bouton_quitter, &QPushButton::clicked, this, [this] { bouton_quitterClick(); });
    connect(bouton_efface, &QPushButton::clicked, this, [this] { bouton_effaceClick(); });
    // Only the user's own choice or typing changes a label: showing a
    // label's angle and text in them changes nothing.
    connect(ComboBox_orientatio, &QComboBox::activated, this, [this](int i) { ComboBox_orientatioChange(i); });
    connect(Edit_texte, &QLineEdit::textEdited, this, [this](const QString& t) { Edit_texteChange(t); });
    connect(ComboBox_voies, &QComboBox::activated, this, [this](int i) { ComboBox_voiesChange(i); });
    connect(ComboBox_coeff_fonte, &QComboBox::activated, this, [this](int i) { ComboBox_coeff_fonteChange(i); });
}

// After bouton_quitterClick labels_ is already empty; the loop has work when the bar is destroyed
// in another way.
Tdialogue_habille_texte::~Tdialogue_habille_texte() {
    // The labels and the map's Escape live on the map, not in the bar.
    for (un_label* l : labels_) delete l;
    delete echap_carte_.data();
}

QString Tdialogue_habille_texte::chemin_fichier() const {
    return paths::findNoCase(dossier_annee(), nom_fichier_habillage(type_habillage_));
}

// Gives nullptr for 0 or an index past the end. The edit handlers rely on this to do nothing while
// no label is chosen, since quitte_choix sets label_courant_ to 0.
un_label* Tdialogue_habille_texte::label(int indice) const {
    if (indice < 1 || indice > static_cast<int>(labels_.size())) return nullptr;
    return labels_[static_cast<std::size_t>(indice - 1)];
}

bool Tdialogue_habille_texte::lit_etiquettes() {
    waitcursor::Scope sablier;
    ChargementEtiquettes c = charge_etiquettes(chemin_fichier());
    // A refused file leaves the list, the count and the font as they were.
    if (c.refuse) {
        msg::error(c.message);
        return false;
    }
    etiquettes_ = std::move(c.etiquettes);
    // Taken after the move, this marks the border between labels read from the file, 1 to
    // nombre_lues_, and labels added later; nouvelle_a_garder depends on it.
    nombre_lues_ = nombre_labels();
    lit_habillage_texte_fonte(type_habillage_);
    fonte_ = fonte_dialogue;
    coeff_initial_ = texte_coeff_fonte(configur(), type_habillage_).trimmed();
    return true;
}

// Runs once, after lit_etiquettes. A second call would convert the font height to the screen again
// and add a second widget for each label.
void Tdialogue_habille_texte::FormShow() {
    waitcursor::Scope sablier;
    const VueZoom v = support_.vue ? support_.vue() : VueZoom{};
    decalage_x_ = v.decalage_x;
    decalage_y_ = v.decalage_y;
    echelle_ = v.echelle;
    fonte_.hauteur = hauteur_ecran(fonte_.hauteur, v.zoom);
    // A saved coefficient that the list does not offer falls back to "1.0", and to the tenth entry
    // if that is not found either.
    int i = ComboBox_coeff_fonte->findText(coeff_initial_);
    if (i < 0) i = ComboBox_coeff_fonte->findText(QStringLiteral("1.0"));
    ComboBox_coeff_fonte->setCurrentIndex(i < 0 ? 9 : i);
    // The font must exist before the labels are added, because place measures their text with it.
    refait_police();
    labels_.reserve(etiquettes_.size());
    for (int k = 1; k <= static_cast<int>(etiquettes_.size()); ++k) {
        ajoute_label(k);
        label_courant_ = k;
    }
    montre_compteur();
    show();
}

// Must be called in index order, just after the entry is in etiquettes_: the widget is appended,
// so label(indice) finds the right one only if all earlier labels have theirs. The widget is a
// child of the map surface, which makes its position a map pixel.
void Tdialogue_habille_texte::ajoute_label(int indice) {
    auto* l = new un_label(this, support_.surface.data(), indice);
    labels_.push_back(l);
    l->setToolTip(etiquettes_[static_cast<std::size_t>(indice - 1)].texte_complet());
    place(indice, true);
}

void Tdialogue_habille_texte::refait_police() {
    double coeff = 1.0;
    // Text that is not a number, zero, a negative value and NaN all count as 1.0; the test is
    // written !(coeff > 0) because NaN fails every comparison.
    if (!num::parseDouble(ComboBox_coeff_fonte->currentText(), coeff) || !(coeff > 0)) coeff = 1.0;
    TFonteHabillage f = fonte_;
    // The height is worked out from fonte_ each time and fonte_ is left alone, so going from
    // coefficient 1.5 to 2.0 gives 2.0 times the base and not 3.0.
    f.hauteur = hauteur_etiquettes(fonte_.hauteur, coeff);
    if (f.hauteur == 0) f.hauteur = 1;
    police_ = qfont_depuis_fonte(f);
    hauteur_texte_ = QFontMetrics(police_).height();
}

// Brings one widget in line with its data and the current view. With redimensionne false a label
// already measured keeps its size and only moves, which is enough when the map scrolls; a new
// text, angle or font needs true.
void Tdialogue_habille_texte::place(int indice, bool redimensionne) {
    un_label* l = label(indice);
    if (!l) return;
    const EtiquetteEditee& e = etiquettes_[static_cast<std::size_t>(indice - 1)];
    const VueZoom v = support_.vue ? support_.vue() : VueZoom{};
    const QPoint p = pixel_etiquette(e.x, e.y, v);
    l->affiche = !e.detruite && etiquette_dans_vue(p, v);
    if (!l->affiche) {
        l->hide();
        return;
    }
    // A label created outside the view returned above without being measured, so its width is
    // still 0 when it first comes into view.
    if (redimensionne || l->geometrie.largeur == 0) {
        const QString t = e.texte_complet();
        // An empty text is measured as one space, so a new label has some width before anything is
        // typed.
        const int largeur = QFontMetrics(police_).horizontalAdvance(t.isEmpty() ? QStringLiteral(" ") : t);
        l->geometrie = dimensionne(largeur, hauteur_texte_, e.angle);
    }
    const GeometrieEtiquette& g = l->geometrie;
    // The label's point is not the widget's corner but lies at x_origine, y_origine inside it. A
    // point at pixel (300, 200) with an origin of (10, 4) puts the corner at (290, 196).
    l->setGeometry(p.x() - g.x_origine, p.y() - g.y_origine, g.largeur, g.hauteur);
    l->show();
    l->update();
}

void Tdialogue_habille_texte::redimensionne_tout() {
    for (int k = 1; k <= nombre_labels(); ++k) place(k, true);
}

void Tdialogue_habille_texte::Repositionne(bool zoom_modifie) {
    // While the bar is hidden echelle_ is left alone too, so the next call rescales from the last
    // scale that was really applied.
    if (!isVisible()) return;
    const VueZoom v = support_.vue ? support_.vue() : VueZoom{};
    // Needs the old and the new scale together, which is why echelle_ is replaced only at the end.
    fonte_.hauteur = hauteur_apres_echelle(fonte_.hauteur, echelle_, v.echelle);
    if (zoom_modifie) refait_police();
    for (int k = 1; k <= nombre_labels(); ++k) place(k, zoom_modifie);
    decalage_x_ = v.decalage_x;
    decalage_y_ = v.decalage_y;
    echelle_ = v.echelle;
}

// The index must be valid, as the entry is read without a check.
void Tdialogue_habille_texte::montre_choix(int indice) {
    label_courant_ = indice;
    const EtiquetteEditee& e = etiquettes_[static_cast<std::size_t>(indice - 1)];
    // An angle missing from the list shows the first entry, while the label itself keeps its own
    // angle.
    ComboBox_orientatio->setCurrentIndex(0);
    const int i = ComboBox_orientatio->findText(QString::number(e.angle));
    if (i >= 0) ComboBox_orientatio->setCurrentIndex(i);
    ComboBox_orientatio->setEnabled(true);
    Edit_texte->setEnabled(true);
    Edit_texte->setText(e.texte_edition());
    Panel_texte->show();
}

void Tdialogue_habille_texte::bouton_nouveauClick() {
    // The limit uses the same count as the counter on the bar, not the size of etiquettes_, which
    // also holds erased labels.
    if (nombre_etiquettes_presentes(etiquettes_) >= kMaxEtiquettes) {
        msg::show(msg::Icon::Warning, QString::fromUtf8("Limité à 1400 etiquettes"));
        return;
    }
    const VueZoom v = support_.vue ? support_.vue() : VueZoom{};
    EtiquetteEditee e;
    const QPoint m = point_nouvelle_etiquette(v);
    e.x = m.x();
    e.y = m.y();
    // Its point comes from the view and not from the file, so it is marked in the same way as a
    // label that was dragged.
    e.deplacee = true;
    etiquettes_.push_back(e);
    const int indice = nombre_labels();
    ajoute_label(indice);
    montre_choix(indice);
    // clear() does not emit textEdited, so the new label is not marked as edited until the user
    // types.
    Edit_texte->clear();
    Edit_texte->setFocus();
    montre_compteur();
}

void Tdialogue_habille_texte::montre_compteur() {
    Edit_n_label->setText(texte_compteur(nombre_etiquettes_presentes(etiquettes_)));
}

void Tdialogue_habille_texte::quitte_choix() {
    if (Panel_texte->isHidden()) return;
    // A new label left without a text was a slip: it goes, as it would at
    // the save.
    if (label(label_courant_) && !nouvelle_a_garder(label_courant_)) {
        // The entry is marked and not removed: taking it out would shift the indices held by the
        // other widgets and the nombre_lues_ border.
        etiquettes_[static_cast<std::size_t>(label_courant_ - 1)].detruite = true;
        label(label_courant_)->affiche = false;
        label(label_courant_)->hide();
        montre_compteur();
    }
    Panel_texte->hide();
    label_courant_ = 0;
    // Whichever widget of the bar still has the focus gives it up, so that further keys do not go
    // to a text or a list.
    if (QWidget* w = focusWidget()) w->clearFocus();
}

// Labels read from the file are kept even with an empty text; only added ones are tested. With 12
// labels read, index 13 is the first that can be dropped.
bool Tdialogue_habille_texte::nouvelle_a_garder(int indice) const {
    const EtiquetteEditee& e = etiquettes_[static_cast<std::size_t>(indice - 1)];
    return indice <= nombre_lues_ || etiquette_a_ecrire(e);
}

void Tdialogue_habille_texte::bouton_effaceClick() {
    if (!label(label_courant_)) return;
    etiquettes_[static_cast<std::size_t>(label_courant_ - 1)].detruite = true;
    label(label_courant_)->affiche = false;
    label(label_courant_)->hide();
    // With the panel hidden, a later Escape finds nothing to leave, although label_courant_ still
    // names the erased label.
    Panel_texte->hide();
    montre_compteur();
}

void Tdialogue_habille_texte::ComboBox_orientatioChange(int index) {
    if (!label(label_courant_) || index < 0) return;
    EtiquetteEditee& e = etiquettes_[static_cast<std::size_t>(label_courant_ - 1)];
    e.angle = ComboBox_orientatio->itemText(index).toInt();
    e.angle_choisi = true;
    // Turning the text changes the box that holds it, so the label is measured again.
    place(label_courant_, true);
}

void Tdialogue_habille_texte::Edit_texteChange(const QString& texte) {
    if (!label(label_courant_)) return;
    EtiquetteEditee& e = etiquettes_[static_cast<std::size_t>(label_courant_ - 1)];
    e.texte = cp1252::encode(texte.left(kLongueurTexteEtiquette));
    e.texte_edite = true;
    label(label_courant_)->setToolTip(texte);
    // Measured again at each keystroke, so the widget fits the text while its point on the map
    // stays put.
    place(label_courant_, true);
}

void Tdialogue_habille_texte::ComboBox_coeff_fonteChange(int) {
    refait_police();
    redimensionne_tout();
}

void Tdialogue_habille_texte::bouton_fonteClick() {
    const std::optional<QFont> f = msg::askFont(police_);
    // Cancelling the font dialog changes nothing. Cancelling the colour dialog that follows keeps
    // the present colour but still applies the chosen font.
    if (!f) return;
    const std::optional<QColor> c = msg::askColor(fonte_.qcolor());
    const TColor couleur = c ? tcolor_de(c->rgb()) : fonte_.couleur;
    fonte_ = fonte_depuis_qfont(*f, couleur);
    refait_police();
    redimensionne_tout();
}

void Tdialogue_habille_texte::ComboBox_voiesChange(int index) {
    if (index < 0) return;
    waitcursor::Scope sablier;
    // Choosing a road replaces the program's current query by a multiple query on that one road.
    // The criteria are shared variables, so they are set before lit_fichier runs, and they stay
    // set when this bar closes.
    mode_requete = 2;
    selection_multiple = selection_voie_choisie();
    filtre_situation = 0;
    filtre_sens = 0;
    voies_selectionnees.clear();
    // The set holds names as bytes of the files' code page, so the list's text is encoded first.
    voies_selectionnees.insert(cp1252::encode(ComboBox_voies->itemText(index)));
    lit_fichier();
    if (support_.redessine) support_.redessine();
}

void Tdialogue_habille_texte::label_appuye(un_label* l, QPoint global) {
    // Screen coordinates are used because the widget moves under the mouse, which would make
    // positions relative to it shift during the drag.
    l->prise = global;
    l->glisse = true;
    l->deplace_pendant_glisse = false;
    montre_choix(l->indice);
    // The label was clicked on the map: what is typed next goes to its text.
    activateWindow();
    Edit_texte->setFocus();
}

void Tdialogue_habille_texte::label_bouge(un_label* l, QPoint global) {
    if (support_.cache_bulle) support_.cache_bulle();
    if (!l->glisse) return;
    const QPoint d = global - l->prise;
    // A move event without real movement must not set deplace_pendant_glisse, or a plain click
    // would count as a drag.
    if (d.isNull()) return;
    l->move(l->pos() + d);
    // Each step starts from the last one: from (500, 300) to (503, 298) the label moves by (3, -2)
    // and the next step is measured from (503, 298).
    l->prise = global;
    l->deplace_pendant_glisse = true;
}

void Tdialogue_habille_texte::label_lache(un_label* l) {
    // Read before the two flags are cleared for the next press.
    const bool deplace = l->glisse && l->deplace_pendant_glisse;
    l->glisse = false;
    l->deplace_pendant_glisse = false;
    // A click that did not move the label leaves its point as read.
    if (!deplace) return;
    const VueZoom v = support_.vue ? support_.vue() : VueZoom{};
    EtiquetteEditee& e = etiquettes_[static_cast<std::size_t>(l->indice - 1)];
    // The reverse of place: the widget's corner and its geometry give back the map point, so the
    // geometry must be the one the label was shown with.
    const QPoint m = point_monde_etiquette(l->x(), l->y(), l->geometrie, v);
    e.x = m.x();
    e.y = m.y();
    e.deplacee = true;
    if (support_.centre) {
        // A divisor of 0 is taken as 1 to avoid a division by zero. With d = 10, limits (1000,
        // 9000) and a point (5000, 7000), the centre is (400, 200); y is subtracted from its limit
        // because it runs the other way on screen. The differences are taken in 64 bits and
        // clamped afterwards, so they cannot overflow.
        const std::int64_t d = v.diviseur == 0 ? 1 : v.diviseur;
        support_.centre(num::Clamp32((std::int64_t{e.x} - v.limite_x) / d), num::Clamp32((std::int64_t{v.limite_y} - e.y) / d));
    }
}

bool Tdialogue_habille_texte::enregistre() {
    waitcursor::Scope sablier;
    const QStringList progression = textes_progression(nombre_labels());
    // The last text is held back until the file has been written. repaint() draws at once, since
    // no event is handled during this loop.
    for (int i = 0; i + 1 < progression.size(); ++i) {
        Edit_n_label->setText(progression[i]);
        Edit_n_label->repaint();
    }
    const QString chemin = chemin_fichier();
    // The labels are written before the font; if this fails, the font and coefficient in
    // configur.ini are not touched.
    if (!ecrit_fichier_habillage(chemin, enregistrements_etiquettes(etiquettes_))) {
        montre_compteur();
        msg::error(QString::fromUtf8("L'écriture du fichier %1 a échoué : l'ancien fichier est conservé.").arg(chemin));
        return false;
    }
    Edit_n_label->setText(progression.back());
    const VueZoom v = support_.vue ? support_.vue() : VueZoom{};
    // The height is converted on a copy, so fonte_ keeps its screen height and the bar still works
    // if the save fails.
    TFonteHabillage f = fonte_;
    f.hauteur = hauteur_enregistree(fonte_.hauteur, v.zoom);
    const QString ini = configur();
    // The coefficient is tried only once the font has been written. A failure here comes after the
    // label file has already been replaced.
    if (!ecrit_fonte_habillage(ini, type_habillage_, f) ||
        !ecrit_coeff_fonte(ini, type_habillage_, ComboBox_coeff_fonte->currentText())) {
        msg::error(QString::fromUtf8("L'écriture de la fonte dans %1 a échoué.").arg(ini));
        return false;
    }
    return true;
}

void Tdialogue_habille_texte::bouton_quitterClick() {
    // Answering no closes the bar and drops the changes made to labels, font and coefficient.
    if (msg::confirm(QStringLiteral("Sauvegarder modifications?"))) {
        // A failed write keeps the bar open with its labels.
        if (!enregistre()) return;
    }
    for (un_label* l : labels_) delete l;
    // Emptied so that the destructor does not delete the same widgets again.
    labels_.clear();
    close();
    emit fermee(type_habillage_);
    // This runs inside the clicked signal of a button owned by the bar, so the bar may only be
    // freed once control is back in the event loop.
    deleteLater();
}
