/*
 * Paints the diagram of the sheet buffer, its legend and header, and the live view around one PK,
 * and turns a position into a PR and abscissa. Sections sit at indices 1 to nb_sections of
 * feuille_sections. The two diagram methods first set the start PK, the scale and the offset,
 * which x_de and dessine_section then rely on. Legend and diagram both divide their height by the
 * same band rule, so family k lines up in the two when they are given the same height.
 */
#include "maps/u_obj_dessin.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "core/u_libelles.h"
#include "core/variables.h"
#include "maps/u_carte_generale.h"
#include "maps/u_couleurs.h"
#include "maps/variables.h"
#include "platform/cp1252.h"
#include "platform/ecran.h"
#include "platform/numbers.h"

namespace {

constexpr TColor kNoir = 0x000000;
constexpr TColor kBlanc = 0xFFFFFF;
constexpr TColor kArgent = 0xC0C0C0;
constexpr TColor kJaune = 0x00FFFF;
constexpr TColor kGrisTitre = 0xF0F0F0;
constexpr TColor kOrange = 0xFF8000;

// A pixel position from a value that may be huge or not a number.
int pixel_borne(double v) {
    // Only a NaN differs from itself; clamp would let it through, and converting it to int is
    // undefined.
    if (!(v == v)) return 0;
    return static_cast<int>(std::clamp(v, -1.0e6, 1.0e6));
}

// Colour of class character ch of characteristic c; false when the
// character is no class ("0", or anything outside "1".."9").
bool couleur_classe(int c, char ch, TColor& couleur) {
    // couleur is left untouched on this path, so callers must not use it after a false return.
    if (ch < '1' || ch > '9') return false;
    const int v = ch - '0';
    // Class characters count from 1 and the table's columns from 0: '3' reads column 2.
    const std::uint8_t indice = table_couleurs_classes.couleur[c][v - 1];
    couleur = palette[std::min<std::size_t>(indice, palette.size() - 1)];
    return true;
}

// Every family: the live diagram follows the class-button panel, whose
// rows do not hang on the names.
const std::vector<int>& toutes_familles() {
    static const std::vector<int> f = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    return f;
}

// Index 0 is not a section, so the buffer needs one entry more than nb_sections: 5 sections need
// at least 6 entries.
bool feuille_presente() { return feuille_chargee && nb_sections >= 1 && static_cast<std::size_t>(nb_sections) < feuille_sections.size(); }

} // namespace

// With 4 labels and a text height of 16, the last row used is 20 + 60 + 15 = 95, so a band of 100
// keeps the default places. A band of 60 does not fit them and gets a step of (60 - 16) / 4 = 11,
// with the font reduced until a line is at most 11 high or the size reaches 6.
PlaceLegende place_legende(int b, int lignes, std::int32_t police, const std::function<int(int)>& hauteur_texte) {
    PlaceLegende p;
    p.police = police;
    lignes = std::max(1, lignes);
    // The character height of the canvas's font (a cell height taken as it is).
    const int taille = police < 0 ? -police : std::max(1, police);
    const int texte = hauteur_texte(taille);
    // A label's text may reach the band's last row; the next title bar starts below it.
    if (20 + 20 * (lignes - 1) + texte - 1 <= b) return p;
    constexpr int kSousTitre = 17;
    p.haut = kSousTitre;
    // Rows 17 to b are shared out, b included, because the next title bar starts at b + 1. The
    // floor of 1 keeps the labels from all landing on one row.
    p.pas = std::max(1, (b - kSousTitre + 1) / lignes);
    int t = taille;
    int h = texte;
    while (h > p.pas && t > 6) h = hauteur_texte(--t);
    p.police = -t;
    // The swatch is a little lower than the text and centred on it: a text height of 11 gives a
    // swatch of 7 starting 2 rows down.
    p.hauteur_case = std::clamp(h - 4, 2, 10);
    p.haut_case = std::max(0, (h - p.hauteur_case + 1) / 2);
    return p;
}

std::vector<int> familles_du_schema() {
    std::vector<int> r;
    for (int k = 1; k <= 9; ++k)
        if (!noms_caracteristiques[static_cast<std::size_t>(k)].isEmpty()) r.push_back(k);
    return r;
}

// The offset is added after rounding, so panning moves everything by the same whole number of
// pixels. At 0.001 km a pixel, a PK 0.250 km after the start with an offset of 100 gives x = 350.
// Clamping comes before the rounding as well as after the sum, so a far PK cannot overflow.
int Tobj_dessin::x_de(double pk) const {
    if (km_par_pixel_ <= 0) return offset_;
    return pixel_borne(static_cast<double>(num::Round(std::clamp((pk - pk1_) / km_par_pixel_, -1.0e6, 1.0e6))) + offset_);
}

void Tobj_dessin::dessine_legende(Canevas& c, int largeur, int hauteur) {
    const int b = hauteur_bande(hauteur);
    c.police.gras = false;
    c.pen_couleur = kNoir;
    c.pen_epaisseur = 1;
    c.brush_couleur = kBlanc;
    c.brush_vide = false;
    c.rectangle(0, 0, largeur, hauteur);
    // Kept because each family may shrink the font; it is put back before each title and at the
    // end.
    const PoliceCanevas police = c.police;
    for (const int k : familles_du_schema()) {
        c.police = police;
        c.brush_couleur = kGrisTitre;
        c.rectangle(0, b * k + 1, largeur, b * k + 16);
        c.fond_transparent = true;
        c.text_out(2, b * k + 2, noms_caracteristiques[static_cast<std::size_t>(k)]);
        c.fond_transparent = false;
        c.brush_couleur = kBlanc;
        const auto& libelles = libelles_classes[static_cast<std::size_t>(k)];
        // Classes 1 to 4; the table counts classes from 1.
        int lignes = 0;
        // This finds the last named class, not the number of names: with only classes 1 and 3
        // named there are 3 rows, and the second stays blank.
        for (int j = 1; j <= 4; ++j)
            if (!libelles[static_cast<std::size_t>(j)].isEmpty()) lignes = j;
        if (lignes == 0) continue;
        // Measuring changes the canvas font and leaves it at the last size tried, so the chosen
        // height must be set again afterwards.
        const PlaceLegende place = place_legende(b, lignes, police.hauteur, [&](int taille) {
            c.police.hauteur = -taille;
            return c.text_height(QStringLiteral("A"));
        });
        c.police.hauteur = place.police;
        // Whatever the room, nothing runs into the next characteristic.
        c.clip(QRect(0, b * k + 16, largeur, std::max(0, b - 15)));
        for (int j = 0; j < lignes; ++j) {
            const QString& libelle = libelles[static_cast<std::size_t>(j + 1)];
            const int y = b * k + place.haut + place.pas * j;
            c.text_out(40, y, libelle);
            if (libelle.isEmpty()) continue;
            TColor couleur = 0;
            // j runs from 0 to 3 at most, so the character is '1' to '4' and the result needs no
            // test.
            couleur_classe(k, static_cast<char>('1' + j), couleur);
            c.pen_couleur = kNoir;
            c.brush_couleur = couleur;
            c.rectangle(20, y + place.haut_case, 35, y + place.haut_case + place.hauteur_case);
            c.brush_couleur = kBlanc;
        }
        // The next title bar lies outside this clip and would not show if it stayed on.
        c.sans_clip();
    }
    c.police = police;
}

QStringList Tobj_dessin::lignes_entete() const {
    if (!feuille_presente()) return {};
    const Tsection& s1 = feuille_sections[1];
    const Tsection& sn = feuille_sections[static_cast<std::size_t>(nb_sections)];
    // Padding to 6 characters keeps the three slices below in place for a short date; "120305" is
    // shown as 12/03/2005.
    const QString date = cp1252::decode(s1.date_releve.view()).leftJustified(6, QLatin1Char(' '));
    // Lengths are in km and abscissas in metres. From abscissa 500, a last section of 0.2 km ends
    // at 700 when sens is 0 and at 300 otherwise; the first section's direction decides for the
    // whole sheet.
    const std::int64_t fin_abscisse =
        num::Round(s1.sens == 0 ? sn.abscisse_pr + sn.longueur * 1000.0 : sn.abscisse_pr - sn.longueur * 1000.0);
    double superficie = 0;
    // Each section but the last counts with the mean of its own width and the next one's. Widths 6
    // and 8 over 0.1 and 0.2 km give 0.7 + 1.6 = 2.3, then 2300 m2 after the factor of 1000 for
    // km.
    for (int k = 1; k < nb_sections; ++k) {
        const Tsection& a = feuille_sections[static_cast<std::size_t>(k)];
        const Tsection& b = feuille_sections[static_cast<std::size_t>(k + 1)];
        superficie += (a.largeur + b.largeur) / 2.0 * a.longueur;
    }
    superficie = 1000.0 * (superficie + sn.largeur * sn.longueur);
    return {
        (QStringLiteral("VOIE: ") + cp1252::decode(s1.voie.view())).left(16),
        QStringLiteral("Saisie:") + date.mid(0, 2) + "/" + date.mid(2, 2) + "/20" + date.mid(4, 2),
        QStringLiteral("PR: ") + QString::number(s1.pr) + "+" + QString::number(s1.abscisse_pr) + QStringLiteral(" à ") +
            QString::number(sn.pr) + "+" + QString::number(fin_abscisse),
        QStringLiteral("Longueur: ") + num::fixed(static_cast<double>(sn.pk_fin) - static_cast<double>(s1.pk_debut), 3) +
            QStringLiteral(" km"),
        QStringLiteral("Superficie: ") + num::grouped(superficie, 0) + QStringLiteral(" m2"),
    };
}

void Tobj_dessin::dessine_entete(Canevas& c, int largeur) {
    if (!feuille_presente()) return;
    c.police.gras = true;
    c.pen_couleur = kBlanc;
    c.brush_couleur = kBlanc;
    c.brush_vide = false;
    c.rectangle(0, 0, largeur - 1, 75);
    const QStringList lignes = lignes_entete();
    c.police.couleur = kNoir;
    for (int i = 0; i < lignes.size(); ++i) c.text_out(5, 2 + 14 * i, lignes[i]);
    c.police.gras = false;
}

// pk1_, km_par_pixel_ and offset_ must be set for the current diagram before this call.
// enregistree marks the section being recorded, which is drawn over the stored ones.
void Tobj_dessin::dessine_section(Canevas& c, const Tsection& s, int hauteur, int b, bool enregistree,
                                  const std::vector<int>& familles) {
    const int x1 = x_de(s.pk_debut);
    int x2 = x_de(s.pk_fin);
    if (s.point_pr == 1 && !enregistree) {
        // This stays set for the rest of the diagram, so one PR symbol anywhere moves all the PK
        // labels written afterwards.
        centre_ = true;
        c.pen_couleur = kArgent;
        c.pen_epaisseur = 1;
        c.move_to(x1, 0);
        c.line_to(x1, hauteur);
        c.brush_vide = false;
        c.brush_couleur = kJaune;
        c.chord(x1 - 15, 1, x1 + 15, 15, x1 + 15, 15, x1 - 15, 15);
        c.brush_couleur = kBlanc;
        // The white plate covers the chord from row 8 down, leaving a yellow cap above the number.
        c.rectangle(x1 - 15, 8, x1 + 15, 25);
        const QString n = QString::number(s.pr);
        const bool transparent = c.fond_transparent;
        c.fond_transparent = true;
        c.police.couleur = kNoir;
        c.text_out(x1 - c.text_width(n) / 2, 15 - c.text_height(QStringLiteral("A")) / 2, n);
        c.fond_transparent = transparent;
    }
    // A section shorter than a pixel at this scale still gets a bar: x1 = x2 = 40 ends at 41.
    if (x2 - x1 < 1) x2 = x1 + 1;
    for (const int k : familles) {
        TColor couleur = 0;
        // The code of family k is at position k + 1, so family 1 reads code(2). A character that
        // is no class draws no bar.
        if (!couleur_classe(k, s.code(k + 1), couleur)) continue;
        // A black class is left undrawn for a stored section. For the one being recorded it is
        // painted white, so that it hides the stored bar beneath it.
        if (couleur == kNoir) {
            if (!enregistree) continue;
            couleur = kBlanc;
        }
        c.pen_couleur = couleur;
        c.brush_couleur = couleur;
        c.brush_vide = false;
        c.rectangle(x1, k * b + 20, x2, (k + 1) * b - 15);
    }
}

// The scale spreads the sheet over the width less 20 px, times the zoom: 2 km on 1020 px at zoom 2
// gives 2 / 1000 / 2 = 0.001 km a pixel.
void Tobj_dessin::dessine_schema(Canevas& c, int largeur, int zoom, int offset, int hauteur) {
    if (!feuille_presente()) return;
    const int b = hauteur_bande(hauteur);
    pk1_ = feuille_sections[1].pk_debut;
    const double pkn = feuille_sections[static_cast<std::size_t>(nb_sections)].pk_fin;
    offset_ = offset;
    // A sheet of no length, or an image too narrow for its margins, draws
    // at the start x rather than dividing by zero.
    km_par_pixel_ = (pkn > pk1_ && largeur > 20 && zoom > 0) ? (pkn - pk1_) / (largeur - 20) / zoom : 0;
    centre_ = false;

    // CREE_FONTES takes its size from this shared setting, so the height has to be set before the
    // call, here and again for the labels.
    fonte_dialogue.hauteur = 14;
    CREE_FONTES(c, 0);
    c.pen_couleur = kNoir;
    c.pen_epaisseur = 1;
    c.brush_couleur = kBlanc;
    c.brush_vide = false;
    c.rectangle(-1, 0, largeur + 1, hauteur);
    // The line at the top of band i closes band i - 1 as well: it is drawn
    // when either has a band (band 0, the PR and PK band, always has one).
    const std::vector<int> familles = familles_du_schema();
    const auto a_sa_bande = [&](int k) {
        return k == 0 || std::find(familles.begin(), familles.end(), k) != familles.end();
    };
    for (int i = 1; i <= 9; ++i) {
        if (!a_sa_bande(i) && !a_sa_bande(i - 1)) continue;
        c.move_to(0, b * i + 1);
        c.line_to(largeur, b * i + 1);
    }
    // All sections are drawn before any PK label, because centre_ is only settled once the last
    // one has been looked at.
    for (int i = 1; i <= nb_sections; ++i)
        dessine_section(c, feuille_sections[static_cast<std::size_t>(i)], hauteur, b, false, familles);

    fonte_dialogue.hauteur = 10;
    // The angle is in tenths of a degree: 900 is vertical text.
    CREE_FONTES(c, 900);
    c.fond_transparent = false;
    c.police.couleur = kNoir;
    c.pen_couleur = kArgent;
    c.pen_epaisseur = 1;
    c.brush_couleur = kBlanc;
    const int h = c.text_height(QStringLiteral("A")) / 2;
    // Vertical text runs upward from its point; centred, it is centred on it.
    auto etiquette = [&](int x, double pk) {
        const QString t = num::fixed(pk, 3);
        // A text 40 px long starts at y = 70 when centred and runs up to 30, which centres it on
        // 50; otherwise it starts at 50.
        c.text_out(x - h, centre_ ? 50 + c.text_width(t) / 2 : 50, t);
        c.move_to(x, 70);
        c.line_to(x, 80);
    };
    // Starts far to the left so that the spacing test does not hold back the first label.
    double derniere = -99999.0;
    for (int i = 1; i <= nb_sections; ++i) {
        const double pk = feuille_sections[static_cast<std::size_t>(i)].pk_debut;
        const int x = x_de(pk);
        // The gap is measured from the last label written, not the last section seen: starts at 0,
        // 30 and 60 give labels at 0 and 60.
        if (x - derniere > 50) {
            etiquette(x, pk);
            derniere = x;
        }
    }
    // The end of the sheet is labelled whatever its distance from the previous label.
    etiquette(x_de(pkn), pkn);
    c.police.escapement = 0;
}

void Tobj_dessin::dessine_schema_courant(Canevas& c, int largeur, double pk, int hauteur, const Tsection* enregistree,
                                         bool consultation) {
    if (consultation || !feuille_presente()) return;
    const int b = hauteur_bande(hauteur);
    pk1_ = feuille_sections[1].pk_debut;
    km_par_pixel_ = 0.001;
    offset_ = 0;
    c.pen_couleur = kNoir;
    c.pen_epaisseur = 1;
    c.brush_couleur = kBlanc;
    c.brush_vide = false;
    c.rectangle(0, -2, largeur, b + 2);
    for (int i = 1; i <= 10; ++i) c.rectangle(0, b * i + 2, largeur, b * (i + 1) + 2);
    const double milieu = std::clamp((pk - pk1_) / km_par_pixel_, -1.0e6, 1.0e6);
    // Puts pk in the middle of the canvas, and must come before any x_de call. With a width of 400
    // and pk 150 m after the start, the offset is 200 - 150 = 50, and x_de(pk) gives 200.
    offset_ = largeur / 2 - static_cast<int>(num::Round(milieu));
    centre_ = false;
    for (int i = 1; i <= nb_sections; ++i) {
        const Tsection& s = feuille_sections[static_cast<std::size_t>(i)];
        // The view spans only as many metres as the canvas has pixels, so sections wholly outside
        // it are skipped.
        if (x_de(s.pk_fin) >= 1 && x_de(s.pk_debut) < largeur)
            dessine_section(c, s, hauteur, b, false, toutes_familles());
    }
    if (!enregistree) return;
    // Drawn after the stored sections so that it lies on top of them, with a full-height line at
    // each of its ends.
    dessine_section(c, *enregistree, hauteur, b, true, toutes_familles());
    c.pen_couleur = kOrange;
    c.brush_couleur = kOrange;
    for (const int x : {x_de(enregistree->pk_debut), x_de(enregistree->pk_fin)}) {
        c.move_to(x, 0);
        c.line_to(x, hauteur);
    }
}

QImage Tobj_dessin::copie_presse_papiers(const QPoint& haut_gauche, const QPoint& bas_droite) {
    const QSize taille(bas_droite.x() - haut_gauche.x(), bas_droite.y() - haut_gauche.y());
    // Corners given in the wrong order or on the same row or column make an empty rectangle, and
    // nothing is captured.
    if (taille.width() <= 0 || taille.height() <= 0) return {};
    QImage image = ecran::capture(QRect(haut_gauche, taille)).convertToFormat(QImage::Format_RGB32);
    if (image.isNull()) return {};
    {
        // The inner block ends the canvas before the image goes to the clipboard.
        Canevas c(image);
        c.pen_couleur = kNoir;
        c.pen_epaisseur = 1;
        // Without a fill only the frame is drawn, and the captured picture stays visible inside
        // it.
        c.brush_vide = true;
        c.rectangle(0, 0, image.width(), image.height());
    }
    ecran::vers_presse_papiers(image);
    return image;
}

void Tobj_dessin::deplace_image(int x, QImage& image, const QImage& image_gardee, int x_debut, bool glisse) {
    if (!glisse) return;
    // Clears what the previous drag step left in the strip that the shifted picture does not
    // cover.
    image.fill(Qt::white);
    QPainter p(&image);
    p.drawImage(2 * (x - x_debut), 0, image_gardee);
}

// Relies on liste_pr_schema being in rising position order. With PR 5 at 1000 and PR 6 at 2000,
// position 1300 gives 5 and 300 when sens is 0, counted from the PR behind, and 6 and 700
// otherwise, counted to the PR ahead.
std::pair<QString, QString> Tobj_dessin::affiche_pr_abscisse(int sens, double x) const {
    if (liste_pr_schema.empty()) return {QStringLiteral("-1"), QString()};
    std::int32_t pr = -1;
    double abscisse = 0;
    const Tnoeud_pr_schema* precedent = nullptr;
    for (const Tnoeud_pr_schema& n : liste_pr_schema) {
        if (n.position == x) {
            pr = n.numero_pr;
            abscisse = 0;
        }
        // -1 stands for not found yet; the test keeps an exact match, whose abscissa is 0, from
        // being replaced.
        if (pr == -1 && n.position > x) {
            if (sens == 0) {
                // Before the first PR there is none behind, so the first one serves and the
                // abscissa is negative: position 900 gives 5 and -100.
                const Tnoeud_pr_schema& r = precedent ? *precedent : n;
                pr = r.numero_pr;
                abscisse = x - r.position;
            } else {
                pr = n.numero_pr;
                abscisse = n.position - x;
            }
        }
        precedent = &n;
        if (pr != -1) break;
    }
    // Past the last PR the distance is taken from that one: position 2150 gives 6 with 150 when
    // sens is 0 and -150 otherwise.
    if (pr == -1) {
        const Tnoeud_pr_schema& d = liste_pr_schema.back();
        pr = d.numero_pr;
        abscisse = sens == 0 ? x - d.position : d.position - x;
    }
    // Whole metres, halves away from zero.
    const double metres = std::round(std::clamp(abscisse, -1.0e12, 1.0e12));
    // The clamp allows values up to 1e12, which an int could not hold.
    return {QString::number(pr), QString::number(static_cast<long long>(metres))};
}
