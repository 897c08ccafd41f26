#pragma once
// The computations of the map rework of a sheet: the working trace, its
// densification, the Bézier smoothing until its length agrees with the
// odometer, the re-laying of the sheet's sections along it, the roundabout,
// the sideways offset, the local re-smoothing after a point moved by hand,
// and the slide of the GPS delay tool. Plain code over the trace and the
// sheet buffer, so that it runs without a window.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "capture/u_gps.h"
#include "core/u_section.h"
#include "maps/u_carte.h"

// Points the densification stops at (inside the room of the trace).
constexpr int kLimiteDensification = 3850;
// Control points of one Bézier window.
constexpr int kMaxPointsBezier = 27;
// Iterations of the three smoothing passes together, the gauge's total.
constexpr int kTotalJaugeLissage = 57;

// Points re-smoothed around a point moved by hand; 27 when a rework window
// is created, set by its toolbox to an odd number from 3 to 27.
inline std::int32_t maxi_points_lisses = 27;
// The PR posts of the sheet loaded in the rework: copies of the map's, which
// the GPS delay tool moves; the map's own list is never changed.
inline std::vector<couche_pr_record> liste_pr_feuille;

// The working trace and what the algorithms keep between calls.
struct EtatReprise {
    EtatReprise();

    // Points 1..nb_points (index 0 unused, as the program counts); room for
    // kMaxPointsGps points.
    std::vector<Tpoint_gps> points;
    std::int32_t nb_points = 0;
    double longueur_gps = 0;       // m, recomputed by each algorithm that needs it
    double longueur_odometre = 1;  // m
    // What was last done: 0 loaded, 1 simple smoothing, 3 roundabout.
    std::uint8_t etat_reprise = 0;
    std::int32_t indice_point = 0;
    std::int32_t compteur_jauge = 0;
    std::int32_t nb_points_bezier = 0;
    // Control points 1..n (element 0 of x_bezier holds the degree n - 1).
    std::array<std::int32_t, kMaxPointsBezier + 1> x_bezier{}, y_bezier{};
    // Smoothed points 0..n - 1.
    std::array<std::int32_t, kMaxPointsBezier> x_lisse{}, y_lisse{};
    std::int32_t centre_giratoire_x = 0, centre_giratoire_y = 0, rayon_giratoire = 0;

    Tpoint_gps& point(int i) { return points[static_cast<size_t>(i)]; }
    const Tpoint_gps& point(int i) const { return points[static_cast<size_t>(i)]; }
    // Empties the trace (room kept) and sets etat_reprise to 0.
    void vide();
};

// A point of quality "2" and hdop 1.0: placed by hand or taken from a section.
bool est_ancre(const Tpoint_gps& p);

// Sum of the distances between consecutive points (two equal points count 1 m).
double longueur_trace(const EtatReprise& r);
// longueur_gps := longueur_trace.
void calcule_longueur(EtatReprise& r);

// Splits every odometer gap above 10 m, halving what is left before the
// following point, 20 passes, until the trace holds kLimiteDensification points.
void RAJOUTE_POINTS_GPS(EtatReprise& r);
// One of its passes.
void passe_densification(EtatReprise& r);
// Quality of a point inserted between a and b (b follows).
char qualite_inseree(char a, char b);

// Smooths the control points 1..nb_points_bezier into x_lisse, y_lisse
// (nothing when there are fewer than 2).
void CALCULE_BEZIER(EtatReprise& r);

// Told the gauge's position and total while the smoothing runs.
using JaugeReprise = std::function<void(std::int32_t position, std::int32_t total)>;
// "Lissage simple": Bézier windows of 27, 20 and 13 points until the trace is
// no longer than the odometer length.
void LISSAGE(EtatReprise& r, const JaugeReprise& jauge = {});

// Re-lays sections 1..nb_sections of `feuille` (index 0 unused) along the
// trace, or on the circle after the roundabout layout, which cuts them into
// short pieces. Returns the French refusal when those cuts would pass the
// sheet buffer (the sections are then left as they were).
std::optional<QString> REPOSITIONNE(EtatReprise& r, std::vector<Tsection>& feuille, std::int32_t& nb_sections);

// Lays the trace on a circle of the odometer length around its mean point;
// etat_reprise := 3. False (nothing done) on fewer than 2 points.
bool place_giratoire(EtatReprise& r);
// Moves the whole trace by 1 m: 1 north, 2 west, 3 south, 4 east; the ring
// is closed again.
void pousse_giratoire(EtatReprise& r, int tag);
// Whether the "Giratoire" button is offered for the trace.
bool giratoire_possible(const EtatReprise& r);

// Offsets the trace `ecart` metres to the right of the direction of travel
// (to the left when negative). False when no segment has a bearing (the
// trace is left as it is).
bool ecarte_trace(EtatReprise& r, std::int32_t ecart);

// Point m placed by hand at (x, y): it becomes an anchor, then either the
// window of `maxi_points` points around it is re-smoothed (elastique) or the
// points within 1 m of an end are snapped onto it. Returns the re-smoothed
// points' indexes (empty without the elastic option).
std::vector<std::int32_t> deplace_point(EtatReprise& r, std::int32_t m, std::int32_t x, std::int32_t y,
                                        bool elastique, std::int32_t maxi_points);

// The trace of a sheet: each section's start, then the last section's end,
// all anchors at the sections' distances along the road.
void trace_de_feuille(EtatReprise& r, const std::vector<Tsection>& feuille, std::int32_t nb_sections);

// longueur_odometre from the distances of the ends (1.0 when not positive).
void mesure_odometre(EtatReprise& r);

// ---- the GPS delay tool ---------------------------------------------------

// The map's posts whose record index lies in [premier, dernier], copied in
// the list's order.
std::vector<couche_pr_record> pr_de_feuille(const std::vector<couche_pr_record>& liste, std::int32_t premier,
                                            std::int32_t dernier);
// Metres per pixel of the PR strip: the sheet's length over the strip's
// height less 30 pixels; 1 for a sheet of no length (or a strip too short).
double echelle_bande_pr(const std::vector<Tsection>& feuille, std::int32_t nb_sections, int hauteur_bande);

// The two limits of the slide in metres along the road.
struct BarresGlissage {
    std::int32_t debut = 0;
    std::int32_t fin = 0;
};
// After the bar `bouge` (1 start, 2 end) moved: the other is pushed so that
// the start stays below the end.
void ajuste_barres(BarresGlissage& b, int bouge);
// The PR number the view goes to after a bar moved: the first post in the
// range for the start bar, the last for the end bar; none when the range
// holds no post.
std::optional<std::int16_t> pr_dans_barres(const std::vector<couche_pr_record>& pr, const BarresGlissage& b, int bouge);

// Slides the trace points strictly inside the limits by `metres` along the
// trace, then lays the sections on the trace and moves the posts of the
// sheet onto their sections' new starts (map units). Distances do not
// change; the last point never moves, nor the first while the start limit
// is not more than 1 m before it. Returns the number of points
// the slide looked at (0 when the limits leave none).
std::int32_t glisse_trace(EtatReprise& r, std::vector<Tsection>& feuille, std::int32_t nb_sections,
                          const BarresGlissage& barres, std::int32_t metres, std::vector<couche_pr_record>& pr,
                          std::int32_t premier_enregistrement, std::int32_t limite_x, std::int32_t limite_y);

// ---- loading -----------------------------------------------------------------

// One item per sheet of the sections file, road "_" sheet number, in file
// order (the file is sorted, so each sheet is listed once).
QStringList liste_feuilles(const QString& chemin_sections);

// Road and sheet number of a list item: the item without its last `a`
// characters (10 at most) and the 2 characters ending `b - 1` from its end; a
// road of `voies` equal to it regardless of case gives its own spelling.
struct NomFeuille {
    QString voie;
    QString numero;
};
NomFeuille nom_feuille_element(const QString& element, int a, int b, const QStringList& voies);

// The records of one sheet (road compared in upper case), index 0 unused,
// with their 0-based indexes in the file. `erreur` is the French refusal of
// a sheet longer than the sheet buffer or of a file that cannot be read;
// nb is 0 when no record matched.
struct FeuilleLue {
    std::vector<Tsection> sections;
    std::int32_t nb = 0;
    std::int32_t premier = 0;
    std::int32_t dernier = 0;
    QString erreur;
};
FeuilleLue lit_feuille(const QString& chemin_sections, const QString& voie, const QString& numero);

// A sheet's trace file into the working trace, whose first point then takes
// the values of the second. `refus`: the French text when the trace is not
// loaded ("Fichier non GPS !!!" for a missing, unreadable or one-point file);
// `avertissement`: what the user is told of a trace loaded all the same.
struct TraceLue {
    bool ok = false;
    QString refus;
    QString avertissement;
};
TraceLue lit_trace_reprise(const QString& chemin, EtatReprise& r);
