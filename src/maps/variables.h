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
// Raised whenever the section or segment lists are loaded again: the grids
// that find the items near a view are rebuilt. Code that moves the points
// of those lists in place raises it too.
inline std::uint64_t version_listes_carte = 0;

// ---- Query state ----
#include <cstdint>
#include <string>
#include <unordered_set>

// -1 no query, 0 simple query, 2 multiple query.
inline std::int32_t mode_requete = -1;
// Characteristic of the simple query: 0 situation, 1..9 distress families, 10 width.
inline std::int32_t caracteristique_requete = 0;
// Classes chosen in the multiple dialog, in list order, ended by the first -6.
// Entries are 4 x (c - 1) + (k - 1), relative to characteristic 1; the engine
// shifts a copy of them, never the shared array.
constexpr std::int32_t kFinSelection = -6;
constexpr int kTailleSelection = 11;
inline std::array<std::int32_t, kTailleSelection> selection_multiple{-6, -6, -6, -6, -6, -6, -6, -6, -6, -6, -6};
// Totals of the last query: simple query entries 0..5 per class, multiple
// query entry 1 retained and entry 0 the others; entry 30 all filtered-in km.
constexpr int kNbTotaux = 64;
constexpr int kTotalFiltre = 30;
inline std::array<double, kNbTotaux> totaux_classes{};
inline double total_general = 0;

// Filters and unit of the query window (item indexes of the dialogs' lists).
inline std::uint8_t filtre_situation = 0;
inline std::uint8_t filtre_sens = 0;
// 1 km, 2 m2, 3 units; 0 until the first simple query.
inline std::int32_t unite_requete = 0;
// Road names (raw Windows-1252 bytes) that pass the road filter.
inline std::unordered_set<std::string> voies_selectionnees;
// "Et" between groups of a multiple query (else "Ou").
inline bool requete_et = true;

// ---- General map and label fonts ----
#include <optional>

#include "maps/u_habillage.h"

// Layer switches of a map: background road map, road labels, commune
// labels, posts of direction "Plus" and "Moins".
struct InterrupteursCouches {
    std::uint8_t couche_routes_ign = 1;
    std::uint8_t couche_texte_voie = 1;
    std::uint8_t couche_texte_commune = 1;
    std::uint8_t couche_pr_plus = 1;
    std::uint8_t couche_pr_moins = 0;
};
// The general map's switches (the query window's).
inline InterrupteursCouches couches_carte_generale;
// The label font in use (the font dialog's font) and its zoom factor.
inline TFonteHabillage fonte_dialogue;
inline double coeff_fonte = 1.0;
// Positive abscissas in the minus direction: set from the multiple query
// dialog's check box when a query runs, read by the listing and the exports.
inline bool pr_positifs_sens_moins = true;
