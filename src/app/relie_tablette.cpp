#include "app/relie_tablette.h"

#include <QPointer>
#include <memory>

#include "capture/d_config_saisie.h"
#include "capture/d_tablette.h"
#include "capture/f_saisie.h"
#include "capture/variables.h"
#include "core/d_feuill.h"
#include "core/f_feuill.h"
#include "core/f_princi.h"
#include "core/u_fichier_sections.h"
#include "core/variables.h"
#include "maps/f_requet.h"
#include "maps/f_super.h"
#include "maps/u_carte_generale.h"
#include "maps/variables.h"
#include "outputs/d_outils_google_earth.h"

void relie_tablette(TFenetre_Principale& f) {
    Tfenetre_saisie* s = fenetre_saisie;
    if (!s) return;
    // "&Caractéristiques terrain": connected after the recording window's
    // own answer, so the panel comes over the window once it is shown.
    QObject::connect(&f, &TFenetre_Principale::caracteristiques_terrain_demandees, s, [s] {
        if (s->isVisible()) s->montre_tablette();
    });

    // The sheet strip's panel buttons and the sheets dialog's drawing.
    QObject::connect(s, &Tfenetre_saisie::bande_feuilles_creee, s, [s](Tfenetre_Feuille* b) {
        QPointer<Tfenetre_Feuille> bande = b;
        QObject::connect(b, &Tfenetre_Feuille::zoom_tablette_demande, s, [bande](double facteur) {
            if (dialogue_tablette && bande) bande->tablette_redimensionnee(dialogue_tablette->zoom(facteur));
        });
        QObject::connect(b, &Tfenetre_Feuille::config_saisie_demandee, s, [bande] {
            if (!dialogue_tablette) return;
            Tdialogue_config_saisie d(dialogue_tablette, bande);
            d.exec();
        });
        if (b->dialogue())
            QObject::connect(b->dialogue(), &Tdialogue_feuilles::section_a_dessiner, s, [s](const Tsection& debut) {
                // The chosen sheet from its first record.
                section_courante = 1;
                s->section_affichee = debut;
                s->DESSINE_SECTION();
            });
    });

    // A middle click on the query map: the picked record in the recording
    // window, the panel showing its classes.
    s->voies_consultation = [] { return remplit_listbox_voies(); };
    // The online-map tool steps aside for the consultation and comes back after it.
    auto outil_cache = std::make_shared<QPointer<QWidget>>();
    QObject::connect(s, &Tfenetre_saisie::consultation_terminee, s, [outil_cache] {
        if (*outil_cache) (*outil_cache)->show();
        *outil_cache = nullptr;
    });
    if (Tfenetre_requetes* r = fenetre_requetes)
        QObject::connect(r, &Tfenetre_requetes::consultation_demandee, s, [s, outil_cache](std::int32_t numero, const Tsection& section) {
            if (!s->place_consultation(numero)) return;
            if (dialogue_outils_GE && dialogue_outils_GE->isVisible()) {
                *outil_cache = dialogue_outils_GE.data();
                dialogue_outils_GE->hide();
            }
            s->montre_tablette();
            s->appel_par_carte = 1;
            if (Tfenetre_super_zoom* z = fenetre_super_zoom) {
                z->mode_zoom = 2;
                if (divide != 0)
                    z->selection_sections_visibles((section.x_debut - limite_x) / divide, (limite_y - section.y_debut) / divide);
            }
            caracteristique_requete = 0;
            s->montre_consultation();
            if (dialogue_tablette) dialogue_tablette->raise();
        });
}
