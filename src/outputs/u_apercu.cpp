/*
 * Computes the layout of the print preview as plain arithmetic on structs, reads and writes it in
 * the ini file, and draws the rose and title pictures. page_virtuelle scales the printable area
 * down to the window, and the placement functions take the resulting PageApercu. An element's
 * shown size is its natural size divided by its divisor, so a larger divisor means a smaller
 * picture. A mouse drag goes through appui_element, glisse_element for the moves and
 * relache_element, sharing one GlisseApercu. calcule_carte_echelle and echelle_tapee convert
 * between the map's divisor and its scale in opposite directions.
 */
#include "outputs/u_apercu.h"

#include <QFileInfo>
#include <QStringList>
#include <cmath>
#include <limits>

#include "platform/ini.h"
#include "platform/numbers.h"

namespace {

constexpr int kLargeurPageMaxi = 473;
constexpr int kHauteurPageMaxi = 409;
constexpr int kHautPage = 40;
constexpr double kPas = 0.08;
constexpr double kDiviseurMaxi = 10.0;
const QString kSection = QStringLiteral("APERCU");

} // namespace

std::optional<PageApercu> page_virtuelle(std::int32_t H, std::int32_t V) {
    if (H <= 0 || V <= 0) return std::nullopt;
    // The divisor k is the smallest whole number that brings both sides within the limits, so the
    // proportions are kept. For 4760 x 6814, k = 17 gives 280 x 401, then left = (473 - 280) / 2 =
    // 96 and top = (409 - 401) / 2 + 40 = 44.
    std::int64_t k = 1;
    while (H / k > kLargeurPageMaxi) ++k;
    while (V / k > kHauteurPageMaxi) ++k;
    PageApercu P;
    P.largeur = num::Round32(static_cast<double>(H) / static_cast<double>(k));
    P.hauteur = num::Round32(static_cast<double>(V) / static_cast<double>(k));
    P.left = (kLargeurPageMaxi - P.largeur) / 2;
    P.top = (kHauteurPageMaxi - P.hauteur) / 2 + kHautPage;
    return P;
}

MasquesApercu masques(const PageApercu& P) {
    MasquesApercu m;
    m.haut_hauteur = P.top;
    m.gauche_largeur = P.left;
    m.droite_left = P.left + P.largeur;
    // The panels reach to 640 x 480, past the 634 x 448 client area, so no strip stays uncovered
    // at the right or bottom. A page at left 96 and 280 wide gives droite_left = 376 and
    // droite_largeur = 264.
    m.droite_largeur = 640 - m.droite_left;
    m.bas_top = P.top + P.hauteur;
    m.bas_hauteur = 480 - m.bas_top;
    return m;
}

double diviseur_sain(double d) { return std::isfinite(d) && d > 0 ? d : 1.0; }

std::int32_t taille_reduite(std::int32_t naturel, double d) { return num::Round32(naturel / diviseur_sain(d)); }

QString cle_element(int tag) {
    switch (tag) {
    case kTagCarte: return QStringLiteral("carte");
    case kTagDepartement: return QStringLiteral("departement");
    case kTagLogo: return QStringLiteral("logo");
    case kTagStatistiques: return QStringLiteral("statistiques");
    case kTagRose: return QStringLiteral("rose_des_vents");
    case kTagZoom: return QStringLiteral("carte_zoom");
    default: return {};
    }
}

void presentation_par_defaut(ElementsApercu& el) {
    auto pose = [&](int tag, int left, int top, double d) {
        el[tag].left = left;
        el[tag].top = top;
        el[tag].diviseur = d;
    };
    pose(kTagCarte, 100, 100, 3.0);
    pose(kTagDepartement, 250, 250, 4.0);
    pose(kTagLogo, 300, 300, 2.0);
    pose(kTagStatistiques, 200, 200, 6.0);
    el[kTagRose].diviseur = 6.0;
    pose(kTagZoom, 150, 150, 3.0);
}

double repositionne(ElementApercu& c, const PageApercu& P, RectCible& r) {
    double d = diviseur_sain(c.diviseur);
    const std::int32_t w = c.largeur_naturelle;
    const std::int32_t h = c.hauteur_naturelle;
    const std::int64_t droite = std::int64_t{P.left} + P.largeur;
    const std::int64_t bas = std::int64_t{P.top} + P.hauteur;
    // An element that touches or crosses the right edge goes back to the left edge of the page;
    // the vertical position is treated separately. With the page from 96 to 376, an element at 100
    // that is 300 wide ends at 400, so it moves to 96.
    if (!(P.left < c.left && droite > c.left && droite > std::int64_t{c.left} + taille_reduite(w, d))) c.left = P.left;
    if (!(P.top < c.top && bas > c.top && bas > std::int64_t{c.top} + taille_reduite(h, d))) c.top = P.top;
    r = RectCible{c.left, c.top, c.left + c.largeur(), c.top + c.hauteur()};
    // The position is settled first, then the divisor grows until the size fits. For a natural
    // width of 900 in a page 280 wide, 3.0 gives 300, 3.08 gives 292, 3.16 gives 285 and 3.24
    // gives 278, which fits. The cap ends the loop for an element too large to fit.
    while (P.largeur < taille_reduite(w, d) || P.hauteur < taille_reduite(h, d) ||
           bas < std::int64_t{r.top} + taille_reduite(h, d) || droite < std::int64_t{r.left} + taille_reduite(w, d)) {
        if (d >= kDiviseurMaxi) break;
        d += kPas;
        r.right = r.left + taille_reduite(w, d);
        r.bottom = r.top + taille_reduite(h, d);
    }
    return d;
}

void ajuste_elements(ElementsApercu& el, const PageApercu& P) {
    for (int tag : kTagsElements) {
        ElementApercu& e = el[tag];
        // The map may be larger than the page; the masks hide what sticks out. It just gets a
        // usable divisor.
        if (tag != kTagCarte) {
            RectCible r;
            e.diviseur = repositionne(e, P, r);
        }
        e.diviseur = diviseur_sain(e.diviseur);
    }
}

std::int32_t calcule_carte_echelle(const MesuresEchelle& m, double diviseur) {
    // Ground metres over the printed width in centimetres.
    const double ratio = m.horzres / m.largeur_page;
    // In printer pixels. Once substituted below, maxix and horzres cancel out: the scale is divide
    // * divisor * largeur_page / horzsize * 10. With divide 10, divisor 2, a page 280 wide and 200
    // mm of paper, 1 cm stands for 280 m.
    const double largeur_imprimee = m.maxix / diviseur_sain(diviseur) * ratio;
    const double echelle = m.maxix * m.divide * (m.horzres / largeur_imprimee) / m.horzsize * 10.0;
    if (!std::isfinite(echelle) || echelle < 1.0) return 1;
    if (echelle > 999999.0) return 999999;
    return std::max<std::int32_t>(1, num::Round32(echelle));
}

EchelleTapee echelle_tapee(const QString& texte, const MesuresEchelle& m) {
    EchelleTapee r;
    bool ok = false;
    const qlonglong n = texte.trimmed().toLongLong(&ok);
    r.texte = ok && n >= 1 ? QString::number(n) : QStringLiteral("1");
    const double valeur = ok && n >= 1 ? static_cast<double>(n) : 1.0;
    const double ratio = m.horzres / m.largeur_page;
    // Inverse of calcule_carte_echelle: d comes to horzsize * valeur / (10 * divide *
    // largeur_page). With divide 10, a page 280 wide and 200 mm of paper, 280 typed gives 200 *
    // 280 / (10 * 10 * 280) = 2.
    const double t = valeur / (m.maxix * m.divide);
    const double u = m.horzsize * t / 10.0;
    const double p = m.horzres / u;
    double d = m.maxix / p * ratio;
    // A printer or a map without size gives no scale: the smallest divisor.
    if (!std::isfinite(d)) d = 1.0;
    // The text keeps the number typed even when this limit changes the divisor: with the same
    // measures, 2800 would need 20 and gets 10.
    r.diviseur = std::clamp(d, 1.0, kDiviseurMaxi);
    return r;
}

void garde_centre(ElementApercu& c, double nouveau) {
    // The centre must be taken before the divisor changes, since largeur() depends on it. Left 100
    // with natural width 900 at 3.0 has its centre at 250; at 4.0 the width is 225, so left
    // becomes 250 - 112 = 138.
    const std::int64_t cx = (2 * std::int64_t{c.left} + c.largeur()) / 2;
    const std::int64_t cy = (2 * std::int64_t{c.top} + c.hauteur()) / 2;
    c.diviseur = diviseur_sain(nouveau);
    c.left = num::Clamp32(cx - c.largeur() / 2);
    c.top = num::Clamp32(cy - c.hauteur() / 2);
}

bool coin_redimensionnement(const ElementApercu& e, std::int32_t x, std::int32_t y) {
    const std::int64_t w = e.largeur();
    const std::int64_t h = e.hauteur();
    return x > w - 10 && y > h - 10 && x <= std::abs(std::int64_t{e.left}) + w && y <= std::abs(std::int64_t{e.top}) + h;
}

void appui_element(GlisseApercu& g, const ElementApercu& e, std::int32_t x, std::int32_t y) {
    g.redimensionnement = coin_redimensionnement(e, x, y);
    g.x_souris = x;
    g.y_souris = y;
    g.rectangle_objet = e.bornes();
}

bool glisse_element(GlisseApercu& g, ElementApercu& e, int tag, const PageApercu& P, std::int32_t x, std::int32_t y) {
    RectCible& r = g.rectangle_objet;
    const bool carte = tag == kTagCarte;
    const std::int64_t droite = std::int64_t{P.left} + P.largeur;
    const std::int64_t bas = std::int64_t{P.top} + P.hauteur;
    if (!g.redimensionnement) {
        const std::int64_t dx = std::int64_t{x} - g.x_souris;
        const std::int64_t dy = std::int64_t{y} - g.y_souris;
        const std::int64_t t = r.top + dy, b = r.bottom + dy;
        // The two axes are tested separately, so an element held at the top edge can still slide
        // sideways. The map is not held inside the page.
        if (carte || (P.top < t && bas > b)) {
            r.top = num::Clamp32(t);
            r.bottom = num::Clamp32(b);
        }
        const std::int64_t l = r.left + dx, rr = r.right + dx;
        if (carte || (P.left < l && droite > rr)) {
            r.left = num::Clamp32(l);
            r.right = num::Clamp32(rr);
        }
    } else {
        const std::int32_t w = e.largeur_naturelle;
        const std::int32_t h = e.hauteur_naturelle;
        // The direction of the movement counts, not its length: right or down takes one step
        // larger, anything else one step smaller. Larger means a lower divisor, and for elements
        // other than the map the new size must still fit strictly inside the page.
        if (y > g.y_souris || x > g.x_souris) {
            const double d2 = e.diviseur - kPas;
            // A divisor never falls to nothing: one step above zero at least.
            if (d2 >= kPas - 1e-9 &&
                (carte || (P.largeur > taille_reduite(w, d2) && P.hauteur > taille_reduite(h, d2) &&
                           bas > std::int64_t{r.top} + taille_reduite(h, d2) &&
                           droite > std::int64_t{r.left} + taille_reduite(w, d2))))
                e.diviseur = d2;
        } else if (e.diviseur < kDiviseurMaxi) {
            e.diviseur += kPas;
        }
        // Undoes a step that took the map below a divisor of 1.0: 1.0 goes to 0.92 and back to
        // 1.0.
        if (carte && e.diviseur < 1.0) e.diviseur += kPas;
        r.right = num::Clamp32(std::int64_t{r.left} + taille_reduite(w, e.diviseur));
        r.bottom = num::Clamp32(std::int64_t{r.top} + taille_reduite(h, e.diviseur));
    }
    g.x_souris = x;
    g.y_souris = y;
    return carte;
}

void relache_element(const GlisseApercu& g, ElementApercu& e) {
    // The divisor needs no copying, as glisse_element already writes it into the element while
    // resizing.
    e.left = g.rectangle_objet.left;
    e.top = g.rectangle_objet.top;
}

namespace {

// The value of a field's leading sign and digits, saturated; 0 without digits.
std::int64_t chiffres_en_tete(const QString& f) {
    int i = 0;
    bool negatif = false;
    const QString s = f.trimmed();
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) negatif = s[i++] == u'-';
    std::int64_t v = 0;
    for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i) {
        v = v * 10 + (s[i].unicode() - u'0');
        // Held at 2147483648, one past the positive limit, so that a negative field can still
        // reach -2147483648; Clamp32 in lit_position brings the positive case down by one.
        // Stopping here also keeps long runs of digits from overflowing.
        if (v > std::numeric_limits<std::int32_t>::max()) v = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    }
    return negatif ? -v : v;
}

} // namespace

std::optional<PositionLue> lit_position(const QString& valeur) {
    const QStringList champs = valeur.left(128).split(u',');
    if (champs.size() < 3) return std::nullopt;
    PositionLue p;
    p.left = num::Clamp32(chiffres_en_tete(champs[0]));
    p.top = num::Clamp32(chiffres_en_tete(champs[1]));
    // The file holds hundredths: "100,150,324" gives left 100, top 150 and divisor 3.24.
    const double d = static_cast<double>(chiffres_en_tete(champs[2])) / 100.0;
    p.diviseur = d <= 0 ? 1.0 : std::min(d, kDiviseurMaxi);
    p.hors_fenetre = std::abs(std::int64_t{p.left}) > 4 * kLargeurApercu ||
                     std::abs(std::int64_t{p.top}) > 4 * kHauteurApercu;
    return p;
}

QString ecrit_position(const ElementApercu& e) {
    return QStringLiteral("%1,%2,%3").arg(e.left).arg(e.top).arg(num::Round32(diviseur_sain(e.diviseur) * 100.0));
}

PresentationLue lit_presentation(const QString& configur, bool avec_zoom) {
    PresentationLue r;
    auto lit = [&](const QString& cle) -> std::optional<QString> {
        // The default is a control character not expected as a value, so a missing key can be told
        // from an empty one.
        const QString v = ini::readString(configur, kSection, cle, QStringLiteral("\x01"), 129);
        if (v == QStringLiteral("\x01")) return std::nullopt;
        return v.left(128);
    };
    if (const auto o = lit(QStringLiteral("orientation"))) r.portrait = chiffres_en_tete(*o) == 1;
    for (int tag : kTagsElements) {
        if (tag == kTagZoom && !avec_zoom) continue;
        if (const auto v = lit(cle_element(tag))) r.positions[tag] = lit_position(*v);
    }
    if (const auto e = lit(QStringLiteral("Echelle"))) r.echelle = e->section(u',', 0, 0);
    return r;
}

void applique_position(ElementApercu& e, const PositionLue& p, const PageApercu& P) {
    e.left = p.hors_fenetre ? P.left : p.left;
    e.top = p.hors_fenetre ? P.top : p.top;
    e.diviseur = p.diviseur;
}

QString ecrit_presentation(const QString& configur, const PresentationAEcrire& p) {
    auto ecrit = [&](const QString& cle, const QString& valeur) { return ini::writeString(configur, kSection, cle, valeur); };
    const QString echec = QString::fromUtf8("Présentation non sauvegardée : écriture impossible dans %1")
                              .arg(configur);
    // A failure leaves the keys already written in place. Without p.elements the saved positions
    // are not touched.
    if (!ecrit(QStringLiteral("orientation"), p.portrait ? QStringLiteral("1") : QStringLiteral("2"))) return echec;
    if (p.elements) {
        // Hidden elements too: without a zoom map its element keeps the
        // default placement, and that is what the layout then holds.
        for (int tag : {kTagCarte, kTagLogo, kTagDepartement, kTagStatistiques, kTagRose, kTagZoom})
            if (!ecrit(cle_element(tag), ecrit_position((*p.elements)[tag]))) return echec;
    }
    if (p.echelle && !ecrit(QStringLiteral("Echelle"), *p.echelle)) return echec;
    return {};
}

// ---- Pictures of the page ----

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPolygon>

namespace {

QFont fonte_points(const QString& nom, int points, bool gras, bool souligne = false) {
    // 14 points become 14 * 96 / 72 = 18.67, so 19 pixels; at least 1, because Qt rejects a pixel
    // size of 0.
    QFont f(nom);
    // Points at the screen's 96 dpi, as the preview's pictures are.
    f.setPixelSize(std::max(1, num::Round32(points * 96.0 / 72.0)));
    f.setBold(gras);
    f.setUnderline(souligne);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

} // namespace

void dessine_rose(QImage& image) {
    image = QImage(140, 180, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, 0));
    p.setBrush(Qt::white);
    const QPolygon blanc{{5, 85}, {57, 71}, {72, 21}, {72, 1},   {68, 5},   {76, 5},  {72, 1},
                         {72, 21}, {86, 71}, {140, 85}, {86, 100}, {72, 152}, {57, 100}, {5, 85}};
    p.drawPolygon(blanc);
    p.setBrush(Qt::black);
    // Drawn over the white star: the outline returns to the centre (72, 85) between arms, which
    // blackens one half of each arm and leaves the other half white.
    const QPolygon noir{{5, 85}, {72, 85}, {57, 71}, {72, 21}, {72, 85},  {86, 71},  {140, 85},
                        {72, 85}, {86, 100}, {72, 152}, {72, 85}, {57, 100}, {5, 85}};
    p.drawPolygon(noir);
    p.setBrush(Qt::NoBrush);
    QFont n = fonte_points(QStringLiteral("Times New Roman"), 14, true);
    p.setFont(n);
    p.setPen(QColor(0, 0, 0xFF));
    p.drawText(QPoint(65, 5 + QFontMetrics(n).ascent()), QStringLiteral("N"));
    QFont o = fonte_points(QStringLiteral("Times New Roman"), 10, false, true);
    p.setFont(o);
    p.setPen(QColor(0, 0x80, 0));
    // Vertical, reading upwards.
    p.translate(5, 50);
    p.rotate(-90);
    p.drawText(QPoint(0, QFontMetrics(o).ascent()), QStringLiteral("Orvel"));
}

QImage rose_avec_echelle(const QImage& rose, const QString& echelle) {
    // Painting on r detaches it from the shared pixels, so the caller's rose stays without text
    // and can take another scale later.
    QImage r = rose.convertToFormat(QImage::Format_RGB32);
    QPainter p(&r);
    const QFont f = fonte_points(QStringLiteral("Times New Roman"), 6, false);
    p.setFont(f);
    p.setPen(Qt::black);
    const int a = QFontMetrics(f).ascent();
    p.drawText(QPoint(0, 150 + a), QStringLiteral("Plan d'ensemble"));
    p.drawText(QPoint(0, 160 + a), QStringLiteral("Echelle : 1 cm = ") + echelle + QStringLiteral(" m "));
    return r;
}

QImage image_titre(const QString& texte) {
    if (texte.isEmpty()) return {};
    const QFont f = fonte_points(QStringLiteral("Arial"), 8, true);
    const QFontMetrics m(f);
    // The extra W serves as margin, about half of it on each side once the text is centred.
    const int w = std::max(1, m.horizontalAdvance(texte + QStringLiteral("W")));
    QImage img(w, 13, QImage::Format_RGB32);
    img.fill(QColor(0xFF, 0xFF, 0x00));
    QPainter p(&img);
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, w - 1, 12);
    p.setFont(f);
    p.drawText(QPoint(w / 2 - m.horizontalAdvance(texte) / 2, m.ascent()), texte);
    return img;
}
