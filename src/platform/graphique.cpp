/*
 * Holds the chart's data and settings and draws them as vertical bars beside a value axis. Writes
 * between OpenDataEx and CloseData go to working copies, and the close copies them over what paint
 * reads, so a half-written block never shows. paint takes the plot area from zone_trace, then
 * draws frame, axes, marks and bars in that order. Gaps are measured in the size given to
 * setTaille and scaled to the target rectangle. A close or a changed setting reaches the owner
 * through the changement callback; setTaille does not call it.
 */
#include "platform/graphique.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/numbers.h"

namespace {

// Coordinates are whole numbers of the device: a page at printer resolution
// passes 32767 easily, so everything is worked out in 64 bits and brought
// back into the painter's int range only at the end.
int borne(std::int64_t v) {
    // Half of INT_MAX leaves room for QRect's width, right - left + 1: from -1073741823 to
    // 1073741823 that is 2147483647, which still fits an int.
    constexpr std::int64_t lim = INT_MAX / 2;
    return static_cast<int>(std::clamp<std::int64_t>(v, -lim, lim));
}

// a * num / den rounded to the nearest, den > 0.
std::int64_t echelle(std::int64_t a, std::int64_t num, std::int64_t den) {
    const std::int64_t p = a * num;
    // Division truncates toward zero, so a negative product is rounded on its magnitude and
    // negated again. A gap of 10 scaled by 1000 / 632 gives (10000 + 316) / 632 = 16.
    return p >= 0 ? (p + den / 2) / den : -((-p + den / 2) / den);
}

QColor depuis_colorref(std::uint32_t c) {
    // Red is in the low byte and the top byte is ignored: 0x00FF0000 gives pure blue.
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

bool fini(double v) { return std::isfinite(v); }

// Step between the value marks: a round number (1, 2 or 5 times a power
// of ten) giving at most about eight intervals, never below the smallest
// step asked for.
double pas_marques(double etendue, double pas_minimum) {
    const double brut = etendue / 8.0;
    double pas = 1;
    // log10 needs a positive finite number; with anything else the step stays 1. For a range of
    // 100, brut is 12.5 and p10 is 10: 10 is too small, so the step is 20 and makes five
    // intervals.
    if (brut > 0 && fini(brut)) {
        const double p10 = std::pow(10.0, std::floor(std::log10(brut)));
        pas = p10;
        for (double m : {1.0, 2.0, 5.0, 10.0}) {
            pas = m * p10;
            if (pas >= brut) break;
        }
    }
    // A larger minimum replaces the step as it is, without rounding to 1, 2 or 5. A NaN or
    // infinite minimum is ignored.
    if (fini(pas_minimum) && pas_minimum > pas) pas = pas_minimum;
    return pas;
}

const QColor kCouleurParDefaut(0x30, 0x60, 0xC0);

} // namespace

Graphique::Graphique() = default;

void Graphique::change() {
    // The callback is optional, and calling an empty std::function would throw.
    if (changement) changement();
}

bool Graphique::OpenDataEx(int kind, int a, int b) {
    if (bloc_ != 0) return false;
    if (kind == kBlocValeurs) {
        if (a < 0 || b < 0 || a > kMaxSeries || b > kMaxPoints) return false;
        bloc_ = kind;
        series_ouvertes_ = a;
        points_ouverts_ = b;
        // Points the host leaves unwritten show as 0. The axis parameters start from the ones now
        // shown, so a block that sets only the maximum keeps the minimum and the step.
        valeurs_en_cours_.assign(static_cast<size_t>(b), 0.0);
        std::copy(std::begin(adm_), std::end(adm_), std::begin(adm_en_cours_));
        serie_ = 0;
        return true;
    }
    if (kind == kBlocCouleurs) {
        if (a < 0 || a > kMaxPoints) return false;
        bloc_ = kind;
        points_ouverts_ = a;
        couleurs_en_cours_.assign(static_cast<size_t>(a), 0);
        // Remembers which points were given a colour, since 0 is also a valid colour (black); the
        // others get the default in couleur().
        couleurs_ecrites_.assign(static_cast<size_t>(a), false);
        serie_ = 0;
        return true;
    }
    return false;
}

bool Graphique::CloseData(int kind) {
    // The test for 0 matters: with no block open, CloseData(0) would otherwise match bloc_ and go
    // on. A wrong kind leaves the open block as it is.
    if (bloc_ == 0 || kind != bloc_) return false;
    if (kind == kBlocValeurs) {
        valeurs_ = valeurs_en_cours_;
        std::copy(std::begin(adm_en_cours_), std::end(adm_en_cours_), std::begin(adm_));
    } else {
        couleurs_ = couleurs_en_cours_;
        couleur_donnee_ = couleurs_ecrites_;
    }
    // Cleared before the callback runs, so that the callback finds the block closed and may open
    // another.
    bloc_ = 0;
    change();
    return true;
}

void Graphique::setThisSerie(int serie) {
    if (bloc_ == kBlocValeurs && (serie < 0 || serie >= series_ouvertes_)) return;
    if (serie < 0) return;
    serie_ = serie;
}

void Graphique::setValue(int point, double valeur) {
    // points_ouverts_ serves both kinds of block, so the kind is checked first: only then is the
    // count the size of this vector.
    if (bloc_ != kBlocValeurs || point < 0 || point >= points_ouverts_) return;
    // One series is drawn; the others are accepted and not kept.
    if (serie_ != 0) return;
    valeurs_en_cours_[static_cast<size_t>(point)] = valeur;
}

void Graphique::setColor(int point, std::uint32_t couleur) {
    if (bloc_ != kBlocCouleurs || point < 0 || point >= points_ouverts_) return;
    couleurs_en_cours_[static_cast<size_t>(point)] = couleur;
    couleurs_ecrites_[static_cast<size_t>(point)] = true;
}

void Graphique::setAdm(int indice, double valeur) {
    if (bloc_ != kBlocValeurs || indice < 0 || indice > 2) return;
    adm_en_cours_[indice] = valeur;
}

void Graphique::setDecimals(int d) {
    decimales_ = std::clamp(d, 0, 15);
    change();
}
void Graphique::setChartType(int t) {
    type_graphique_ = t;
    change();
}
void Graphique::setLeftGap(int g) {
    gauche_ = std::max(0, g);
    change();
}
void Graphique::setRightGap(int g) {
    droite_ = std::max(0, g);
    change();
}
void Graphique::setTopGap(int g) {
    haut_ = std::max(0, g);
    change();
}
void Graphique::setBottomGap(int g) {
    bas_ = std::max(0, g);
    change();
}
void Graphique::setToolBar(bool visible) {
    barre_outils_ = visible;
    change();
}
void Graphique::setValeursVisibles(bool v) {
    valeurs_visibles_ = v;
    change();
}
void Graphique::setTaille(QSize t) {
    // An empty size is ignored and the previous one stays.
    if (t.width() > 0 && t.height() > 0) taille_ = t;
}

double Graphique::valeur(int point) const {
    if (point < 0 || point >= nbPoints()) return 0;
    return valeurs_[static_cast<size_t>(point)];
}

QColor Graphique::couleur(int point) const {
    // Colours and values come from separate blocks with their own counts, so there may be fewer
    // colours than points.
    if (point < 0 || point >= static_cast<int>(couleurs_.size()) || !couleur_donnee_[static_cast<size_t>(point)])
        return kCouleurParDefaut;
    return depuis_colorref(couleurs_[static_cast<size_t>(point)]);
}

double Graphique::adm(int indice) const { return indice >= 0 && indice <= 2 ? adm_[indice] : 0; }

QRect Graphique::zone_trace(const QRect& r) const {
    const std::int64_t lw = std::max(1, taille_.width());
    const std::int64_t lh = std::max(1, taille_.height());
    const std::int64_t w = r.width();
    const std::int64_t h = r.height();
    const std::int64_t g = std::int64_t(r.left()) + echelle(gauche_, w, lw);
    const std::int64_t d = std::int64_t(r.left()) + w - echelle(droite_, w, lw);
    const std::int64_t t = std::int64_t(r.top()) + echelle(haut_, h, lh);
    const std::int64_t b = std::int64_t(r.top()) + h - echelle(bas_, h, lh);
    // d and b are the first column and row past the plot. When the gaps leave no room the result
    // is an empty rectangle, and paint stops after the frame.
    if (d <= g || b <= t) return QRect();
    // QRect's corners are inclusive, hence the - 1. With the default gaps and size, a 1264 x 610
    // rectangle at 0,0 gives columns 120 to 1243 and rows 40 to 561.
    return QRect(QPoint(borne(g), borne(t)), QPoint(borne(d - 1), borne(b - 1)));
}

void Graphique::paint(QPainter& p, const QRect& r) const {
    if (r.width() <= 0 || r.height() <= 0) return;
    p.save();
    const std::int64_t lw = std::max(1, taille_.width());
    const std::int64_t lh = std::max(1, taille_.height());
    // Line thickness follows the scale, at least one device pixel.
    const int ep = static_cast<int>(std::max<std::int64_t>(1, std::min(r.width() / lw, r.height() / lh)));

    p.fillRect(r, Qt::white);
    const QColor gris(0x80, 0x80, 0x80);
    p.fillRect(QRect(r.left(), r.top(), r.width(), ep), gris);
    p.fillRect(QRect(r.left(), r.bottom() - ep + 1, r.width(), ep), gris);
    p.fillRect(QRect(r.left(), r.top(), ep, r.height()), gris);
    p.fillRect(QRect(r.right() - ep + 1, r.top(), ep, r.height()), gris);

    const QRect z = zone_trace(r);
    if (z.isEmpty()) {
        p.restore();
        return;
    }
    // Axes just outside the plot: the value axis on its left, the base line under it.
    p.fillRect(QRect(z.left() - ep, z.top(), ep, z.height() + ep), Qt::black);
    p.fillRect(QRect(z.left() - ep, z.bottom() + 1, z.width() + ep, ep), Qt::black);

    const double mini = fini(adm_[kAxeMin]) ? adm_[kAxeMin] : 0;
    const double maxi = fini(adm_[kAxeMax]) ? adm_[kAxeMax] : 0;
    const double etendue = maxi - mini;
    // Guards the divisions by etendue below. Equal or reversed limits, or a difference that
    // overflows, leave a single mark at the base and no bars.
    const bool axe_valable = etendue > 0 && fini(etendue);
    const std::int64_t hauteur = z.height();
    // First row under the plot: a bar of height h covers rows base - h to base - 1.
    const std::int64_t base = std::int64_t(z.bottom()) + 1;
    const int marque = static_cast<int>(std::max<std::int64_t>(2, echelle(4, r.width(), lw)));

    // The mark texts shrink, down to a readable size, until the widest one
    // fits in the left gap.
    QFont f(QStringLiteral("Arial"));
    const int taille_texte = std::max(1, static_cast<int>(echelle(11, r.height(), lh)));
    // Same width as the text rectangle in marque_valeur; the two must change together.
    const int place = z.left() - ep - marque - 2 - r.left() - ep;
    const QString bornes[2] = {num::fixed(mini, decimales_), num::fixed(maxi, decimales_)};
    int taille = taille_texte;
    // The last size is used without being measured: starting from 11, sizes 11 to 7 are tried,
    // then 6 is taken even if too wide. That is why the size is set again after the loop.
    for (; taille > std::max(6, taille_texte / 2); --taille) {
        f.setPixelSize(taille);
        const QFontMetrics m(f);
        if (std::max(m.horizontalAdvance(bornes[0]), m.horizontalAdvance(bornes[1])) <= place) break;
    }
    f.setPixelSize(taille);
    p.setFont(f);
    const QFontMetrics fm(f);

    // Value marks and their texts on the left of the value axis.
    auto marque_valeur = [&](double v, std::int64_t y) {
        const int yy = borne(y);
        p.fillRect(QRect(z.left() - ep - marque, yy, marque, ep), Qt::black);
        const QRect texte(r.left() + ep, yy - fm.height() / 2, std::max(0, z.left() - ep - marque - 2 - r.left() - ep),
                          fm.height());
        p.setPen(Qt::black);
        p.drawText(texte, Qt::AlignRight | Qt::AlignVCenter, num::fixed(v, decimales_));
    };
    if (axe_valable) {
        const double pas = pas_marques(etendue, adm_[kAxePas]);
        // The 1e-9 keeps the top mark when the quotient falls just short: 0.3 / 0.1 is
        // 2.9999999999999996 in doubles, whose floor alone would be 2.
        const int n = static_cast<int>(std::min(50.0, std::floor(etendue / pas + 1e-9)));
        for (int i = 0; i <= n; ++i) {
            const double v = mini + pas * i;
            const std::int64_t y = base - static_cast<std::int64_t>(std::llround((v - mini) / etendue * hauteur));
            marque_valeur(v, y);
        }
    } else {
        marque_valeur(mini, base);
    }

    const int n = nbPoints();
    if (type_graphique_ == kTypeBarres && n > 0 && axe_valable) {
        const std::int64_t largeur = z.width();
        for (int i = 0; i < n; ++i) {
            const double v = valeurs_[static_cast<size_t>(i)];
            // A value at or under the axis minimum gets neither bar nor text.
            if (!fini(v) || v <= mini) continue;
            // A value above the maximum fills the full height, while its text still gives the real
            // value.
            const double part = std::min(1.0, (v - mini) / etendue);
            const std::int64_t h = static_cast<std::int64_t>(std::llround(part * static_cast<double>(hauteur)));
            if (h <= 0) continue;
            // Each point has a slot of 20 parts and its bar spans parts 3 to 17. With a width of
            // 600 and 3 points, the bars run from 30 to 170, 230 to 370 and 430 to 570.
            const std::int64_t x0 = z.left() + largeur * (20 * i + 3) / (20 * std::int64_t(n));
            const std::int64_t x1 = z.left() + largeur * (20 * i + 17) / (20 * std::int64_t(n));
            if (x1 <= x0) continue;
            const QRect barre(QPoint(borne(x0), borne(base - h)), QPoint(borne(x1 - 1), borne(base - 1)));
            p.fillRect(barre, couleur(i));
            if (valeurs_visibles_) {
                // The text may overhang the bar by half its width on either side, and one free row
                // stays between text and bar.
                const std::int64_t marge = (x1 - x0) / 2;
                const QRect texte(QPoint(borne(x0 - marge), borne(base - h - fm.height() - 1)),
                                  QPoint(borne(x1 + marge), borne(base - h - 2)));
                p.setPen(Qt::black);
                p.drawText(texte, Qt::AlignHCenter | Qt::AlignBottom, num::fixed(v, decimales_));
            }
        }
    }
    p.restore();
}
