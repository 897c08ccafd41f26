/*
 * Shows the route diagram of a sheet beside a fixed legend, with zoom, dragging, copying and
 * printing. Opening a sheet goes through the hidden sheet strip, which leaves it in shared
 * globals; montre_feuille then reads the sections, sets up vue_ and enables the tools. Drawing
 * goes into the pictures of the two ImageSchema widgets, which only paint them and pass mouse
 * columns back. Zooming and the end of a drag change vue_ first and then call redessine, while a
 * resize rebuilds both pictures. Copying and printing reuse the pictures as they stand.
 */
#include "maps/d_si.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/f_feuill.h"
#include "core/u_curseurs.h"
#include "core/u_fichier_sections.h"
#include "core/variables.h"
#include "maps/u_carte_generale.h"
#include "maps/u_obj_dessin.h"
#include "platform/clock.h"
#include "platform/ecran.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "platform/printing.h"
#include "platform/w_imprimante.h"

namespace {

// Serves as the width of both the legend widget and its picture, so the legend is painted without
// scaling.
constexpr int kLargeurLegende = 140;

// Falls back on one local object when the shared one does not exist. It is static, so successive
// calls work on the same object and anything it keeps lasts between them.
Tobj_dessin& dessin() {
    static Tobj_dessin local;
    return obj_dessin ? *obj_dessin : local;
}

QToolButton* outil(QWidget* parent, const char* nom, const QString& texte, const QString& bulle) {
    auto* b = new QToolButton(parent);
    b->setObjectName(nom);
    b->setText(texte);
    b->setToolTip(bulle);
    b->setFixedHeight(31);
    return b;
}

} // namespace

// ---- pictures ----

ImageSchema::ImageSchema(Tdialogue_SI* fenetre, QWidget* parent, bool diagramme)
    : QWidget(parent), fenetre_(fenetre), diagramme_(diagramme) {
    // Qt no longer clears the background, so paintEvent must cover the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // With tracking on, moves arrive with no button held, which the PR display needs; the legend
    // has no use for them.
    setMouseTracking(diagramme);
}

void ImageSchema::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // White fills whatever the picture does not reach, including the whole widget while the
    // picture is still null.
    p.fillRect(rect(), Qt::white);
    p.drawImage(0, 0, picture);
}

void ImageSchema::mousePressEvent(QMouseEvent* e) {
    if (diagramme_ && isEnabled()) fenetre_->Image_siMouseDown(e->position().toPoint().x());
}
void ImageSchema::mouseMoveEvent(QMouseEvent* e) {
    if (diagramme_ && isEnabled()) fenetre_->Image_siMouseMove(e->position().toPoint().x());
}
void ImageSchema::mouseReleaseEvent(QMouseEvent* e) {
    if (diagramme_ && isEnabled()) fenetre_->Image_siMouseUp(e->position().toPoint().x());
}

// ---- the window ----

std::function<bool(QPrinter&, QWidget*)>& Tdialogue_SI::dialogue_impression() {
    // The function is held in a static and returned by reference, so a caller can replace it for
    // later prints. The default ignores the printer passed in.
    static std::function<bool(QPrinter&, QWidget*)> f = [](QPrinter&, QWidget* parent) {
        return imprimante::dialogue_impression(parent);
    };
    return f;
}

Tdialogue_SI::Tdialogue_SI(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName("dialogue_SI");
    setWindowTitle(QString::fromUtf8("Schéma Itinéraire"));
    auto* colonne = new QVBoxLayout(this);
    colonne->setContentsMargins(0, 0, 0, 0);
    colonne->setSpacing(0);
    Panel_titre = new QLabel(QString::fromUtf8("Schéma Itinéraire"), this);
    Panel_titre->setObjectName("Panel_titre");
    Panel_titre->setFixedHeight(18);
    Panel_titre->setAlignment(Qt::AlignCenter);
    colonne->addWidget(Panel_titre);

    barre_outils = new QWidget(this);
    barre_outils->setObjectName("barre_outils");
    barre_outils->setFixedHeight(35);
    barre_outils->setAutoFillBackground(true);
    QPalette gris = barre_outils->palette();
    gris.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    barre_outils->setPalette(gris);
    auto* outils = new QHBoxLayout(barre_outils);
    outils->setContentsMargins(2, 2, 2, 2);
    bouton_ouvrir = outil(barre_outils, "bouton_ouvrir", QStringLiteral("Ouvrir"), QStringLiteral("Ouvrir une feuille"));
    bouton_copier = outil(barre_outils, "bouton_copier", QStringLiteral("Copier"), QStringLiteral("Copier dans le presse-papiers"));
    bouton_apercu = outil(barre_outils, "bouton_apercu", QStringLiteral("Imprimer"), QStringLiteral("Imprime la page en cours"));
    bouton_zoom_plus = outil(barre_outils, "bouton_zoom_plus", QStringLiteral("+"), QStringLiteral("ZOOM +"));
    bouton_zoom_moins = outil(barre_outils, "bouton_zoom_moins", QStringLiteral("-"), QStringLiteral("ZOOM -"));
    for (QToolButton* b : {bouton_ouvrir, bouton_copier, bouton_apercu, bouton_zoom_plus, bouton_zoom_moins}) outils->addWidget(b);
    // Printing and zooming have nothing to work on until montre_feuille has a sheet to show.
    bouton_apercu->setEnabled(false);
    bouton_zoom_plus->setEnabled(false);
    bouton_zoom_moins->setEnabled(false);

    barre_outils_affichage = new QWidget(barre_outils);
    barre_outils_affichage->setObjectName("barre_outils_affichage");
    barre_outils_affichage->setAutoFillBackground(true);
    QPalette jaune = barre_outils_affichage->palette();
    jaune.setColor(QPalette::Window, Qt::yellow);
    barre_outils_affichage->setPalette(jaune);
    auto* affichage = new QHBoxLayout(barre_outils_affichage);
    affichage->setContentsMargins(4, 2, 4, 2);
    Image_borne = new QLabel(barre_outils_affichage);
    Image_borne->setObjectName("Image_borne");
    Image_borne->setToolTip(QStringLiteral("PR"));
    {
        // The milestone of the diagrams: a yellow dome over a white plate.
        QImage borne(24, 24, QImage::Format_RGB32);
        borne.fill(Qt::yellow);
        {
            Canevas c(borne);
            c.pen_couleur = 0x000000;
            // Colours are in blue-green-red order, so 0x00FFFF is yellow.
            c.brush_couleur = 0x00FFFF;
            c.chord(2, 1, 22, 15, 22, 15, 2, 15);
            c.brush_couleur = 0xFFFFFF;
            // The plate starts at row 8, the middle of the ellipse that spans rows 1 to 15, and
            // hides its lower half. It must be drawn after the chord, or no clean dome would
            // remain.
            c.rectangle(2, 8, 22, 23);
        }
        Image_borne->setPixmap(QPixmap::fromImage(borne));
    }
    Panel_pr = new QLabel(barre_outils_affichage);
    Panel_pr->setObjectName("Panel_pr");
    Panel_pra = new QLabel(barre_outils_affichage);
    Panel_pra->setObjectName("Panel_pra");
    for (QLabel* l : {Panel_pr, Panel_pra}) {
        l->setAutoFillBackground(true);
        QPalette blanc = l->palette();
        blanc.setColor(QPalette::Window, Qt::white);
        l->setPalette(blanc);
        l->setFixedWidth(70);
        l->setAlignment(Qt::AlignCenter);
    }
    affichage->addWidget(Image_borne);
    affichage->addWidget(Panel_pr);
    affichage->addWidget(Panel_pra);
    outils->addWidget(barre_outils_affichage);
    outils->addStretch(1);
    bouton_quitter = outil(barre_outils, "bouton_quitter", QStringLiteral("Quitter"), QString::fromUtf8("Ferme fenêtre"));
    outils->addWidget(bouton_quitter);
    colonne->addWidget(barre_outils);

    auto* corps = new QHBoxLayout;
    corps->setSpacing(0);
    Image_grad_horiz = new ImageSchema(this, this, false);
    Image_grad_horiz->setObjectName("Image_grad_horiz");
    Image_grad_horiz->setFixedWidth(kLargeurLegende);
    Image_grad_horiz->setCursor(curseur_ecran(1));
    Image_si = new ImageSchema(this, this, true);
    Image_si->setObjectName("Image_si");
    Image_si->setCursor(curseur_ecran(2));
    // Disabled until a sheet is shown, which also keeps the mouse handlers from running.
    Image_si->setEnabled(false);
    corps->addWidget(Image_grad_horiz);
    corps->addWidget(Image_si, 1);
    colonne->addLayout(corps, 1);

    connect(bouton_ouvrir, &QToolButton::clicked, this, [this] { bouton_ouvrirClick(); });
    connect(bouton_copier, &QToolButton::clicked, this, [this] { Bouton_copierClick(); });
    connect(bouton_apercu, &QToolButton::clicked, this, [this] { bouton_apercuClick(); });
    connect(bouton_zoom_plus, &QToolButton::clicked, this, [this] { bouton_zoom_plusClick(); });
    connect(bouton_zoom_moins, &QToolButton::clicked, this, [this] { bouton_zoom_moinsClick(); });
    connect(bouton_quitter, &QToolButton::clicked, this, &QDialog::close);

    // The window's own sheet strip, kept hidden: only its sheets dialog shows.
    fenetre_feuille_ = new Tfenetre_Feuille(this);
    fenetre_feuille_->hide();
    fenetre_feuille_->remplit_voies(remplit_listbox_voies());
    liste_pr_schema.clear();
}

Tdialogue_SI::~Tdialogue_SI() {
    // The strip's end step releases the sheet and closes sections.dat, which
    // the next sheet tool opens again.
    if (fenetre_feuille_) fenetre_feuille_->termine();
    // Tested after the strip's end step, so the buffer is emptied here only if a sheet is still
    // marked as loaded.
    if (feuille_chargee) purge_tampon();
    etat_feuille.clear();
    // Deleted here rather than left to the parent's own destruction, so the strip goes while this
    // window's members still exist.
    delete fenetre_feuille_.data();
    liste_pr_schema.clear();
}

void Tdialogue_SI::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    FormResize();
}

// Runs on every resize and also when a sheet is first shown. Both pictures are made anew and
// blank, so everything on them has to be drawn again.
void Tdialogue_SI::FormResize() {
    const int h = std::max(1, Image_si->height());
    Image_si->picture = QImage(std::max(1, Image_si->width()), h, QImage::Format_RGB32);
    Image_si->picture.fill(Qt::white);
    Image_grad_horiz->picture = QImage(kLargeurLegende, h, QImage::Format_RGB32);
    Image_grad_horiz->picture.fill(Qt::white);
    // Must be set before redessine, so that the view and the new picture agree on the width.
    vue_.largeur = Image_si->picture.width();
    {
        Canevas c(Image_grad_horiz->picture);
        dessin().dessine_legende(c, kLargeurLegende, h);
        // The header belongs to a sheet, so the empty window shows the bare legend.
        if (feuille_montree_) dessin().dessine_entete(c, kLargeurLegende);
    }
    if (feuille_montree_) redessine();
    Image_grad_horiz->update();
    Image_si->update();
}

void Tdialogue_SI::redessine() {
    // A null picture means that no resize has happened yet, and there is nothing to draw on.
    if (!feuille_montree_ || Image_si->picture.isNull()) return;
    QImage& img = Image_si->picture;
    {
        Canevas c(img);
        dessin().dessine_schema(c, img.width(), static_cast<int>(vue_.zoom_schema), vue_.decalage32(), img.height());
    }
    Image_si->update();
}

void Tdialogue_SI::bouton_ouvrirClick() {
    emit zoom_a_cacher();
    fenetre_feuille_->bouton_ouvrirClick(true);
    // Tests the shared state and not the outcome of the dialog: if it still names a sheet after
    // the dialog closes, that sheet is shown from the start again.
    if (!etat_feuille.isEmpty()) montre_feuille();
}

void Tdialogue_SI::montre_feuille() {
    if (!feuille_chargee || nb_sections < 1) return;
    liste_pr_schema.clear();
    for (int i = 1; i <= nb_sections; ++i) {
        // Sections are numbered from 1, so the loop includes nb_sections and the first section is
        // feuille_sections[1].
        const Tsection& s = feuille_sections[static_cast<std::size_t>(i)];
        // Keeps the sections that begin exactly on a PR, unless point_pr is 1. Positions are
        // stored times 1000, as Image_siMouseMove passes them: a pk_debut of 12.5 becomes 12500.
        if (s.abscisse_pr == 0 && s.point_pr != 1) liste_pr_schema.push_back({s.pk_debut * 1000.0, s.pr});
    }
    Image_si->setEnabled(true);
    bouton_apercu->setEnabled(true);
    bouton_zoom_plus->setEnabled(true);
    bouton_zoom_moins->setEnabled(false);
    vue_.ouvre();
    // The view covers the sheet from the start of its first section to the end of its last.
    vue_.pk1 = feuille_sections[1].pk_debut;
    vue_.pkn = feuille_sections[static_cast<std::size_t>(nb_sections)].pk_fin;
    // Must be true before FormResize, which otherwise leaves out both the header and the diagram.
    feuille_montree_ = true;
    FormResize();
}

void Tdialogue_SI::bouton_zoom_plusClick() {
    vue_.zoom_plus();
    redessine();
    // Both buttons are set again after each step, since leaving one limit of the zoom can allow
    // the other direction.
    bouton_zoom_moins->setEnabled(vue_.zoom_moins_permis());
    bouton_zoom_plus->setEnabled(vue_.zoom_plus_permis());
}

void Tdialogue_SI::bouton_zoom_moinsClick() {
    vue_.zoom_moins();
    bouton_zoom_moins->setEnabled(vue_.zoom_moins_permis());
    bouton_zoom_plus->setEnabled(vue_.zoom_plus_permis());
    redessine();
}

void Tdialogue_SI::Image_siMouseDown(int x) {
    // A press also puts the visible diagram on the clipboard, even if no drag follows.
    ecran::vers_presse_papiers(Image_si->picture);
    // A deep copy, because the picture itself is altered while dragging.
    image_copiee = Image_si->picture.copy();
    depart_glissement = x;
    glissement = true;
}

void Tdialogue_SI::Image_siMouseMove(int x) {
    if (feuille_montree_) {
        const double pk = vue_.pk_sous(x);
        for (int i = 1; i <= nb_sections; ++i) {
            const Tsection& s = feuille_sections[static_cast<std::size_t>(i)];
            // Both ends count and the first match wins: with sections 0 to 1.2 and 1.2 to 3, pk
            // 1.2 belongs to the first. Outside all sections the two labels keep their last text.
            if (s.pk_debut <= pk && pk <= s.pk_fin) {
                const auto [pr, abscisse] = dessin().affiche_pr_abscisse(s.sens, pk * 1000.0);
                Panel_pr->setText(pr);
                Panel_pra->setText(abscisse);
                break;
            }
        }
    }
    if (glissement) {
        // Receives the picture and the column as they were at the press, so the shift can be
        // measured from there and not from the previous move.
        dessin().deplace_image(x, Image_si->picture, image_copiee, depart_glissement, glissement);
        Image_si->update();
    }
}

void Tdialogue_SI::Image_siMouseUp(int x) {
    // A release with no press before it must not move the view.
    if (!glissement) return;
    glissement = false;
    // The view takes the shift from the press and release columns; the redraw then replaces the
    // dragged picture with one drawn at the new position.
    vue_.fin_glissement(depart_glissement, x);
    redessine();
}

QImage Tdialogue_SI::rendu() const {
    const QImage& l = Image_grad_horiz->picture;
    const QImage& d = Image_si->picture;
    QImage r(l.width() + d.width(), std::max(l.height(), d.height()), QImage::Format_RGB32);
    r.fill(Qt::white);
    QPainter p(&r);
    p.drawImage(0, 0, l);
    p.drawImage(l.width(), 0, d);
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    // Qt's outline with this pen reaches one pixel beyond the given size, hence the -1: for a
    // legend of 140 and a diagram of 1000, a width of 1139 puts the right edge on column 1139, the
    // last one.
    p.drawRect(0, 0, r.width() - 1, r.height() - 1);
    return r;
}

void Tdialogue_SI::Bouton_copierClick() { ecran::vers_presse_papiers(rendu()); }

void Tdialogue_SI::bouton_apercuClick() {
    // Refuses before the printer is touched, so a print under way keeps its settings.
    if (printing::busy()) {
        msg::Message m;
        m.icon = msg::Icon::Error;
        m.text = QStringLiteral("Commande impossible, impression en cours");
        m.position = QPoint(50, 50);
        msg::service().show(m);
        return;
    }
    clk::pause(1.0);
    QPaintDevice& page = imprimante::prepare_travail(QString::fromUtf8("Impression Shéma Itinéraire"));
    // Landscape is set before the dialog opens, so the choices made there come after it.
    imprimante::regle_portrait(false);
    // Cancelling leaves here, before a job or a painter exists.
    if (!dialogue_impression()(imprimante::qprinter(), this)) return;
    // The dialog leaves the screen first.
    clk::pause(1.0);
    // Measured only after the dialog, where the printer or paper may have been changed.
    const imprimante::Mesures m = imprimante::mesures();
    if (!m.utilisable()) {
        msg::error(QString::fromUtf8("Cette imprimante n'a pas de zone imprimable."));
        return;
    }
    // Declared before the painter, so it outlives the painter on every way out, including the
    // return when begin fails.
    printing::Job travail;
    QPainter p;
    if (!p.begin(&page)) {
        msg::error(QStringLiteral("Impression impossible"));
        return;
    }
    const double pw = m.horzres;
    const double ph = m.vertres;
    const QImage& legende = Image_grad_horiz->picture;
    const QImage& schema = Image_si->picture;
    const int largeur_fenetre = legende.width() + schema.width();
    // One factor for both directions keeps the proportions, and 0.975 leaves a small margin. For a
    // page of 3000 x 2000 and a window of 1140 x 600, the width decides: 0.975 * 3000 / 1140 is
    // about 2.566.
    const double k = 0.975 * std::min(pw / std::max(1, largeur_fenetre), ph / std::max(1, schema.height()));
    // Centres the result: in that example it is 2925 x 1539, so mx is 37 and my is 230, fractions
    // dropped.
    const int mx = static_cast<int>((pw - num::Round(largeur_fenetre * k)) / 2);
    const int my = static_cast<int>((ph - num::Round(schema.height() * k)) / 2);
    p.drawImage(QRect(mx, my, num::Round32(legende.width() * k), num::Round32(legende.height() * k)), legende);
    // Starts at the rounded width of the printed legend, so the two pictures meet without a gap:
    // 140 becomes 359 and the diagram begins at 37 + 359 = 396.
    p.drawImage(QRect(mx + num::Round32(legende.width() * k), my, num::Round32(schema.width() * k),
                      num::Round32(schema.height() * k)),
                schema);
    // Ends the painting explicitly while the job object still exists.
    p.end();
}
