/*
 * Turns the state left by the last query into a chart's data, colours and label texts, and works
 * out where the legend panel sits and how large it is. complete_Graphique is the entry after a
 * query: it compares the shared mode_requete with the mode of the previous fill, resets the
 * chart's layout only when they differ, then hands over to the simple or the multiple fill. Both
 * fills read the shared class totals and write values first, colours second, each inside its own
 * open and close pair. The panel functions at the end use only their arguments.
 */
#include "outputs/u_graphi.h"

#include <algorithm>
#include <cmath>

#include "core/variables.h"
#include "maps/u_legende.h"
#include "maps/variables.h"
#include "platform/numbers.h"

namespace {

double total_sur(int i) {
    if (i < 0 || i >= kNbTotaux) return 0;
    return totaux_classes[static_cast<size_t>(i)];
}

// The largest of 0 and the values; a value that is not a number is left out.
double plus_grand(const std::vector<double>& v) {
    double m = 0;
    for (double x : v)
        if (std::isfinite(x) && x > m) m = x;
    return m;
}

// The table's entry is a palette index, bounded before use; a cell outside the table takes the
// first palette colour.
TColor couleur_cellule(int c, int k) {
    if (c < 0 || c >= kLignesTableCouleurs || k < 0 || k >= kColonnesTableCouleurs) return palette[0];
    return palette[indice_palette_borne(table_couleurs_classes.couleur[c][k])];
}

void ecrit_valeurs(Graphique& chart, const std::vector<double>& valeurs, double maxi) {
    chart.OpenDataEx(Graphique::kBlocValeurs, 1, static_cast<int>(valeurs.size()));
    chart.setThisSerie(0);
    for (size_t i = 0; i < valeurs.size(); ++i) chart.setValue(static_cast<int>(i), valeurs[i]);
    chart.setAdm(Graphique::kAxeMin, 0.0);
    chart.setAdm(Graphique::kAxePas, 2.0);
    chart.setAdm(Graphique::kAxeMax, maxi);
    chart.CloseData(Graphique::kBlocValeurs);
}

} // namespace

void graphique_simple(Graphique& chart, int n) {
    // The count comes from the number of legend lines, so it is bounded here once, which gives the
    // value and colour blocks the same number of points.
    n = std::clamp(n, 0, kNbTotaux);
    std::vector<double> valeurs;
    for (int i = 0; i < n; ++i) valeurs.push_back(total_sur(i));
    ecrit_valeurs(chart, valeurs, plus_grand(valeurs));
    chart.OpenDataEx(Graphique::kBlocCouleurs, n, 0);
    chart.setThisSerie(0);
    for (int i = 0; i < n; ++i) chart.setColor(i, couleur_cellule(caracteristique_requete, i));
    chart.CloseData(Graphique::kBlocCouleurs);
}

QStringList lignes_tete_multiple(double non_retenu, double retenu) {
    auto ligne = [](const char* titre, double total) {
        // The title takes 13 characters, the total 18 and the trailing blanks 2, which makes 33;
        // the outer padding adds two blanks in front to reach 35.
        return (QString::fromLatin1(titre) + num::fixed(total, 3).rightJustified(18) + QStringLiteral("  "))
            .rightJustified(35);
    };
    return {ligne(" Non retenu :", non_retenu), ligne(" Retenu     :", retenu),
            QString(17, '-') + QStringLiteral(" Description ") + QString(17, '-')};
}

QStringList graphique_multiple(Graphique& chart, const QStringList& lignes) {
    const double non_retenu = total_sur(0);
    const double retenu = total_sur(1);
    QStringList tout = lignes_tete_multiple(non_retenu, retenu);
    tout += lignes;
    // The larger of the two, the second when they are equal.
    const double maxi = plus_grand({non_retenu, retenu});
    ecrit_valeurs(chart, {non_retenu, retenu}, maxi);
    chart.OpenDataEx(Graphique::kBlocCouleurs, 2, 0);
    chart.setColor(0, palette[kCouleurSansClasse]);
    chart.setColor(1, couleur_cellule(8, 0));
    chart.CloseData(Graphique::kBlocCouleurs);
    return tout;
}

QString texte_total(double total, int mode, int unite) {
    const QString unite_texte = mode == 0 && unite == 2 ? QString::fromUtf8(" M²") : QStringLiteral(" Km");
    // A total of 12.5 gives "TOTAL:  12.500 Km"; one longer than 8 characters widens the text and
    // is not cut.
    return QStringLiteral("TOTAL:") + num::fixed(total, 3).rightJustified(8) + unite_texte;
}

TextesGraphique complete_Graphique(const SourceGraphique& s, Graphique& chart, int mode_precedent, int unite) {
    TextesGraphique t;
    t.annee = annee_ouverte;
    t.caracteristique = s.titre;
    t.situation = s.situation;
    t.voie = s.voie;
    t.lignes = s.lignes;
    // While the mode stays the same, gauche_legende is left empty and the chart keeps its type,
    // tools and right gap.
    t.mode_change = mode_requete != mode_precedent;
    if (t.mode_change) {
        chart.setChartType(kTypeGraphique);
        chart.setType_(kTypeDrapeaux);
        chart.setCustTool(kOutilsGraphique);
    }
    chart.setDecimals(3);
    if (mode_requete == 0) {
        graphique_simple(chart, static_cast<int>(t.lignes.size()));
        t.largeur_liste = kLargeurListeSimple;
        if (t.mode_change) {
            chart.setRightGap(kEcartDroitSimple);
            t.gauche_legende = kGaucheLegendeSimple;
        }
    } else if (mode_requete == 2) {
        t.lignes = graphique_multiple(chart, t.lignes);
        t.largeur_liste = kLargeurListeMultiple;
        if (t.mode_change) {
            t.gauche_legende = kGaucheLegendeMultiple;
            chart.setRightGap(kEcartDroitMultiple);
        }
    }
    t.total = texte_total(total_general, mode_requete, unite);
    return t;
}

std::optional<TColor> couleur_ligne_graphique(int ligne) {
    if (mode_requete == 2 && ligne == 0) return TColor(0x808080);
    return ecrit_item_liste(ligne);
}

QPoint fin_deplacement_legende(const QRect& p, const QSize& f) {
    int gauche = std::max(0, p.left());
    int haut = std::max(0, p.top());
    // A panel 200 wide dropped at 700 in a window of 800 would end at 900, so it moves to 592; one
    // ending exactly at 800 stays.
    if (gauche + p.width() > f.width()) gauche = f.width() - p.width() - 8;
    if (haut + p.height() > f.height()) haut = f.height() - p.height() - 27;
    return {gauche, haut};
}

TailleLegende taille_legende(bool demi, int l1, int l2, int nb_lignes, bool liste2_visible, double s) {
    TailleLegende t;
    // The finite test is needed for NaN, which the comparison with 0 would let through.
    if (!std::isfinite(s) || s <= 0) s = 1;
    if (demi) {
        t.largeur1 = l1 / 2;
        t.largeur2 = l2 / 2;
        t.hauteur_item = 8;
        t.taille_fonte = static_cast<int>(num::Trunc(5 * s));
    } else {
        t.largeur1 = l1;
        t.largeur2 = l2;
        t.hauteur_item = 16;
        // At 144 pixels per inch s is about 0.667, so the full size gives 6 points and the half
        // size 3.
        t.taille_fonte = static_cast<int>(num::Trunc(10 * s));
    }
    t.taille_fonte = std::max(1, t.taille_fonte);
    // Five lines take 84 pixels at full size and 44 at half size; an empty list keeps the 4 extra
    // pixels.
    t.hauteur_liste = t.hauteur_item * std::max(0, nb_lignes) + 4;
    t.hauteur_panneau = t.hauteur_liste;
    t.largeur_panneau = t.largeur1 + (liste2_visible ? t.largeur2 : 0);
    return t;
}
