// The files of a survey year read as the maps load them, over arbitrary
// bytes: sections.dat (MEMORISE_DESSIN_GPS), the two background layers
// (MEMORISE_DESSIN_IGN), the label files (lit_fichier_habillage and
// MEMORISE_DESSIN_TEXTE) and a GPS trace (lit_trace_gps). Each load ends,
// takes every whole record and only those, and keeps what it builds within
// the bounds the drawing relies on.
//
// Input: a byte choosing the file (and, for a trace, its room), then the
// file's bytes.
#include <QDir>
#include <cmath>
#include <cstdlib>

#include "capture/u_gps.h"
#include "core/variables.h"
#include "fuzz.h"
#include "maps/u_carte.h"
#include "maps/u_habillage.h"
#include "maps/variables.h"
#include "platform/messages.h"

namespace {

// Equals 1073741823. Two coordinates within this bound differ by at most 2147483646, which still
// fits a signed 32-bit integer.
constexpr std::int32_t kBorne = (1 << 30) - 1; // coordinates of the map, see num::Offset32

// A year folder whose files are replaced for each input.
void prepare_annee() {
    // The fuzzer calls the entry point again and again in one process, so the folder and the
    // globals are set on the first input only and stay in place for the later ones.
    static bool fait = false;
    if (fait) return;
    fait = true;
    QDir().mkpath(fuzz::dossier() + "/app/2024");
    // The trailing slash matters if the year is appended directly; together with annee_ouverte it
    // names the same app/2024 folder that fuzz::ecrit fills below.
    repertoire_application = fuzz::dossier() + "/app/";
    annee_ouverte = "2024";
    limite_x = 600000;
    limite_y = 4870000;
    divide = 50;
}

// Removes the files left by the previous input, so that a load sees only the file written for this
// one. Subfolders are not entered: the trace under levesGPS stays, and is truncated when the next
// trace is written.
void vide_annee() {
    QDir d(fuzz::dossier() + "/app/2024");
    for (const QString& f : d.entryList(QDir::Files)) d.remove(f);
}

bool dans_la_carte(std::int32_t v) { return v >= -kBorne && v <= kBorne; }

void sections(const QByteArray& b) {
    fuzz::ecrit("app/2024/sections.dat", b);
    std::int64_t derniere = -1, total = -1;
    // Progress must never go back nor pass its total; starting from -1 lets a first report of 0
    // through.
    MEMORISE_DESSIN_GPS([&](std::int64_t p, std::int64_t t) {
        FUZZ_CHECK(p >= derniere && p <= t);
        derniere = p;
        total = t;
    });
    // Integer division drops an incomplete tail: two records followed by 5 stray bytes give n = 2.
    const qsizetype n = b.size() / Tsection::kSize;
    FUZZ_CHECK(static_cast<qsizetype>(liste_noeuds_sections.size()) == n);
    FUZZ_CHECK(liste_noeuds_voies.size() <= liste_noeuds_sections.size());
    for (size_t i = 0; i < liste_noeuds_sections.size(); ++i) {
        const Tnoeud_section& s = liste_noeuds_sections[i];
        // A node's record number is its position in the file, so a damaged record must still take
        // its place in the list; skipping one would shift all those after it.
        FUZZ_CHECK(s.numero_enregistrement == static_cast<std::int32_t>(i));
        FUZZ_CHECK(dans_la_carte(s.x1) && dans_la_carte(s.y1) && dans_la_carte(s.x2) && dans_la_carte(s.y2));
        // Numbers of a damaged record are refused on the way in.
        FUZZ_CHECK(std::fabs(s.pk_debut) <= Tsection::kLimiteNombres && std::fabs(s.pk_fin) <= Tsection::kLimiteNombres);
        FUZZ_CHECK(std::isfinite(s.gisement) && std::isfinite(s.surface));
    }
    // Strictly increasing starts mean that no two entries begin at the same record; -1 lets the
    // first one begin at record 0.
    std::int32_t precedent = -1;
    for (const Tnoeud_voie& v : liste_noeuds_voies) {
        FUZZ_CHECK(v.premier_enregistrement > precedent && v.premier_enregistrement < n);
        FUZZ_CHECK(v.nom_voie.size() <= 10);
        precedent = v.premier_enregistrement;
    }
    for (const couche_pr_record& pr : liste_noeuds_pr) {
        // -1 is accepted besides the real indexes, so code using this number must test it before
        // indexing the sections.
        FUZZ_CHECK(pr.numero_enregistrement >= -1 && pr.numero_enregistrement < n);
        FUZZ_CHECK(std::isfinite(pr.pk));
    }
}

void couches(const QByteArray& b, bool cartouche) {
    fuzz::ecrit(cartouche ? "app/2024/cart_ign.kvt" : "app/2024/FRON_IGN.KVT", b);
    MEMORISE_DESSIN_IGN();
    const auto& liste = liste_noeuds_segments[cartouche ? 2 : 1];
    FUZZ_CHECK(static_cast<qsizetype>(liste.size()) == b.size() / Tsegment_ign::kSize);
    // The other layer's file was removed by vide_annee, so its list must be empty even if an
    // earlier input had filled it.
    FUZZ_CHECK(liste_noeuds_segments[cartouche ? 1 : 2].empty());
    for (const Tnoeud_segment& s : liste)
        FUZZ_CHECK(dans_la_carte(s.x1) && dans_la_carte(s.y1) && dans_la_carte(s.x2) && dans_la_carte(s.y2));
}

void habillage(const QByteArray& b, int type) {
    const QString chemin = fuzz::ecrit("app/2024/" + nom_fichier_habillage(type), b);
    const LectureHabillage l = lit_fichier_habillage(chemin);
    FUZZ_CHECK(l.ouvert);
    FUZZ_CHECK(static_cast<qsizetype>(l.labels.size()) == b.size() / Thabillage::kSize);
    FUZZ_CHECK(l.reste_incomplet == (b.size() % Thabillage::kSize != 0));
    for (size_t i = 0; i < l.labels.size(); ++i) {
        // Each label is compared with its own slice of the file, which checks both the order and
        // every byte.
        const auto o = l.labels[i].bytes();
        FUZZ_CHECK(std::memcmp(o.data(), b.constData() + static_cast<qsizetype>(i) * Thabillage::kSize, Thabillage::kSize) == 0);
    }
    MEMORISE_DESSIN_TEXTE(type, type);
    const auto& textes = liste_noeuds_textes[static_cast<size_t>(type)];
    FUZZ_CHECK(textes.size() == l.labels.size());
    for (const Tnoeud_texte& t : textes) FUZZ_CHECK(t.texte.size() <= static_cast<size_t>(kLongueurTexteNoeud));
}

void trace(const QByteArray& b, int capacite) {
    const QString chemin = fuzz::ecrit("app/2024/levesGPS/D1_01.gps", b);
    // Three points are already present so that the reader has to replace the contents: an empty
    // file must leave 0 points, not 3.
    std::vector<Tpoint_gps> points(3, Tpoint_gps{});
    const LectureTrace r = lit_trace_gps(chemin, points, capacite);
    const qsizetype entiers = b.size() / Tpoint_gps::kSize;
    FUZZ_CHECK(static_cast<qsizetype>(points.size()) == std::min<qsizetype>(entiers, capacite));
    // Excess length takes precedence over a cut tail. With room for 4, a file of 5 records plus a
    // few bytes keeps 4 points and reports TropLongue, not Tronquee.
    if (entiers > capacite) FUZZ_CHECK(r == LectureTrace::TropLongue);
    else if (b.size() % Tpoint_gps::kSize != 0) FUZZ_CHECK(r == LectureTrace::Tronquee);
    else FUZZ_CHECK(r == LectureTrace::Ok || r == LectureTrace::NombresRefuses);
    for (const Tpoint_gps& p : points) {
        FUZZ_CHECK(std::isfinite(p.hdop) && std::isfinite(p.distance));
        FUZZ_CHECK(std::fabs(p.hdop) <= 1e6 && std::fabs(p.distance) <= 1e6);
    }
    // Every result other than Ok must come with a message for the user.
    FUZZ_CHECK(!message_lecture_trace(r, chemin).isEmpty() || r == LectureTrace::Ok);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    prepare_annee();
    vide_annee();
    fuzz::Octets o(data, size);
    const std::uint8_t choix = o.octet();
    const QByteArray b = o.reste();
    switch (choix % 6) {
    case 0: sections(b); break;
    case 1: couches(b, false); break;
    case 2: couches(b, true); break;
    case 3: habillage(b, kHabillageCommune); break;
    case 4: habillage(b, kHabillageVoie); break;
    // The upper five bits give a room of 1 to 32 points: choix = 29 selects this case (29 % 6 = 5)
    // with room for 1 + 3 = 4.
    default: trace(b, 1 + (choix >> 3)); break;
    }
    return 0;
}
