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

// Evaluates the current query (mode_requete, caracteristique_requete,
// selection_multiple, filters, unit, voies_selectionnees) over the opened
// year's sections.dat and liste_noeuds_sections. Puts palette_sauvee back
// over palette first. Reports progress through jauge. Returns false when
// sections.dat could not be read (totals then stay cleared).
bool lit_fichier(const Jauge& jauge = {});
