/*
 * Fills the shared tables of characteristic names, class labels and unit flags from constant sets.
 * choisit_jeu_libelles lays the default set first, then overwrites it with the Q7 or Q7TP set when
 * the department asks for it. The width row is separate: libelles_largeurs computes it from
 * largeur_base. It must run after choisit_jeu_libelles, which empties that row, and again whenever
 * the base changes.
 */
#include "core/u_libelles.h"

#include <initializer_list>

#include "core/variables.h"
#include "platform/ini.h"
#include "platform/numbers.h"

namespace {

struct Caracteristique {
    int indice;
    const char16_t* nom; // nullptr: the set leaves the characteristic out
    // Labels in class order, the first being class 1. applique_jeu does not check the count, so a
    // set must not give more than kNbClasses.
    std::initializer_list<const char16_t*> classes;
};

// Default set; characteristic 4 (transverse cracks) is counted in units.
const Caracteristique kJeuDefaut[] = {
    {0, u"Situation des voies", {u"Voie Lente", u"Voie Rapide", u"Bi-directionnelle"}},
    {1, u"Déformations", {u"Significativ.", u"Graves"}},
    {2, u"Glaçage Ressuage", {u"Localisé", u"Généralisé"}},
    {3, u"Arrachement", {u"Plumage", u"Pelade"}},
    {4, u"Fissure Transversale", {u"Réparée", u"Significative", u"Grave"}},
    {5, u"Autres Fissures", {u"Significativ.", u"Graves"}},
    {6, u"Fissure en Dalles", {u"Significativ.", u"Graves"}},
    {7, u"Réparation en BB (découpe)", {u"< ½ voie", u"> ½ voie"}},
    {8, u"Autre réparation", {u"< ½ voie", u"> ½ voie"}},
    {9, u"Rives détériorées", {u"Affaissement", u"Dentelle", u"Faiençage"}},
    {10, u"Largeur", {}},
};

// The same index can mean something else here: 4 is Arrachement, and transverse cracks move to 8.
// Entries 9 and 10 are listed with no name so that the default names are erased.
const Caracteristique kJeuQ7[] = {
    {0, u"Situation des voies", {u"Voie Lente", u"Voie Rapide", u"Bi-directionnelle"}},
    {1, u"Déformations", {u"Significativ.", u"Graves"}},
    {2, u"Glaça.-Ressua.", {u"Localisé", u"Généralisé"}},
    {3, u"Plumage", {u"Plumage"}},
    {4, u"Arrachement", {u"Localisé", u"Généralisé"}},
    {5, u"Autres Fissures", {u"Localisé", u"Généralisé"}},
    {6, u"Fissures BdR", {u"Signif. FL", u"Grave FAI"}},
    {7, u"Réparations", {u"Superf.", u"Profondes"}},
    {8, u"Fiss. Transv.", {u"Significativ.", u"Graves"}},
    {9, nullptr, {}},
    {10, nullptr, {}},
};

const Caracteristique kJeuQ7TP[] = {
    {0, u"Situation des voies", {u"Voie Lente", u"Voie Rapide", u"Bi-directionnelle"}},
    {1, u"FISSURATION", {u"Faible", u"Grave"}},
    {2, u"Ressuage", {u"Localisé", u"Généralisé"}},
    {3, u"Plumage", {u"Surface", u"Profond"}},
    {4, u"Déformations", {u"Faibles", u"Profondes"}},
    {5, u"Confort (Usager)", {u"Bon", u"Moyen", u"Médiocre", u"Mauvais"}},
    {6, u"Réparations", {u"Localisées", u"Pleine Largeur"}},
    {7, nullptr, {}},
    {8, nullptr, {}},
    {9, nullptr, {}},
    {10, nullptr, {}},
};

// Pads or cuts to exactly 26 characters: "Largeur" gets 19 blanks. A left-out characteristic stays
// truly empty, not 26 blanks, so isEmpty can tell it apart.
QString nom_complete(const char16_t* nom) {
    if (!nom) return {};
    return QString::fromUtf16(nom).leftJustified(kLongueurNomCaracteristique, u' ', true);
}

// Writes a set over the tables: every name of the set, and the labels of
// rows 0..9 (a label the set does not name becomes empty).
template <size_t N>
void applique_jeu(const Caracteristique (&jeu)[N]) {
    for (const Caracteristique& c : jeu) {
        noms_caracteristiques[c.indice] = nom_complete(c.nom);
        // The width name is written but its labels are not, as they depend on the base.
        if (c.indice == kCaracteristiqueLargeur) continue;
        auto& ligne = libelles_classes[c.indice];
        // Without this, a shorter set would keep old labels: Q7 has none for characteristic 9,
        // where the default set has three.
        for (QString& l : ligne) l.clear();
        int k = 1;
        for (const char16_t* libelle : c.classes)
            ligne[k++] = QString::fromUtf16(libelle).left(kLongueurLibelleClasse);
    }
}

} // namespace

void choisit_jeu_libelles(const QString& departement) {
    caracteristiques_unitaires.fill(0);
    for (auto& ligne : libelles_classes)
        for (QString& l : ligne) l.clear();

    applique_jeu(kJeuDefaut);
    caracteristiques_unitaires[4] = 1;

    // Exact, case-sensitive: "q7" keeps the default set.
    if (departement == kDepartementQ7) {
        // Drops the flag just set for characteristic 4, which is no longer the transverse cracks
        // in this set.
        caracteristiques_unitaires.fill(0);
        applique_jeu(kJeuQ7);
    } else if (departement == kDepartementQ7TP) {
        caracteristiques_unitaires.fill(0);
        applique_jeu(kJeuQ7TP);
    }
}

// A missing key reads as an empty string, which selects the default set.
void initialise_libelles(const QString& section) {
    const QString departement =
        ini::readString(chemin_configur(), section, QStringLiteral("Département"), QString());
    choisit_jeu_libelles(departement);
}

// On base 3.0, class 1 starts at 5.00, class 2 runs from 4.50 to 4.99, class 3 from 4.00 to 4.49,
// class 4 from 3.50 to 3.99, class 5 from 3.00 to 3.49, and class 6 is below 3.00. The 0.01 taken
// off each upper bound keeps neighbours from sharing a value at two decimals. Any other k gives an
// empty text.
QString libelle_largeur(int k, double b) {
    const auto n = [](double v) { return num::fixed(v, 2); };
    const QString a = QStringLiteral(u" à ");
    const QString m = QStringLiteral(u" m");
    QString texte;
    switch (k) {
    case 1: texte = QStringLiteral(u"  >= à ") + n(b + 2) + m; break;
    case 2: texte = n(b + 1.5) + a + n(b + 2 - 0.01) + m; break;
    case 3: texte = n(b + 1) + a + n(b + 1.5 - 0.01) + m; break;
    case 4: texte = n(b + 0.5) + a + n(b + 1 - 0.01) + m; break;
    case 5: texte = n(b) + a + n(b + 0.5 - 0.01) + m; break;
    case 6: texte = QStringLiteral(u"  <  à ") + n(b) + m; break;
    default: return {};
    }
    return texte.left(kLongueurLibelleClasse);
}

void libelles_largeurs() {
    auto& ligne = libelles_classes[kCaracteristiqueLargeur];
    // Clears the whole row, so entries 0 and 7 to 10 stay empty after the six widths are written.
    for (QString& l : ligne) l.clear();
    for (int k = 1; k <= kNbClassesLargeur; ++k) ligne[k] = libelle_largeur(k, largeur_base);
}
