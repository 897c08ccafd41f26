/*
 * Opens the print preview modally over the query window. The sources are gathered afresh at each
 * opening, exec() holds the handler until the preview closes, and the window is then deleted.
 */
#include "app/relie_impression.h"

#include "core/f_princi.h"
#include "maps/f_requet.h"
#include "maps/f_super.h"
#include "outputs/d_apercu.h"
#include "outputs/d_graphi.h"

namespace {

// What the preview copies of the zoom map and of the chart when it opens.
SourcesApercu sources_apercu() {
    SourcesApercu s;
    if (const Tfenetre_super_zoom* z = fenetre_super_zoom; z && z->isVisible() && z->Image_zoom) {
        s.zoom_visible = true;
        s.image_zoom = z->Image_zoom->picture;
        const VueZoom& v = z->vue();
        s.vue_zoom.centre_x = v.centre_x;
        s.vue_zoom.centre_y = v.centre_y;
        s.vue_zoom.zoom = v.zoom;
        s.vue_zoom.echelle = v.echelle;
        // The size comes from the copied picture, not from the view's own fields.
        s.vue_zoom.largeur_image = s.image_zoom.width();
        s.vue_zoom.hauteur_image = s.image_zoom.height();
        s.vue_zoom.couches = z->couches();
    }
    // Passed as a pointer, unlike the picture and view; it is null when no chart window exists.
    s.graphique = dialogue_graphique.data();
    return s;
}

void ouvre_apercu(Tfenetre_requetes* r) {
    auto* a = new Tdialogue_apercu(sources_apercu(), r);
    dialogue_apercu = a;
    a->exec();
    delete a;
}

} // namespace

void relie_impression(TFenetre_Principale&) {
    Tfenetre_requetes* r = fenetre_requetes;
    if (!r) return;
    QObject::connect(r, &Tfenetre_requetes::apercu_demande, r, [r] { ouvre_apercu(r); });
    // The preview signal has just gained a listener, so the buttons' state is worked out again.
    r->actualise_boutons();
}
