/*
 * Opens the new-application dialog from the zoom window, giving it the opened application's
 * identity and the content of the map. Both are filled in before exec(), which runs the dialog
 * modally.
 */
#include "app/relie_nouvelle_application.h"

#include "core/d_nouvea.h"
#include "core/variables.h"
#include "maps/f_super.h"
#include "maps/variables.h"

// Copies the view, segments and sections by value, so the dialog works on its own lists rather
// than on the map's.
ContenuNouvelle contenu_zoom(const Tfenetre_super_zoom& z) {
    ContenuNouvelle c;
    const VueZoom& v = z.vue();
    c.vue.zoom = v.zoom;
    c.vue.echelle = v.echelle;
    c.vue.divide = v.diviseur;
    c.vue.largeur = v.largeur_image;
    c.vue.hauteur = v.hauteur_image;
    c.vue.centre_x = v.centre_x;
    c.vue.centre_y = v.centre_y;
    c.vue.decalage_x = v.decalage_x;
    c.vue.decalage_y = v.decalage_y;
    c.vue.limite_x = v.limite_x;
    c.vue.limite_y = v.limite_y;
    auto segments = [](const std::vector<Tnoeud_segment>& liste) {
        std::vector<SegmentNouvelle> r;
        r.reserve(liste.size());
        for (const Tnoeud_segment& s : liste) r.push_back({s.x1, s.y1, s.x2, s.y2});
        return r;
    };
    // List 1 supplies the borders and list 2 the map; only the end points of each segment are
    // kept.
    c.frontieres = segments(liste_noeuds_segments[1]);
    c.carte = segments(liste_noeuds_segments[2]);
    c.sections.reserve(liste_noeuds_sections.size());
    // Each section also keeps its record number beside its end points.
    for (const Tnoeud_section& n : liste_noeuds_sections)
        c.sections.push_back({n.x1, n.y1, n.x2, n.y2, n.numero_enregistrement});
    return c;
}

SourceNouvelle source_ouverte() {
    SourceNouvelle s;
    s.repertoire_application = repertoire_application;
    s.annee_ouverte = annee_ouverte;
    s.section_application = section_application;
    s.ini_produit = chemin_ini_produit();
    return s;
}

void relie_nouvelle_application() {
    Tfenetre_super_zoom* z = fenetre_super_zoom;
    if (!z) return;
    QObject::connect(z, &Tfenetre_super_zoom::nouvelle_application_demandee, z, [z] {
        // A negative index means that no application is open, and the request is dropped.
        if (indice_application_ouverte < 0) return;
        Tdialogue_nouveau d(z);
        d.source = source_ouverte();
        d.contenu = contenu_zoom(*z);
        d.exec();
    });
}
