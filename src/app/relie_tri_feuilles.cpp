#include "app/relie_tri_feuilles.h"

#include <QPointer>

#include "app/application.h"
#include "capture/f_saisie.h"
#include "capture/u_traces_gps.h"
#include "core/d_tri_liste_feuilles.h"
#include "core/variables.h"
#include "maps/f_super.h"

namespace {

// Colour code of the sheet chosen in the list.
constexpr int kCouleurFeuilleChoisie = 100;

} // namespace

void relie_tri_feuilles(Tfenetre_saisie* s, Tfenetre_super_zoom* zoom) {
    if (!s) return;
    QPointer<Tfenetre_super_zoom> z = zoom;
    QObject::connect(s, &Tfenetre_saisie::ordre_feuilles_demande, s, [s, z] {
        // The sheet strip holds the sections file open while the window records.
        Tfenetre_Feuille* bande = s->fenetre_feuille();
        RecordFile* fichier = bande ? &bande->fichier_sections() : nullptr;
        const QString chemin = fichier && !fichier->path().isEmpty() ? fichier->path() : chemin_sections();
        // A sheet the order moves takes its GPS trace along.
        Tdialogue_tri_liste_feuilles d(chemin, fichier, s, &traces_gps());
        if (!d.remplie()) return;
        QPointer<Tfenetre_saisie> saisie = s;
        auto colore = [z, saisie](std::int32_t debut_voie, const std::string& voie, const std::string& numero) {
            if (z) z->DESSINE_EN_COULEUR_FEUILLE(debut_voie, voie, kCouleurFeuilleChoisie, numero);
            // The recording window shows the chosen sheet's current section on the map.
            if (saisie && feuille_chargee && section_courante >= 1 && section_courante <= nb_sections) {
                saisie->section_affichee = feuille_sections[static_cast<size_t>(section_courante)];
                saisie->DESSINE_SECTION();
            }
        };
        if (z) {
            QObject::connect(&d, &Tdialogue_tri_liste_feuilles::feuille_a_colorer, z, colore);
            QObject::connect(&d, &Tdialogue_tri_liste_feuilles::zoom_demande, z,
                             [z, colore](int tag, std::int32_t debut_voie, const std::string& voie, const std::string& numero) {
                                 z->regle_zoom(tag == 1 ? z->vue().zoom * 2 : z->vue().zoom / 2);
                                 colore(debut_voie, voie, numero);
                             });
        }
        // The chosen sheet is taken as opened: the sheets dialog follows it, so
        // that the operations on the loaded sheet (cut, rename, delete) and the
        // next opening show it, and the recording window shows its road, its
        // PR and its first section.
        if (bande)
            QObject::connect(&d, &Tdialogue_tri_liste_feuilles::feuille_choisie, bande,
                             &Tfenetre_Feuille::suit_feuille_choisie);
        // The sheet the recording window showed left the buffer with the save.
        QObject::connect(&d, &Tdialogue_tri_liste_feuilles::tri_enregistre, s, &Tfenetre_saisie::mise_a_zero);
        if (ApplicationOrvel* app = application_orvel())
            QObject::connect(&d, &Tdialogue_tri_liste_feuilles::tri_enregistre, app, &ApplicationOrvel::sections_enregistrees);
        if (d.grille().feuilles() > 0) d.choisit_ligne(1);
        if (s->execute_dialogue) s->execute_dialogue(d);
        else d.exec();
    });
}
