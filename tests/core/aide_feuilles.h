#pragma once
// Hand-made sections files for the sheet tests: sheets built record by
// record, the run of sheets of a file content, and a year folder set up as
// the open application's.
#include <QByteArray>
#include <QDir>
#include <string>
#include <vector>

#include <cstring>

#include "core/u_fichier_sections.h"
#include "core/u_ordre_sections.h"
#include "core/u_sauvegarde.h"
#include "core/u_traces_feuille.h"
#include "platform/binio.h"
#include "core/u_section.h"
#include "core/variables.h"
#include "support/test_support.h"

namespace aide {

// A record of a sheet: road, number, start and end PK (km).
inline Tsection rec(const std::string& voie, const char* num, double debut, double fin, std::uint8_t sens = 0) {
    Tsection s = Tsection::nouvelle();
    s.voie.assign(voie);
    s.numero_feuille.assign(num);
    s.pk_debut = static_cast<float>(debut);
    s.pk_fin = static_cast<float>(fin);
    s.longueur = static_cast<double>(s.pk_fin) - static_cast<double>(s.pk_debut);
    s.sens = sens;
    s.x_debut = static_cast<std::int32_t>(debut * 1000);
    s.x_fin = static_cast<std::int32_t>(fin * 1000);
    s.largeur = 6;
    return s;
}

// A sheet of `n` records of `pas` km from `debut`.
inline std::vector<Tsection> feuille(const std::string& voie, const char* num, double debut, int n, double pas = 1.0) {
    std::vector<Tsection> f;
    for (int i = 0; i < n; ++i) f.push_back(rec(voie, num, debut + i * pas, debut + (i + 1) * pas));
    return f;
}

inline std::vector<Tsection> concat(std::initializer_list<std::vector<Tsection>> parts) {
    std::vector<Tsection> r;
    for (const auto& p : parts) r.insert(r.end(), p.begin(), p.end());
    return r;
}

// "ROAD/NN:count" for every run of sheets of the content, in file order.
inline std::vector<std::string> feuilles_de(const QByteArray& contenu) {
    std::vector<std::string> r;
    std::string cle;
    int compte = 0;
    for (const Tsection& s : decode_sections(contenu)) {
        const std::string k = std::string(s.voie.view()) + "/" + std::string(s.numero_feuille.view());
        if (k != cle) {
            if (compte) r.push_back(cle + ":" + std::to_string(compte));
            cle = k;
            compte = 0;
        }
        ++compte;
    }
    if (compte) r.push_back(cle + ":" + std::to_string(compte));
    return r;
}

// Every defect the shared order check finds, as text (empty when none).
inline std::string defauts(const QByteArray& contenu) {
    std::string t;
    for (const auto& d : verifie_ordre_sections(contenu)) t += d.raison.toStdString() + "; ";
    return t;
}

// Makes `scratch` the open application with year 2024 holding `contenu`.
inline QString annee(const testsupport::Scratch& scratch, const QByteArray& contenu) {
    repertoire_application = scratch.path() + "/";
    annee_ouverte = "2024";
    QDir().mkpath(scratch.file("2024/levesGPS"));
    return scratch.write("2024/sections.dat", contenu);
}


// The 17-byte trace point: X, Y, HDOP, fix quality, distance.
struct PointEssai {
    static constexpr int kSize = 17;
    std::int32_t x = 0, y = 0;
    float hdop = 0;
    char qualite = 0;
    float distance = 0;
    static PointEssai decode(const std::uint8_t* p) {
        return {binio::getI32(p), binio::getI32(p + 4), binio::getF32(p + 8), static_cast<char>(p[12]), binio::getF32(p + 13)};
    }
    void encode(std::uint8_t* p) const {
        binio::putI32(p, x); binio::putI32(p + 4, y); binio::putF32(p + 8, hdop);
        p[12] = static_cast<std::uint8_t>(qualite); binio::putF32(p + 13, distance);
    }
};

// A point's bytes written out by hand.
inline QByteArray octets_point(std::int32_t x, std::int32_t y, float hdop, char q, float d) {
    std::uint8_t b[17];
    std::memcpy(b, &x, 4); std::memcpy(b + 4, &y, 4); std::memcpy(b + 8, &hdop, 4);
    b[12] = static_cast<std::uint8_t>(q); std::memcpy(b + 13, &d, 4);
    return QByteArray(reinterpret_cast<const char*>(b), 17);
}


inline void charge_tampon(const std::vector<Tsection>& f) {
    alloue_feuille_sections(static_cast<std::int32_t>(f.size()));
    for (size_t i = 0; i < f.size(); ++i) feuille_sections[i + 1] = f[i];
}

// Save options carrying the trace operations on test points, as the sheet
// window hands them to the operations.
// The sections file a sheet window keeps open while its operations run;
// the operations below get it through their options.
inline RecordFile fichier_sections{Tsection::kSize};

inline OptionsSauvegarde avec_traces() {
    static TracesDePoints<PointEssai> traces;
    OptionsSauvegarde o;
    o.traces = &traces;
    o.fichier_ouvert = &fichier_sections;
    return o;
}

} // namespace aide
