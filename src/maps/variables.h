#pragma once
// Shared state of the map views: the in-memory lists of the opened year,
// in file order. Walkers iterate them; nothing here is written back to files.
#include <array>
#include <cstdint>
#include <vector>

#include "maps/u_carte.h"

inline std::vector<Tnoeud_section> liste_noeuds_sections;
inline std::vector<Tnoeud_voie> liste_noeuds_voies;
inline std::vector<couche_pr_record> liste_noeuds_pr;
// Layers 1 (borders, fron_ign.kvt) and 2 (road map, cart_ign.kvt); slot 0 unused.
inline std::array<std::vector<Tnoeud_segment>, 3> liste_noeuds_segments;
// Kinds 2 (communes, h_commun.dat) and 3 (roads, h_voie.dat); slots 0 and 1 unused.
inline std::array<std::vector<Tnoeud_texte>, 4> liste_noeuds_textes;

// Query under way: -1 none, 0 simple, 2 multiple. Every open starts without one.
inline std::int32_t mode_requete = -1;
