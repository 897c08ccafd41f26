/*
 * Lays out one printed page on screen as movable pictures, then prints that layout or saves it.
 * The layout lives in elements, titre_ and page, and place_images carries it over to the widgets.
 * Mouse events go from ImageElement to the objet_Mouse methods, which drag a rubber band and place
 * the pictures again on release. Printing and redrawing share dessine_elements, whose mode selects
 * what is drawn. oriente_page has to run after a change of printer or orientation, because the
 * sheet, the masks and the map scale depend on the printer's measures.
 */
#include "outputs/d_apercu.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRubberBand>
#include <QScreen>
#include <QStyle>

#include "core/u_fonpro.h"
#include "core/variables.h"
#include "maps/u_dessin.h"
#include "outputs/d_imprim.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/printing.h"
#include "platform/w_imprimante.h"
#include "platform/waitcursor.h"

namespace {

const QString kTitreTravail = QStringLiteral("Impression Orvel");

// The size is in pixels, not points, so the text keeps fitting the fixed pixel geometry used
// throughout the dialog.
QFont fonte(int pixels, bool gras, bool italique = false, bool souligne = false) {
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(pixels);
    f.setBold(gras);
    f.setItalic(italique);
    f.setUnderline(souligne);
    return f;
}

// A plain child widget lets its parent show through unless autoFillBackground is set. The mask
// strips depend on this fill to cover what lies beneath them. The parent owns the widget returned.
QWidget* panneau(QWidget* parent, const QColor& couleur) {
    auto* w = new QWidget(parent);
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, couleur);
    w->setPalette(p);
    return w;
}

// The configur.ini of the opened application (found without regard to case).
QString configur() { return chemin_configur(); }

} // namespace

// ---- ImageElement ----

ImageElement::ImageElement(Tdialogue_apercu* apercu, int tag, QWidget* parent)
    : QWidget(parent), apercu_(apercu), tag_(tag) {
    // Tracking delivers moves while no button is held, which mouseMoveEvent needs to change the
    // cursor as the pointer nears the resizing corner.
    setMouseTracking(true);
    setCursor(Qt::SizeAllCursor);
}

void ImageElement::paintEvent(QPaintEvent*) {
    if (picture.isNull()) return;
    QPainter p(this);
    // A stretched picture follows its widget's size, so a map just resized shows its old picture
    // scaled until bouton_redessineClick draws a new one.
    if (etire) p.drawImage(rect(), picture);
    else p.drawImage(QPoint(0, 0), picture);
}

// Once the button is down, Qt keeps sending the moves and the release to this widget, even outside
// its edges, so a drag is not cut short. The coordinates passed on are relative to the widget's
// own top left corner.
void ImageElement::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton)
        apercu_->objet_MouseDown(tag_, e->position().toPoint().x(), e->position().toPoint().y());
}

void ImageElement::mouseMoveEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    if (tag_ != 8 && tag_ != 0) {
        // A temporary element with the widget's present place and size is enough for the corner
        // test. Tags 8 and 0 skip the test and keep the cursor set in the constructor.
        ElementApercu el;
        el.left = x();
        el.top = y();
        el.largeur_naturelle = width();
        el.hauteur_naturelle = height();
        setCursor(coin_redimensionnement(el, p.x(), p.y()) ? Qt::SizeFDiagCursor : Qt::SizeAllCursor);
    }
    // Moves without a button are forwarded too; objet_MouseMove drops them.
    apercu_->objet_MouseMove(tag_, e->buttons(), p.x(), p.y());
}

void ImageElement::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) apercu_->objet_MouseUp(tag_);
}

// ---- Tdialogue_apercu ----

Tdialogue_apercu::Tdialogue_apercu(const SourcesApercu& sources, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), sources_(sources) {
    // The steps run in a fixed order: widgets, then connections, then default layout, saved
    // layout, natural sizes, page, scale and title. The later steps use the images and cases
    // arrays filled by the first. The wait cursor lasts until the constructor returns.
    waitcursor::Scope sablier;
    setWindowTitle(QString::fromUtf8("Aperçu avant impression"));
    // The window cannot be resized, since the controls sit at absolute pixel positions.
    setFixedSize(kLargeurApercu, kHauteurApercu);
    setAutoFillBackground(true);
    const QColor fond(0xFF, 0xFF, 0x80);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, fond);
    setPalette(pal);
    setFont(fonte(13, true));
    // Both dialogs are kept as replaceable functions, so a caller can supply its own answer before
    // a button is clicked.
    dialogue_impression = [this] { return imprimante::dialogue_impression(this); };
    dialogue_configuration = [this] { return imprimante::dialogue_configuration(this); };

    page_virtuelle = panneau(this, Qt::white);
    auto image = [this](int tag, int x, int y) {
        auto* i = new ImageElement(this, tag, this);
        i->move(x, y);
        images[static_cast<std::size_t>(tag)] = i;
        return i;
    };
    // Creation order is stacking order: the map lowest, the title on top.
    Image_carte = image(kTagCarte, 56, 128);
    Image_carte_zoom = image(kTagZoom, 160, 168);
    Image_statistiques = image(kTagStatistiques, 72, 144);
    Image_logo = image(kTagLogo, 128, 192);
    Image_rose_des_vents = image(kTagRose, 200, 200);
    Image_departement = image(kTagDepartement, 224, 168);
    Image_titre = image(8, 128, 154);
    Image_titre->etire = false;
    // The title has no entry in elements. Its position is kept in titre_, which starts from where
    // the widget was created.
    titre_.left = Image_titre->x();
    titre_.top = Image_titre->y();

    // Created after the pictures, the four strips lie above them and cover whatever sticks out of
    // the sheet.
    Panel_cache_haut = panneau(this, fond);
    Panel_cache_gauche = panneau(this, fond);
    Panel_cache_droite = panneau(this, fond);
    Panel_cache_bas = panneau(this, fond);
    auto* label_titre = new QLabel(QStringLiteral("Titre :"), Panel_cache_haut);
    label_titre->move(8, 12);

    Edit_titre = new QLineEdit(this);
    Edit_titre->setGeometry(60, 8, 260, 24);
    auto bouton = [this](int x, const QString& texte, const QString& bulle) {
        auto* b = new QPushButton(texte, this);
        b->setGeometry(x, 2, 60, 33);
        b->setToolTip(bulle);
        // In a QDialog an auto-default button is clicked by Enter. Turning this off lets Enter in
        // the title or scale field validate the field without pressing a button.
        b->setAutoDefault(false);
        return b;
    };
    Bouton_defaut = bouton(330, QString::fromUtf8("Défaut"), QStringLiteral("Présente par defaut"));
    Bouton_enregistre_configuration = bouton(390, {}, QString::fromUtf8("Sauvegarde présentation"));
    Bouton_enregistre_configuration->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    bouton_config = bouton(450, QStringLiteral("Config."), QStringLiteral("Config. imprimante"));
    Bouton_imprime = bouton(510, QStringLiteral("Imprime"), QStringLiteral("Imprime page"));
    bouton_quitter = bouton(570, QStringLiteral("Fermer"), QString::fromUtf8("Ferme fenêtre"));

    GroupBox_options_impression = new QGroupBox(QStringLiteral("Options impression"), this);
    GroupBox_options_impression->setAutoFillBackground(true);
    QPalette gb = GroupBox_options_impression->palette();
    gb.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
    GroupBox_options_impression->setPalette(gb);
    GroupBox_options_impression->setGeometry(482, 44, 148, 396);
    // coche advances y by reference, 28 pixels for each box. Six boxes starting at 24 leave y at
    // 192, so the scale panel begins at 200 and ends at 310, inside the group's height of 396.
    int y = 24;
    auto coche = [&](int tag, const QString& texte) {
        auto* c = new QCheckBox(texte, GroupBox_options_impression);
        c->setGeometry(8, y, 136, 22);
        c->setChecked(true);
        y += 28;
        cases[static_cast<std::size_t>(tag)] = c;
        // The clicked signal comes from a click and not from setChecked, so checking a box in code
        // does not run CheckBoxClick. The tag is captured by value because the lambda outlives
        // this call.
        connect(c, &QCheckBox::clicked, this, [this, tag] { CheckBoxClick(tag); });
        return c;
    };
    CheckBox_statistiques = coche(kTagStatistiques, QStringLiteral("Statistiques"));
    CheckBox_logo = coche(kTagLogo, QStringLiteral("logo"));
    CheckBox_carte = coche(kTagCarte, QStringLiteral("Carte"));
    CheckBox_carte_zoom = coche(kTagZoom, QStringLiteral("Carte zoom"));
    CheckBox_departement = coche(kTagDepartement, QStringLiteral("Departement"));
    CheckBox_rose_des_vents = coche(kTagRose, QStringLiteral("Rose - Echelle"));
    Panel_echelle = new QWidget(GroupBox_options_impression);
    Panel_echelle->setGeometry(4, y + 8, 140, 110);
    auto* l1 = new QLabel(QStringLiteral("Echelle carte"), Panel_echelle);
    l1->setFont(fonte(12, true, true, true));
    l1->move(4, 0);
    auto* l2 = new QLabel(QStringLiteral("1 cm ="), Panel_echelle);
    l2->move(4, 28);
    Edit_echelle = new QLineEdit(Panel_echelle);
    Edit_echelle->setMaxLength(6);
    Edit_echelle->setGeometry(56, 24, 60, 24);
    auto* l3 = new QLabel(QStringLiteral("m"), Panel_echelle);
    l3->move(120, 28);
    bouton_redessine = new QPushButton(QStringLiteral("Redessine"), Panel_echelle);
    bouton_redessine->setGeometry(4, 60, 112, 30);
    bouton_redessine->setAutoDefault(false);
    cadre_glisse_ = new QRubberBand(QRubberBand::Rectangle, this);

    connect(Bouton_defaut, &QPushButton::clicked, this, [this] { Bouton_defautClick(); });
    connect(Bouton_enregistre_configuration, &QPushButton::clicked, this, [this] { Bouton_enregistre_configurationClick(); });
    connect(bouton_config, &QPushButton::clicked, this, [this] { bouton_configClick(); });
    connect(Bouton_imprime, &QPushButton::clicked, this, [this] { Bouton_imprimeClick(); });
    connect(bouton_quitter, &QPushButton::clicked, this, [this] { close(); });
    connect(bouton_redessine, &QPushButton::clicked, this, [this] { bouton_redessineClick(); });
    // editingFinished is emitted on Enter and on loss of focus. A setText from code does not emit
    // it, so Edit_echelleKeyDown can rewrite the field without calling itself again.
    connect(Edit_echelle, &QLineEdit::editingFinished, this, [this] { Edit_echelleKeyDown(); });
    connect(Edit_titre, &QLineEdit::textChanged, this, [this] { Edit_titreChange(); });

    // The opening: defaults, then what the application saved.
    presentation_par_defaut(elements);
    // A zoom map takes part only when its window was visible and gave a picture. Otherwise its
    // element and its box are both hidden further down.
    const bool zoom = sources_.zoom_visible && !sources_.image_zoom.isNull();
    const PresentationLue lue = lit_presentation(configur(), zoom);
    // The saved orientation has to reach the printer before its measures are read, or the page
    // below would have the wrong proportions.
    if (lue.portrait) imprimante::regle_portrait(*lue.portrait);
    // The page is needed to bring far-off positions back onto it.
    if (const auto p = ::page_virtuelle(imprimante::mesures().horzres, imprimante::mesures().vertres)) page = *p;
    lit_position_element(lue, kTagCarte);
    elements[kTagCarte].largeur_naturelle = maxix;
    elements[kTagCarte].hauteur_naturelle = maxiy;
    if (zoom) {
        lit_position_element(lue, kTagZoom);
        elements[kTagZoom].largeur_naturelle = sources_.image_zoom.width();
        elements[kTagZoom].hauteur_naturelle = sources_.image_zoom.height();
        // The frame is painted on a converted copy, so the picture held in sources_ stays
        // unframed. A 10-pixel pen is centred on its line, hence the inset of 5: on a 200 by 100
        // image the rectangle is 190 by 90 and the stroke reaches exactly to the image's edges.
        QImage z = sources_.image_zoom.convertToFormat(QImage::Format_RGB32);
        QPainter p(&z);
        p.setPen(QPen(Qt::black, 10));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(5, 5, z.width() - 10, z.height() - 10));
        p.end();
        Image_carte_zoom->picture = z;
    } else {
        elements[kTagZoom].visible = false;
        CheckBox_carte_zoom->hide();
    }
    elements[kTagRose].largeur_naturelle = 180;
    elements[kTagRose].hauteur_naturelle = 220;
    // The position of the widget serves as the starting value. It is set before
    // lit_position_element so that a saved position can replace it.
    elements[kTagRose].left = Image_rose_des_vents->x();
    elements[kTagRose].top = Image_rose_des_vents->y();
    dessine_rose(rose_);
    lit_position_element(lue, kTagRose);
    lit_position_element(lue, kTagDepartement);
    // The picture is loaded after the saved position is applied, so a missing file hides the
    // element whatever the saved layout says. The logo and the chart follow the same order.
    charge_bitmap(kTagDepartement, QStringLiteral("departem.bmp"));
    lit_position_element(lue, kTagLogo);
    charge_bitmap(kTagLogo, QStringLiteral("logo.bmp"));
    lit_position_element(lue, kTagStatistiques);
    if (sources_.graphique) {
        elements[kTagStatistiques].largeur_naturelle = sources_.graphique->width();
        elements[kTagStatistiques].hauteur_naturelle = sources_.graphique->height();
    } else {
        elements[kTagStatistiques].visible = false;
        CheckBox_statistiques->hide();
    }
    // oriente_page writes a scale computed from the map's divisor into the field. The saved scale
    // is put in afterwards, otherwise it would be overwritten, and Edit_echelleKeyDown then turns
    // it into a divisor.
    oriente_page();
    if (lue.echelle) Edit_echelle->setText(*lue.echelle);
    Edit_echelleKeyDown();
    Edit_titre->setText(titre_apercu);
    // Setting an empty text on an empty field emits no textChanged, so the handler is called
    // directly to hide the title in that case too.
    Edit_titreChange();
    Bouton_imprime->setFocus();
    // This last pass draws the rose again with the scale text that Edit_echelleKeyDown has left in
    // the field.
    place_images();
}

Tdialogue_apercu::~Tdialogue_apercu() = default;

// Gives the mouse methods one way to reach an element, with the title, tag 8, held apart from the
// array.
ElementApercu& Tdialogue_apercu::element_de(int tag) { return tag == 8 ? titre_ : elements[static_cast<std::size_t>(tag)]; }

// With no saved position for the tag, the element keeps the values it already has. page must be
// set beforehand, as applique_position receives it.
void Tdialogue_apercu::lit_position_element(const PresentationLue& lue, int tag) {
    if (const auto& p = lue.positions[static_cast<std::size_t>(tag)]) applique_position(elements[tag], *p, page);
}

void Tdialogue_apercu::charge_bitmap(int tag, const QString& nom) {
    const QString chemin = paths::findNoCase(repertoire_application, nom);
    QImage img;
    QFile f(chemin);
    // A file without one whole 128-byte record, or that is not a picture, hides its element.
    if (f.exists() && f.size() >= 128 && f.open(QIODevice::ReadOnly)) {
        f.close();
        img.load(chemin);
    }
    ElementApercu& e = elements[tag];
    if (img.isNull() || img.width() < 1 || img.height() < 1) {
        e.visible = false;
        // The box goes away with the element, so the user cannot switch on a picture that does not
        // exist.
        cases[static_cast<std::size_t>(tag)]->hide();
        return;
    }
    images[static_cast<std::size_t>(tag)]->picture = img;
    e.largeur_naturelle = img.width();
    e.hauteur_naturelle = img.height();
}

void Tdialogue_apercu::oriente_page() {
    const imprimante::Mesures m = imprimante::mesures();
    // The global function needs the :: because the member widget page_virtuelle hides its name
    // inside the class. An empty result means that the measures give no page.
    std::optional<PageApercu> p = ::page_virtuelle(m.horzres, m.vertres);
    // Computed before the fallback below, so the substitute sheet allows laying out but never
    // makes the printer count as usable. Bouton_imprimeClick relies on this flag.
    imprimante_utilisable = p.has_value() && m.utilisable();
    if (!p) p = ::page_virtuelle(2100, 2970); // an A4 shape to lay out on until a printer is chosen
    page = *p;
    const MasquesApercu k = masques(page);
    page_virtuelle->setGeometry(page.left, page.top, page.largeur, page.hauteur);
    Panel_cache_haut->setGeometry(0, 0, kLargeurApercu, k.haut_hauteur);
    Panel_cache_gauche->setGeometry(0, 0, k.gauche_largeur, kHauteurApercu);
    Panel_cache_droite->setGeometry(k.droite_left, 0, std::max(0, k.droite_largeur), kHauteurApercu);
    Panel_cache_bas->setGeometry(0, k.bas_top, kLargeurApercu, std::max(0, k.bas_hauteur));
    // The strips are raised first and the controls second. In the opposite order the top strip
    // would cover the title field and the buttons placed on it. The explicit initializer_list type
    // is needed because the controls have different pointer types.
    for (QWidget* w : {Panel_cache_gauche, Panel_cache_droite, Panel_cache_bas, Panel_cache_haut}) w->raise();
    for (QWidget* w : std::initializer_list<QWidget*>{Edit_titre, Bouton_defaut, Bouton_enregistre_configuration,
                                                      bouton_config, Bouton_imprime, bouton_quitter,
                                                      GroupBox_options_impression})
        w->raise();
    // The elements are adjusted to the new page before the pictures are placed. The scale is then
    // computed again, because the same divisor stands for another scale on a page of another
    // width.
    ajuste_elements(elements, page);
    place_images();
    if (elements[kTagCarte].visible) Edit_echelle->setText(QString::number(calcule_carte_echelle()));
}

MesuresEchelle Tdialogue_apercu::mesures_echelle() const {
    const imprimante::Mesures m = imprimante::mesures();
    return MesuresEchelle{static_cast<double>(m.horzres), static_cast<double>(m.horzsize),
                          static_cast<double>(page.largeur), static_cast<double>(maxix), static_cast<double>(divide)};
}

int Tdialogue_apercu::calcule_carte_echelle() const {
    return ::calcule_carte_echelle(mesures_echelle(), elements[kTagCarte].diviseur);
}

void Tdialogue_apercu::Edit_echelleKeyDown() {
    const EchelleTapee t = echelle_tapee(Edit_echelle->text(), mesures_echelle());
    // The typed scale becomes a divisor, and the field is then rewritten from that divisor. What
    // it shows is the rounded scale the map really has, which may differ from what was typed.
    garde_centre(elements[kTagCarte], t.diviseur);
    place_images();
    Edit_echelle->setText(QString::number(calcule_carte_echelle()));
}

void Tdialogue_apercu::Edit_titreChange() {
    const QString t = Edit_titre->text();
    Image_titre->picture = image_titre(t);
    Image_titre->setVisible(!t.isEmpty());
    // The widget is exactly as wide as the rendered text, so the title can be grabbed on its own
    // picture and not beside it.
    if (!t.isEmpty()) Image_titre->setGeometry(titre_.left, titre_.top, Image_titre->picture.width(), 13);
    Image_titre->update();
    // Kept outside the dialog, the text is found again by the constructor the next time a preview
    // is opened.
    titre_apercu = t;
}

void Tdialogue_apercu::place_images() {
    for (int tag : kTagsElements) {
        ImageElement* i = images[static_cast<std::size_t>(tag)];
        const ElementApercu& e = elements[tag];
        // A size of zero is raised to one pixel, so a strongly reduced element still has a valid
        // widget.
        i->setGeometry(e.left, e.top, std::max(1, e.largeur()), std::max(1, e.hauteur()));
        i->setVisible(e.visible);
    }
    Image_titre->move(titre_.left, titre_.top);
    Image_rose_des_vents->picture = rose_avec_echelle(rose_, Edit_echelle->text());
    Panel_echelle->setVisible(elements[kTagCarte].visible);
}

void Tdialogue_apercu::CheckBoxClick(int tag) {
    ElementApercu& e = elements[tag];
    e.visible = !e.visible;
    // The rose carries the map's scale, so it appears and disappears with the map, together with
    // its box and the scale panel.
    if (tag == kTagCarte) {
        elements[kTagRose].visible = e.visible;
        CheckBox_rose_des_vents->setVisible(e.visible);
        Panel_echelle->setVisible(e.visible);
    }
    place_images();
}

void Tdialogue_apercu::Bouton_defautClick() {
    presentation_par_defaut(elements);
    oriente_page();
}

void Tdialogue_apercu::Bouton_enregistre_configurationClick() {
    PresentationAEcrire w;
    w.portrait = imprimante::mesures().portrait;
    w.elements = &elements;
    // isVisibleTo tells whether the panel itself was hidden, independently of the dialog being on
    // screen. With the map hidden, no scale is passed to ecrit_presentation.
    if (Panel_echelle->isVisibleTo(this)) {
        // The scale is written as the rule leaves it.
        Edit_echelle->setText(echelle_tapee(Edit_echelle->text(), mesures_echelle()).texte);
        Edit_echelleKeyDown();
        w.echelle = Edit_echelle->text();
    }
    const QString erreur = ecrit_presentation(configur(), w);
    if (!erreur.isEmpty()) msg::error(erreur);
}

void Tdialogue_apercu::bouton_configClick() {
    if (!fonctions_procedures) return;
    fonctions_procedures->execute_dialogue_impression(dialogue_configuration);
    // The printer may have changed in the dialog, so the sheet is laid out again, except while a
    // print is running.
    if (!printing::busy()) oriente_page();
}

bool Tdialogue_apercu::Bouton_imprimeClick() {
    if (!fonctions_procedures) return false;
    imprimante::prepare_travail(kTitreTravail);
    if (!fonctions_procedures->execute_dialogue_impression(dialogue_impression)) return false;
    // The user may have picked another printer or orientation. The layout is brought onto the new
    // page before anything is drawn, and the usable flag is renewed for the test below.
    oriente_page();
    if (!imprimante_utilisable) {
        msg::error(QStringLiteral("Imprimante sans zone imprimable : impression impossible"));
        return false;
    }
    printing::Job travail;
    // This renderer is shown during the job and released through deleteLater once control is back
    // in the event loop. The renderers used for pictures are local and are not shown.
    auto* r = new Tdialogue_imprime(this);
    r->cible = 0;
    r->show();
    bool imprime = false;
    {
        Canevas c(imprimante::prepare_travail(kTitreTravail));
        if (c.actif()) {
            const imprimante::Mesures m = imprimante::mesures();
            r->canevas_cible = &c;
            r->largeur_cible = m.horzres;
            r->nb_couleurs_imprimante = m.nb_couleurs;
            dessine_elements(1, *r);
            // The canvas dies at the end of this block while the renderer lives on, so its pointer
            // is cleared first. imprime stays false when the canvas is not active, which leads to
            // the error message below.
            r->canevas_cible = nullptr;
            imprime = c.termine();
        }
    }
    r->hide();
    r->deleteLater();
    if (!imprime) msg::error(QStringLiteral("Impression impossible : la page n'a pas pu être imprimée"));
    return imprime;
}

void Tdialogue_apercu::bouton_redessineClick() {
    if (printing::busy()) return;
    waitcursor::Scope sablier;
    const ElementApercu& e = elements[kTagCarte];
    // The map is drawn at the element's present on-screen size, so no stretching is needed
    // afterwards. A hidden map leaves the image white, since dessine_elements then draws nothing
    // in mode 3.
    QImage img(std::max(1, e.largeur()), std::max(1, e.hauteur()), QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        Canevas c(img);
        Tdialogue_imprime r;
        r.cible = 2;
        r.canevas_cible = &c;
        r.largeur_cible = img.width();
        dessine_elements(3, r);
    }
    Image_carte->picture = img;
    Image_carte->update();
}

void Tdialogue_apercu::dessine_statistiques() {
    if (!sources_.graphique) return;
    const ElementApercu& e = elements[kTagStatistiques];
    // Unlike the map, the chart is rendered at its natural size and scaled by the widget, so
    // resizing it needs no new drawing.
    QImage img(std::max(1, e.largeur_naturelle), std::max(1, e.hauteur_naturelle), QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        Canevas c(img);
        Tdialogue_imprime r;
        r.cible = 1;
        r.canevas_cible = &c;
        r.largeur_cible = img.width();
        dessine_elements(2, r);
    }
    Image_statistiques->picture = img;
    Image_statistiques->update();
}

void Tdialogue_apercu::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (const QScreen* s = screen()) move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    // Centring happens at each showing, but the map and the chart are drawn at the first one
    // alone. Later showings keep the pictures already made.
    if (!premier_affichage_) return;
    premier_affichage_ = false;
    bouton_redessineClick();
    dessine_statistiques();
}

void Tdialogue_apercu::dessine_elements(int mode, Tdialogue_imprime& r) {
    const ElementApercu& carte = elements[kTagCarte];
    if (carte.visible) {
        ElementCarteImprime el{kTagCarte, 0, 0, carte.diviseur};
        // Elements are stored in dialog coordinates. Subtracting the page's corner gives a
        // position on the sheet, and page.largeur tells the renderer which width that position
        // refers to.
        if (mode == 1) r.print_carte(carte.left - page.left, carte.top - page.top, page.largeur, el, nullptr);
        else if (mode == 3) r.print_carte(0, 0, r.largeur_cible, el, nullptr);
    }
    if (mode == 1 && elements[kTagZoom].visible && sources_.zoom_visible) {
        const ElementApercu& z = elements[kTagZoom];
        // The view is copied so that its image size can be replaced without touching sources_.
        VueZoomImprimee vue = sources_.vue_zoom;
        vue.largeur_image = z.largeur_naturelle;
        vue.hauteur_image = z.hauteur_naturelle;
        r.print_carte(z.left - page.left, z.top - page.top, page.largeur, ElementCarteImprime{kTagZoom, 0, 0, z.diviseur},
                      &vue);
    }
    const ElementApercu& st = elements[kTagStatistiques];
    if (st.visible && sources_.graphique) {
        QWidget* g = sources_.graphique;
        if (mode == 1) {
            // s is the number of target pixels for one chart pixel. With a target of 2000, a page
            // of 400 and a 632-pixel chart shown at 316, s is 2.5 and k is 5. An offset of 40 on
            // the page becomes 5 * 40 / 2.5 = 80 chart pixels, and the page is 400 / 316 * 632 =
            // 800 of them wide. 80 of 800 is the same tenth as 40 of 400.
            const double s = static_cast<double>(r.largeur_cible) * st.largeur() /
                             (static_cast<double>(page.largeur) * st.largeur_naturelle);
            // A chart of no width on the page, or of none of its own, has nothing to print.
            if (std::isfinite(s) && s > 0) {
                const double k = static_cast<double>(r.largeur_cible) / page.largeur;
                r.imprime_fenetre(num::Round32(k * (st.left - page.left) / s), num::Round32(k * (st.top - page.top) / s),
                                  num::Round32(static_cast<double>(page.largeur) / st.largeur() * st.largeur_naturelle),
                                  g, true);
            }
        } else if (mode == 2) {
            r.imprime_fenetre(0, 0, g->frameGeometry().width(), g, true);
        }
    }
    // The map and chart pictures are finished here; what follows belongs to the whole page.
    if (mode != 1) return;
    for (int tag : {kTagDepartement, kTagLogo}) {
        const ElementApercu& e = elements[tag];
        if (e.visible)
            r.print_image(e.left - page.left, e.top - page.top, QSize(e.largeur(), e.hauteur()),
                          images[static_cast<std::size_t>(tag)]->picture, page.largeur);
    }
    const ElementApercu& rose = elements[kTagRose];
    if (rose.visible)
        r.print_image(rose.left - page.left, rose.top - page.top, QSize(rose.largeur(), rose.hauteur()),
                      rose_avec_echelle(rose_, Edit_echelle->text()), page.largeur);
    if (Image_titre->isVisibleTo(this) && !Image_titre->picture.isNull()) {
        const QString t = Edit_titre->text();
        r.print_image(titre_.left - page.left, titre_.top - page.top, Image_titre->picture.size(), Image_titre->picture,
                      page.largeur, &t);
    }
}

void Tdialogue_apercu::objet_MouseDown(int tag, int x, int y) {
    ElementApercu& e = element_de(tag);
    // The title's size changes with its text, so it is read from the widget at each press, with a
    // divisor of 1 to keep it unscaled.
    if (tag == 8) {
        e.largeur_naturelle = Image_titre->width();
        e.hauteur_naturelle = Image_titre->height();
        e.diviseur = 1.0;
    }
    appui_element(glisse, e, x, y);
    // The title only moves: its size follows its text.
    if (tag == 8) glisse.redimensionnement = false;
    const RectCible& r = glisse.rectangle_objet;
    // The right and bottom of the target lie just outside it, while a QRect built from two points
    // includes the second. Hence the -1: from left 10 to right 110 the band is 100 pixels wide.
    cadre_glisse_->setGeometry(QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)));
    cadre_glisse_->show();
    cadre_glisse_->raise();
}

void Tdialogue_apercu::objet_MouseMove(int tag, Qt::MouseButtons boutons, int x, int y) {
    // The visible band doubles as the sign that a drag is under way; a move without a press on an
    // element is ignored.
    if (!(boutons & Qt::LeftButton) || !cadre_glisse_->isVisible()) return;
    ElementApercu& e = element_de(tag);
    // The element's widget stays where it is during the drag, so x and y keep the same origin from
    // press to release. A true result means that the map scale shown has to be refreshed.
    const bool echelle = glisse_element(glisse, e, tag, page, x, y);
    const RectCible& r = glisse.rectangle_objet;
    cadre_glisse_->setGeometry(QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)));
    if (echelle) Edit_echelle->setText(QString::number(calcule_carte_echelle()));
}

void Tdialogue_apercu::objet_MouseUp(int tag) {
    if (!cadre_glisse_->isVisible()) return;
    cadre_glisse_->hide();
    // The drag ends in the element's own data first; place_images then moves the widgets to match.
    relache_element(glisse, element_de(tag));
    place_images();
}
