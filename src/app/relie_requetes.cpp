#include <QApplication>
#include <QPointer>

#include "app/application.h"
#include "app/relie.h"
#include "core/f_princi.h"
#include "maps/f_legend.h"
#include "maps/f_requet.h"
#include "maps/f_super.h"
#include "outputs/d_listin.h"
#include "outputs/d_outils_google_earth.h"
#include "platform/waitcursor.h"

void relie_requetes(TFenetre_Principale& f) {
    ApplicationOrvel* app = application_orvel();
    Tfenetre_requetes* r = fenetre_requetes;
    Tfenetre_super_zoom* z = fenetre_super_zoom;
    if (!r || !z) return;

    // The opened year: the zoom map back to its full view, the whole map
    // drawn (its box sized to maxix x maxiy, which sets the scroll ranges).
    QObject::connect(app, &ApplicationOrvel::annee_ouverte, z, &Tfenetre_super_zoom::initialise_apres_ouverture);
    QObject::connect(app, &ApplicationOrvel::annee_ouverte, r, &Tfenetre_requetes::DESSIN_TOTAL_CARTE);

    QObject::connect(&f, &TFenetre_Principale::requetes_demandees, r, [r, &f] {
        waitcursor::Scope sablier;
        r->ouvre_depuis_principale();
        if (fenetre_super_zoom) fenetre_super_zoom->sert_les_requetes();
        // The online-map tool window has no tools yet; an empty window
        // would only hide the query window's title.
        if (dialogue_outils_GE && !dialogue_outils_GE->children().isEmpty()) dialogue_outils_GE->show();
        f.hide();
    });
    QObject::connect(&f, &TFenetre_Principale::menu_saisies_ouvert, r, &Tfenetre_requetes::desactive_outils);
    QObject::connect(r, &Tfenetre_requetes::listing_demande, r, [r] {
        EnteteListing entete;
        if (fenetre_legende) {
            entete.caracteristique = fenetre_legende->windowTitle();
            entete.situation = fenetre_legende->situation();
            entete.legende = fenetre_legende->lignes();
        }
        Tdialogue_listing d(r, entete);
        d.exec();
    });
    QObject::connect(r, &Tfenetre_requetes::fermee, z, &QWidget::hide);
    if (dialogue_outils_GE) QObject::connect(r, &Tfenetre_requetes::fermee, dialogue_outils_GE, &QWidget::hide);
    QObject::connect(r, &Tfenetre_requetes::fermee, &f, [&f] {
        f.show();
        f.raise();
    });

    // The zoom map and the query window follow each other.
    QObject::connect(r, &Tfenetre_requetes::zoom_carte_demande, z, &Tfenetre_super_zoom::ouvre_depuis_requetes);
    QObject::connect(r, &Tfenetre_requetes::centre_zoom_demande, z, &Tfenetre_super_zoom::centre_depuis_carte_requetes);
    QObject::connect(r, &Tfenetre_requetes::requetes_dessinees, z, [z] {
        if (z->isVisible()) z->DESSINE_SECTIONS_VISIBLES();
    });
    QObject::connect(z, &Tfenetre_super_zoom::appui_carte_requetes, r,
                     [r](Qt::MouseButton b, int gx, int gy) { r->Image_cartoMouseDown(b, gx, gy, true); });
    QObject::connect(z, &Tfenetre_super_zoom::position_souris, r, &Tfenetre_requetes::affiche_position);
    QObject::connect(z, &Tfenetre_super_zoom::redessinee_en_requetes, r, &Tfenetre_requetes::legende_au_premier_plan);
    z->suit_carte(r, [r]() -> std::optional<QRect> {
        if (!r->isVisible()) return std::nullopt;
        return r->carte_ecran();
    });
    // The quit closes the long-lived windows first.
    QObject::connect(&f, &TFenetre_Principale::quitter_demande, r, &QWidget::close);
    r->actualise_boutons();
}
