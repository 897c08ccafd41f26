#pragma once
// The recording of a road: the polling tick, the rules by which each
// accepted distance moves the recording along the sheet buffer (stepping
// along an opened sheet, cutting every 20 m on a new one, ending at the end
// of the sheet or of the track), the class codes taken from the panel's
// buttons, the start and the end of a recording, and the section operations
// they call (store, cut, end and save, load). Plain code over the shared
// state; the recording window shows what it is told through VueSaisie.
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "capture/u_gps.h"
#include "capture/u_sondage.h"
#include "capture/u_source_distance.h"
#include "core/u_section.h"
#include "platform/record_file.h"

// One speed button of the class-button panel, in the order of its components.
struct BoutonPanel {
    QString nom;      // "l01c1" .. "l09c3" for the class buttons; other names are not classes
    bool enfonce = false;
};

// Colour of the HDOP read-out by fix quality.
enum class CouleurNote { Blanc, Jaune, Rouge, Inchangee };

// What the rules ask of the recording window, the panel and the sheet
// strip. Every method does nothing by default, so that tests override only
// what they watch.
class VueSaisie {
public:
    virtual ~VueSaisie() = default;

    // Read-outs.
    virtual void affiche_pr(const QString& /*pr_deb*/, const QString& /*inter_deb*/, const QString& /*pr_fin*/) {}
    virtual void affiche_inter_pr_fin(const QString&) {}
    virtual void affiche_pk(const QString& /*pkd*/, const QString& /*pkf*/) {}
    virtual void affiche_position(std::int32_t /*x*/, std::int32_t /*y*/, std::int32_t /*altitude*/) {}
    // No live position: X and Y show nothing rather than the last fix.
    virtual void efface_position() {}
    virtual void affiche_gps(const QString& /*hdop*/, const QString& /*satellites*/, const QString& /*altitude*/,
                             CouleurNote) {}
    virtual void affiche_points_libres(int) {}
    // The notices of the recording (lost links, refused distance), shown
    // without stopping anything; an empty list clears them. Told only when
    // they change.
    virtual void affiche_avis(const std::vector<AvisSaisie>&) {}
    virtual void selectionne_voie(const Tsection&) {}

    // The vehicle moved: two dots on the zoom map (green at the previous
    // position unless it is 0, 0; red at the new one), or the map redrawn
    // around it when it left the view.
    virtual void suit_vehicule(std::int32_t /*x_prec*/, std::int32_t /*y_prec*/, std::int32_t /*x*/, std::int32_t /*y*/) {}
    // The loaded sheet drawn on the zoom map around the vehicle.
    virtual void dessine_section() {}
    // The live diagram of section_affichee.
    virtual void dessine_schema_courant() {}
    // The zoom map centred on the GPS position after a recording.
    virtual void centre_carte() {}
    // The rules reached the end of the recording (end of the sheet, sheet
    // full, track full) and stopped the timer: the window ends it
    // (termine_attendue) once the tick is over and no box is open.
    virtual void fin_atteinte() {}

    // The panel of class buttons.
    virtual bool panel_present() { return false; }
    virtual std::vector<BoutonPanel> boutons_panel() { return {}; }
    // The panel shows the width row (0) or the class row 1..9.
    virtual bool rangee_visible(int) { return true; }
    // Buttons and width box set from a section (manual and consultation modes).
    virtual void applique_panel(const Tsection&) {}
    virtual void relache_boutons_panel() {}
    // The panel's width box shows a width.
    virtual void affiche_largeur(double) {}
    // Start and end of a recording on the panel (cursor, PR button, rows).
    virtual void panel_enregistrement(bool /*en_cours*/, bool /*nouvelle*/, int /*pr_futur*/) {}

    // The window's buttons: start hidden and end shown while a recording runs.
    virtual void boutons_enregistrement(bool /*en_cours*/) {}
    virtual void fleches(bool /*precedent*/, bool /*suivant*/) {}
    virtual void minuterie(bool /*marche*/) {}
    virtual void mise_a_zero() {}

    // Sheet store: the save of the buffer (false when refused, nothing written).
    virtual bool sauvegarde(const QString& /*operation*/) { return false; }
    // Next free sheet number of the road of the buffer; nullopt when none.
    virtual std::optional<QString> numero_feuille_suivant() { return std::nullopt; }
    // The cut dialog; nullopt when cancelled.
    virtual std::optional<QString> demande_coupure(const QString& /*mini*/, const QString& /*maxi*/) { return std::nullopt; }
};

// The steps of a recording, told to whoever keeps it on disk as it goes:
// Debut once it started, Avance after each tick of a running recording and
// after each operation that changed the sheet buffer or the track, Arret
// when its end is asked (before any question, the timer stopped),
// Sauvegarde just before the sheet store is asked to save (the buffer then
// holds the sheet as it will be saved), Fin once the recording is over,
// saved or not (sauvegarde_faite tells), before the buffer is released.
enum class EtapeEnregistrement { Debut, Avance, Arret, Sauvegarde, Fin };

// Room of the sheet buffer a recording may fill.
constexpr int kMaxSectionsSaisie = 3490;
// Age limit of the fix a GPS start needs, seconds.
constexpr double kAgeMaxiFix = 5.0;
// Age past which a fix no longer places the vehicle during a recording,
// seconds (a receiver gives one a second).
constexpr double kAgeFixPerime = 3.0;
// Seconds of distance readings refused in a row before it is told.
constexpr double kDelaiRefus = 3.0;

class Tenregistrement {
public:
    explicit Tenregistrement(VueSaisie* vue = nullptr);
    void vue(VueSaisie* v) { vue_ = v ? v : &vide_; }
    VueSaisie& vue_courante() { return *vue_; }

    // ---- the devices, the tick and the distance follow ----
    // The device objects of the capture mode created and opened (a port
    // that does not open is told in a box: the operator just chose the
    // mode), or closed and freed.
    void ouvre_ports();
    void ferme_ports();
    // One tick of the 200 ms timer: the devices polled, the recording moved
    // on, the notices brought up to date. It never opens a box nor lets
    // events through: at the end of the sheet it stops the timer and tells
    // the view (fin_atteinte), which ends the recording with its save
    // questions afterwards. A tick reached while another runs does nothing.
    void tick();
    int adapte_position();
    void controle();
    void adapte_enregistrement();

    // ---- start, cut, end ----
    // "&Debut Enr."; false when the start was refused.
    bool debute();
    // "&Coupe se.".
    void coupe();
    // "F&in Enreg.": from the button (asks "Fin enregistrement ?" in the
    // embedded modes, unless the rules already reached the end) or from the
    // rules (no question).
    void termine(bool depuis_bouton);
    // The end the rules reached and told (fin_atteinte), with its save
    // questions; nothing when none waits.
    void termine_attendue();
    // The rules reached the end of the recording and it waits to be ended:
    // the recording no longer moves, cuts nor takes presses.
    bool fin_attendue() const { return fin_attendue_; }

    // ---- section operations ----
    void enregistre_table(int mode);
    void decale_sections();
    void stocke_section();
    void lit_section();
    bool lit_premiere_section();
    // Navigation arrows; in the consultation they walk the sections file,
    // wrapping at both ends.
    void precedent();
    void suivant();

    // The operator takes the distance read, refused for a jump ahead, as
    // the recording's position: the stretch not seen keeps the classes in
    // force, as the carry-forward gives them. For an odometer back from a
    // power cut that does not obey, the same action follows it from its
    // reading at the distance due, or sets it counting again. False when no
    // such refusal is told.
    bool reprend_distance();

    bool en_cours() const { return en_cours_; }
    // The last recording's save went through (for the Fin step).
    bool sauvegarde_faite() const { return sauvegarde_faite_; }
    // Not saved because the save question went away unanswered, not
    // because the operator declined it.
    bool sauvegarde_sans_reponse() const { return sans_reponse_; }
    // A notice of whoever keeps the recording on disk (empty: none), shown
    // with the others while the recording runs.
    void avis_secours(const QString& texte);
    const QString& avis_secours() const { return avis_secours_; }
    // The notices in force, as last told to the view.
    const std::vector<AvisSaisie>& avis() const { return avis_; }
    // Told of each step of a recording; may be empty.
    std::function<void(EtapeEnregistrement)> suivi;
    // The sections file the consultation walks, opened by its window for
    // each step and closed between steps.
    RecordFile& fichier_consultation() { return consultation_; }
    const RecordFile& fichier_consultation() const { return consultation_; }

    // Fields of the window.
    Tsection section_affichee;
    float distance_km = 0;
    QString etat_boutons = QString(40, QLatin1Char('0'));
    QString etat_boutons_precedent = QString(40, QLatin1Char('0'));
    double x_precedent = 0, y_precedent = 0, altitude_precedente = 0;

private:
    bool mode_embarque() const;
    bool mode_avec_gps() const;
    // The end of the working copy where the vehicle is (GPS modes): the
    // fix, or the last known position while none comes.
    void ferme_section();
    bool fix_recent() const;
    // The receiver's link is there and its last fix is recent enough to
    // place the vehicle.
    bool gps_frais() const;
    // The receiver's link is there (or the object was never given a port).
    bool gps_relie() const;
    // The device the distance comes from has lost its link, or, in the
    // GPS-only mode during a recording, gives no fix.
    bool distance_perdue() const;
    void montre_avis();
    void etape(EtapeEnregistrement e);
    QString message_sans_xy() const;
    // A position of the vehicle and the distance it was met at.
    struct PositionConnue {
        bool valide = false;
        std::int32_t x = 0, y = 0, z = 0;
        double distance = 0; // metres
        double instant = -1; // clock time of the fix
    };
    PositionConnue position_gps_actuelle() const;
    // The start of the section being recorded.
    PositionConnue debut_section() const;
    // The ends of the records k0 .. section_courante - 1, stored while no
    // fix placed them, placed by their distance along what is known of the
    // stretch from `avant` to `apres`: the points the track holds between
    // them (a straight line where it holds none); the records after each
    // start where it ends.
    void place_sans_gps(int k0, const PositionConnue& avant, const PositionConnue& apres);
    // The whole stretch the distance just crossed at once, however many
    // sections it spans, from record k0 whose start is `avant`; their ends
    // placed along the track.
    void rattrape(int k0, const PositionConnue& avant);
    void avance_par_distance();
    // The rules end the recording: the timer stopped, the view told. A
    // limit of the sheet or of the track gives its reason, said before the
    // save question so that the operator knows why the recording stopped.
    void demande_fin(const QString& raison = {});
    // Mode 3 on an opened sheet ended more than 20 m before its end: the
    // offer to cut it in two at the vehicle.
    void termine_avant_fin(float d);
    // The save questions of modes 3 and 6, the buffer change once answered
    // Yes, and the save repeated while the store refuses it.
    bool sauve_avec_questions(bool rappel, const std::function<void()>& prepare);
    Tsection& R(int i);
    void consultation_pas(bool arriere);

    VueSaisie vide_;
    VueSaisie* vue_;
    RecordFile consultation_{Tsection::kSize};
    bool en_cours_ = false;
    bool fin_attendue_ = false;
    QString raison_fin_;
    bool dans_tick_ = false;
    bool sauvegarde_faite_ = false;
    bool sans_reponse_ = false;
    QString avis_secours_;
    Tsondage_appareils sondage_;
    std::vector<AvisSaisie> avis_;
    // Readings refused in a row since this clock time (negative: none), and
    // whether the last one lay ahead of the accepted distance.
    double refus_depuis_ = -1;
    bool refus_en_avant_ = false;
    // The last position a fresh fix gave during the recording, and the first
    // record whose end was stored without one (0: none).
    PositionConnue position_connue_;
    int sans_gps_depuis_ = 0;
    // The position read-outs show nothing (no fresh fix).
    bool position_effacee_ = false;
    // A refused reading put the GPS position back to the section start.
    bool position_remise_ = false;

    // The one source of the distance: shown the odometer and the fixes at
    // each tick, it weighs every reading (suit_source, pese_lecture).
    SourceDistance source_;
    SourceDistance::Tick releve_odometre() const;
    // The distance read, metres: the odometer's count on the loaded sheet,
    // or the distance text (GPS-only mode, or set by whoever drives the
    // recording); none when it is no number.
    std::optional<std::int64_t> lecture_courante() const;
    bool odometre_present() const;
    void suit_source();
    // The order to count sent on, its preset from `distance` (metres as the
    // recording reads them); announced once the preset is written.
    void relance_odometre(std::int64_t distance);
    SourceDistance::Pesee pese_lecture() const;
    // The odometer gives, now, a distance the recording takes.
    bool odometre_suivi() const;
    std::vector<AvisSaisie> avis_retour_odometre() const;
    // A fresh fix: measured as road, and kept while the track waits for the
    // distance (trace_suspendue).
    void prend_fix(bool trace_suspendue);
    // The fixes kept while the odometer was not followed, placed in the
    // track in order between the distance held and `distance`, the distance
    // known again, in proportion of the road the receiver saw (along the
    // fixes themselves where their steps show no wander); the fixes of a
    // stop leave one point, as they do in the track; the stretch the
    // distance then crosses is placed along them (a_rattraper_).
    void place_fixes_en_attente(std::int64_t distance);
    struct FixEnAttente {
        Tpoint_gps point;
        double route = 0; // the receiver's road at the fix
    };
    std::vector<FixEnAttente> fixes_en_attente_;
    bool a_rattraper_ = false;
    double fix_vu_ = -1;
    // What the recording now follows the returned odometer from, said for
    // a while from the given time (negative: nothing to say).
    void annonce_retour(const AvisSaisie& avis);
    AvisSaisie avis_retour_;
    double avis_retour_depuis_ = -1;
    // When the recording started.
    double debut_instant_ = 0;
};

// An opened sheet ended at d (km), more than 20 m before its end, the
// vehicle on record `cur` of the sheet buffer, `a` being its working copy:
// where the sheet may be cut in two.
struct CoupeAvantFin {
    bool dedans = false;   // strictly inside record cur: the cut inserts a record there
    bool au_debut = false; // at or before the start of record cur, past the first: cut before it
    bool place = true;     // the buffer has room for the record a cut inside inserts
};
CoupeAvantFin coupe_avant_fin(const Tsection& a, int cur, float d);
// "Couper feuille en deux à ce point précis ?" when a cut may go there (or,
// the buffer full, the notice that the sheet is saved whole); true when the
// operator wants the cut.
bool demande_coupe_avant_fin(const CoupeAvantFin& c);
// The sheet buffer once the operator answered. Without a number, record cur
// takes `a` (closed where the vehicle stopped) and the next record starts at
// its end. With one, the sheet is cut at d: inside record cur, whose end in
// the buffer (the record as the recording found it) gives the line the cut
// point is placed on, or before record cur; every record after the cut takes
// the number, as a new sheet of the road.
void termine_feuille_avant_fin(int cur, Tsection& a, float d, const CoupeAvantFin& c,
                               const std::optional<std::string>& numero);

// Where the dots of the vehicle go on a zoom image of the given size:
// Points when the pixel lies inside the image shrunk by 30 px on each side,
// Redessine when it lies outside (the map follows the vehicle), Blanc when
// |px| or |py| passes 16000 (painted white first, then redrawn).
enum class SuiviCarte { Points, Redessine, Blanc };
SuiviCarte suivi_carte(double px, double py, int largeur_image, int hauteur_image);

// The code character of a row (1..9) from the pressed buttons: '1'..'4',
// or 0 when no button of the row is pressed.
char code_rangee(int rangee, const std::vector<BoutonPanel>& boutons);
