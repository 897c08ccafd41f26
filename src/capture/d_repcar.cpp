/*
 * Reworks the trace of one road sheet on a map and lays it back on the sheet's sections for
 * saving. Mode 1 reads the trace from a GPS file; modes 2 and 3 build it from the sections
 * themselves. A load fills the global section buffer and the trace, fits the view, then draws;
 * smoothing, offset, roundabout and dragging change the trace and call redessine, which paints the
 * map first and the trace over it. The image widget merely reports the mouse: the window answers
 * by placing a handle on the nearest point, and the handle reports back when it is dropped.
 */
#include "capture/d_repcar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include "capture/d_decale_gps.h"
#include "core/f_feuill.h"
#include "core/u_curseurs.h"
#include "core/u_fichier_sections.h"
#include "core/u_fonpro.h"
#include "core/u_libelles.h"
#include "core/variables.h"
#include "maps/u_carte_generale.h"
#include "maps/variables.h"
#include "platform/cp1252.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/record_file.h"
#include "platform/son.h"
#include "platform/w_fenetres.h"
#include "platform/waitcursor.h"

namespace {

// The hover test compares the pixel under the mouse with this colour, so road names appear only
// where the map is painted in exactly this value.
constexpr TColor kJauneSection = 0x00FFFF;
constexpr int kHauteurTitre = 18;
constexpr int kHauteurBarre = 33;
constexpr int kHauteurInfo = 29;

// Red text marks the treatment the trace on screen comes from; black is the resting state.
void couleur_texte(QPushButton* b, bool rouge) {
    QPalette p = b->palette();
    p.setColor(QPalette::ButtonText, rouge ? QColor(255, 0, 0) : QColor(0, 0, 0));
    b->setPalette(p);
}

} // namespace

// ---- the handle -------------------------------------------------------------------

un_point::un_point(Tdialogue_reprise_cartographie* fenetre) : QWidget(fenetre), fenetre_(fenetre) {
    // The handled point lies at the centre of this square, which is why the window adds or removes
    // 8 pixels when it converts positions.
    setFixedSize(16, 16);
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(curseur_ecran(1));
    hide();
}

void un_point::paintEvent(QPaintEvent*) {
    // The handle is drawn on a transparent image first, so the map shows through around it.
    QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        Canevas c(img);
        dessine_poignee(c);
    }
    QPainter p(this);
    p.drawImage(0, 0, img);
}

void un_point::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        en_deplacement = true;
        // Remembers where inside the handle it was grabbed, so that it does not jump to put its
        // corner under the mouse.
        prise_x = e->position().toPoint().x();
        prise_y = e->position().toPoint().y();
    } else if (e->button() == Qt::RightButton) {
        fenetre_->poignee_clic_droit();
    }
}

void un_point::mouseMoveEvent(QMouseEvent* e) {
    fenetre_->Label_info_bulle->hide();
    if (!en_deplacement) return;
    const QPoint p = e->position().toPoint();
    // The event position is relative to the handle, so its difference from the grab point is the
    // distance to move: grabbed at x 5 and now at 9, the handle goes 4 pixels right.
    move(x() + p.x() - prise_x, y() + p.y() - prise_y);
}

void un_point::mouseReleaseEvent(QMouseEvent* e) {
    // Only the left button ends a drag, and only one that was begun here; the right button has
    // already done its work on press.
    if (e->button() != Qt::LeftButton || !en_deplacement) return;
    en_deplacement = false;
    fenetre_->poignee_lachee();
}

// ---- the image -------------------------------------------------------------------

ImageReprise::ImageReprise(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    // One white pixel keeps the image valid, so it can be painted before the first resize.
    image = QImage(1, 1, QImage::Format_RGB32);
    image.fill(Qt::white);
}

void ImageReprise::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, image);
}

// Copies the old picture to the top left corner of the new one: growth leaves white margins,
// shrinking crops. The view is not recomputed here, so the picture keeps its scale.
void ImageReprise::resizeEvent(QResizeEvent*) {
    if (image.size() == size()) return;
    // Never smaller than 1 by 1, because an empty size would give a null image that nothing can be
    // drawn on.
    QImage nouvelle(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    nouvelle.fill(Qt::white);
    {
        QPainter p(&nouvelle);
        p.drawImage(0, 0, image);
    }
    image = nouvelle;
}

void ImageReprise::mouseMoveEvent(QMouseEvent* e) {
    // The image is painted unscaled from the corner, so widget coordinates are image pixels.
    const QPoint p = e->position().toPoint();
    emit souris_bougee(p.x(), p.y());
}

void ImageReprise::mousePressEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    emit souris_appuyee(p.x(), p.y(), e->button());
}

// ---- the window -------------------------------------------------------------------

Tdialogue_reprise_cartographie::Tdialogue_reprise_cartographie(QWidget* parent, int mode, const QString& sections,
                                                               bool automatique, const QString& trace)
    : QDialog(parent, Qt::FramelessWindowHint), mode_reprise(mode), reprise_automatique(automatique),
      chemin_sections(sections) {
    setModal(true);
    setWindowTitle(QStringLiteral("Reprise cartographie"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);

    Panel_titre = new QWidget(this);
    Panel_titre->setFixedHeight(kHauteurTitre);
    Panel_titre->setAutoFillBackground(true);
    {
        QPalette p = Panel_titre->palette();
        p.setColor(QPalette::Window, QColor(0, 0, 128));
        p.setColor(QPalette::WindowText, Qt::white);
        Panel_titre->setPalette(p);
    }
    auto* lt = new QHBoxLayout(Panel_titre);
    lt->setContentsMargins(4, 0, 4, 0);
    auto* titre = new QLabel(QStringLiteral("Reprise cartographie"), Panel_titre);
    // taille_fenetre and ERREUR_FICHIER_GPS find this label by its object name; another name here
    // would leave the title bar silently unchanged.
    titre->setObjectName(QStringLiteral("titre"));
    ma_gauge = new QLabel(Panel_titre);
    ma_gauge->setFixedSize(216, 14);
    ma_gauge->hide();
    Label_souris = new QLabel(Panel_titre);
    lt->addWidget(titre, 1);
    lt->addWidget(ma_gauge);
    lt->addWidget(Label_souris);

    barre_outils = new QWidget(this);
    barre_outils->setFixedHeight(kHauteurBarre);
    barre_outils->setAutoFillBackground(true);
    auto* lb = new QHBoxLayout(barre_outils);
    lb->setContentsMargins(2, 2, 2, 2);
    ComboBox_fichiers_gps = new QComboBox(barre_outils);
    ComboBox_fichiers_gps->setToolTip(QStringLiteral("Liste fichiers GPS"));
    ComboBox_fichiers_gps->setMinimumWidth(140);
    auto bouton = [&](const QString& texte, const QString& aide) {
        auto* b = new QPushButton(texte, barre_outils);
        b->setToolTip(aide);
        // Tools start hidden and appear once a load has succeeded. For bouton_original this
        // carries meaning, as feuille_montree reads its hidden state.
        b->hide();
        return b;
    };
    bouton_original = bouton(QStringLiteral("Original"), QStringLiteral("Levé initial"));
    bouton_lissage_simple = bouton(QStringLiteral("Lissage simple"), QStringLiteral("Lissage sans BD carto"));
    ComboBox_fichiers_lisses = new QComboBox(barre_outils);
    ComboBox_fichiers_lisses->setToolTip(QStringLiteral("liste feuilles"));
    ComboBox_fichiers_lisses->setMinimumWidth(140);
    ComboBox_fichiers_lisses->hide();
    bouton_giratoire = bouton(QStringLiteral("Giratoire"), QString());
    bouton_ecart = bouton(QStringLiteral("Ecarter"), QStringLiteral("Ecarte à droite la voie"));
    bouton_sauve = bouton(QStringLiteral("Sauver"), QStringLiteral("Sauvegarde le tracé en rouge"));
    CheckBox_elastique = new QCheckBox(QStringLiteral("Elastique"), barre_outils);
    CheckBox_elastique->setToolTip(QStringLiteral("Elastique pour bouger les points"));
    CheckBox_elastique->hide();
    bouton_quitter = new QPushButton(QStringLiteral("Quitter"), barre_outils);
    bouton_quitter->setToolTip(QStringLiteral("Ferme fenêtre"));
    for (QWidget* w : std::initializer_list<QWidget*>{ComboBox_fichiers_lisses, ComboBox_fichiers_gps, bouton_original,
                                                      bouton_lissage_simple, bouton_giratoire, bouton_ecart,
                                                      bouton_sauve, CheckBox_elastique})
        lb->addWidget(w);
    lb->addStretch(1);
    lb->addWidget(bouton_quitter);

    Image_reprise_carto = new ImageReprise(this);
    Image_reprise_carto->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    Panel_info = new QWidget(this);
    Panel_info->setFixedHeight(kHauteurInfo);
    Panel_info->setAutoFillBackground(true);
    auto* li = new QHBoxLayout(Panel_info);
    li->setContentsMargins(4, 2, 4, 2);
    LISTE_SITUATIONS = new QComboBox(Panel_info);
    LISTE_SITUATIONS->setToolTip(QStringLiteral("Réseau (modifiable)"));
    LISTE_SITUATIONS->hide();
    Label_info = new QLabel(Panel_info);
    Label_info->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    li->addWidget(LISTE_SITUATIONS);
    li->addWidget(Label_info, 1);

    l->addWidget(Panel_titre);
    l->addWidget(barre_outils);
    l->addWidget(Image_reprise_carto, 1);
    l->addWidget(Panel_info);

    // Child of the window but in no layout, so it can float over the image.
    Label_info_bulle = new QLabel(this);
    Label_info_bulle->setAutoFillBackground(true);
    {
        QPalette p = Label_info_bulle->palette();
        p.setColor(QPalette::Window, QColor(0xC0, 0xFF, 0xC0));
        Label_info_bulle->setPalette(p);
    }
    Label_info_bulle->hide();

    // Creation: the roads of the year, the situations, the elastic window.
    ListBox_voieS = remplit_listbox_voies();
    // Entries 1 to 3 land at indexes 0 to 2, which correspond to the section codes '1' to '3' in
    // taille_fenetre and LISTE_SITUATIONSClick.
    for (int k = 1; k <= 3; ++k) LISTE_SITUATIONS->addItem(libelles_classes[0][static_cast<size_t>(k)].trimmed());
    LISTE_SITUATIONS->setCurrentIndex(0);
    maxi_points_lisses = 27;
    // In automatic mode this is the one entry of the list, since FormActivate does not refill it.
    if (!trace.isEmpty()) ComboBox_fichiers_gps->addItem(trace);

    // activated fires on a choice by the user, not on setCurrentIndex. Code that selects an entry
    // itself must therefore call the handler too, as showEvent and the map click do.
    connect(ComboBox_fichiers_gps, &QComboBox::activated, this, [this] { ComboBox_fichiers_gpsChange(); });
    connect(ComboBox_fichiers_lisses, &QComboBox::activated, this, [this] { ComboBox_fichiers_lissesChange(); });
    connect(bouton_original, &QPushButton::clicked, this, &Tdialogue_reprise_cartographie::bouton_originalClick);
    connect(bouton_lissage_simple, &QPushButton::clicked, this, &Tdialogue_reprise_cartographie::bouton_lissage_simpleClick);
    connect(bouton_giratoire, &QPushButton::clicked, this, &Tdialogue_reprise_cartographie::bouton_giratoireClick);
    connect(bouton_ecart, &QPushButton::clicked, this, &Tdialogue_reprise_cartographie::bouton_ecartClick);
    connect(bouton_sauve, &QPushButton::clicked, this, [this] { bouton_sauveClick(); });
    connect(CheckBox_elastique, &QCheckBox::clicked, this, &Tdialogue_reprise_cartographie::CheckBox_elastiqueClick);
    connect(bouton_quitter, &QPushButton::clicked, this, &Tdialogue_reprise_cartographie::bouton_quitterClick);
    connect(LISTE_SITUATIONS, &QComboBox::activated, this, &Tdialogue_reprise_cartographie::LISTE_SITUATIONSClick);
    connect(Image_reprise_carto, &ImageReprise::souris_bougee, this,
            &Tdialogue_reprise_cartographie::Image_reprise_cartoMouseMove);
    connect(Image_reprise_carto, &ImageReprise::souris_appuyee, this,
            &Tdialogue_reprise_cartographie::Image_reprise_cartoMouseDown);
    fenetres::maximise(this);
}

Tdialogue_reprise_cartographie::~Tdialogue_reprise_cartographie() = default;

// A function set in execute_ answers for the small dialogs instead of their own exec.
int Tdialogue_reprise_cartographie::execute(QDialog& d) { return execute_ ? execute_(d) : d.exec(); }

int Tdialogue_reprise_cartographie::largeur_image() const { return Image_reprise_carto->image.width(); }
int Tdialogue_reprise_cartographie::hauteur_image() const { return Image_reprise_carto->image.height(); }
// The Original button doubles as the flag for "a sheet is shown". The save hides it while it runs,
// which also stops the mouse handlers that test this.
bool Tdialogue_reprise_cartographie::feuille_montree() const { return !bouton_original->isHidden(); }

// The traces lie in a folder beside the sections file, found whatever the case of its name.
QString Tdialogue_reprise_cartographie::dossier_traces() const {
    return paths::findNoCase(QFileInfo(chemin_sections).absolutePath(), QStringLiteral("levesGPS"));
}

void Tdialogue_reprise_cartographie::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The handle is created by FormActivate, so its absence marks the first show; later shows do
    // not fill the lists again.
    if (!point_poignee) {
        // The image takes its size from the layout before the first load.
        layout()->activate();
        Image_reprise_carto->resize(Image_reprise_carto->size());
        FormActivate();
        // The automatic rework has a single trace to offer, so it is loaded at once and the list
        // is put away.
        if (mode_reprise == 1 && reprise_automatique) {
            ComboBox_fichiers_gps->hide();
            ComboBox_fichiers_gps->setCurrentIndex(0);
            ComboBox_fichiers_gpsChange();
        }
    }
}

void Tdialogue_reprise_cartographie::FormActivate() {
    waitcursor::Scope sablier;
    point_poignee = new un_point(this);
    // Modes 2 and 3 start from a sheet already saved: they list sheets instead of GPS files, and
    // the tools meant for a raw trace are hidden.
    if (mode_reprise == 2 || mode_reprise == 3) {
        bouton_lissage_simple->hide();
        ComboBox_fichiers_gps->hide();
        bouton_ecart->hide();
        ComboBox_fichiers_lisses->show();
        ComboBox_fichiers_lisses->clear();
        ComboBox_fichiers_lisses->addItems(liste_feuilles(chemin_sections));
        // No entry is selected, so nothing loads until the user picks one.
        ComboBox_fichiers_lisses->setCurrentIndex(-1);
    } else if (!reprise_automatique) {
        QDir d(dossier_traces());
        QStringList noms = d.entryList({QStringLiteral("*.gps")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
        ComboBox_fichiers_gps->clear();
        ComboBox_fichiers_gps->addItems(noms);
        ComboBox_fichiers_gps->setCurrentIndex(-1);
    }
    // The lists drop down over the whole screen height.
    const int hauteur_ecran = screen() ? screen()->availableGeometry().height() : 768;
    // Rows that fit on the screen, less a margin of 50 pixels: with 768 pixels and a font height
    // of 16, (768 - 50) / 20 gives 35. Both inner limits keep the division and the result at 1 or
    // more.
    for (QComboBox* c : {ComboBox_fichiers_lisses, ComboBox_fichiers_gps})
        c->setMaxVisibleItems(std::max(1, (hauteur_ecran - 50) / std::max(1, c->fontMetrics().height() + 4)));
    // The automatic rework works on the sheet just recorded; any other
    // drops a sheet loaded elsewhere.
    if (!reprise_automatique && feuille_chargee) purge_tampon();
    if (mode_reprise == 2) CheckBox_elastique->show();
    // Created hidden for mode 3 alone and shown by prepare() after a load; in the other modes the
    // pointer must be tested before use.
    if (mode_reprise == 3) decalage_gps = new Tdialogue_decalage_gps(this);
}

// The leading :: reaches the free function, which the member of the same name would otherwise
// hide.
void Tdialogue_reprise_cartographie::RAJOUTE_POINTS_GPS() { ::RAJOUTE_POINTS_GPS(reprise); }
void Tdialogue_reprise_cartographie::CALCULE_BEZIER() { ::CALCULE_BEZIER(reprise); }
void Tdialogue_reprise_cartographie::LISSAGE() {
    ::LISSAGE(reprise, [this](std::int32_t p, std::int32_t t) { montre_gauge(p, t); });
    ma_gauge->hide();
}
// Lays the trace back on the loaded sections. A refusal is reported to the user and returned as
// false, so the save can stop before writing.
bool Tdialogue_reprise_cartographie::REPOSITIONNE() {
    if (!feuille_chargee || nb_sections < 1) return false;
    if (const auto refus = ::REPOSITIONNE(reprise, feuille_sections, nb_sections)) {
        msg::error(*refus);
        return false;
    }
    return true;
}

void Tdialogue_reprise_cartographie::couleurs_boutons(bool original, bool lissage, bool ecart) {
    couleur_texte(bouton_original, original);
    couleur_texte(bouton_lissage_simple, lissage);
    couleur_texte(bouton_ecart, ecart);
}

// Empties the trace before any load and shows Original as the current state. The section buffer is
// left alone: simule_feuille replaces it.
void Tdialogue_reprise_cartographie::change_plan() {
    couleurs_boutons(true, false, false);
    reprise.vide();
}

bool Tdialogue_reprise_cartographie::simule_feuille(const QString& element, int a, int b) {
    // The buffer is global and holds one sheet, so the former one goes first. If the load then
    // fails, no sheet is left loaded.
    if (feuille_chargee) purge_tampon();
    const NomFeuille nom = nom_feuille_element(element, a, b, ListBox_voieS);
    FeuilleLue lue = lit_feuille(chemin_sections, nom.voie, nom.numero);
    if (!lue.erreur.isEmpty()) {
        ERREUR_FICHIER_GPS(lue.erreur);
        return false;
    }
    if (lue.nb == 0 || !alloue_feuille_sections(lue.nb)) {
        ERREUR_FICHIER_GPS(QStringLiteral("Feuille inconnue !!!"));
        return false;
    }
    // Both vectors count sections from 1 to lue.nb.
    for (int k = 1; k <= lue.nb; ++k) feuille_sections[static_cast<size_t>(k)] = lue.sections[static_cast<size_t>(k)];
    premier_enregistrement = lue.premier;
    dernier_enregistrement = lue.dernier;
    // In these modes the sections are the trace; in mode 1 the caller reads it from the GPS file
    // afterwards.
    if (mode_reprise == 2 || mode_reprise == 3) trace_de_feuille(reprise, feuille_sections, nb_sections);
    bouton_original->show();
    LISTE_SITUATIONS->show();
    return true;
}

// Loads a trace and the sheet it belongs to. In automatic mode the sheet is not read from disk: it
// must already be in the buffer, left there by the recording that opened the window.
void Tdialogue_reprise_cartographie::ComboBox_fichiers_gpsChange() {
    const QString element = ComboBox_fichiers_gps->currentText();
    if (ComboBox_fichiers_gps->currentIndex() < 0 || element.isEmpty()) return;
    // Held in an optional so that each refusal can give back the normal cursor before its message
    // waits for the user.
    std::optional<waitcursor::Scope> sablier(std::in_place);
    liste_pr_feuille.clear();
    change_plan();
    if (!reprise_automatique) {
        if (!simule_feuille(element, 7, 5)) return;
    } else if (!feuille_chargee || nb_sections < 1) {
        sablier.reset();
        ERREUR_FICHIER_GPS(QStringLiteral("Feuille inconnue !!!"));
        return;
    }
    // A name from the folder's listing or from the save; never a path.
    if (!paths::isSafeName(element)) {
        sablier.reset();
        ERREUR_FICHIER_GPS(QStringLiteral("Fichier non GPS !!!"));
        return;
    }
    const TraceLue t = lit_trace_reprise(paths::findNoCase(dossier_traces(), element), reprise);
    if (!t.ok) {
        sablier.reset();
        ERREUR_FICHIER_GPS(t.refus);
        return;
    }
    if (!t.avertissement.isEmpty()) msg::warning(t.avertissement);
    // Points are added before taille_fenetre measures the trace and redessine shows it.
    RAJOUTE_POINTS_GPS();
    taille_fenetre();
    redessine();
    bouton_original->show();
    bouton_lissage_simple->show();
    // The automatic rework has no save of its own: leaving the window lays the trace on the sheet,
    // and the opener goes on from there.
    if (!reprise_automatique) bouton_sauve->show();
}

void Tdialogue_reprise_cartographie::ComboBox_fichiers_lissesChange() {
    const QString element = ComboBox_fichiers_lisses->currentText();
    if (ComboBox_fichiers_lisses->currentIndex() < 0 || element.isEmpty()) return;
    waitcursor::Scope sablier;
    change_plan();
    if (!simule_feuille(element, 3, 1)) return;
    taille_fenetre();
    redessine();
    bouton_sauve->show();
    if (mode_reprise == 2) bouton_ecart->show();
    // Comes last because it needs the loaded sheet. It replaces the fitted view with its own,
    // centred on the first post.
    if (mode_reprise == 3 && decalage_gps) decalage_gps->prepare();
}

void Tdialogue_reprise_cartographie::ERREUR_FICHIER_GPS(const QString& message) {
    msg::error(message);
    // After the message the window goes back to its empty state. Hiding bouton_original below also
    // makes the map ignore the mouse, as feuille_montree turns false.
    if (feuille_chargee) purge_tampon();
    if (point_poignee) point_poignee->hide();
    Image_reprise_carto->image.fill(Qt::white);
    Image_reprise_carto->update();
    setWindowTitle(QStringLiteral("Reprise Cartographie"));
    if (auto* t = Panel_titre->findChild<QLabel*>(QStringLiteral("titre"))) t->setText(QStringLiteral("Reprise Cartographie"));
    Label_info->clear();
    bouton_lissage_simple->hide();
    bouton_original->hide();
    bouton_sauve->hide();
    LISTE_SITUATIONS->hide();
}

// Adapts the window to the sheet just loaded: title, network, fitted view, odometer length and
// roundabout button. It must run before the first drawing, which relies on the view set here.
void Tdialogue_reprise_cartographie::taille_fenetre() {
    if (nb_sections < 1) return;
    const int w = largeur_image();
    const int h = hauteur_image();
    const Tsection& s = feuille_sections[1];
    // One line: a window title shows a line break as a stray character, or cuts the title there.
    const QString titre = QStringLiteral("Reprise cartographie:  Voie: ") + cp1252::decode(s.voie.view()) +
                          QStringLiteral("  Feuille: ") + cp1252::decode(s.numero_feuille.view());
    setWindowTitle(titre);
    if (auto* t = Panel_titre->findChild<QLabel*>(QStringLiteral("titre"))) t->setText(titre);
    // Turns the code character into a list index: '1' gives 0 and '3' gives 2. A code outside the
    // list leaves the selection as it was.
    const int situation = s.code(1) - '1';
    if (situation >= 0 && situation < LISTE_SITUATIONS->count()) LISTE_SITUATIONS->setCurrentIndex(situation);
    vue = vue_de_feuille(feuille_sections, nb_sections, w, h, limite_x, limite_y);
    mesure_odometre(reprise);
    bouton_giratoire->setVisible(giratoire_possible(reprise));
}

void Tdialogue_reprise_cartographie::DESSINE_COUCHES_CARTO() {
    Canevas c(Image_reprise_carto->image);
    dessine_couches_reprise(c, vue, QRect(0, 0, largeur_image(), hauteur_image()));
}

void Tdialogue_reprise_cartographie::DESSINE_COUCHE_GPS() {
    // A change to the trace or view may have moved the point under the handle, so it is hidden
    // until the next mouse move finds a point again.
    if (point_poignee) point_poignee->hide();
    {
        Canevas c(Image_reprise_carto->image);
        // The drawing also measures the GPS length, so the caption comparing it with the odometer
        // can only be written afterwards.
        reprise.longueur_gps = dessine_trace_reprise(c, vue, reprise);
    }
    Label_info->setText(legende_longueurs(reprise.longueur_gps, reprise.longueur_odometre));
    Image_reprise_carto->update();
}

void Tdialogue_reprise_cartographie::redessine() {
    // The order matters, as all of it goes into one image: map layers, then trace, then the posts
    // of the sliding tool when it is open.
    DESSINE_COUCHES_CARTO();
    DESSINE_COUCHE_GPS();
    if (mode_reprise == 3 && decalage_gps && decalage_gps->isVisible()) decalage_gps->DESSINE_PR_FICTIFS();
}

void Tdialogue_reprise_cartographie::montre_gauge(std::int32_t position, std::int32_t total) {
    QImage img(ma_gauge->size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        Canevas c(img);
        c.police.hauteur = -11;
        MONTRE_GAUGE(position, total, c);
    }
    ma_gauge->setPixmap(QPixmap::fromImage(img));
    ma_gauge->show();
    // repaint draws immediately. The smoothing does not return to the event loop between two
    // calls, so an update would not show until it had ended.
    ma_gauge->repaint();
}

// Going back to the original means reading the current entry again, which drops all unsaved
// changes to the trace.
void Tdialogue_reprise_cartographie::bouton_originalClick() {
    if (mode_reprise == 1) ComboBox_fichiers_gpsChange();
    else ComboBox_fichiers_lissesChange();
}

void Tdialogue_reprise_cartographie::bouton_lissage_simpleClick() {
    waitcursor::Scope sablier;
    couleurs_boutons(false, true, false);
    reprise.etat_reprise = 1;
    LISSAGE();
    redessine();
}

void Tdialogue_reprise_cartographie::bouton_giratoireClick() {
    // Where no roundabout can be placed, the trace is not redrawn and the dialog does not open.
    if (!place_giratoire(reprise)) return;
    couleurs_boutons(false, false, false);
    redessine();
    Tdialogue_giratoire d(this);
    // Each push acts on the trace and is shown at once; the result of the dialog is not looked at,
    // so closing it keeps the roundabout where it is.
    connect(&d, &Tdialogue_giratoire::pousse, this, [this](int tag) {
        pousse_giratoire(reprise, tag);
        redessine();
    });
    execute(d);
}

void Tdialogue_reprise_cartographie::bouton_ecartClick() {
    // An offset always starts from the sections of the sheet, reloaded as
    // any load does: whatever was done before (a roundabout, a smoothing)
    // is gone, so the save must not lay the sheet as that tool would.
    change_plan();
    if (!simule_feuille(ComboBox_fichiers_lisses->currentText(), 3, 1)) return;
    redessine();
    Tdialogue_ecart d(this);
    // Cancelling leaves the freshly reloaded sheet on screen; earlier unsaved changes are already
    // gone.
    if (execute(d) != QDialog::Accepted) return;
    couleurs_boutons(false, false, true);
    ecarte_trace(reprise, d.valeur());
    redessine();
}

void Tdialogue_reprise_cartographie::CheckBox_elastiqueClick() {
    // Ticking the box asks for the number of points; unticking needs no question. Cancelling
    // leaves the box ticked and the former number in force.
    if (!CheckBox_elastique->isChecked()) return;
    Tdialogue_boite_outils d(this);
    d.ComboBox_maxi_points_lisses->setCurrentText(QString::number(maxi_points_lisses));
    // Called by hand because setCurrentText sends no signal when the text is unchanged, as with
    // the initial 27.
    d.apercu();
    if (execute(d) != QDialog::Accepted) return;
    if (const auto n = d.choisi()) maxi_points_lisses = *n;
}

// Index 0 writes '1', index 1 writes '2'. The code goes to every section of the loaded sheet, in
// memory only until it is saved.
void Tdialogue_reprise_cartographie::LISTE_SITUATIONSClick() {
    const char code = static_cast<char>('1' + LISTE_SITUATIONS->currentIndex());
    for (int k = 1; k <= nb_sections && static_cast<size_t>(k) < feuille_sections.size(); ++k)
        feuille_sections[static_cast<size_t>(k)].set_code(1, code);
}

bool Tdialogue_reprise_cartographie::bouton_sauveClick() {
    if (!feuille_chargee || nb_sections < 1) return false;
    bouton_original->hide();
    // Mode 3 skips the laying: its slide is given the sections together with the trace. In the
    // other modes a refusal stops the save before the file is touched.
    if (mode_reprise != 3 && !REPOSITIONNE()) {
        bouton_original->show();
        return false;
    }
    // The sheet save runs through a sheet window of its own, without the
    // capture's trace: a reworked sheet writes no trace and opens no rework.
    bool ok = false;
    {
        Tfenetre_Feuille bande(this, nullptr);
        connect(&bande, &Tfenetre_Feuille::sections_enregistrees, this, &Tdialogue_reprise_cartographie::sections_enregistrees);
        ok = bande.SAUVEGARDE(QStringLiteral("Ouvrir"));
    }
    if (!ok) {
        // Refused before anything was written: the reworked trace and sheet
        // stay here to be saved again.
        bouton_original->show();
        return false;
    }
    // Loads the entry again from disk, so that what is shown is the sheet as saved.
    if (mode_reprise == 1) ComboBox_fichiers_gpsChange();
    else ComboBox_fichiers_lissesChange();
    bouton_original->show();
    return true;
}

void Tdialogue_reprise_cartographie::bouton_quitterClick() {
    // closeEvent calls this method too; the flag makes the clean-up run once.
    if (quitte_) return;
    quitte_ = true;
    delete point_poignee;
    // The sheet save that opened the window goes on with the re-laid sheet.
    if (reprise_automatique) REPOSITIONNE();
    // Must come after REPOSITIONNE, which needs the points.
    reprise.vide();
    // After an automatic rework the sheet stays in the buffer for the save that is waiting for it.
    if (!reprise_automatique && feuille_chargee) purge_tampon();
    done(1);
}

void Tdialogue_reprise_cartographie::closeEvent(QCloseEvent* e) {
    if (!quitte_) bouton_quitterClick();
    delete decalage_gps;
    QDialog::closeEvent(e);
}

// Does two separate jobs: shows the road name when the mouse is on a section, then brings the
// handle to the nearest point of the trace.
void Tdialogue_reprise_cartographie::Image_reprise_cartoMouseMove(int x, int y) {
    if (!feuille_montree() || x < 0 || y < 0 || x >= largeur_image() || y >= hauteur_image()) return;
    const std::int32_t wx = vue.monde_x(x);
    const std::int32_t wy = vue.monde_y(y);
    Label_souris->setText(QString::number(wx) + QLatin1Char('\t') + QString::number(wy));

    bool bulle = false;
    if (Image_reprise_carto->image.pixel(x, y) == rgb_de(kJauneSection) && divide != 0) {
        // World coordinates become map units counted from the limits and divided by divide: with
        // limite_x 1000 and divide 10, wx 1250 gives 25. The y is reversed because map units count
        // down from limite_y.
        const auto s = recherche_section(num::Clamp32(num::Div(static_cast<std::int64_t>(wx) - limite_x, divide)),
                                         num::Clamp32(num::Div(static_cast<std::int64_t>(limite_y) - wy, divide)), divide);
        if (s && s->proche) {
            Label_info_bulle->setText(cp1252::decode(s->voie));
            Label_info_bulle->adjustSize();
            // The label is a child of the window, not of the image, hence the conversion; 18
            // pixels higher keeps it clear of the pointer.
            const QPoint p = Image_reprise_carto->mapTo(this, QPoint(x, y - 18));
            Label_info_bulle->move(p);
            Label_info_bulle->show();
            Label_info_bulle->raise();
            bulle = true;
        }
    }
    if (!bulle) Label_info_bulle->hide();

    // While a drag is under way the handle must not leap to another point, so the search stops
    // here.
    if (!point_poignee || reprise.nb_points < 1 || point_poignee->en_deplacement) return;
    const int n = reprise.nb_points;
    int meilleur = 0;
    std::int64_t ecart = 16000;
    auto candidat = [&](int i) {
        const QPoint p = vue.pixel_monde(reprise.point(i).x, reprise.point(i).y);
        const double dx = static_cast<double>(p.x()) - x, dy = static_cast<double>(p.y()) - y;
        const std::int64_t d = num::Round(dx == 0 && dy == 0 ? 1.0 : std::sqrt(dx * dx + dy * dy));
        // Equal distances go to the later point, and anything more than 16000 pixels away is never
        // chosen.
        if (d <= ecart) {
            ecart = d;
            meilleur = i;
        }
    };
    // On a raw GPS trace only the two ends can be taken; the points between them are not offered.
    if (mode_reprise == 1) {
        candidat(1);
        candidat(n);
    } else {
        for (int i = 1; i <= n; ++i) candidat(i);
    }
    if (meilleur == 0) return;
    // Without the elastic, a point less than 10 from an end along the trace stands for that end:
    // with distances 0, 4 and 30, point 2 gives the start. The start is tested first, so it wins
    // on a very short trace.
    if (!CheckBox_elastique->isChecked() && n >= 3) {
        if (static_cast<double>(reprise.point(meilleur).distance) - reprise.point(1).distance < 10.0) meilleur = 1;
        else if (static_cast<double>(reprise.point(n).distance) - reprise.point(meilleur).distance < 10.0) meilleur = n;
    }
    point_poignee->indice = meilleur;
    const QPoint p = vue.pixel_monde(reprise.point(meilleur).x, reprise.point(meilleur).y);
    // Minus 8 puts the centre of the handle, not its corner, on the point.
    point_poignee->move(Image_reprise_carto->mapTo(this, p - QPoint(8, 8)));
    point_poignee->setToolTip(meilleur == 1   ? QStringLiteral("Début")
                              : meilleur == n ? QStringLiteral("Fin")
                                              : QString::number(meilleur));
    point_poignee->show();
    point_poignee->raise();
}

// A click on the map picks another sheet: the section found leads to its record in the sections
// file, whose road and sheet number form a name to look up in the list. A failure on the way
// sounds a beep and leaves the current sheet in place.
void Tdialogue_reprise_cartographie::Image_reprise_cartoMouseDown(int x, int y, Qt::MouseButton bouton) {
    if ((mode_reprise != 2 && mode_reprise != 3) || !feuille_montree() || bouton == Qt::RightButton || divide == 0) {
        son::bip();
        return;
    }
    const auto s = recherche_section(num::Clamp32(num::Div(static_cast<std::int64_t>(vue.monde_x(x)) - limite_x, divide)),
                                     num::Clamp32(num::Div(static_cast<std::int64_t>(limite_y) - vue.monde_y(y), divide)),
                                     divide);
    if (!s) {
        son::bip();
        return;
    }
    RecordFile f(Tsection::kSize);
    f.assign(chemin_sections);
    std::uint8_t tampon[Tsection::kSize];
    // The map search gives a record number; the record itself must be read to learn the road and
    // sheet.
    if (!f.resetReadOnly(Tsection::kSize) || !f.seek(s->numero_enregistrement) || f.read(tampon, 1) != 1) {
        son::bip();
        return;
    }
    const Tsection r = Tsection::decode(tampon);
    // Builds the form used by the list: road D12 and sheet 3 are looked up as D12_3.
    const int i = ComboBox_fichiers_lisses->findText(cp1252::decode(r.voie.view()) + QLatin1Char('_') +
                                                     cp1252::decode(r.numero_feuille.view()));
    if (i < 0) {
        son::bip();
        return;
    }
    ComboBox_fichiers_lisses->setCurrentIndex(i);
    ComboBox_fichiers_lissesChange();
}

void Tdialogue_reprise_cartographie::poignee_lachee() {
    if (!point_poignee) return;
    const QPoint coin = Image_reprise_carto->mapFrom(this, point_poignee->pos());
    // Inverse of the placing in the mouse move: corner plus 8 is the point, times the scale, plus
    // the origin. A corner at 92 with 2 metres per pixel and origin 1000 gives 1200. For y the
    // product is subtracted, as world y grows upwards.
    const std::int32_t x = num::Clamp32(num::Round((coin.x() + 8) * vue.metres_par_pixel) + vue.origine_vue_x);
    const std::int32_t y = num::Clamp32(vue.origine_vue_y - num::Round((coin.y() + 8) * vue.metres_par_pixel));
    const bool elastique = CheckBox_elastique->isChecked();
    const auto lisses = deplace_point(reprise, point_poignee->indice, x, y, elastique, maxi_points_lisses);
    redessine();
    // The points the elastic has moved are marked in red after the redraw, which would otherwise
    // paint over them; the next redraw removes the marks.
    if (elastique) {
        Canevas c(Image_reprise_carto->image);
        for (std::int32_t i : lisses) {
            const QPoint p = vue.pixel_monde(reprise.point(i).x, reprise.point(i).y);
            point_epais(c, p.x(), p.y(), 4, 0x0000FF);
        }
    }
    Image_reprise_carto->update();
}

void Tdialogue_reprise_cartographie::poignee_clic_droit() {
    if (!point_poignee) return;
    if (vue.metres_par_pixel < 0.8) {
        taille_fenetre();
    } else if (point_poignee->indice >= 1 && point_poignee->indice <= reprise.nb_points) {
        vue.metres_par_pixel = 1.2;
        const Tpoint_gps& p = reprise.point(point_poignee->indice);
        vue.centre(p.x, p.y, largeur_image(), hauteur_image());
        // The shifts follow from the origin, so they are refreshed after centre has moved it and
        // before the redraw.
        vue.actualise_decalages(limite_x, limite_y);
    }
    redessine();
}

void Tdialogue_reprise_cartographie::Bouton_decalage_gpsClick() {
    if (decalage_gps) decalage_gps->prepare();
}

// ---- the small dialogs ----------------------------------------------------------------

Tdialogue_giratoire::Tdialogue_giratoire(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Giratoire"));
    setModal(true);
    auto* l = new QGridLayout(this);
    const char* textes[4] = {"N", "O", "S", "E"};
    // Grid cells in the order of the captions, which lays the four buttons out as a compass cross
    // with an empty centre.
    const int places[4][2] = {{0, 1}, {1, 0}, {2, 1}, {1, 2}};
    for (int i = 0; i < 4; ++i) {
        boutons[i] = new QToolButton(this);
        boutons[i]->setText(QString::fromLatin1(textes[i]));
        boutons[i]->setToolTip(QStringLiteral("Glisse giratoire "));
        boutons[i]->setFixedSize(32, 32);
        l->addWidget(boutons[i], places[i][0], places[i][1]);
        // The tags 1 to 4 stand for N, O, S and E and are what pousse_giratoire receives, so
        // captions, places and tags must keep the same order.
        const int tag = i + 1;
        connect(boutons[i], &QToolButton::clicked, this, [this, tag] { emit pousse(tag); });
    }
}

Tdialogue_ecart::Tdialogue_ecart(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Ecartement de la voie"));
    setModal(true);
    auto* l = new QVBoxLayout(this);
    ListBox_ecart = new QListWidget(this);
    for (const char* v : {"-30", "-25", "-20", "-15", "-10", "-5", "5", "10", "15", "20", "25", "30"})
        ListBox_ecart->addItem(QString::fromLatin1(v));
    // Row 9, counted from 0, is the value 20.
    ListBox_ecart->setCurrentRow(9);
    bouton_ok = new QPushButton(QStringLiteral("OK"), this);
    l->addWidget(ListBox_ecart);
    l->addWidget(bouton_ok);
    connect(bouton_ok, &QPushButton::clicked, this, &QDialog::accept);
}

std::int32_t Tdialogue_ecart::valeur() const {
    const QListWidgetItem* i = ListBox_ecart->currentItem();
    std::int64_t v = 0;
    // With no row selected the offset is 0.
    if (!i || !num::parseInt(i->text(), v)) return 0;
    return static_cast<std::int32_t>(v);
}

Tdialogue_boite_outils::Tdialogue_boite_outils(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Bôite à outils"));
    setModal(true);
    auto* l = new QVBoxLayout(this);
    auto* ligne = new QHBoxLayout;
    ligne->addWidget(new QLabel(QStringLiteral("Déplacement à la souris, lissage sur"), this));
    ComboBox_maxi_points_lisses = new QComboBox(this);
    ComboBox_maxi_points_lisses->setEditable(true);
    for (int n = 3; n <= 27; n += 2) ComboBox_maxi_points_lisses->addItem(QString::number(n));
    ComboBox_maxi_points_lisses->setCurrentText(QStringLiteral("27"));
    ligne->addWidget(ComboBox_maxi_points_lisses);
    ligne->addWidget(new QLabel(QStringLiteral("points"), this));
    l->addLayout(ligne);
    Image_bezier = new QLabel(this);
    Image_bezier->setFixedSize(329, 193);
    l->addWidget(Image_bezier);
    bouton_ok = new QPushButton(QStringLiteral("OK"), this);
    l->addWidget(bouton_ok);
    connect(bouton_ok, &QPushButton::clicked, this, &QDialog::accept);
    // Connected after the list is filled and Image_bezier exists, because apercu writes into that
    // label on every change of text.
    connect(ComboBox_maxi_points_lisses, &QComboBox::currentTextChanged, this, &Tdialogue_boite_outils::apercu);
}

std::optional<std::int32_t> Tdialogue_boite_outils::choisi() const {
    // A typed value that is not one of the list chooses nothing.
    const QString t = ComboBox_maxi_points_lisses->currentText().trimmed();
    if (ComboBox_maxi_points_lisses->findText(t) < 0) return std::nullopt;
    return t.toInt();
}

void Tdialogue_boite_outils::apercu() {
    QImage img(329, 193, QImage::Format_RGB32);
    img.fill(Qt::white);
    // While the typed text matches no entry the preview stays white, so no curve is shown for a
    // number that would not be taken.
    if (const auto n = choisi()) {
        Canevas c(img);
        dessine_apercu_bezier(c, *n);
    }
    Image_bezier->setPixmap(QPixmap::fromImage(img));
}
