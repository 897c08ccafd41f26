/*
 * Shows an enlarged part of the road map in one window that changes its form with mode_zoom: 1
 * serves the queries, 2 is docked with the mouse off, 3 edits map labels, and -1 is the state
 * after an opening or after label editing. A redraw normally enters through
 * selection_sections_visibles, which centres vue_, fills liste_visible and has
 * DESSINE_SECTIONS_VISIBLES paint Image_zoom->picture; ImageZoom then copies that picture to the
 * screen and hands its mouse events back to the window. The drawing emits signals chosen by
 * mode_zoom, so the mode has to be set before the drawing call. The place of the query form is
 * saved when the window leaves that form and restored when it returns.
 */
#include "maps/f_super.h"
#include "maps/u_ouverture.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/u_curseurs.h"
#include "core/variables.h"
#include "maps/d_couche.h"
#include "maps/u_carte_generale.h"
#include "maps/variables.h"
#include "platform/cp1252.h"

// The pictures live in the resources of this library, which a static link
// only keeps when something asks for them.
static void charge_images_outils() {
    // The static makes the registration run once, on the first call. Q_INIT_RESOURCE declares a
    // function of the global namespace, so this helper has to stay outside the unnamed namespace
    // below.
    static const bool chargees = [] {
        Q_INIT_RESOURCE(orvel);
        return true;
    }();
    (void)chargees;
}

namespace {

// The window as the query window shows it: titled, sizeable, on top.
constexpr Qt::WindowFlags kFormeRequetes = Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                                           Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                                           Qt::WindowCloseButtonHint;

// Tool buttons show a picture: a symbol of a font may be missing from the
// fonts installed and show as an empty box. The text stays for the
// accessibility name.
QToolButton* bouton(QWidget* parent, const char* nom, const QString& image, const QString& texte, const QString& bulle) {
    // The resources must be registered before the first QIcon looks up its ":/icones/" path.
    charge_images_outils();
    auto* b = new QToolButton(parent);
    b->setObjectName(nom);
    b->setText(texte);
    b->setToolTip(bulle);
    b->setFixedSize(32, 30);
    // An empty path leaves a plain text button, as for BitBtn_nouveau_application, which shows
    // "N".
    if (!image.isEmpty()) {
        b->setIcon(QIcon(image));
        b->setIconSize(QSize(24, 24));
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    return b;
}

} // namespace

// ---- Image_zoom ----

ImageZoom::ImageZoom(Tfenetre_super_zoom* fenetre, QWidget* parent) : QWidget(parent), fenetre_(fenetre) {
    // Without tracking, Qt sends move events only while a button is held, and the coordinates and
    // the road name would stop following the mouse.
    setMouseTracking(true);
    // Qt no longer erases the background before a paint, so paintEvent has to cover the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ImageZoom::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The picture may be smaller than the widget, between a resize and the next redraw for
    // instance; the white fill covers what it leaves bare.
    p.fillRect(rect(), Qt::white);
    p.drawImage(0, 0, picture);
}

void ImageZoom::resizeEvent(QResizeEvent*) {
    // Resizes of a hidden window are skipped; ouvre_depuis_requetes calls FormResize itself once
    // the window is shown.
    if (fenetre_->isVisible()) fenetre_->FormResize();
}

void ImageZoom::mousePressEvent(QMouseEvent* e) {
    // The picture is painted at 0,0 without scaling, so widget coordinates serve directly as
    // picture pixels in the three mouse handlers.
    const QPoint p = e->position().toPoint();
    fenetre_->Image_zoomMouseDown(e->button(), p.x(), p.y());
}

void ImageZoom::mouseMoveEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    fenetre_->Image_zoomMouseMove(p.x(), p.y());
}

void ImageZoom::mouseReleaseEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    fenetre_->Image_zoomMouseUp(e->button(), p.x(), p.y());
}

// ---- the window ----

Tfenetre_super_zoom::Tfenetre_super_zoom(QWidget* parent) : FenetreDurable(parent) {
    setObjectName("fenetre_super_zoom");
    setWindowFlags(kFormeRequetes);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto* disposition = new QHBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->setSpacing(0);

    Image_zoom = new ImageZoom(this, this);
    Image_zoom->setObjectName("Image_zoom");
    Image_zoom->setCursor(curseur_ecran(1));
    disposition->addWidget(Image_zoom, 1);

    Label_info_bulle = new QLabel(Image_zoom);
    Label_info_bulle->setObjectName("Label_info_bulle");
    Label_info_bulle->setAutoFillBackground(true);
    QPalette bulle = Label_info_bulle->palette();
    bulle.setColor(QPalette::Window, vers_qcolor(0x80FF80));
    Label_info_bulle->setPalette(bulle);
    Label_info_bulle->hide();

    Label_image_brouillon = new QLabel(Image_zoom);
    Label_image_brouillon->setObjectName("Label_image_brouillon");
    // The label lies over the map and must let the mouse events through to it.
    Label_image_brouillon->setAttribute(Qt::WA_TransparentForMouseEvents);
    Label_image_brouillon->setEnabled(false);
    Label_image_brouillon->hide(); // transparent: nothing of its own to show

    barre_outils = new QWidget(this);
    barre_outils->setObjectName("barre_outils");
    barre_outils->setFixedWidth(36);
    barre_outils->setAutoFillBackground(true);
    QPalette gris = barre_outils->palette();
    gris.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    barre_outils->setPalette(gris);
    auto* outils = new QVBoxLayout(barre_outils);
    outils->setContentsMargins(2, 2, 2, 2);
    outils->setSpacing(2);
    disposition->addWidget(barre_outils);

    bouton_curseur1 = bouton(barre_outils, "bouton_curseur1", QStringLiteral(":/icones/fleche.png"), QStringLiteral("Selection"),
                             QStringLiteral("Selection"));
    BOUTON_CURSEUR2 = bouton(barre_outils, "BOUTON_CURSEUR2", QStringLiteral(":/icones/main.png"), QStringLiteral("Déplace"),
                             QStringLiteral("Déplace"));
    for (QToolButton* b : {bouton_curseur1, BOUTON_CURSEUR2}) b->setCheckable(true);
    auto* groupe = new QButtonGroup(this);
    // Exclusive and checkable together: one of the two tools is always down, which is why
    // outil_deplacement needs to test only the second button.
    groupe->setExclusive(true);
    groupe->addButton(bouton_curseur1, 1);
    groupe->addButton(BOUTON_CURSEUR2, 2);
    bouton_curseur1->setChecked(true);
    bouton_zoom_plus = bouton(barre_outils, "bouton_zoom_plus", QStringLiteral(":/icones/zoom_plus.png"), QStringLiteral("+"),
                              QStringLiteral("Zoom +"));
    Bouton_zoom_moins = bouton(barre_outils, "Bouton_zoom_moins", QStringLiteral(":/icones/zoom_moins.png"), QStringLiteral("-"),
                               QStringLiteral("Zoom -"));
    bouton_couches = bouton(barre_outils, "bouton_couches", QStringLiteral(":/icones/couches.png"), QStringLiteral("Couches"),
                            QString::fromUtf8("Contrôle des couches"));
    BitBtn_nouveau_application = bouton(barre_outils, "BitBtn_nouveau_application", QString(), QStringLiteral("N"),
                                        QString::fromUtf8("Crée une nouvelle application avec le contenu de la fenêtre"));
    bouton_quitter = bouton(barre_outils, "bouton_quitter", QStringLiteral(":/icones/quitter.png"), QStringLiteral("Quitter"),
                            QStringLiteral("Ferme fenêtre"));
    for (QToolButton* b : {bouton_curseur1, BOUTON_CURSEUR2, bouton_zoom_plus, Bouton_zoom_moins, bouton_couches,
                           BitBtn_nouveau_application, bouton_quitter})
        outils->addWidget(b);
    outils->addStretch(1);
    // Hidden until montre_bouton_nouvelle_application finds the mode and the opened application
    // that allow it.
    BitBtn_nouveau_application->hide();

    connect(bouton_curseur1, &QToolButton::clicked, this, [this] { curseurClick(1); });
    connect(BOUTON_CURSEUR2, &QToolButton::clicked, this, [this] { curseurClick(2); });
    connect(bouton_zoom_plus, &QToolButton::clicked, this, [this] { ZoomClick(1); });
    connect(Bouton_zoom_moins, &QToolButton::clicked, this, [this] { ZoomClick(2); });
    connect(bouton_couches, &QToolButton::clicked, this, [this] { bouton_couchesClick(); });
    connect(BitBtn_nouveau_application, &QToolButton::clicked, this, [this] { BitBtn_nouveau_applicationClick(); });
    connect(bouton_quitter, &QToolButton::clicked, this, [this] { bouton_quitterClick(); });

    SaveDialog_kml = new QFileDialog(this, QStringLiteral("Sauvegarde des fichiers kml"));
    SaveDialog_kml->setObjectName("SaveDialog_kml");
    SaveDialog_kml->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog_kml->setDefaultSuffix(QStringLiteral("kml"));
    SaveDialog_kml->setNameFilter(QStringLiteral("Fichiers KML (*.kml)"));
    // With DontConfirmOverwrite off, the dialog asks before it replaces an existing file.
    SaveDialog_kml->setOption(QFileDialog::DontConfirmOverwrite, false);

    setWindowTitle(QStringLiteral("Zoom carte"));
    const QScreen* ecran = QGuiApplication::primaryScreen();
    const QRect zone = ecran ? ecran->availableGeometry() : QRect(0, 0, 1600, 900);
    // Two thirds of the free screen area, centred by the next line. For the fallback of 1600 x 900
    // this gives 1066 x 600, placed at 267,150.
    resize(zone.width() * 2 / 3, zone.height() * 2 / 3);
    move(zone.center() - rect().center());
    // First value of the remembered place, so that reprend_forme_requetes has something to restore
    // even if the window was never moved.
    place_requetes_ = geometry();

    glissement = 0;
    // The picture starts white at the size the layout will give it.
    Image_zoom->picture = QImage(std::max(1, width() - 36), std::max(1, height()), QImage::Format_RGB32);
    Image_zoom->picture.fill(Qt::white);
}

Tfenetre_super_zoom::~Tfenetre_super_zoom() = default;

// Returns vue_ itself and not a copy: what a caller changes through the reference, such as the
// zoom step in ZoomClick, changes the window's own view. The derived values are refreshed first,
// so a caller never works on those of an earlier frame or size.
VueZoom& Tfenetre_super_zoom::vue_a_jour() {
    vue_.prend_cadre();
    vue_.recalcule();
    return vue_;
}

// Recomputes the view but draws nothing; the caller follows with selection_sections_visibles to
// make the new zoom visible.
void Tfenetre_super_zoom::regle_zoom(double zoom) {
    vue_.zoom = zoom;
    vue_a_jour();
}

void Tfenetre_super_zoom::regle_taille_image(std::int32_t largeur, std::int32_t hauteur) {
    // Both sizes are written before the recalculation, which would otherwise mix the new width
    // with the old height.
    vue_.largeur_image = largeur;
    vue_.hauteur_image = hauteur;
    vue_a_jour();
}

void Tfenetre_super_zoom::double_zoom() { regle_zoom(vue_.zoom * 2); }

void Tfenetre_super_zoom::suit_carte(QObject* contexte, std::function<std::optional<QRect>()> carte) {
    contexte_carte_ = contexte;
    // Without a context the callback is dropped as well, and moveEvent then leaves the window
    // where the user puts it.
    carte_suivie_ = contexte ? std::move(carte) : nullptr;
}

// Counterpart of regle_couches: a new layer switch has to be added to both, or the dialog would
// show one state and the drawing use another.
InterrupteursCouches Tfenetre_super_zoom::couches() const {
    InterrupteursCouches c;
    c.couche_routes_ign = couche_routes_ign;
    c.couche_texte_voie = couche_texte_voie;
    c.couche_texte_commune = couche_texte_commune;
    c.couche_pr_plus = couche_pr_plus;
    c.couche_pr_moins = couche_pr_moins;
    return c;
}

void Tfenetre_super_zoom::titre_echelle() { setWindowTitle(vue_a_jour().titre_echelle()); }

void Tfenetre_super_zoom::selection_sections_visibles(std::int32_t cx, std::int32_t cy, QObject* sender) {
    VueZoom& v = vue_a_jour();
    // The centre has to be in place before the sections are picked, since the selection is made
    // from this view.
    v.centre_sur(cx, cy);
    titre_echelle();
    liste_visible = selectionne_sections_visibles(v);
    DESSINE_SECTIONS_VISIBLES(sender);
}

// Paints liste_visible as it stands. A change of layers can call this directly, but a change of
// centre, zoom or size has to pass through selection_sections_visibles to get a new list.
void Tfenetre_super_zoom::DESSINE_SECTIONS_VISIBLES(QObject*) {
    Label_info_bulle->hide();
    const VueZoom& v = vue_a_jour();
    QImage& img = Image_zoom->picture;
    // A new picture is allocated only when the size differs, and a size not yet set (zero) keeps
    // the present one.
    if (v.largeur_image > 0 && v.hauteur_image > 0 && (img.width() != v.largeur_image || img.height() != v.hauteur_image))
        img = QImage(v.largeur_image, v.hauteur_image, QImage::Format_RGB32);
    // At width zero facteur_fonte keeps its value from the last drawing.
    if (v.largeur_image != 0) facteur_fonte = v.facteur_fonte();
    if (!img.isNull()) dessine_zoom(img, v, liste_visible, couches());
    Image_zoom->update();
    montre_bouton_nouvelle_application(); // the mode may have changed since the last drawing
    if (mode_zoom == 1) emit redessinee_en_requetes();
    // Tells the label editor whether the zoom changed since the last drawing. The flag is cleared
    // on the next line, after the signal has read it, so one zoom step is reported once.
    if (mode_zoom == 3) emit etiquettes_a_replacer(zoom_modifie != 0);
    zoom_modifie = 0;
    emit vue_redessinee();
}

void Tfenetre_super_zoom::DESSINE_EN_COULEUR_FEUILLE(std::int32_t premier, const std::string& voie, int code,
                                                     const std::string& numero_feuille) {
    // A file of its own: the sheet tools keep theirs open meanwhile.
    RecordFile fichier(Tsection::kSize);
    fichier.assign(chemin_sections());
    fichier.resetReadOnly(Tsection::kSize); // closed on failure: nothing coloured
    const ResultatCouleurFeuille r = colore_feuille(vue_a_jour(), premier, voie, code, numero_feuille, fichier);
    // When the search finds nothing, the node found earlier is kept.
    if (r.noeud_trouve) noeud_section_trouve = r.noeud_trouve;
    // Selects and draws again around the unchanged centre, so that the new colours appear.
    selection_sections_visibles(vue_.centre_x, vue_.centre_y);
}

void Tfenetre_super_zoom::initialise_apres_ouverture() {
    // Set before the drawing below, so that neither the query signal nor the label signal goes out
    // for it.
    mode_zoom = -1;
    const VueOuverture o = vue_ouverture();
    regle_zoom(o.zoom);
    bouton_zoom_plus->setEnabled(true);
    Bouton_zoom_moins->setEnabled(true);
    selection_sections_visibles(o.centre_x, o.centre_y);
    noeud_section_trouve.reset();
    montre_bouton_nouvelle_application();
}

// Gives the window back its query form and buttons without showing it or drawing; a hidden window
// stays hidden.
void Tfenetre_super_zoom::sert_les_requetes() {
    reprend_forme_requetes();
    montre_bouton_nouvelle_application();
}

void Tfenetre_super_zoom::quitte_forme_requetes() {
    // A second call, made while the window is already docked or editing labels, would overwrite
    // the remembered place with the docked one. For the same reason callers run this before they
    // change flags or geometry.
    if (!forme_requetes_) return;
    forme_requetes_ = false;
    place_requetes_ = geometry();
}

// Works in two parts. Mode, mouse, cursor and buttons are set on each call, because other modes
// change them; flags, geometry and picture size are restored only if the query form had been left,
// so a window the user has moved meanwhile stays put.
void Tfenetre_super_zoom::reprend_forme_requetes() {
    mode_zoom = 1;
    Image_zoom->setEnabled(true);
    Image_zoom->setCursor(curseur_ecran(outil_deplacement() ? 2 : 1));
    barre_outils->show();
    for (QToolButton* b : {bouton_curseur1, BOUTON_CURSEUR2, bouton_quitter}) b->show();
    ajuste_boutons_zoom();
    if (forme_requetes_) return;
    // Changing the flags of a shown window hides it: shown again as it was.
    const bool visible = isVisible();
    setWindowFlags(kFormeRequetes);
    setWindowState(Qt::WindowNoState);
    setGeometry(place_requetes_);
    // The next drawing takes the picture of this form, not the docked one.
    regle_taille_image(std::max(1, place_requetes_.width() - barre_outils->width()), std::max(1, place_requetes_.height()));
    forme_requetes_ = true;
    if (visible) show();
}

// Draws twice on purpose of order: FormResize first fits the picture to the shown size at the old
// centre, then the selection moves to the middle of the general map, 640,435 for a map of 1280 x
// 870.
void Tfenetre_super_zoom::ouvre_depuis_requetes() {
    reprend_forme_requetes();
    show();
    FormResize(); // the picture takes the size the window was shown at
    selection_sections_visibles(maxix / 2, maxiy / 2);
    montre_bouton_nouvelle_application();
}

// gx and gy are pixels of the general map, the same unit that selection_sections_visibles takes,
// not pixels of the zoom picture.
void Tfenetre_super_zoom::centre_depuis_carte_requetes(std::int32_t gx, std::int32_t gy) {
    reprend_forme_requetes();
    selection_sections_visibles(gx, gy);
    BOUTON_CURSEUR2->setChecked(true);
    // setChecked does not emit clicked, so the cursor has to be changed by this direct call.
    curseurClick(2);
    show();
    montre_bouton_nouvelle_application();
}

void Tfenetre_super_zoom::FormResize() {
    const QSize s = Image_zoom->size();
    if (s.width() != Image_zoom->picture.width() || s.height() != Image_zoom->picture.height()) {
        // At least one pixel each way: a QImage of zero width or height is null and could not be
        // drawn on.
        Image_zoom->picture = QImage(std::max(1, s.width()), std::max(1, s.height()), QImage::Format_RGB32);
        Image_zoom->picture.fill(Qt::white);
    }
    // The size comes from the picture and not from the widget, so the view receives at least 1 x 1
    // even if the layout has given the widget no room.
    regle_taille_image(Image_zoom->picture.width(), Image_zoom->picture.height());
    selection_sections_visibles(vue_.centre_x, vue_.centre_y);
}

// The tag is both the tool and its cursor number: 1 selects, 2 moves the map. Changing tool also
// ends a drag in progress.
void Tfenetre_super_zoom::curseurClick(int tag) {
    glissement = 0;
    Image_zoom->setCursor(curseur_ecran(tag));
}

bool Tfenetre_super_zoom::outil_deplacement() const { return BOUTON_CURSEUR2->isChecked(); }

void Tfenetre_super_zoom::ajuste_boutons_zoom() {
    const VueZoom& v = vue_a_jour();
    bouton_zoom_plus->setEnabled(v.zoom_plus_permis());
    Bouton_zoom_moins->setEnabled(v.zoom_moins_permis());
}

// Tag 1 zooms in, 2 zooms out, and another value changes nothing. The buttons are adjusted even
// when the step is refused, so they match the limits of the view.
void Tfenetre_super_zoom::ZoomClick(int tag) {
    VueZoom& v = vue_a_jour();
    const bool change = tag == 1 ? v.zoom_plus() : (tag == 2 ? v.zoom_moins() : false);
    ajuste_boutons_zoom();
    if (change) {
        // Set before the redraw, which passes it on in mode 3 and then clears it.
        zoom_modifie = 1;
        selection_sections_visibles(vue_.centre_x, vue_.centre_y);
    }
}

void Tfenetre_super_zoom::Image_zoomMouseDown(Qt::MouseButton b, int X, int Y) {
    // A separate copy, because the move handler wipes the picture and repaints it from here at
    // each step of a drag.
    image_glissee = Image_zoom->picture.copy();
    glissement = 1;
    x_appui = X;
    y_appui = Y;
    // With the move tool a press only starts a drag; the map is redrawn on release.
    if (outil_deplacement()) return;
    const QPoint g = vue_a_jour().pixel_general(X, Y);
    // In query mode the left button sends the point in general map pixels to whoever listens,
    // while the right button acts as the "+" button.
    if (mode_zoom == 1) {
        if (b == Qt::LeftButton) {
            emit appui_carte_requetes(b, g.x(), g.y());
        } else if (b == Qt::RightButton) {
            ZoomClick(1);
        }
    }
}

// Does three things on each move: sends the world coordinates as text separated by a tab, shows
// the road name under the mouse, and shifts the picture during a drag.
void Tfenetre_super_zoom::Image_zoomMouseMove(int X, int Y) {
    const VueZoom& v = vue_a_jour();
    const QPoint m = v.point_monde(X, Y);
    emit position_souris(QString::number(m.x()) + QLatin1Char('\t') + QString::number(m.y()));
    QImage& img = Image_zoom->picture;
    // During a drag Qt goes on sending positions outside the widget, negative ones included, and
    // QImage::pixel needs a point inside the picture.
    if (X >= 0 && Y >= 0 && X < img.width() && Y < img.height()) {
        // White is the empty background, so the section search runs only over something drawn. The
        // mask removes the alpha byte: a white pixel 0xFFFFFFFF becomes 0xFFFFFF.
        if ((img.pixel(X, Y) & 0xFFFFFF) != 0xFFFFFF) {
            const QPoint g = v.pixel_general(X, Y);
            const auto trouve = recherche_section(g.x(), g.y(), v.diviseur);
            // A section that is found but not marked proche does not count, and the label is
            // hidden.
            if (trouve && trouve->proche) {
                Label_info_bulle->setText(cp1252::decode(trouve->voie));
                Label_info_bulle->adjustSize();
                Label_info_bulle->show();
            } else {
                Label_info_bulle->hide();
            }
        } else {
            Label_info_bulle->hide();
        }
        Label_info_bulle->move(X, Y - 18);
    }
    if (glissement && outil_deplacement()) {
        img.fill(Qt::white);
        QPainter p(&img);
        // The offset is measured from the press and applied to the untouched copy, so the steps do
        // not add up. Pressed at 100,100 and now at 130,90, the copy is drawn at 30,-10, and the
        // uncovered strips stay white.
        p.drawImage(X - x_appui, Y - y_appui, image_glissee);
        p.end();
        Image_zoom->update();
    }
}

void Tfenetre_super_zoom::Image_zoomMouseUp(Qt::MouseButton, int X, int Y) {
    glissement = 0;
    if (!outil_deplacement()) return;
    noeud_section_trouve.reset();
    // A click without movement keeps the centre exactly as it was, but the redraw below still
    // takes place.
    if (X != x_appui || Y != y_appui) {
        const QPoint c = vue_a_jour().centre_apres_glissement(x_appui, y_appui, X, Y);
        vue_.centre_x = c.x();
        vue_.centre_y = c.y();
    }
    // Replaces the shifted copy by a real drawing, which fills the strips left white by the drag.
    selection_sections_visibles(vue_.centre_x, vue_.centre_y);
}

void Tfenetre_super_zoom::bouton_couchesClick() {
    Tdialogue_controle_couches d(this);
    if (mode_zoom == 3) {
        const int type = type_habillage_edite_;
        // The labels being edited are already on screen as movable ones; switching their layer on
        // here would draw them a second time.
        if (type == kHabillageCommune) d.CheckBox_texte_commune->setEnabled(false);
        if (type == kHabillageVoie) d.CheckBox_texte_voie->setEnabled(false);
    }
    d.type_plan = 2;
    d.montre_couches_zoom(couches());
    // Connected before exec, which returns only when the dialog is closed.
    connect(&d, &Tdialogue_controle_couches::couches_zoom_choisies, this, &Tfenetre_super_zoom::regle_couches);
    d.exec();
}

void Tfenetre_super_zoom::regle_couches(const InterrupteursCouches& c) {
    couche_routes_ign = c.couche_routes_ign;
    couche_texte_voie = c.couche_texte_voie;
    couche_texte_commune = c.couche_texte_commune;
    couche_pr_plus = c.couche_pr_plus;
    couche_pr_moins = c.couche_pr_moins;
    // The centre and zoom have not moved, so the list of visible sections is kept and only the
    // drawing is redone.
    DESSINE_SECTIONS_VISIBLES();
}

void Tfenetre_super_zoom::BitBtn_nouveau_applicationClick() {
    emit nouvelle_application_demandee();
}

// Hidden and not destroyed: the view, the layers and the place are still there at the next
// opening.
void Tfenetre_super_zoom::bouton_quitterClick() { hide(); }

// The quit button doubles as the state: it is hidden while the window is docked or editing labels,
// and closing is refused then. isHidden looks at the button's own flag, so the answer stays the
// same when the whole window is hidden.
bool Tfenetre_super_zoom::fermeture_permise() const { return !bouton_quitter->isHidden(); }

void Tfenetre_super_zoom::montre_bouton_nouvelle_application() {
    // A new application is cut from what the query window's zoom shows, out
    // of an opened application.
    BitBtn_nouveau_application->setVisible(mode_zoom == 1 && indice_application_ouverte >= 0);
    // Greyed until the program wires it.
    BitBtn_nouveau_application->setEnabled(
        isSignalConnected(QMetaMethod::fromSignal(&Tfenetre_super_zoom::nouvelle_application_demandee)));
}

void Tfenetre_super_zoom::showEvent(QShowEvent* e) {
    FenetreDurable::showEvent(e);
    montre_bouton_nouvelle_application();
    // Each showing returns to the move tool. Label editing relies on it: its two tool buttons are
    // hidden, yet the map can be dragged because this one is checked.
    BOUTON_CURSEUR2->setChecked(true);
    curseurClick(2);
}

// Keeps the window within the limits computed from the followed map and the bottom of the screen.
// Nothing happens while it is hidden, when no map is followed, or when the callback has no
// rectangle to give.
void Tfenetre_super_zoom::moveEvent(QMoveEvent* e) {
    FenetreDurable::moveEvent(e);
    if (!isVisible() || !contexte_carte_ || !carte_suivie_) return;
    const std::optional<QRect> carte = carte_suivie_();
    if (!carte) return;
    const QScreen* ecran = screen();
    // QRect::bottom is the last row inside, hence the + 1: a screen 900 high starting at 0 has its
    // bottom at 899 and its edge at 900.
    const int bas = ecran ? ecran->geometry().bottom() + 1 : carte->bottom() + 1;
    const PlacementZoom p = borne_deplacement_zoom(frameGeometry(), *carte, bas);
    if (!p.change) return;
    // Heights are compared with the frame included, but resize takes the inside only. With a frame
    // of 630 around 600 the margin is 30, so a wanted height of 500 becomes resize to 470.
    const int marge_cadre = frameGeometry().height() - height();
    // May bring the control back into this method through a new move event; the calculation then
    // starts again from the new position and stops when p.change is false.
    move(x(), p.haut);
    if (p.hauteur != frameGeometry().height()) resize(width(), std::max(1, p.hauteur - marge_cadre));
}

void Tfenetre_super_zoom::adapte_sous_saisie(const QRect& cadre) {
    // Has to come first, while geometry() is still that of the query form.
    quitte_forme_requetes();
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setWindowState(Qt::WindowNoState);
    setGeometry(cadre);
    regle_taille_image(width(), height());
    bouton_zoom_plus->setEnabled(true);
    Bouton_zoom_moins->setEnabled(true);
    bouton_curseur1->hide();
    BOUTON_CURSEUR2->hide();
    bouton_quitter->hide();
    BitBtn_nouveau_application->hide();
    mode_zoom = 2;
    // Dividing by 7.0 keeps the fraction: a divide of 10 gives a zoom of about 1.43.
    regle_zoom(divide / 7.0);
    // No mouse on the map while recording.
    Image_zoom->setEnabled(false);
    selection_sections_visibles(800, 600);
    show();
}

void Tfenetre_super_zoom::replace_sous_saisie(const QRect& cadre) {
    // Only while docked; the view keeps its centre and zoom (FormResize).
    if (mode_zoom != 2 || !isVisible() || geometry() == cadre) return;
    setGeometry(cadre);
}

void Tfenetre_super_zoom::passe_en_mode_texte(int type, const QRect& ecran, int haut) {
    edite_habillage(type);
    // Amounts to a third of divide: 6 gives 2. A divide of zero counts as 1, so the zoom is never
    // zero.
    regle_zoom((divide == 0 ? 1 : divide) / 0.5 / 6);
    quitte_forme_requetes();
    hide();
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setWindowState(Qt::WindowNoState);
    setGeometry(ecran.left(), ecran.top() + haut, ecran.width(), std::max(1, ecran.height() - haut));
    Image_zoom->picture = QImage(std::max(1, ecran.width()), std::max(1, ecran.height()), QImage::Format_RGB32);
    Image_zoom->picture.fill(Qt::white);
    regle_taille_image(Image_zoom->picture.width(), Image_zoom->picture.height());
    // Set before the selection below, whose drawing then asks for the movable labels to be placed.
    mode_zoom = 3;
    // The labels being edited are shown as movable labels instead.
    if (type == kHabillageCommune) couche_texte_commune = 0;
    if (type == kHabillageVoie) couche_texte_voie = 0;
    selection_sections_visibles(maxix / 2, maxiy / 2);
    Image_zoom->setEnabled(true);
    barre_outils->show();
    bouton_zoom_plus->setEnabled(true);
    Bouton_zoom_moins->setEnabled(true);
    bouton_curseur1->hide();
    BOUTON_CURSEUR2->hide();
    bouton_quitter->hide();
    BitBtn_nouveau_application->hide();
    show();
    Image_zoom->setCursor(curseur_ecran(2));
}

// Undoes passe_en_mode_texte and leaves the window hidden. The edited layer is switched on again,
// and the mode returns to -1 until a query or an entry takes the window over.
void Tfenetre_super_zoom::quitte_mode_texte(int type) {
    hide();
    BitBtn_nouveau_application->hide();
    bouton_quitter->show();
    bouton_curseur1->show();
    BOUTON_CURSEUR2->show();
    if (type == kHabillageCommune) couche_texte_commune = 1;
    if (type == kHabillageVoie) couche_texte_voie = 1;
    edite_habillage(0);
    mode_zoom = -1;
    // Only the flags come back here. forme_requetes_ stays false, so the next
    // reprend_forme_requetes still restores the remembered place and picture size.
    setWindowFlags(kFormeRequetes);
}

// Moves the centre without drawing; it shows at the next redraw that starts from the centre of
// vue_, such as FormResize.
void Tfenetre_super_zoom::regle_centre(std::int32_t cx, std::int32_t cy) {
    vue_.centre_x = cx;
    vue_.centre_y = cy;
}

void Tfenetre_super_zoom::cache_bulle() { Label_info_bulle->hide(); }
