/*
 * Holds the label editor's calculations and its file rules, apart from any widget. A load turns
 * file records into editable labels that keep the record they came from; a save filters those
 * labels and lays the user's changes over the kept records. Between the two, the geometry
 * functions size a label's control and convert its origin between world points and zoom-map
 * pixels, and the height functions carry the font between stored and screen sizes. Painting relies
 * on the geometry computed for the same text, font and angle.
 */
#include "maps/u_habille_texte.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

#include "core/u_fonpro.h"
#include "maps/u_dessin.h"
#include "platform/cp1252.h"
#include "platform/numbers.h"

namespace {

// A pixel or a world metre from a double: rounded half to even, saturated.
std::int32_t arrondi32(double v) { return num::Round32(v); }

} // namespace

// The angle is brought to a whole grad: 900 gives 200, and 50 gives 105.56, so 106. If
// point_polaire returns w = 100 and h = 0 for a level text 100 wide and 20 high, the control is
// 140 by 40 with its origin at (20, 20).
GeometrieEtiquette dimensionne(std::int32_t largeur_texte, std::int32_t hauteur_texte, std::int32_t angle) {
    // The angle in grads, clockwise from north: level text runs east (100).
    const double a = static_cast<double>(num::Round(angle / 90.0 * 10.0 + 100.0));
    t_fonctions_procedures outils;
    std::int32_t w = 0, h = 0;
    outils.point_polaire(largeur_texte, a, w, h);
    GeometrieEtiquette g;
    // The sums are made in 64 bits, so doubling a large height or taking the absolute value of the
    // lowest 32-bit number cannot overflow before the clamp.
    const std::int64_t marge = 2 * static_cast<std::int64_t>(hauteur_texte);
    g.largeur = num::Clamp32(marge + std::abs(static_cast<std::int64_t>(w)));
    g.hauteur = num::Clamp32(marge + std::abs(static_cast<std::int64_t>(h)));
    std::int32_t u = 0, v = 0;
    // Half the text length along the same direction leads from the origin to the middle, so
    // subtracting it from the control's centre gives the origin.
    outils.point_polaire(arrondi32(largeur_texte / 2.0), a, u, v);
    g.x_origine = num::Clamp32(num::Round(g.largeur / 2.0) - u);
    g.y_origine = num::Clamp32(num::Round(g.hauteur / 2.0) - v);
    return g;
}

QPoint pixel_etiquette(std::int32_t x, std::int32_t y, const VueZoom& v) {
    const double px = static_cast<double>(monde_vers_carte_x(x, v.limite_x)) * v.echelle;
    const double py = static_cast<double>(monde_vers_carte_y(y, v.limite_y)) * v.echelle;
    return QPoint(num::Clamp32(num::Round(px) + v.decalage_x), num::Clamp32(num::Round(py) + v.decalage_y));
}

bool etiquette_dans_vue(QPoint p, const VueZoom& v) {
    return p.x() >= 0 && p.x() <= v.largeur_image && p.y() >= 0 && p.y() <= v.hauteur_image;
}

QPoint point_monde_etiquette(std::int32_t gauche, std::int32_t haut, const GeometrieEtiquette& g, const VueZoom& v) {
    // A scale that is zero, negative or NaN counts as 1, which keeps the divisions below defined.
    const double echelle = v.echelle > 0 ? v.echelle : 1.0;
    // Undoes pixel_etiquette: with gauche 280, x_origine 20, decalage_x 100 and scale 0.5, px is
    // 200 and the point lies 400 east of limite_x. The y line has the opposite sign because world
    // y grows upwards and pixel y downwards.
    const double px = static_cast<double>(gauche) + g.x_origine - v.decalage_x;
    const double py = static_cast<double>(v.decalage_y) - haut - g.y_origine;
    return QPoint(num::Clamp32(num::Round(px / echelle) + v.limite_x), num::Clamp32(num::Round(py / echelle) + v.limite_y));
}

QPoint point_nouvelle_etiquette(const VueZoom& v) {
    const double echelle = v.echelle > 0 ? v.echelle : 1.0;
    return QPoint(num::Clamp32(num::Round((250.0 - v.decalage_x) / echelle) + v.limite_x),
                  num::Clamp32(num::Round((static_cast<double>(v.decalage_y) - 10.0) / echelle) + v.limite_y));
}

// The flags stay false, so an untouched label saves the angle and text bytes of lu.
EtiquetteEditee EtiquetteEditee::depuis(const Thabillage& h) {
    EtiquetteEditee e;
    e.lu = h;
    e.x = h.x;
    e.y = h.y;
    e.angle = h.angle;
    e.texte = h.texte.str();
    return e;
}

// The cut applies to the returned string alone; texte keeps the whole text.
QString EtiquetteEditee::texte_edition() const { return texte_complet().left(kLongueurTexteEtiquette); }
QString EtiquetteEditee::texte_complet() const { return cp1252::decode(texte); }

ChargementEtiquettes charge_etiquettes(const QString& chemin) {
    ChargementEtiquettes r;
    // A failure to create the file is not reported here. The file is then still missing after the
    // read, so the result is an empty list without refusal; only a file that exists and cannot be
    // opened is refused below.
    if (!QFileInfo::exists(chemin)) {
        QFile vide(chemin);
        if (vide.open(QIODevice::WriteOnly)) vide.close();
    }
    const LectureHabillage l = lit_fichier_habillage(chemin);
    const QString nom = QFileInfo(chemin).absoluteFilePath();
    if (!l.ouvert && QFileInfo::exists(chemin)) {
        r.refuse = true;
        r.message = QString::fromUtf8("Le fichier %1 ne peut pas être lu.").arg(nom);
        return r;
    }
    // Exactly kMaxEtiquettes records are accepted. The refusals come before the copy loop, so a
    // refused load returns no labels.
    if (l.labels.size() > static_cast<std::size_t>(kMaxEtiquettes)) {
        r.refuse = true;
        r.message = QString::fromUtf8("Le fichier %1 contient %2 étiquettes : l'éditeur en accepte %3 au plus.\n"
                                      "Rien n'est ouvert ni modifié.")
                        .arg(nom)
                        .arg(l.labels.size())
                        .arg(kMaxEtiquettes);
        return r;
    }
    if (l.reste_incomplet) {
        r.refuse = true;
        r.message = QString::fromUtf8("Le fichier %1 se termine par un enregistrement incomplet : "
                                      "l'enregistrer le perdrait.\nRien n'est ouvert ni modifié.")
                        .arg(nom);
        return r;
    }
    r.etiquettes.reserve(l.labels.size());
    for (const Thabillage& h : l.labels) r.etiquettes.push_back(EtiquetteEditee::depuis(h));
    return r;
}

// Only the empty text and a single blank are dropped; two blanks are saved.
bool etiquette_a_ecrire(const EtiquetteEditee& e) { return !e.detruite && !e.texte.empty() && e.texte != " "; }

Thabillage enregistrement_etiquette(const EtiquetteEditee& e) {
    Thabillage h = e.lu;
    h.x = e.x;
    h.y = e.y;
    // The record holds 16 bits; the editor offers 0 to 3600 only.
    if (e.angle_choisi) h.angle = static_cast<std::int16_t>(std::clamp(e.angle, -32768, 32767));
    // Assigned only after typing, because the record also carries the bytes past the text, which
    // an untouched label must give back as read.
    if (e.texte_edite) h.texte.assign(e.texte);
    return h;
}

std::vector<Thabillage> enregistrements_etiquettes(const std::vector<EtiquetteEditee>& etiquettes) {
    std::vector<Thabillage> r;
    r.reserve(etiquettes.size());
    for (const EtiquetteEditee& e : etiquettes)
        if (etiquette_a_ecrire(e)) r.push_back(enregistrement_etiquette(e));
    return r;
}

QStringList textes_progression(int n) {
    QStringList r;
    // For n = 25 this gives 40% and 80% before the final 100%; for n = 20 it gives 50% and 100%,
    // so 100% appears twice. With n = 0 the loop does not run and nothing is divided.
    for (int i = 10; i <= n; i += 10) r << QString::number(num::Round(static_cast<double>(i) / n * 100.0)) + u'%';
    r << QStringLiteral("100%");
    return r;
}

QString texte_compteur(int n) { return QString::number(n) + QStringLiteral("/") + QString::number(kMaxEtiquettes); }

int nombre_etiquettes_presentes(const std::vector<EtiquetteEditee>& etiquettes) {
    return static_cast<int>(
        std::count_if(etiquettes.begin(), etiquettes.end(), [](const EtiquetteEditee& e) { return !e.detruite; }));
}

std::int32_t hauteur_ecran(std::int32_t hauteur, double zoom) {
    // A NaN passes the first test, as it differs from 0, and is caught by isfinite.
    if (!(zoom != 0) || !std::isfinite(zoom)) zoom = 1.0;
    const std::int32_t h = num::Round32(hauteur * zoom);
    return h == 0 ? 1 : h;
}

// Inverse of hauteur_ecran up to rounding: height 10 at zoom 0.25 shows as 2 (2.5 to even) and
// comes back as 8.
std::int32_t hauteur_enregistree(std::int32_t hauteur, double zoom) {
    if (!(zoom != 0) || !std::isfinite(zoom)) zoom = 1.0;
    const std::int32_t h = num::Round32(hauteur / zoom);
    return h == 0 ? 1 : h;
}

std::int32_t hauteur_apres_echelle(std::int32_t hauteur, double ancienne, double echelle) {
    // Without two positive scales there is no ratio to apply, so the height is kept.
    if (!(ancienne > 0) || !(echelle > 0)) return hauteur == 0 ? 1 : hauteur;
    const std::int32_t h = num::Round32(hauteur / ancienne * echelle);
    return h == 0 ? 1 : h;
}

std::int32_t hauteur_etiquettes(std::int32_t hauteur, double coeff) {
    // A font of a few thousand pixels already covers the map.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(num::Round(hauteur * coeff), -30000, 30000));
}

// A font set in points reports no pixel size and is converted at 96 dots per inch: 9 points give
// 12 pixels, stored as -12.
TFonteHabillage fonte_depuis_qfont(const QFont& f, TColor couleur) {
    TFonteHabillage r;
    r.nom = f.family();
    // Windows heights: a negative value is the character height in pixels.
    const int pixels = f.pixelSize() > 0 ? f.pixelSize() : static_cast<int>(num::Round(f.pointSizeF() * 96.0 / 72.0));
    // At least 1 before the sign change, so the result stays negative and keeps its meaning of
    // character height.
    r.hauteur = -std::max(1, pixels);
    r.gras = f.bold();
    r.italique = f.italic();
    r.souligne = f.underline();
    r.barre = f.strikeOut();
    r.couleur = couleur;
    return r;
}

QFont qfont_depuis_fonte(const TFonteHabillage& f) {
    PoliceCanevas p;
    p.nom = f.nom;
    p.hauteur = f.hauteur;
    p.gras = f.gras;
    p.italique = f.italique;
    p.souligne = f.souligne;
    p.barre = f.barre;
    return qfont_windows(p);
}

void peint_etiquette(QPainter& p, const GeometrieEtiquette& g, std::int32_t angle, const QString& texte,
                     const QFont& fonte, TColor couleur) {
    // The save and restore confine the shift and rotation to the text; the frame below must be
    // drawn in the control's own axes.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setFont(fonte);
    p.setPen(QColor(rgb_de(couleur)));
    const QFontMetrics m(fonte);
    p.translate(g.x_origine, g.y_origine);
    // QPainter turns clockwise for positive degrees while the label angle is counter-clockwise in
    // tenths: 900 becomes -90.
    p.rotate(-angle / 10.0);
    // drawText places the baseline, so moving down by the ascent puts the top of the text at the
    // origin.
    p.drawText(QPoint(0, m.ascent()), texte.isEmpty() ? QStringLiteral(" ") : texte);
    p.restore();
    QPen cadre(Qt::black);
    cadre.setStyle(Qt::DotLine);
    // Width 0 is Qt's cosmetic pen, one pixel wide under any scaling.
    cadre.setWidth(0);
    p.setPen(cadre);
    p.setBrush(Qt::NoBrush);
    // drawRect with a one-pixel pen covers one pixel more than the given size, hence the -1 to
    // stay inside the control. This pen and brush remain set on p after the call.
    p.drawRect(0, 0, std::max(0, g.largeur - 1), std::max(0, g.hauteur - 1));
}

QStringList angles_proposes() {
    QStringList r;
    for (int a = 0; a <= 3600; a += 50) r << QString::number(a);
    return r;
}

QStringList coefficients_proposes() {
    QStringList r;
    // Built from integer digits, so the texts have a point in any locale and no binary rounding:
    // 12 gives "1.2".
    for (int i = 1; i <= 19; ++i) r << QString::number(i / 10) + u'.' + QString::number(i % 10);
    return r;
}

std::array<std::int32_t, kTailleSelection> selection_voie_choisie() {
    std::array<std::int32_t, kTailleSelection> s;
    // The slots after the two set below keep the end mark, which closes the list.
    s.fill(kFinSelection);
    // Entries count from characteristic 1; the situation's classes 1 and 2
    // sit 4 below.
    s[0] = -4;
    s[1] = -3;
    return s;
}
