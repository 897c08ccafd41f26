#include "app/relie_graphique.h"

#include "core/f_princi.h"
#include "maps/f_legend.h"
#include "maps/f_requet.h"
#include "outputs/d_graphi.h"

namespace {

// What the legend window shows of the last query.
SourceGraphique source_legende() {
    SourceGraphique s;
    if (const Tfenetre_legende* l = fenetre_legende) {
        s.titre = l->windowTitle();
        s.situation = l->situation();
        s.voie = l->voie();
        s.lignes = l->lignes();
    }
    return s;
}

// A fresh chart window for this opening of the query window; the one of the
// last opening goes.
void cree_graphique(Tfenetre_requetes* r) {
    delete dialogue_graphique.data();
    auto* g = new Tdialogue_graphique(r);
    dialogue_graphique = g;
    QObject::connect(r, &Tfenetre_requetes::requete_faite, g, [g] { g->complete_Graphique(source_legende()); });
    QObject::connect(r, &Tfenetre_requetes::graphique_demande, g, [g] { g->exec(); });
    // "Aperçu impression" of the chart is the query window's own.
    QObject::connect(g, &Tdialogue_graphique::apercu_demande, r, &Tfenetre_requetes::apercu_demande);
    QObject::connect(r, &Tfenetre_requetes::fermee, g, [g] { g->deleteLater(); });
    // "Graph." is enabled only while someone listens to it.
    r->actualise_boutons();
}

} // namespace

void relie_graphique(TFenetre_Principale& f) {
    Tfenetre_requetes* r = fenetre_requetes;
    if (!r) return;
    QObject::connect(&f, &TFenetre_Principale::requetes_demandees, r, [r] { cree_graphique(r); });
}
