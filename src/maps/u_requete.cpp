/*
 * Runs a query over sections.dat and leaves the result in the section nodes and a set of totals.
 * lit_fichier takes a snapshot of the shared query with requete_courante, has evalue_requete run
 * it on the shared nodes, then publishes the totals. The filter indexes become bounds, and the
 * selection takes its engine form, before the file is read in blocks, since Evaluation applies
 * them to each record. Record i is matched with node i, so the nodes must still be in file order.
 */
#include "maps/u_requete.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <vector>

#include "core/u_libelles.h"
#include "core/u_section.h"
#include "core/variables.h"
#include "maps/u_couleurs.h"
#include "platform/binio.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/waitcursor.h"

// The bounds are compared as one-character strings and both are excluded: index 2 gives "1" and
// "3", so only situation "2" passes.
void TYPE_SITUATION(int index, std::string& bas, std::string& haut) {
    switch (index) {
    case 0: bas = "0"; haut = "5"; break;
    case 1: bas = "0"; haut = "2"; break;
    case 2: bas = "1"; haut = "3"; break;
    case 3: bas = "2"; haut = "4"; break;
    default: break;
    }
}

void TYPE_SENS(int index, std::uint8_t& bas, std::uint8_t& haut) {
    switch (index) {
    case 0: bas = 0; haut = 1; break;
    case 1: bas = 0; haut = 0; break;
    case 2: bas = 1; haut = 1; break;
    default: break;
    }
}

// Characteristic 2, class 3 is 4 x (2 - 1) + 2 = 6 in the dialog and 10 here, which multiple()
// takes apart as 10 / 4 = 2 and 10 % 4 + 1 = 3. The loop stops at the terminator, which keeps its
// value and can still be found.
std::array<std::int32_t, kTailleSelection> selection_moteur(const std::array<std::int32_t, kTailleSelection>& dialogue) {
    auto s = dialogue;
    for (auto& e : s) {
        if (e == kFinSelection) break;
        e += 4;
    }
    return s;
}

namespace {

// Offsets of the fields the engine reads in a 131-byte record.
constexpr int kOffVoie = 24;
constexpr int kOffLongueur = 46;
constexpr int kOffLargeur = 54;
constexpr int kOffSens = 66;
constexpr int kOffCodes = 100; // codes[k] is byte kOffCodes + k

// Holds references to the query and the totals, so both must outlive it. evalue_requete fills in
// the bounds and the selection before the first call of section().
struct Evaluation {
    Evaluation(const Requete& requete, TotauxRequete& totaux) : q(requete), t(totaux) {}
    const Requete& q;
    TotauxRequete& t;
    std::string sit_bas, sit_haut;
    std::uint8_t sens_bas = 0, sens_haut = 0;
    std::array<std::int32_t, kTailleSelection> selection{};
    int nb_selection = 0;
    std::string nom; // reused buffer for the road name

    static double valide(double v) { return Tsection::nombre_valide(v) ? v : 0.0; }

    void section(const std::uint8_t* p, Tnoeud_section& nd) {
        // Set first, so that a section stopped by a filter below shows as outside the query.
        nd.couleur = kCouleurNonRequetee;
        nd.epaisseur = 2;

        // The name is a length byte followed by its characters; a length above 10 is cut to 10.
        const int lg = std::min<int>(p[kOffVoie], 10);
        nom.assign(reinterpret_cast<const char*>(p + kOffVoie + 1), static_cast<size_t>(lg));
        if (!q.voies.contains(nom)) return;
        const std::uint8_t sens = p[kOffSens];
        if (sens < sens_bas || sens > sens_haut) return;
        const std::string situation(1, static_cast<char>(p[kOffCodes + 1]));
        if (!(sit_bas < situation && situation < sit_haut)) return;

        // A number the loader refused (and told about) counts as 0 here too.
        const double longueur = valide(binio::getF64(p + kOffLongueur));
        // Added before the class is looked at, and as a length whatever the unit, so sections
        // without a valid code count here too.
        t.classes[kTotalFiltre] += longueur;
        nd.couleur = kCouleurSansClasse;
        nd.classe = 20;

        if (q.mode == 2) {
            multiple(p, nd, longueur);
            return;
        }
        const int c = q.caracteristique;
        if (c >= 0 && c <= 9) {
            const char code = static_cast<char>(p[kOffCodes + 1 + c]);
            // Codes outside 1 to 6 leave the section filtered in but unclassed. Code 3 gives node
            // class 3 but slot 2 of the colours, widths and totals, which count from 0.
            if (code < '1' || code > '6') return;
            const int k = code - '0';
            nd.classe = static_cast<std::uint8_t>(k);
            nd.couleur = table_couleurs_classes.couleur[c][k - 1];
            nd.epaisseur = table_couleurs_classes.epaisseur[c][k - 1];
            t.classes[k - 1] += q.unite == 1 ? longueur : q.unite == 2 ? nd.surface : q.unite == 3 ? 1.0 : 0.0;
        } else if (c == kCaracteristiqueLargeur) {
            const long double w = valide(binio::getF64(p + kOffLargeur));
            const long double b = q.largeur_base;
            int classe;
            // Tested from the widest down, so the first match wins: with a base of 3 m, a width of
            // 4.2 m fails 5 and 4.5 and falls in class 2 (4 m and up).
            if (w >= b + 2) classe = 0;
            else if (w >= b + 1.5L) classe = 1;
            else if (w >= b + 1) classe = 2;
            else if (w >= b + 0.5L) classe = 3;
            else if (w >= b) classe = 4;
            else classe = 5;
            nd.couleur = table_couleurs_classes.couleur[c][classe];
            nd.epaisseur = table_couleurs_classes.epaisseur[c][classe];
            if (q.unite == 1) t.classes[classe] += longueur;
            else if (q.unite == 2) t.classes[classe] += nd.surface;
        }
    }

    // Entries of one characteristic form a group joined by "or"; q.et then decides how the groups
    // are joined. A group ends where the next entry has another characteristic, so entries of one
    // characteristic must stand together. Engine entries 4, 6 and 10 read as characteristic 1 in
    // class 1 or 3, and (or) characteristic 2 in class 3. An empty selection retains nothing.
    void multiple(const std::uint8_t* p, Tnoeud_section& nd, double longueur) {
        bool resultat = false;
        bool premier_groupe = true;
        bool groupe = false;
        for (int i = 0; i < nb_selection; ++i) {
            const std::int32_t e = selection[i];
            const int c = e / 4;
            const int k = e % 4 + 1;
            // The limit on c keeps the read inside the 131-byte record: the last byte reached is
            // 100 + 1 + 29 = 130.
            const bool ok = c >= 0 && c < 30 && p[kOffCodes + 1 + c] == static_cast<std::uint8_t>('0' + k);
            const bool debut = i == 0 || selection[i - 1] / 4 != c;
            groupe = debut ? ok : (groupe || ok);
            const bool fin = i + 1 == nb_selection || selection[i + 1] / 4 != c;
            if (fin) {
                if (premier_groupe) resultat = groupe;
                else resultat = q.et ? (resultat && groupe) : (resultat || groupe);
                premier_groupe = false;
                groupe = false;
            }
        }
        if (resultat) {
            nd.classe = 1;
            nd.couleur = table_couleurs_classes.couleur[8][0];
            nd.epaisseur = table_couleurs_classes.epaisseur[8][0];
            t.classes[1] += longueur;
        } else {
            nd.classe = 2;
            t.classes[0] += longueur;
        }
    }
};

} // namespace

Requete requete_courante() {
    Requete q;
    q.mode = mode_requete;
    q.caracteristique = caracteristique_requete;
    q.selection = selection_multiple;
    q.filtre_situation = filtre_situation;
    q.filtre_sens = filtre_sens;
    q.unite = unite_requete;
    q.voies = voies_selectionnees;
    q.et = requete_et;
    q.largeur_base = largeur_base;
    return q;
}

bool evalue_requete(const Requete& q, std::vector<Tnoeud_section>& noeuds, TotauxRequete& totaux,
                    const Jauge& jauge) {
    waitcursor::Scope sablier;
    totaux = TotauxRequete{};

    Evaluation ev(q, totaux);
    TYPE_SITUATION(q.filtre_situation, ev.sit_bas, ev.sit_haut);
    TYPE_SENS(q.filtre_sens, ev.sens_bas, ev.sens_haut);
    if (q.mode == 2) {
        ev.selection = selection_moteur(q.selection);
        while (ev.nb_selection < kTailleSelection && ev.selection[ev.nb_selection] != kFinSelection) ++ev.nb_selection;
    }

    QFile f(paths::findNoCase(dossier_annee(), QStringLiteral("sections.dat")));
    if (!f.open(QIODevice::ReadOnly)) return false;
    const std::int64_t nb = f.size() / Tsection::kSize;
    if (jauge) jauge(nb / 100, nb);

    // The nodes were built from this file in its order; a file changed since
    // the lists were loaded is walked only as far as both go.
    const std::int64_t nb_noeuds = static_cast<std::int64_t>(noeuds.size());
    const std::int64_t a_lire = std::min(nb, nb_noeuds);
    std::vector<std::uint8_t> bloc(static_cast<size_t>(Tsection::kSize) * kBlocSections);
    std::int64_t i = 0;
    while (i < a_lire) {
        const std::int64_t n = std::min<std::int64_t>(kBlocSections, a_lire - i);
        const qint64 attendu = n * Tsection::kSize;
        qint64 lu = 0;
        // One read may return fewer bytes than asked, so reads are repeated until the block is
        // full or one gives nothing.
        while (lu < attendu) {
            const qint64 r = f.read(reinterpret_cast<char*>(bloc.data()) + lu, attendu - lu);
            if (r <= 0) break;
            lu += r;
        }
        const std::int64_t entiers = lu / Tsection::kSize;
        for (std::int64_t j = 0; j < entiers; ++j)
            ev.section(bloc.data() + j * Tsection::kSize, noeuds[static_cast<size_t>(i + j)]);
        i += entiers;
        if (jauge && i > 0) jauge(noeuds[static_cast<size_t>(i - 1)].numero_enregistrement, nb);
        // A read that stops short (the file failed or shrank under us) leaves
        // the totals incomplete: the query has failed.
        if (entiers < n) {
            msg::error(QStringLiteral("Erreur de lecture du fichier ") + QDir::toNativeSeparators(f.fileName()));
            return false;
        }
    }
    f.close();

    if (q.mode == 0 && q.unite == 2)
        for (double& t : totaux.classes) t *= 1000.0;
    // Stops before kTotalFiltre, which would count the same sections a second time.
    for (int k = 0; k < kTotalFiltre; ++k) totaux.general += totaux.classes[k];
    return true;
}

bool lit_fichier(const Jauge& jauge) {
    palette = palette_sauvee;
    TotauxRequete t;
    const bool ok = evalue_requete(requete_courante(), liste_noeuds_sections, t, jauge);
    // Copied even after a failure, so that the totals of the previous query do not stay on show.
    totaux_classes = t.classes;
    total_general = t.general;
    return ok;
}
