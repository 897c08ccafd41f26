#pragma once
// The query engine: classes every section of the opened year by one
// characteristic (simple query) or by a combination of classes (multiple
// query), after the road, situation and direction filters; writes colour,
// pen width and class into the section nodes and sums the totals. Plain
// code over the shared state of maps/variables.h, so the listing and the
// exports can run a query without the query window.
#include <array>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "maps/u_carte.h"
#include "maps/variables.h"

// Situation filter index to its exclusive bounds: 0 ("0","5"), 1 ("0","2"),
// 2 ("1","3"), 3 ("2","4"); any other index leaves both as given.
void TYPE_SITUATION(int index, std::string& bas, std::string& haut);
// Direction filter index to its inclusive bounds: 0 (0,1), 1 (0,0), 2 (1,1);
// any other index leaves both as given.
void TYPE_SENS(int index, std::uint8_t& bas, std::uint8_t& haut);

// The multiple selection as the engine reads it (4 x c + k - 1, c counted
// from the situation): every entry before the terminator moved up by 4.
std::array<std::int32_t, kTailleSelection> selection_moteur(const std::array<std::int32_t, kTailleSelection>& dialogue);

// A query as the engine runs it: what the query window's dialogs chose.
struct Requete {
    std::int32_t mode = -1;           // 0 simple, 2 multiple
    std::int32_t caracteristique = 0; // simple query: 0..10
    // The multiple dialog's entries, relative to characteristic 1.
    std::array<std::int32_t, kTailleSelection> selection{kFinSelection, kFinSelection, kFinSelection, kFinSelection,
                                                         kFinSelection, kFinSelection, kFinSelection, kFinSelection,
                                                         kFinSelection, kFinSelection, kFinSelection};
    std::uint8_t filtre_situation = 0;
    std::uint8_t filtre_sens = 0;
    std::int32_t unite = 0;           // 1 km, 2 m2, 3 units
    std::unordered_set<std::string> voies; // raw Windows-1252 road names
    bool et = true;                   // "Et" between groups, else "Ou"
    float largeur_base = 3.0f;        // base of the width classes, metres
};

// The totals of one query (see totaux_classes and total_general).
struct TotauxRequete {
    std::array<double, kNbTotaux> classes{};
    double general = 0;
};

// The query the shared state holds: the one the query window shows.
Requete requete_courante();

// Evaluates q over the opened year's sections.dat into `noeuds`, nodes
// built from that file in its order: the colour, pen width and class of
// each, and the totals. Touches no shared state, so a query of its own
// (an export's) leaves the one on show as it was. Reports progress
// through jauge. False when sections.dat could not be read (the totals
// then stay cleared).
bool evalue_requete(const Requete& q, std::vector<Tnoeud_section>& noeuds, TotauxRequete& totaux,
                    const Jauge& jauge = {});

// Evaluates the current query (mode_requete, caracteristique_requete,
// selection_multiple, filters, unit, voies_selectionnees) into
// liste_noeuds_sections, totaux_classes and total_general. Puts
// palette_sauvee back over palette first. Returns false when sections.dat
// could not be read (totals then stay cleared).
bool lit_fichier(const Jauge& jauge = {});
