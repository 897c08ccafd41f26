#pragma once
// Shared map state set back to an empty year with the given frame, so that
// drawing tests start from the same lists whatever ran before them.
#include <QString>
#include <cstdint>

#include "core/u_libelles.h"
#include "core/variables.h"
#include "maps/u_carte.h"
#include "maps/u_couleurs.h"
#include "maps/u_demo.h"
#include "maps/variables.h"

namespace aide {

inline void vide_carte(std::int32_t div, std::int32_t x, std::int32_t y) {
    divide = div;
    limite_x = x;
    limite_y = y;
    palette = kPaletteInitiale;
    liste_noeuds_sections.clear();
    liste_noeuds_voies.clear();
    liste_noeuds_pr.clear();
    for (auto& l : liste_noeuds_segments) l.clear();
    for (auto& l : liste_noeuds_textes) l.clear();
    caracteristiques_unitaires.fill(0);
    ++version_listes_carte;
}

// A generated year (the demo's frame) written into dossier and loaded:
// layers, sections and labels. False when it could not be written.
inline bool charge_annee_generee(const QString& dossier, std::int64_t sections, std::int64_t segments, int annee) {
    ParametresDemo p;
    p.nb_sections = sections;
    p.nb_segments = segments;
    p.annee = annee;
    if (!ecrit_application_demo(dossier, p)) return false;
    repertoire_application = dossier + "/";
    annee_ouverte = QString::number(annee);
    vide_carte(46, 595000, 4885000);
    MEMORISE_DESSIN_IGN();
    MEMORISE_DESSIN_GPS();
    MEMORISE_DESSIN_TEXTE(2, 3);
    return true;
}

// What a diagram test changes of the application's set of labels and of
// the class colours: kept by garde(), which then takes the default set's
// nine families, and put back by remet().
struct JeuGarde {
    void garde() {
        table = table_couleurs_classes;
        noms = noms_caracteristiques;
        libelles = libelles_classes;
        unitaires = caracteristiques_unitaires;
        choisit_jeu_libelles(QString());
    }
    void remet() const {
        table_couleurs_classes = table;
        noms_caracteristiques = noms;
        libelles_classes = libelles;
        caracteristiques_unitaires = unitaires;
    }
    TTableCouleursClasses table;
    decltype(noms_caracteristiques) noms;
    decltype(libelles_classes) libelles;
    decltype(caracteristiques_unitaires) unitaires;
};

} // namespace aide
