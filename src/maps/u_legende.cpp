/*
 * Formats the legend's text lines from the totals of the last query, sizes and places its window,
 * and picks the colour of each line. The totals and the query mode are read from shared globals,
 * so a query must have filled them first. A label's index is also the index of its total, and that
 * link has to survive skipped labels. Placement scores candidate positions by how much button area
 * they cover and stops at the first that covers none.
 */
#include "maps/u_legende.h"

#include <algorithm>
#include <cstdint>

#include "maps/variables.h"
#include "platform/numbers.h"

QString ligne_legende_simple(const QString& libelle, double total) {
    const QString l = libelle.left(18).leftJustified(18, ' ');
    if (total == 0) return l + QStringLiteral("   0");
    // rightJustified pads but does not cut, so 12.5 becomes "  12.500" while a total longer than 8
    // characters makes the line longer.
    return l + num::fixed(total, 3).rightJustified(8, ' ');
}

QStringList lignes_legende_simple(const QStringList& libelles) {
    QStringList out;
    for (int i = 0; i < libelles.size() && i < kNbTotaux; ++i) {
        // i still advances past a skipped label, so the labels after it keep their own totals.
        if (i > 0 && libelles[i].isEmpty()) continue;
        out << ligne_legende_simple(libelles[i], totaux_classes[static_cast<size_t>(i)]);
    }
    return out;
}

QString totaux_legende_simple() { return num::grouped(total_general, 3).rightJustified(18, ' '); }

QString totaux_legende_multiple() {
    return num::grouped(totaux_classes[1], 3) + QStringLiteral(" sur ") + num::grouped(total_general, 3);
}

QString libelle_unite_legende(int unite) {
    switch (unite) {
    case 2: return QStringLiteral("Surfcace M2");
    case 3: return QString::fromUtf8("Unités");
    default: return QStringLiteral("Longueur Km");
    }
}

// With 4 lines of 16 px and a 230 px window, the totals start at 125, the list is 68 high, the
// window 180, and the widths are 200 and 196.
MiseEnPageLegende mise_en_page_legende(int n, int h, int largeur_fenetre) {
    MiseEnPageLegende m;
    m.haut_totaux = n * h + 61;
    m.hauteur_liste = n * h + 4;
    m.hauteur_fenetre = n * h + 116;
    m.largeur_liste = largeur_fenetre - 30;
    m.largeur_totaux = m.largeur_liste - 4;
    return m;
}

int largeur_legende(int largeur_voulue, const std::vector<TexteLegende>& textes) {
    int w = largeur_voulue;
    for (const TexteLegende& t : textes) w = std::max(w, t.gauche + t.largeur + t.marge_droite);
    return w;
}

bool legende_couvre(const QRect& cadre, const std::vector<QRect>& boutons) {
    return std::any_of(boutons.begin(), boutons.end(), [&](const QRect& b) { return cadre.intersects(b); });
}

namespace {

// Where two buttons overlap each other, their common area counts twice.
std::int64_t surface_couverte(const QRect& cadre, const std::vector<QRect>& boutons) {
    std::int64_t s = 0;
    for (const QRect& b : boutons) {
        const QRect i = cadre.intersected(b);
        if (!i.isEmpty()) s += static_cast<std::int64_t>(i.width()) * i.height();
    }
    return s;
}

} // namespace

QPoint position_legende(const QRect& zone, const QSize& taille, const std::vector<QRect>& boutons) {
    constexpr int kMarge = 4;
    // Left and top edges of a legend kept inside the area (or on its left
    // and top edges when larger).
    const int gauche = zone.left();
    const int droite = std::max(zone.left(), zone.left() + zone.width() - kMarge - taille.width());
    const int haut = zone.top();
    const int bas = std::max(zone.top(), zone.top() + zone.height() - kMarge - taille.height());
    const int haut_coin = std::max(zone.top(), std::min(zone.top() + kMarge, zone.top() + zone.height() - taille.height()));
    const int gauche_coin = std::min(zone.left() + kMarge, droite);
    const QPoint coins[] = {{droite, haut_coin}, {droite, bas}, {gauche_coin, bas}, {gauche_coin, haut_coin}};
    if (boutons.empty()) return coins[0];
    QPoint meilleure = coins[0];
    // -1 means nothing scored yet, so the first corner is always taken; the strict comparison then
    // keeps the earlier place on a tie.
    std::int64_t moindre = -1;
    auto essaie = [&](QPoint p) {
        const std::int64_t s = surface_couverte(QRect(p, taille), boutons);
        if (moindre < 0 || s < moindre) {
            moindre = s;
            meilleure = p;
        }
        return s == 0;
    };
    for (const QPoint& p : coins)
        if (essaie(p)) return p;
    constexpr int kPas = 8;
    // The step is cut to land exactly on the last row, then goes one past it to end: from 0 to 20
    // it tries 0, 8, 16 and 20. Columns do the same leftwards.
    for (int y = haut; y <= bas; y = y < bas ? std::min(bas, y + kPas) : bas + 1)
        for (int x = droite; x >= gauche; x = x > gauche ? std::max(gauche, x - kPas) : gauche - 1)
            if (essaie(QPoint(x, y))) return QPoint(x, y);
    return meilleure;
}

std::optional<TColor> ecrit_item_liste(int ligne) {
    int c = 0;
    int k = 0;
    if (mode_requete == 0) {
        c = caracteristique_requete;
        k = ligne;
    } else if (mode_requete == 2) {
        c = 8;
        k = 0;
    } else {
        return std::nullopt;
    }
    // Both indices come from the query state or the caller, so they are checked before the table
    // is read.
    if (c < 0 || c >= kLignesTableCouleurs || k < 0 || k >= kColonnesTableCouleurs) return std::nullopt;
    return palette[indice_palette_borne(table_couleurs_classes.couleur[c][k])];
}
