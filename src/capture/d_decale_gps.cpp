/*
 * Slides a stretch of the rework window's trace between two limits and keeps the view centred on a
 * chosen post. prepare() must run after a sheet is loaded: it sets the limits, the post list and
 * the strip scale. Moving a slider or the mouse over the strip then picks the current post,
 * ListBox_prClick recentres and repaints the shared view, and DESSINE_PR_FICTIFS draws the posts
 * on top. The flag pret closes the gate while that chain runs, and its last step opens it again.
 */
#include "capture/d_decale_gps.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include "capture/d_repcar.h"
#include "capture/u_dessin_reprise.h"
#include "core/variables.h"
#include "maps/variables.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "platform/waitcursor.h"

// The rework window is both the Qt parent and the owner of the trace, view and image used here, so
// it must not be null.
Tdialogue_decalage_gps::Tdialogue_decalage_gps(Tdialogue_reprise_cartographie* reprise)
    : QDialog(reprise, Qt::Tool | Qt::WindowStaysOnTopHint), reprise_(reprise) {
    setWindowTitle(QStringLiteral("Retard GPS"));
    // Non-modal, so the map behind can still be used while the tool is up.
    setModal(false);
    auto* l = new QGridLayout(this);
    bouton_zoom = new QToolButton(this);
    bouton_zoom->setText(QStringLiteral("+"));
    bouton_zoom->setToolTip(QStringLiteral("Zoom +"));
    Bouton_zoom_moins = new QToolButton(this);
    Bouton_zoom_moins->setText(QStringLiteral("-"));
    Bouton_zoom_moins->setToolTip(QStringLiteral("Zoom -"));
    BitBtn1 = new QPushButton(QStringLiteral("Aide"), this);
    l->addWidget(bouton_zoom, 0, 0);
    l->addWidget(Bouton_zoom_moins, 0, 1);
    l->addWidget(BitBtn1, 0, 2);

    l->addWidget(new QLabel(QStringLiteral("Début"), this), 1, 1);
    Image_reperes = new QLabel(this);
    Image_reperes->setFixedSize(81, 306);
    Image_reperes->setCursor(Qt::PointingHandCursor);
    // Tracking delivers moves with no button held; the event filter then catches them on behalf of
    // this plain label.
    Image_reperes->setMouseTracking(true);
    Image_reperes->installEventFilter(this);
    // Same size as the label, so a mouse y in the label is directly a y in the strip.
    bande_ = QImage(81, 306, QImage::Format_RGB32);
    bande_.fill(Qt::white);
    auto barre = [&](int tag, const QString& aide) {
        auto* b = new QSlider(Qt::Vertical, this);
        b->setInvertedAppearance(true); // the start of the sheet at the top, as the strip
        b->setFixedHeight(306);
        b->setToolTip(aide);
        b->setProperty("Tag", tag);
        // The tag tells the shared handler which limit moved: 1 for the start, 2 for the end.
        connect(b, &QSlider::valueChanged, this, [this, tag] { TrackBar_Change(tag); });
        return b;
    };
    TrackBar_deb = barre(1, QStringLiteral("Début du glissage GPS"));
    TrackBar_fin = barre(2, QStringLiteral("Fin du glissage GPS"));
    l->addWidget(Image_reperes, 2, 0);
    l->addWidget(TrackBar_deb, 2, 1);
    l->addWidget(TrackBar_fin, 2, 2);
    l->addWidget(new QLabel(QStringLiteral("Fin"), this), 3, 1);

    Button_glisser = new QPushButton(QStringLiteral("Glisser"), this);
    Button_glisser->setToolTip(QStringLiteral("Glissage GPS du tracé en rouge"));
    ComboBox_metre = new QComboBox(this);
    ComboBox_metre->setToolTip(QStringLiteral("Distance de glissage"));
    for (const char* v : {"-35", "-30", "-25", "-20", "-18", "-16", "-14", "-12", "-10", "-8", "-6", "-4", "-2", "-1",
                          "1", "2", "4", "6", "8", "10", "12", "14", "16", "18", "20", "25", "30", "35"})
        ComboBox_metre->addItem(QString::fromLatin1(v));
    ComboBox_metre->setCurrentText(QStringLiteral("8"));
    l->addWidget(Button_glisser, 4, 0, 1, 3);
    l->addWidget(new QLabel(QStringLiteral("de"), this), 5, 0);
    l->addWidget(ComboBox_metre, 5, 1);
    l->addWidget(new QLabel(QStringLiteral("m"), this), 5, 2);

    connect(bouton_zoom, &QToolButton::clicked, this, [this] { bouton_zoomClick(1); });
    connect(Bouton_zoom_moins, &QToolButton::clicked, this, [this] { bouton_zoomClick(2); });
    connect(BitBtn1, &QPushButton::clicked, this, &Tdialogue_decalage_gps::BitBtn1Click);
    connect(Button_glisser, &QPushButton::clicked, this, &Tdialogue_decalage_gps::Button_glisserClick);
}

BarresGlissage Tdialogue_decalage_gps::barres() const { return {TrackBar_deb->value(), TrackBar_fin->value()}; }

void Tdialogue_decalage_gps::prepare() {
    // Each preparation goes back to 3 metres per pixel, whatever zoom was left; an image 800
    // pixels wide then covers 2400 metres.
    reprise_->vue.metres_par_pixel = 3.0;
    liste_pr_feuille.clear();
    pret = false;
    // Sections are numbered from 1, so the vector must hold at least nb_sections + 1 entries.
    // Leaving here keeps pret false, and the sliders and strip stay inert.
    if (nb_sections < 1 || static_cast<size_t>(nb_sections) >= feuille_sections.size()) return;
    const Tsection& premiere = feuille_sections[1];
    const Tsection& derniere = feuille_sections[static_cast<size_t>(nb_sections)];
    // Times 1000 turns the pk into whole metres for the sliders: 12.345 becomes 12345.
    const int mini = num::Round32(static_cast<double>(premiere.pk_debut) * 1000.0);
    const int maxi = num::Round32(static_cast<double>(derniere.pk_fin) * 1000.0);
    for (QSlider* b : {TrackBar_deb, TrackBar_fin}) {
        // A new range can clamp the old value and emit valueChanged, which must not reach the
        // handler halfway through the set-up.
        QSignalBlocker bloque(b);
        b->setMinimum(0);
        // The maximum never falls below the start: a sheet running from 5000 down to 4200 gives
        // the range 5000 to 5000 instead of an inverted one.
        b->setMaximum(std::max(maxi, mini));
        b->setMinimum(mini);
    }
    {
        QSignalBlocker b1(TrackBar_deb), b2(TrackBar_fin);
        // The limits open at the two ends, so the whole sheet is selected at first.
        TrackBar_deb->setValue(TrackBar_deb->minimum());
        TrackBar_fin->setValue(TrackBar_fin->maximum());
    }
    liste_pr_feuille = pr_de_feuille(liste_noeuds_pr, reprise_->premier_enregistrement, reprise_->dernier_enregistrement);
    echelle_bande = echelle_bande_pr(feuille_sections, nb_sections, Image_reperes->height());
    if (liste_pr_feuille.empty()) {
        msg::error(QStringLiteral("Pas de PR"));
        hide();
        return;
    }
    // The first post of the sheet becomes the centre of the view, and pret is raised only now that
    // limits, posts and scale all agree.
    pr_courant = liste_pr_feuille.front().numero_pr;
    pret = true;
    ListBox_prClick();
    // The strip is painted here and nowhere else; slider and mouse moves leave it as it is.
    dessine_bande();
    // Beside the view, at the right of the rework window, not over the post it centres.
    adjustSize();
    move(reprise_->mapToGlobal(QPoint(std::max(0, reprise_->width() - width() - 10), 60)));
    show();
    raise();
    reprise_->activateWindow();
}

void Tdialogue_decalage_gps::dessine_bande() {
    {
        Canevas c(bande_);
        const double pk0 = nb_sections >= 1 && !feuille_sections.empty() ? feuille_sections[1].pk_debut : 0.0;
        dessine_bande_pr(c, liste_pr_feuille, pk0, echelle_bande);
    }
    Image_reperes->setPixmap(QPixmap::fromImage(bande_));
}

// Looks for the first post that bears pr_courant within the sheet's records and centres the view
// on it. With no match the view and the map stay as they are, but the posts are still drawn and
// pret is still raised.
void Tdialogue_decalage_gps::ListBox_prClick() {
    for (const couche_pr_record& p : liste_pr_feuille) {
        if (p.numero_enregistrement < reprise_->premier_enregistrement ||
            p.numero_enregistrement > reprise_->dernier_enregistrement || p.numero_pr != pr_courant)
            continue;
        VueReprise& v = reprise_->vue;
        // Puts the origin half an image to the left of the post: 800 pixels at 3 metres per pixel
        // start 1200 metres before it. limite_x turns the post's x into a world coordinate.
        v.origine_vue_x = num::Round32(static_cast<double>(p.x) + limite_x - reprise_->largeur_image() / 2.0 * v.metres_par_pixel);
        // World y grows upwards while the post's y counts down from limite_y, hence the
        // subtraction and the half height added instead of removed.
        v.origine_vue_y = num::Round32(reprise_->hauteur_image() / 2.0 * v.metres_par_pixel + limite_y - p.y);
        // Must follow the change of origin and come before the layers are drawn with this view.
        v.actualise_decalages(limite_x, limite_y);
        reprise_->DESSINE_COUCHES_CARTO();
        reprise_->DESSINE_COUCHE_GPS();
        break;
    }
    DESSINE_PR_FICTIFS();
}

void Tdialogue_decalage_gps::DESSINE_PR_FICTIFS() {
    {
        Canevas c(reprise_->Image_reprise_carto->image);
        dessine_pr_fictifs(c, reprise_->vue, liste_pr_feuille, reprise_->reprise, barres());
    }
    reprise_->Image_reprise_carto->update();
    // Last step of the slider and strip handlers, which cleared the flag on entry; without it they
    // would ignore every later move.
    pret = true;
}

void Tdialogue_decalage_gps::TrackBar_Change(int tag) {
    if (!pret) return;
    pret = false;
    // Works on a copy of both limits, adjusted according to the bar that moved, then writes the
    // pair back.
    BarresGlissage b = barres();
    ajuste_barres(b, tag);
    {
        // Writing the adjusted values must not emit valueChanged and start the handler again.
        QSignalBlocker b1(TrackBar_deb), b2(TrackBar_fin);
        TrackBar_deb->setValue(b.debut);
        TrackBar_fin->setValue(b.fin);
    }
    // When no post lies between the limits the former one is kept, and the view centres on it
    // again.
    if (const auto pr = pr_dans_barres(liste_pr_feuille, barres(), tag)) pr_courant = *pr;
    ListBox_prClick();
}

void Tdialogue_decalage_gps::Image_reperesMouseMove(int y) {
    if (!pret || nb_sections < 1) return;
    pret = false;
    const std::int64_t position = position_bande_pr(y, feuille_sections[1].pk_debut, echelle_bande);
    for (const couche_pr_record& p : liste_pr_feuille) {
        // Takes the first post in list order at or beyond the mouse: with posts at pk 1.000 and
        // 2.000, position 1500 picks the second. Beyond the last post the current one is kept.
        if (num::Round(static_cast<double>(p.pk) * 1000.0) >= position) {
            pr_courant = p.numero_pr;
            break;
        }
    }
    ListBox_prClick();
}

void Tdialogue_decalage_gps::Button_glisserClick() {
    waitcursor::Scope sablier;
    std::int64_t m = 0;
    // Text that is not a number, or a zero distance, leaves the trace untouched.
    if (!num::parseInt(ComboBox_metre->currentText(), m) || m == 0) return;
    // Changes the rework window's trace in place, so a second click slides points that have
    // already moved. The redraw below keeps the present view.
    glisse_trace(reprise_->reprise, feuille_sections, nb_sections, barres(), static_cast<std::int32_t>(m),
                 liste_pr_feuille, reprise_->premier_enregistrement, limite_x, limite_y);
    reprise_->DESSINE_COUCHES_CARTO();
    reprise_->DESSINE_COUCHE_GPS();
    DESSINE_PR_FICTIFS();
}

void Tdialogue_decalage_gps::bouton_zoomClick(int tag) {
    // Fewer metres per pixel means a closer view: from 3.0, "+" gives 1.5 and "-" gives 6.0. The
    // origin depends on the scale, so the view is then centred on the current post again.
    if (tag == 1) reprise_->vue.metres_par_pixel /= 2;
    else reprise_->vue.metres_par_pixel *= 2;
    ListBox_prClick();
}

void Tdialogue_decalage_gps::BitBtn1Click() {
    const QStringList lignes = {QStringLiteral("Conseils"),
                                QStringLiteral("********"),
                                QString(),
                                QStringLiteral("Il faut tenir compte du glissage dans l'autre sens"),
                                QString(),
                                QStringLiteral("Eviter de glisser plusieurs fois de suite"),
                                QStringLiteral("Pour annuler un glissage, recharger l'original"),
                                QString(),
                                QStringLiteral("le glissage se fera sur le tracé épais en rouge"),
                                QStringLiteral("le début sera progressif"),
                                QStringLiteral("la fin sera dégressive")};
    QString texte;
    for (const QString& l : lignes) texte += l + QLatin1Char('\r');
    msg::information(texte);
}

bool Tdialogue_decalage_gps::eventFilter(QObject* o, QEvent* e) {
    // The move is used but not swallowed: it still goes on to the base filter.
    if (o == Image_reperes && e->type() == QEvent::MouseMove)
        Image_reperesMouseMove(static_cast<QMouseEvent*>(e)->position().toPoint().y());
    return QDialog::eventFilter(o, e);
}
