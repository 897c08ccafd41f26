#pragma once
// The in-memory map model of the opened survey year: one node per section
// of sections.dat, one per run of a road and sheet, one post per reference
// point, the segments of the two background layers and the labels. All
// points are map units (metres from the map's top-left corner, y downwards)
// except the labels, which keep world metres.
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One background segment of fron_ign.kvt or cart_ign.kvt: 18 bytes, packed,
// little-endian, world metres.
struct Tsegment_ign {
    static constexpr int kSize = 18;

    std::int32_t x1 = 0;        // offset 0
    std::int32_t y1 = 0;        // offset 4
    std::int32_t x2 = 0;        // offset 8
    std::int32_t y2 = 0;        // offset 12
    std::int16_t attribut = 0;  // offset 16; -1 on the frame of a new application

    static Tsegment_ign decode(const std::uint8_t* p);
    void encode(std::uint8_t* p) const;
};

struct Tnoeud_section {
    std::int32_t x1 = 0, y1 = 0;   // map start
    std::int32_t x2 = 0, y2 = 0;   // map end
    std::int32_t numero_enregistrement = 0; // 0-based record index in sections.dat
    std::int32_t z1 = 0, z2 = 0;
    std::int32_t fuseau_utm = 0;
    std::uint8_t sens = 0;         // 0 "Plus", 1 "Moins"
    std::uint8_t numero_voie = 0;  // ordinal of the road in file order, wraps after 255
    std::uint8_t couleur = 0;      // palette index of the query colour
    std::uint8_t epaisseur = 0;    // pen width
    std::uint8_t classe = 0;       // query class
    std::int32_t numero_section = 0;
    float pk_debut = 0, pk_fin = 0; // km
    float gisement = 0;            // grads
    std::uint8_t voie_lente = 0;
    std::uint8_t bidirectionnelle = 0;
    double surface = 0;            // m x km
};

struct Tnoeud_voie {
    std::string nom_voie;                     // raw Windows-1252 bytes, up to 20
    std::int32_t premier_enregistrement = 0;  // 0-based index of the run's first record
};

struct couche_pr_record {
    std::int32_t x = 0, y = 0;
    std::int32_t x_trait_long = 0, y_trait_long = 0;
    std::int32_t x_trait_interieur = 0, y_trait_interieur = 0;
    std::int32_t x_trait_court = 0, y_trait_court = 0;
    std::int32_t z = 0;
    std::int16_t numero_pr = 0;
    std::uint8_t sens = 0;
    std::int32_t fuseau_utm = 0;
    std::string voie;              // raw Windows-1252 bytes
    float pk = 0;                  // km
    std::int32_t metres_cumules = 0; // direction "Moins" only: metres since the previous post
    std::int32_t numero_enregistrement = 0; // index of the record before the post's record
    std::uint8_t voie_lente = 0;
    std::uint8_t bidirectionnelle = 0;
};

struct Tnoeud_segment {
    std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0; // map units
    std::int32_t attribut = 0;
};

struct Tnoeud_texte {
    std::int32_t x = 0, y = 0;  // world metres
    std::int32_t angle = 0;     // tenths of a degree
    std::string texte;          // raw Windows-1252 bytes, up to 27
};
constexpr int kLongueurTexteNoeud = 27;

// Block sizes of the loaders (records per read).
constexpr int kBlocSegments = 3640;
constexpr int kBlocSections = 3500;
constexpr int kBlocTextes = 240;

// Lengths of the post ticks, in map units.
constexpr int kTraitLong = 500;
constexpr int kTraitCourt = 300;
constexpr int kTraitLongDivide2 = 125;
constexpr int kTraitCourtDivide2 = 75;
constexpr int kTraitInterieur = 16;

// Progress of a load: records done and records in all.
using Jauge = std::function<void(std::int64_t position, std::int64_t total)>;

// The map lists of a year read apart from the shown ones, so that nothing
// drawn meanwhile meets lists half read: the readers fill them, then
// installe_listes puts them in place of the shown lists in one step.
struct ListesCarte {
    std::array<std::vector<Tnoeud_segment>, 3> segments; // layers 1 and 2
    std::vector<Tnoeud_section> sections;
    std::vector<Tnoeud_voie> voies;
    std::vector<couche_pr_record> pr;
    std::array<std::vector<Tnoeud_texte>, 4> textes;     // kinds 2 and 3
    // Warnings about the files read, to show once the lists are in place.
    QStringList avis;
    // Which lists the readers filled: only those are put in place.
    bool couches_lues = false;
    bool sections_lues = false; // with the road runs and the PR posts
    std::array<bool, 4> textes_lus{};
};

// Layer 1 (fron_ign.kvt) and layer 2 (cart_ign.kvt) into l.
void lit_couches(ListesCarte& l);
// The section nodes, the road runs and the PR posts of sections.dat into l.
// The jauge shows progress only: it must not let events run.
void lit_sections(ListesCarte& l, const Jauge& jauge = {});
// The labels of kinds premier..dernier (2 communes, 3 roads) into l.
void lit_textes(ListesCarte& l, int premier, int dernier);
// The lists read take the place of the shown ones and the grids of the map
// views follow; then the shown lists of before are freed and the warnings
// about the files read come.
void installe_listes(ListesCarte l);

// Rebuilds layer 1 (fron_ign.kvt) and layer 2 (cart_ign.kvt).
void MEMORISE_DESSIN_IGN();
// Rebuilds the section nodes, the road runs and the PR posts from sections.dat;
// the warnings about the file come once the new lists are in place.
void MEMORISE_DESSIN_GPS(const Jauge& jauge = {});
// Rebuilds the label lists of kinds premier..dernier (2 communes, 3 roads).
void MEMORISE_DESSIN_TEXTE(int premier, int dernier);
