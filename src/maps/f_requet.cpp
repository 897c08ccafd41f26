/*
 * Runs the query window: the general map in a scrolling picture, the toolbar that opens the query
 * dialogs, and the legend laid over the map. Opening it rebuilds both dialogs and the legend and
 * sets mode_requete to -1, which stands for no query. When a dialog is accepted, its choices are
 * copied into shared variables, lit_fichier runs on them, the map is redrawn, and the legend is
 * filled and placed. Graph, listing, zoom, preview and the opening of a section are signals, left
 * to whoever connects to them. Closing restores the palette, frees the dialogs and only hides the
 * window.
 */
#include "maps/f_requet.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/w_fenetres.h"
#include "core/u_fonpro.h"
#include "core/u_libelles.h"
#include "core/variables.h"
#include "maps/d_couche.h"
#include "maps/d_multip.h"
#include "maps/d_simple.h"
#include "maps/f_legend.h"
#include "maps/u_carte_generale.h"
#include "maps/u_legende.h"
#include "maps/u_requete.h"
#include "platform/cp1252.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "platform/waitcursor.h"

// The map picture: paints the window's image and passes the mouse on.
class ImageCarte : public QWidget {
public:
    explicit ImageCarte(Tfenetre_requetes* f) : QWidget(nullptr), f_(f) {
        // Without tracking, moves would arrive only while a button is held, and the coordinates
        // and the road tip would not follow the pointer.
        setMouseTracking(true);
        setCursor(Qt::CrossCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Drawn at the origin without scaling, so a mouse position in this widget is directly a
        // pixel of the image. The widget's fixed size must therefore follow the image's.
        p.drawImage(0, 0, f_->image());
    }
    void mouseMoveEvent(QMouseEvent* e) override { f_->Image_cartoMouseMove(e->position().toPoint().x(), e->position().toPoint().y()); }
    void mousePressEvent(QMouseEvent* e) override {
        f_->Image_cartoMouseDown(e->button(), e->position().toPoint().x(), e->position().toPoint().y());
    }

private:
    // Not owned: the picture sits in this window's scroll area and is destroyed with it.
    Tfenetre_requetes* f_;
};

Tfenetre_requetes::Tfenetre_requetes(QWidget* parent) : FenetreDurable(parent) {
    setWindowTitle(QString::fromUtf8("Requêtes"));
    QFont f("Arial");
    f.setPixelSize(13);
    f.setBold(true);
    setFont(f);
    setAutoFillBackground(true);
    QPalette pal = QWidget::palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    Panel_titre = new QWidget(this);
    Panel_titre->setFixedHeight(18);
    auto* lt = new QHBoxLayout(Panel_titre);
    lt->setContentsMargins(4, 0, 4, 0);
    auto* titre = new QLabel(QString::fromUtf8("Requêtes"), Panel_titre);
    ma_gauge = new QLabel(Panel_titre);
    ma_gauge->setFixedSize(216, 14);
    ma_gauge->hide();
    Label_souris = new QLabel(Panel_titre);
    Label_souris->setFixedWidth(200);
    Label_souris->setStyleSheet(QStringLiteral("color: blue;"));
    // The coordinates next to the title: the online-map tool window stands
    // at the top right of the screen, over the right end of this strip.
    lt->addWidget(titre);
    lt->addSpacing(12);
    lt->addWidget(Label_souris);
    lt->addWidget(ma_gauge);
    lt->addStretch(1);
    l->addWidget(Panel_titre);

    // The bar must exist before the first ajoute_bouton, which adds to its layout. The cast below
    // holds as long as the helper lays the bar out in a QHBoxLayout.
    barre_outils = fenetres::barre_outils_grise(this, 1, 1);
    auto* lb = static_cast<QHBoxLayout*>(barre_outils->layout());
    bouton_simples = ajoute_bouton(QStringLiteral("&S"), QStringLiteral("Simples"));
    bouton_multiples = ajoute_bouton(QStringLiteral("&M"), QStringLiteral("Multiples"));
    bouton_estimations = ajoute_bouton(QStringLiteral("Est."), QStringLiteral("Estimations"));
    bouton_estimations->setEnabled(false);
    bouton_legende = ajoute_bouton(QString::fromUtf8("Lég."), QString::fromUtf8("Légende"));
    bouton_legende->setCheckable(true);
    // Legend, graph, listing and preview stay hidden until a query has given them something to
    // show.
    bouton_legende->hide();
    bouton_graphique = ajoute_bouton(QStringLiteral("Graph."), QStringLiteral("Graphique"));
    bouton_graphique->hide();
    bouton_listing = ajoute_bouton(QStringLiteral("List."), QStringLiteral("Listing"));
    bouton_listing->hide();
    bouton_zoom = ajoute_bouton(QStringLiteral("Zoom"), QStringLiteral("Zoom carte"));
    bouton_couches = ajoute_bouton(QStringLiteral("Couch."), QString::fromUtf8("Contrôle des couches"));
    bouton_apercu = ajoute_bouton(QString::fromUtf8("Aperçu"), QString::fromUtf8("Aperçu impression"));
    bouton_apercu->hide();
    bouton_quitter = ajoute_bouton(QStringLiteral("X"), QString::fromUtf8("Ferme fenêtre"));
    lb->addStretch(1);
    l->addWidget(barre_outils);

    ScrollBox_image = new QScrollArea(this);
    ScrollBox_image->setBackgroundRole(QPalette::Base);
    Image_carto = new ImageCarte(this);
    // The same size as the fallback in DESSIN_TOTAL_CARTE. White counts as nothing drawn, which
    // the hover search relies on.
    image_ = QImage(1280, 870, QImage::Format_RGB32);
    image_.fill(Qt::white);
    Image_carto->setFixedSize(image_.size());
    ScrollBox_image->setWidget(Image_carto);
    // A child of the picture, not of the window: it is placed in map pixels and scrolls with the
    // map.
    Label_info_bulle = new QLabel(Image_carto);
    Label_info_bulle->setAutoFillBackground(true);
    Label_info_bulle->setStyleSheet(QStringLiteral("background-color: #80FF80;"));
    Label_info_bulle->hide();
    l->addWidget(ScrollBox_image, 1);

    connect(bouton_simples, &QToolButton::clicked, this, [this] { bouton_simplesClick(); });
    connect(bouton_multiples, &QToolButton::clicked, this, [this] { bouton_multiplesClick(); });
    connect(bouton_legende, &QToolButton::clicked, this, [this] { bouton_legendeClick(); });
    connect(bouton_graphique, &QToolButton::clicked, this, &Tfenetre_requetes::graphique_demande);
    connect(bouton_listing, &QToolButton::clicked, this, &Tfenetre_requetes::listing_demande);
    connect(bouton_zoom, &QToolButton::clicked, this, &Tfenetre_requetes::zoom_carte_demande);
    connect(bouton_apercu, &QToolButton::clicked, this, &Tfenetre_requetes::apercu_demande);
    connect(bouton_couches, &QToolButton::clicked, this, [this] { bouton_couchesClick(); });
    connect(bouton_quitter, &QToolButton::clicked, this, [this] { bouton_quitterClick(); });

    couches_carte_generale = InterrupteursCouches{};
}

// The dialogs and the legend are children of this window, but freeing them here makes them go
// while its own members still exist, rather than later in the base class.
Tfenetre_requetes::~Tfenetre_requetes() { libere_dialogues(); }

QToolButton* Tfenetre_requetes::ajoute_bouton(const QString& texte, const QString& bulle) {
    auto* b = new QToolButton(barre_outils);
    b->setText(texte);
    b->setToolTip(bulle);
    b->setFixedSize(52, 33);
    // A button shown or hidden after a query leaves the others where they
    // are: the hand that went for "Zoom" never lands on "X".
    QSizePolicy place = b->sizePolicy();
    place.setRetainSizeWhenHidden(true);
    b->setSizePolicy(place);
    barre_outils->layout()->addWidget(b);
    return b;
}

Tdialogue_requetes_simples* Tfenetre_requetes::dialogue_simple() const { return dialogue_requetes_simples; }
Tdialogue_requetes_multiples* Tfenetre_requetes::dialogue_multiple() const { return dialogue_requetes_multiples; }

// The multiple dialog goes first, as it was given the simple one when built. Calling this twice
// does no harm: a destroyed window leaves its QPointer null, and deleting null does nothing.
void Tfenetre_requetes::libere_dialogues() {
    // The pointers follow their windows.
    delete dialogue_requetes_multiples;
    delete dialogue_requetes_simples;
    delete fenetre_legende;
}

// Everything is rebuilt at each opening, so the dialogs start from their default choices. The
// simple dialog has to come before the multiple one, which receives it.
void Tfenetre_requetes::ouvre_depuis_principale() {
    waitcursor::Scope sablier;
    caracteristique_requete = 0;
    libere_dialogues();
    dialogue_requetes_simples = new Tdialogue_requetes_simples(this);
    dialogue_requetes_multiples = new Tdialogue_requetes_multiples(dialogue_requetes_simples, this);
    fenetre_legende = new Tfenetre_legende(this);
    // Until a query is run, dessine_requetes will show neither the legend nor its buttons.
    mode_requete = -1;
    // Undoes desactive_outils, whose effect would otherwise last into this opening.
    barre_outils->setEnabled(true);
    actualise_boutons();
    showMaximized();
}

// A button works only if its signal has a receiver. This is tested at the time of the call, so
// connections made after the opening need another call.
void Tfenetre_requetes::actualise_boutons() {
    bouton_graphique->setEnabled(branche(&Tfenetre_requetes::graphique_demande));
    bouton_listing->setEnabled(branche(&Tfenetre_requetes::listing_demande));
    bouton_zoom->setEnabled(branche(&Tfenetre_requetes::zoom_carte_demande));
    bouton_apercu->setEnabled(branche(&Tfenetre_requetes::apercu_demande));
}

void Tfenetre_requetes::bouton_couchesClick() {
    Tdialogue_controle_couches d(this);
    d.type_plan = 1;
    // The map is redrawn as soon as the dialog reports a change, while it is still open. The
    // connection ends with the dialog, which is local.
    connect(&d, &Tdialogue_controle_couches::carte_generale_changee, this, &Tfenetre_requetes::DESSIN_TOTAL_CARTE);
    d.exec();
}

void Tfenetre_requetes::desactive_outils() { barre_outils->setEnabled(false); }

void Tfenetre_requetes::affiche_position(const QString& texte) { Label_souris->setText(texte); }

void Tfenetre_requetes::legende_au_premier_plan() {
    // Never over a box the user has to answer.
    if (QApplication::activeModalWidget()) return;
    if (fenetre_legende && fenetre_legende->isVisible()) fenetre_legende->raise();
}

QRect Tfenetre_requetes::carte_ecran() const {
    // The whole scroll area in screen coordinates, scroll bars included; place_legende uses the
    // viewport instead.
    return QRect(ScrollBox_image->mapToGlobal(QPoint(0, 0)), ScrollBox_image->size());
}

void Tfenetre_requetes::showEvent(QShowEvent* e) {
    FenetreDurable::showEvent(e);
    fenetres::maximise(this);
}

void Tfenetre_requetes::MONTRE_GAUGE(std::int64_t position, std::int64_t total) {
    // The gauge is drawn on an image of the label's size, then handed over as a pixmap. The inner
    // block ends the canvas before the image is converted.
    QImage img(ma_gauge->size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        Canevas c(img);
        c.police.hauteur = -11;
        ::MONTRE_GAUGE(position, total, c);
    }
    ma_gauge->setPixmap(QPixmap::fromImage(img));
    ma_gauge->show();
    // Painted at once: the reading that calls this keeps the event loop waiting, so an update()
    // would show only when it is over.
    ma_gauge->repaint();
}

void Tfenetre_requetes::DESSIN_TOTAL_CARTE() {
    waitcursor::Scope sablier;
    // The map's own size when it is known, otherwise 1280 by 870. The image is made anew only when
    // the size changes, and the picture widget is resized with it to keep pixels and mouse
    // positions equal.
    const int w = maxix > 0 ? maxix : 1280;
    const int h = maxiy > 0 ? maxiy : 870;
    if (image_.width() != w || image_.height() != h) {
        image_ = QImage(w, h, QImage::Format_RGB32);
        Image_carto->setFixedSize(w, h);
    }
    ::DESSIN_TOTAL_CARTE(image_, couches_carte_generale);
    ma_gauge->hide();
    Image_carto->update();
}

void Tfenetre_requetes::dessine_requetes() {
    ::dessine_requetes(image_, bandes_requetes());
    // With no query, or with the tools disabled, the map is drawn alone: no legend, no buttons and
    // no signal.
    if (mode_requete != -1 && barre_outils->isEnabled()) {
        bouton_legende->show();
        bouton_legende->setChecked(true);
        bouton_apercu->show();
        // The zoom map shows the same query colours.
        emit requetes_dessinees();
        montre_legende();
    }
    ma_gauge->hide();
    Image_carto->update();
}

// Fills the set of roads the query keeps. Item 0 stands for all roads and is never inserted
// itself: with TOUT, A, B in the list, index 0 gives A and B, and index 2 gives B alone. No
// selection, index -1, also means all roads.
void Tfenetre_requetes::remplit_voies(const QComboBox* liste) {
    voies_selectionnees.clear();
    if (liste->currentIndex() <= 0) {
        for (int i = 1; i < liste->count(); ++i) voies_selectionnees.insert(cp1252::encode(liste->itemText(i)));
    } else {
        voies_selectionnees.insert(cp1252::encode(liste->currentText()));
    }
}

void Tfenetre_requetes::bouton_simplesClick() {
    // The dialogs exist only between an opening and a closing of the window.
    if (!dialogue_requetes_simples) return;
    if (dialogue_requetes_simples->exec() == QDialog::Accepted) execute_requete_simple();
}

// The direction joins the legend's heading while the dialog shows its list;
// the dialog itself is closed by then, so the list's own flag is what counts.
void Tfenetre_requetes::execute_requete_simple() {
    Tdialogue_requetes_simples* d = dialogue_requetes_simples;
    if (!d) return;
    mode_requete = 0;
    caracteristique_requete = d->caracteristique_choisie();
    // A list with no selection gives -1, which would become 255 in the unsigned byte; it is
    // brought to 0, the first item.
    filtre_situation = static_cast<std::uint8_t>(std::max(0, d->liste_situations->currentIndex()));
    filtre_sens = static_cast<std::uint8_t>(std::max(0, d->liste_sens->currentIndex()));
    remplit_voies(d->LISTE_voies);
    // 1 for km, 2 for m² and 3 for units, the codes SourceLegende uses; km is what remains when
    // neither of the others is checked.
    unite_requete = d->RadioButton_m2->isChecked() ? 2 : d->RadioButton_unite->isChecked() ? 3 : 1;
    // Comes after all the filters, which it receives through the shared variables and not as
    // arguments. The callback moves the gauge during the reading.
    lit_fichier([this](std::int64_t p, std::int64_t t) { MONTRE_GAUGE(p, t); });
    if (isVisible()) dessine_requetes();
    // The drawing above may already have shown the legend with its former content. Filling it
    // changes its size, so it is placed again afterwards. A hidden window skips the drawing but
    // still gets its legend filled.
    if (fenetre_legende) {
        SourceLegende s;
        s.titre = d->Liste_caracteristiques->currentItem() ? d->Liste_caracteristiques->currentItem()->text() : QString();
        s.situation = d->liste_situations->currentText();
        if (!d->liste_sens->isHidden()) s.situation += QStringLiteral(" (") + d->liste_sens->currentText() + QStringLiteral(")");
        s.voie = d->LISTE_voies->currentText();
        s.unite = unite_requete;
        s.libelles = d->libelles_classes_affiches();
        fenetre_legende->complete_legende(s);
        place_legende();
    }
    // A query counted in units offers no graph, and requete_faite is not emitted for it.
    if (unite_requete != 3) {
        emit requete_faite();
        bouton_graphique->show();
    } else {
        bouton_graphique->hide();
    }
    // The listing belongs to multiple queries; one left from an earlier query is put away.
    bouton_listing->hide();
}

void Tfenetre_requetes::bouton_multiplesClick() {
    if (!dialogue_requetes_multiples) return;
    if (dialogue_requetes_multiples->exec() == QDialog::Accepted) execute_requete_multiple();
}

void Tfenetre_requetes::execute_requete_multiple() {
    Tdialogue_requetes_multiples* d = dialogue_requetes_multiples;
    if (!d) return;
    pr_positifs_sens_moins = d->CheckBox_sens_moins_positif->isChecked();
    mode_requete = 2;
    filtre_situation = static_cast<std::uint8_t>(std::max(0, d->liste_situations->currentIndex()));
    filtre_sens = static_cast<std::uint8_t>(std::max(0, d->liste_sens->currentIndex()));
    // Run before Memo_resume is read for the legend further down, so that the summary matches the
    // entries of this query.
    d->bouton_resumeClick();
    requete_et = d->rb_et->isChecked();
    remplit_voies(d->LISTE_voies);
    // The engine reads a shifted copy; selection_multiple keeps the dialog's entries.
    lit_fichier([this](std::int64_t p, std::int64_t t) { MONTRE_GAUGE(p, t); });
    if (isVisible()) dessine_requetes();
    if (fenetre_legende) {
        SourceLegende s;
        s.situation = d->liste_situations->currentText();
        if (!d->liste_sens->isHidden()) s.situation += QStringLiteral(" (") + d->liste_sens->currentText() + QStringLiteral(")");
        s.voie = d->LISTE_voies->currentText();
        // One entry per line of the memo; the legend drops the blank ones. Title, unit and class
        // labels stay unset, as complete_legende does not read them in mode 2.
        s.resume = d->Memo_resume->toPlainText().split('\n');
        fenetre_legende->complete_legende(s);
        place_legende();
    }
    emit requete_faite();
    bouton_graphique->show();
    bouton_listing->show();
}

void Tfenetre_requetes::bouton_legendeClick() { montre_legende(); }

void Tfenetre_requetes::place_legende() {
    if (!fenetre_legende) return;
    // The viewport leaves out the scroll bars, so the legend is placed over the visible part of
    // the map.
    QWidget* vue = ScrollBox_image->viewport();
    fenetre_legende->place(QRect(vue->mapToGlobal(QPoint(0, 0)), vue->size()));
}

void Tfenetre_requetes::montre_legende() {
    if (!fenetre_legende) return;
    // Placed before it is shown, so that it does not appear first at its old position.
    place_legende();
    fenetre_legende->show();
    fenetre_legende->raise();
}

void Tfenetre_requetes::bouton_quitterClick() {
    // Back to no query before anything else, so that a later redraw does not bring the legend
    // back.
    mode_requete = -1;
    ::palette = palette_sauvee;
    libere_dialogues();
    bouton_legende->hide();
    bouton_graphique->hide();
    bouton_apercu->hide();
    // A tip left from the last hover would greet the next opening over a map
    // the mouse has not touched yet.
    Label_info_bulle->hide();
    // Hidden, not destroyed: ouvre_depuis_principale can show the same window again. The signal
    // comes last, when its receivers find the window already reset.
    hide();
    emit fermee();
}

void Tfenetre_requetes::Image_cartoMouseMove(int x, int y) {
    // A scale of 0 is taken as 1, so that the pointer still gives coordinates that change with it.
    const std::int64_t d = divide == 0 ? 1 : divide;
    // Pixels to map units: x grows to the right, y grows upwards from a limit at the top of the
    // image. With a scale of 100 and limits of 500000 and 2000000, pixel (10, 20) reads 501000 and
    // 1998000.
    Label_souris->setText(num::general(static_cast<double>(limite_x + d * x)) + QStringLiteral("\t") +
                          num::general(static_cast<double>(limite_y - d * y)));
    // The bounds come first because pixel() needs a position inside the image. The mask drops the
    // alpha byte, and a white pixel skips the section search, which would otherwise run at each
    // move.
    if (x >= 0 && y >= 0 && x < image_.width() && y < image_.height() && (image_.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
        const auto r = recherche_section(x, y, static_cast<std::int32_t>(d));
        // The tip asks for a section marked close, while a click accepts whatever section the
        // search returns.
        if (r && r->proche) {
            Label_info_bulle->setText(cp1252::decode(r->voie));
            Label_info_bulle->adjustSize();
            // Raised 18 pixels above the pointer so that the tip does not cover the spot pointed
            // at.
            Label_info_bulle->move(x, y - 18);
            Label_info_bulle->show();
            return;
        }
    }
    Label_info_bulle->hide();
}

void Tfenetre_requetes::Image_cartoMouseDown(Qt::MouseButton bouton, int x, int y, bool depuis_zoom) {
    if (!barre_outils->isEnabled()) return;
    // A left or right click on this map only asks to centre the zoom there. The section is opened
    // by a click passed on from the zoom map, or by another button.
    if (!depuis_zoom && (bouton == Qt::LeftButton || bouton == Qt::RightButton)) {
        emit centre_zoom_demande(x, y);
        return;
    }
    // While nobody opens the section, the click changes nothing on the way.
    if (!branche(&Tfenetre_requetes::consultation_demandee)) return;
    const auto r = recherche_section(x, y, divide == 0 ? 1 : divide);
    if (!r) return; // nothing drawn near: no record to open
    // The legend stays on top of other windows and would cover the section about to open; its
    // button is released to match.
    if (fenetre_legende) fenetre_legende->hide();
    bouton_legende->setChecked(false);
    Tsection section;
    if (lit_enregistrement_section(r->numero_enregistrement, section)) {
        // Back to the first characteristic before the receivers run, as they may read this shared
        // value.
        caracteristique_requete = 0;
        emit consultation_demandee(r->numero_enregistrement, section);
    } else {
        msg::show(msg::Icon::Warning, QString::fromUtf8("Répertoire vide"));
    }
}

// Reads one section by its record number. False means that the file did not open, is empty, has no
// such position or gave no full record; the section is then left as it was.
bool Tfenetre_requetes::lit_enregistrement_section(std::int32_t numero, Tsection& section) {
    // A file of its own, closed on return: the sheet tools and the listing
    // open theirs after this.
    RecordFile fichier(Tsection::kSize);
    fichier.assign(chemin_sections());
    verifie_fichier_ferme(fichier, 850, "d_REQUET");
    // The order counts: size and position are asked only of a file that opened, as the tests stop
    // at the first failure.
    if (!fichier.resetReadOnly(Tsection::kSize) || fichier.size() == 0 || !fichier.seek(numero)) return false;
    std::uint8_t tampon[Tsection::kSize];
    // The buffer holds exactly one record, so one is asked for, and it is decoded only when it was
    // read whole.
    if (fichier.read(tampon, 1) != 1) return false;
    section = Tsection::decode(tampon);
    return true;
}
