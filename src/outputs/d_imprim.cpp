/*
 * Draws a window, a picture or the map on the canvas in canevas_cible, using one scale from source
 * pixels to target pixels. The caller sets canevas_cible and largeur_cible first. For a window,
 * imprime_fenetre fixes the scale and sorts the shown children, then dessine_controle puts each
 * one's target rectangle in rectangle_cible and picks the Print_ method for its kind. Those
 * methods take no position: they read rectangle_cible, echelle_impression and, for text,
 * nb_couleurs. Pictures and the map bypass the widgets and work from a page width instead.
 */
#include "outputs/d_imprim.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <cmath>

#include "maps/u_dessin.h"
#include "outputs/d_graphi.h"
#include "platform/numbers.h"
#include "platform/w_graphique.h"

namespace {

constexpr TColor kNoir = 0x000000;
constexpr TColor kBlanc = 0xFFFFFF;
// TColor keeps red in its low byte and blue in its high one, so red plus green gives 0x00FFFF.
constexpr TColor kJaune = 0x00FFFF;

TColor tcolor(const QColor& c) { return tcolor_de(c.rgb()); }

// The result's right and bottom lie one past the last pixel: a QRect at left 10 and 5 wide gives
// 15, where QRect::right() would give 14.
RectCible rect_de(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

// The plain widgets that stand for shapes: a filled strip with no class of its own.
bool est_forme(const QWidget* w) { return w->metaObject() == &QWidget::staticMetaObject; }

} // namespace

// CustomizeWindowHint with the title hint alone leaves the title bar without a close button, so
// bouton_abandon is the visible control for stopping.
Tdialogue_imprime::Tdialogue_imprime(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
    setWindowTitle(QStringLiteral("Impression en cours"));
    setFixedSize(214, 85);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xD9));
    setPalette(p);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(13);
    f.setBold(true);
    setFont(f);
    bouton_abandon = new QPushButton(QStringLiteral("&Abandon"), this);
    bouton_abandon->setGeometry((214 - 89) / 2, (85 - 33) / 2, 89, 33);
}

void Tdialogue_imprime::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (const QScreen* s = screen()) move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    // What follows draws without letting messages through: paint the window now.
    repaint();
}

// Sets a black pen one source pixel thick and an empty brush. The minimum of 1 matters on small
// targets, where a scale of 0.3 would round to 0. It relies on echelle_impression being up to
// date, and is called again before each control because the Print_ methods change the pen and
// brush.
void Tdialogue_imprime::pen_cadre() {
    Canevas& c = *canevas_cible;
    c.pen_epaisseur = std::max(1, num::Round32(echelle_impression));
    c.pen_couleur = kNoir;
    c.brush_vide = true;
}

RectCible Tdialogue_imprime::ScaleToPrinter(std::int32_t X, std::int32_t Y, const QRect& R) const {
    return ::ScaleToPrinter(X, Y, rect_de(R), echelle_impression);
}

// The font's name and style must already be set, since the measurements depend on them. Measuring
// changes the canvas font at each size tried, and the last one tried need not be the one kept, so
// the height is set again from the result.
void Tdialogue_imprime::ajuste_texte(const QString& texte, const RectCible& R) {
    Canevas& c = *canevas_cible;
    const int taille = ::ajuste_texte(
        [&](int t) {
            c.police.hauteur = c.hauteur_points(t);
            return QSize(c.text_width(texte), c.text_height(texte));
        },
        R);
    c.police.hauteur = c.hauteur_points(taille);
}

void Tdialogue_imprime::imprime_fenetre(std::int32_t X, std::int32_t Y, std::int32_t largeur_source, QWidget* fenetre,
                                        bool cadre) {
    if (!canevas_cible || !fenetre) return;
    Canevas& c = *canevas_cible;
    // A count below 3 makes the labels and lists print their text in black; pictures count as 256
    // and so keep their colours.
    nb_couleurs = cible == 0 ? nb_couleurs_imprimante : 256;
    if (largeur_source < 1) largeur_source = 1;
    fenetre_imprimee = fenetre;
    // With a target 6340 pixels wide and a source width of 634, one window pixel becomes 10 target
    // pixels.
    echelle_impression = echelle_cible(largeur_cible, largeur_source);
    pen_cadre();
    rectangle_cible = ScaleToPrinter(X, Y, fenetre->rect());
    // pen_cadre has just emptied the brush; it is filled again so that one rectangle call paints
    // both the background and the frame. Without cadre, neither is drawn.
    c.brush_vide = false;
    c.brush_couleur = tcolor(fenetre->palette().color(QPalette::Window));
    if (cadre) c.rectangle(rectangle_cible.left, rectangle_cible.top, rectangle_cible.right, rectangle_cible.bottom);
    // The controls without a window of their own (labels, shapes) come
    // first, then the others, each group in creation order.
    QList<QWidget*> premiers, autres;
    for (QObject* o : fenetre->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        // isVisibleTo asks whether the child would show if the window did, so a window that is
        // itself hidden can still be printed. Child dialogs and menus are windows of their own and
        // are left out.
        if (!w || w->isWindow() || !w->isVisibleTo(fenetre)) continue;
        (qobject_cast<QLabel*>(w) || est_forme(w) ? premiers : autres).append(w);
    }
    for (QWidget* w : premiers) dessine_controle(fenetre, w, X, Y);
    for (QWidget* w : autres) dessine_controle(fenetre, w, X, Y);
}

void Tdialogue_imprime::dessine_controle(QWidget* fenetre, QWidget* w, std::int32_t X, std::int32_t Y) {
    auto* graphique = qobject_cast<Tdialogue_graphique*>(fenetre);
    // The legend panel is not drawn itself: its first two lists are, hidden ones counting towards
    // the two.
    if (graphique && w == graphique->PANEL_LEGENDE) {
        const QObjectList enfants = w->children();
        int j = 0;
        for (QObject* o : enfants) {
            auto* l = qobject_cast<ListeLegende*>(o);
            if (!l) continue;
            if (j++ >= 2) break;
            // A list's x is relative to the panel, so the panel's x is added. Top and height come
            // from the panel, which makes the lines share its whole height.
            const QRect r(w->x() + l->x(), w->y(), l->width(), w->height());
            pen_cadre();
            rectangle_cible = ScaleToPrinter(X, Y, r);
            if (l->isVisibleTo(w)) Print_list(l);
        }
        return;
    }
    pen_cadre();
    if (auto* chart = qobject_cast<TChartfx*>(w)) {
        const Graphique& g = chart->graphique();
        const QRect z = chart->zone_graphique().translated(chart->pos());
        // The chart's zone, moved into window coordinates, is reduced by the current gaps. They
        // have to be read here, before Print_Chart replaces them for the time of the drawing.
        const QRect r(QPoint(z.left() + g.LeftGap(), z.top() + g.TopGap()),
                      QPoint(z.right() - g.RightGap(), z.bottom() - g.BottomGap()));
        rectangle_cible = ScaleToPrinter(X, Y, r);
        Print_Chart(chart);
        return;
    }
    rectangle_cible = ScaleToPrinter(X, Y, w->geometry());
    if (auto* l = qobject_cast<QLabel*>(w)) Print_label(l);
    else if (auto* liste = qobject_cast<ListeLegende*>(w)) Print_list(liste);
    else if (est_forme(w)) Print_Shape(w);
    // Buttons and other panels are not printed.
}

void Tdialogue_imprime::Print_label(QLabel* label) {
    Canevas& c = *canevas_cible;
    const RectCible& R = rectangle_cible;
    const QFont f = label->font();
    c.police = PoliceCanevas{};
    c.police.nom = f.family();
    c.police.gras = f.bold();
    c.police.italique = f.italic();
    c.police.souligne = f.underline();
    const TColor fond = tcolor(label->palette().color(QPalette::Window));
    c.pen_epaisseur = 1;
    // The pen takes the background colour, so the filled rectangle shows no outline.
    c.pen_couleur = fond;
    c.brush_vide = false;
    c.brush_couleur = fond;
    c.rectangle(R.left, R.top, R.right, R.bottom);
    const QString texte = label->text().left(254);
    if (texte.isEmpty()) return;
    ajuste_texte(texte, R);
    c.police.couleur = nb_couleurs < 3 ? kNoir : tcolor(label->palette().color(QPalette::WindowText));
    c.fond_transparent = true;
    const Qt::Alignment a = label->alignment();
    // The width is measured after ajuste_texte has chosen the size. Right-aligned text stops one
    // scaled source pixel short of the edge; centred text 40 wide between 100 and 200 starts at
    // 150 - 20 = 130.
    if (a & Qt::AlignRight) {
        c.text_out(R.right - num::Round32(echelle_impression) - c.text_width(texte), R.top, texte);
    } else if (a & Qt::AlignHCenter) {
        c.text_out((R.left + R.right) / 2 - c.text_width(texte) / 2, R.top, texte);
    } else {
        c.text_out(R.left, R.top, texte);
    }
}

void Tdialogue_imprime::Print_list(ListeLegende* liste) {
    const QStringList& lignes = liste->lignes();
    // An empty list leaves the target untouched, background included; this also keeps the line
    // height below from dividing by zero.
    if (lignes.isEmpty()) return;
    Canevas& c = *canevas_cible;
    const RectCible& R = rectangle_cible;
    const QFont f = liste->font();
    c.police = PoliceCanevas{};
    c.police.nom = f.family();
    c.police.gras = f.bold();
    c.police.italique = f.italic();
    c.brush_vide = false;
    c.brush_couleur = tcolor(liste->palette().color(QPalette::Window));
    const int bord = num::Round32(2 * echelle_impression);
    c.rectangle(R.left - bord, R.top - bord, R.right, R.bottom);
    // The height stays a real number so that rounding does not add up: 3 lines in 100 pixels from
    // 0 start at 0, 33 and 66, and the last ends at 100.
    const double h = static_cast<double>(R.bottom - R.top) / lignes.size();
    c.fond_transparent = true;
    bool taille_faite = false;
    for (int i = 0; i < lignes.size(); ++i) {
        // An empty line is not written but keeps its place, since i still advances.
        if (lignes[i].isEmpty()) continue;
        const RectCible ligne{R.left, num::Round32(std::trunc(R.top + i * h)), R.right,
                              num::Round32(std::trunc(R.top + (i + 1) * h))};
        // The first line that has text sets the size, and the others reuse it so that the list has
        // a single size.
        if (!taille_faite) {
            ajuste_texte(lignes[i], ligne);
            taille_faite = true;
        }
        // Calling an empty std::function would throw, hence the test. Black for few colours comes
        // first, then the line's own colour, then the list's.
        const std::optional<TColor> col = liste->couleur_ligne ? liste->couleur_ligne(i) : std::nullopt;
        c.police.couleur = nb_couleurs < 3 ? kNoir : col ? *col : tcolor(liste->palette().color(QPalette::WindowText));
        c.text_out(ligne.left, ligne.top, lignes[i]);
    }
}

void Tdialogue_imprime::Print_Shape(QWidget* forme) {
    Canevas& c = *canevas_cible;
    const TColor col = tcolor(forme->palette().color(QPalette::Window));
    c.pen_couleur = col;
    c.pen_epaisseur = std::max(1, num::Round32(echelle_impression));
    c.brush_vide = false;
    c.brush_couleur = col;
    c.rectangle(rectangle_cible.left, rectangle_cible.top, rectangle_cible.right, rectangle_cible.bottom);
}

// Works on the window's own chart object, so gaps, size and callback are saved and put back. The
// callback is removed before the first setter and restored after the last.
void Tdialogue_imprime::Print_Chart(TChartfx* chart) {
    Graphique& g = chart->graphique();
    const int gauche = g.LeftGap(), haut = g.TopGap(), droite = g.RightGap(), bas = g.BottomGap();
    const auto rappel = g.changement;
    g.changement = nullptr; // the window is not repainted for a print
    g.setLeftGap(10);
    g.setTopGap(10);
    g.setRightGap(10);
    g.setBottomGap(10);
    const RectCible& R = rectangle_cible;
    const QSize taille = g.taille();
    // The size is given in source pixels, at least 1: a rectangle 1000 wide at scale 10 gives 100,
    // while paint receives the full target rectangle.
    g.setTaille(QSize(std::max(1, num::Round32((R.right - R.left) / echelle_impression)),
                      std::max(1, num::Round32((R.bottom - R.top) / echelle_impression))));
    // A QRect built from two points includes both corners, hence the -1.
    g.paint(canevas_cible->peintre(), QRect(QPoint(R.left, R.top), QPoint(R.right - 1, R.bottom - 1)));
    g.setTaille(taille);
    g.setLeftGap(gauche);
    g.setTopGap(haut);
    g.setRightGap(droite);
    g.setBottomGap(bas);
    g.changement = rappel;
}

void Tdialogue_imprime::print_image(std::int32_t X, std::int32_t Y, QSize taille, const QImage& image,
                                    std::int32_t largeur_page, const QString* titre) {
    if (!canevas_cible || image.isNull()) return;
    Canevas& c = *canevas_cible;
    const double e = echelle_cible(largeur_cible, largeur_page);
    echelle_impression = e;
    const int l = num::Round32(X * e), t = num::Round32(Y * e);
    const int w = num::Round32(taille.width() * e), h = num::Round32(taille.height() * e);
    c.brush_vide = false;
    c.brush_couleur = kBlanc;
    // The white fill shows through wherever the image is transparent.
    c.fill_rect(l, t, l + w, t + h);
    c.peintre().drawImage(QRect(l, t, w, h), image);
    if (!titre) return;
    c.brush_couleur = kJaune;
    c.pen_couleur = kNoir;
    c.pen_epaisseur = 1;
    // The far corner is scaled as a whole, which can differ by a pixel from l + w: X = 1 and width
    // 1 at scale 1.4 give 3, not 1 + 1 = 2.
    const int r = num::Round32((X + taille.width()) * e), b = num::Round32((Y + taille.height()) * e);
    // With a title, this filled box covers the picture just drawn.
    c.rectangle(l, t, r, b);
    c.police = PoliceCanevas{};
    c.police.nom = QStringLiteral("Arial");
    c.police.gras = true;
    const int points = taille_croissante(
        [&](int pt) {
            c.police.hauteur = c.hauteur_points(pt);
            return c.text_width(*titre);
        },
        8, taille.width() * e, true);
    c.police.hauteur = c.hauteur_points(points);
    c.police.couleur = kNoir;
    c.fond_transparent = true;
    const int cx = num::Round32((X + taille.width() / 2) * e);
    c.text_out(cx - c.text_width(*titre) / 2, t, *titre);
    // The border is drawn again with an empty brush, over any text that touched it.
    c.brush_vide = true;
    c.rectangle(l, t, r, b);
    c.brush_vide = false;
}

bool Tdialogue_imprime::print_carte(std::int32_t X, std::int32_t Y, std::int32_t largeur_page,
                                    const ElementCarteImprime& el, const VueZoomImprimee* vue) {
    if (!canevas_cible) return false;
    // Works on a copy, so the caller's element keeps its own X and Y.
    ElementCarteImprime e = el;
    e.X = X;
    e.Y = Y;
    return ::print_carte(*canevas_cible, largeur_cible, largeur_page, e, couches_carte_generale, vue,
                         &echelle_impression);
}
