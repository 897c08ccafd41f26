#pragma once
// A recording without its window: a view that records what the rules show
// and saves through the real store, a GGA sentence builder, and the
// setting of a capture mode with its devices.
#include <QString>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "capture/u_dm5e.h"
#include "capture/u_enregistrement.h"
#include "capture/u_gps.h"
#include "capture/u_mode_saisie.h"
#include "capture/u_simulateurs.h"
#include "capture/u_traces_gps.h"
#include "capture/variables.h"
#include "core/aide_feuilles.h"
#include "core/u_coord.h"
#include "core/u_libelles.h"
#include "core/u_sauvegarde.h"
#include "platform/clock.h"

namespace aide {

// A GGA sentence of a fix at lat/lon (degrees), as the receiver sends it.
inline std::string gga(double lat, double lon, int qualite = 1) { return phrase_gga(lat, lon, qualite); }

inline void envoie(tcomm_gps& g, const std::string& phrase) {
    g.traite_octets(reinterpret_cast<const std::uint8_t*>(phrase.data()), static_cast<int>(phrase.size()));
}

// The view of the tests: counts, keeps the read-outs and saves for real.
struct VueEssai : VueSaisie {
    int dessins = 0, schemas = 0, remises = 0, sauvegardes = 0, numeros = 0;
    std::vector<int> points_libres;
    std::vector<AvisSaisie> avis;
    QString inter_pr_fin;
    bool panel = false;
    std::vector<BoutonPanel> boutons;
    std::array<bool, 10> visibles{true, true, true, true, true, true, true, true, true, true};
    std::optional<QString> numero = QStringLiteral("05");
    std::optional<QString> coupure;
    QString mini, maxi;
    FichiersSauvegarde* fichiers = nullptr;
    QString chemin_sections;

    void affiche_inter_pr_fin(const QString& t) override { inter_pr_fin = t; }
    void affiche_points_libres(int n) override { points_libres.push_back(n); }
    void affiche_avis(const std::vector<AvisSaisie>& a) override { avis = a; }
    void dessine_section() override { ++dessins; }
    void dessine_schema_courant() override { ++schemas; }
    void mise_a_zero() override { ++remises; }
    bool panel_present() override { return panel; }
    std::vector<BoutonPanel> boutons_panel() override { return boutons; }
    bool rangee_visible(int r) override { return visibles[static_cast<size_t>(r)]; }
    std::optional<QString> numero_feuille_suivant() override { ++numeros; return numero; }
    std::optional<QString> demande_coupure(const QString& a, const QString& b) override {
        mini = a;
        maxi = b;
        return coupure;
    }
    bool sauvegarde(const QString& operation) override {
        ++sauvegardes;
        OptionsSauvegarde o;
        o.capture_gps = mode_gps_odometre || mode_gps_seul;
        o.nb_points_gps = comm_gps ? comm_gps->nb_points : 0;
        // As the sheet strip's save: the zone the fixes gave.
        o.fuseau = coord_utm.fuseau;
        o.fichiers = fichiers;
        o.chemin_sections = chemin_sections;
        o.traces = &traces_gps();
        return ::SAUVEGARDE(operation, o);
    }
};

// Shared state of a capture set back to rest.
inline void remet_saisie() {
    delete comm_gps;
    comm_gps = nullptr;
    delete comm_dm5e;
    comm_dm5e = nullptr;
    choisit_mode_saisie(kTagManuel);
    distance_courante = QStringLiteral("00000");
    x_gps = y_gps = altitude_gps = 0;
    x_gps_precedent = y_gps_precedent = 0;
    distance_gps = 0;
    enregistrement_gps = false;
    etat_feuille.clear();
    section_courante = 1;
    report_classes = false;
    caracteristiques_unitaires.fill(0);
    if (feuille_chargee) purge_tampon();
}

} // namespace aide
