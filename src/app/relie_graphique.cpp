#include "app/relie_graphique.h"

#include "core/f_princi.h"
#include "maps/f_requet.h"
#include "outputs/d_graphi.h"

namespace {

void libere_graphique() {
    delete dialogue_graphique.data();
    dialogue_graphique = nullptr;
}

void cree_graphique() {
    libere_graphique();
    if (!fenetre_requetes) return;
    dialogue_graphique = new Tdialogue_graphique(fenetre_requetes);
    // "Aperçu impression" of the chart runs the query window's own.
    QObject::connect(dialogue_graphique, &Tdialogue_graphique::apercu_demande, fenetre_requetes, [] {
        if (fenetre_requetes && fenetre_requetes->crochets.apercu) fenetre_requetes->crochets.apercu();
    });
}

} // namespace

void relie_graphique(TFenetre_Principale& f) {
    auto ouvre_requetes = f.actions.requetes;
    f.actions.requetes = [ouvre_requetes] {
        cree_graphique();
        if (ouvre_requetes) ouvre_requetes();
    };
    if (!fenetre_requetes) return;
    CrochetsRequetes& c = fenetre_requetes->crochets;
    c.complete_graphique = [] {
        if (dialogue_graphique) dialogue_graphique->complete_Graphique();
    };
    c.graphique = [] {
        if (dialogue_graphique) dialogue_graphique->exec();
    };
    auto ferme = c.ferme;
    c.ferme = [ferme] {
        libere_graphique();
        if (ferme) ferme();
    };
}
