/*
 * Opens the label editor over the zoom map and brings the windows back when it closes. The editor
 * works on the map through the surface and callbacks of SupportCarteEtiquettes, and a request does
 * nothing while dialogue_habille_texte is set.
 */
#include "app/relie_habillage.h"

#include <QGuiApplication>
#include <QScreen>

#include "core/f_princi.h"
#include "maps/d_habill.h"
#include "maps/f_requet.h"
#include "maps/f_super.h"
#include "maps/u_carte.h"

namespace {

void ouvre_editeur(TFenetre_Principale& f, int type) {
    Tfenetre_super_zoom* z = fenetre_super_zoom;
    if (!z || dialogue_habille_texte) return;
    SupportCarteEtiquettes support;
    support.surface = z->Image_zoom;
    // The callbacks hold a QPointer: once the zoom window is destroyed they do nothing, or return
    // a default VueZoom.
    QPointer<Tfenetre_super_zoom> zp = z;
    support.vue = [zp] { return zp ? zp->vue() : VueZoom{}; };
    support.redessine = [zp] { if (zp) zp->redessine(); };
    support.centre = [zp](std::int32_t gx, std::int32_t gy) { if (zp) zp->regle_centre(gx, gy); };
    support.cache_bulle = [zp] { if (zp) zp->cache_bulle(); };

    // The labels are read before the zoom window changes mode and the main window hides, so a
    // refused file leaves both as they were.
    auto* d = new Tdialogue_habille_texte(type, support, &f);
    // A file the editor cannot hold whole opens nothing.
    if (!d->lit_etiquettes()) {
        delete d;
        return;
    }
    dialogue_habille_texte = d;
    const QScreen* ecran = QGuiApplication::primaryScreen();
    const QRect zone = ecran ? ecran->geometry() : QRect(0, 0, 1280, 800);
    z->passe_en_mode_texte(type, zone, d->height());
    QObject::connect(z, &Tfenetre_super_zoom::etiquettes_a_replacer, d,
                     [d](bool zoom_modifie) { d->Repositionne(zoom_modifie); });
    QPointer<TFenetre_Principale> fp = &f;
    // The zoom map leaves text mode before the whole map is drawn again.
    QObject::connect(d, &Tdialogue_habille_texte::fermee, z, [zp, fp](int t) {
        if (fp) fp->show();
        if (!zp) return;
        zp->quitte_mode_texte(t);
        MEMORISE_DESSIN_TEXTE(t, t);
        if (fenetre_requetes) fenetre_requetes->DESSIN_TOTAL_CARTE();
    });
    d->FormShow();
    f.hide();
}

} // namespace

void relie_habillage(TFenetre_Principale& f) {
    QObject::connect(&f, &TFenetre_Principale::habillage_texte_demande, &f, [&f](int type) { ouvre_editeur(f, type); });
}
