#include "outputs/u_exports.h"

#include "platform/whole_file.h"

#include <QDir>
#include <array>

#include "core/u_fonpro.h"
#include "core/u_libelles.h"
#include "core/variables.h"
#include "maps/u_carte_generale.h"
#include "maps/u_requete.h"
#include "maps/u_selection.h"
#include "maps/variables.h"
#include "platform/cp1252.h"
#include "platform/messages.h"
#include "platform/numbers.h"

namespace {

EntreesListing entrees_annee(const std::vector<Tnoeud_section>& noeuds, RecordFile& fichier,
                             bool pr_positifs_sens_moins, std::int64_t& refuses) {
    EntreesListing e;
    e.noeuds.reserve(noeuds.size());
    for (const auto& n : noeuds) e.noeuds.push_back({n.numero_enregistrement, n.couleur, n.surface});
    for (const auto& v : liste_noeuds_voies) e.voies.push_back({v.nom_voie, v.premier_enregistrement});
    for (const auto& p : liste_noeuds_pr)
        e.postes.push_back({p.numero_pr, p.sens, p.voie, p.numero_enregistrement, p.metres_cumules});
    e.nb_enregistrements = fichier.size();
    e.lit_enregistrement = [&fichier, &refuses](std::int32_t i, Tsection& s) {
        Tsection::Bytes b{};
        if (!fichier.seek(i) || fichier.read(b.data(), 1) != 1) return false;
        s = Tsection::decode(b.data());
        if (s.refuse_nombres_invalides() > 0) ++refuses;
        return true;
    };
    e.pr_positifs_sens_moins = pr_positifs_sens_moins;
    return e;
}

// The listing of the year with the query colours of `noeuds`.
ResultatListing tableau_annee(const std::vector<Tnoeud_section>& noeuds, bool pr_positifs_sens_moins,
                              const std::optional<ClasseExport>& classe, bool signale_vide) {
    // The listing reads through a file of its own; the sheet window keeps
    // its own open while its tools run.
    RecordFile fichier(Tsection::kSize);
    fichier.assign(chemin_sections());
    verifie_fichier_ferme(fichier, 516, "d_LISTIN");
    if (!fichier.resetReadOnly(Tsection::kSize)) {
        // A year without its sections file lists like an empty one.
        EntreesListing vide;
        if (signale_vide) msg::warning("Repertoire vide");
        return complete_tableau(vide);
    }
    std::int64_t refuses = 0;
    EntreesListing e = entrees_annee(noeuds, fichier, pr_positifs_sens_moins, refuses);
    e.classe_export = classe;
    ResultatListing r = complete_tableau(e);
    fichier.close();
    if (r.repertoire_vide && signale_vide) msg::warning("Repertoire vide");
    if (refuses > 0 && signale_vide)
        msg::warning(message_nombres_refuses(refuses, QDir::toNativeSeparators(fichier.path())));
    return r;
}

} // namespace

ResultatListing complete_tableau_annee(bool pr_positifs_sens_moins, const std::optional<ClasseExport>& classe,
                                       bool signale_vide) {
    return tableau_annee(liste_noeuds_sections, pr_positifs_sens_moins, classe, signale_vide);
}

bool exporte_fichier_sectionne(const QString& chemin, const Progression& progression) {
    std::array<QString, 10> noms;
    for (int c = 0; c < 10; ++c) noms[c] = noms_caracteristiques[c];
    return exporte_sections(chemin_sections(), chemin, noms, progression);
}

bool exporte_fichier_par_classe(const QString& chemin, const Progression& progression) {
    wholefile::Writer f(chemin);
    if (!f.isOpen()) return false;
    auto ecrit = [&f](const std::string& t) { return f.write(t.data(), static_cast<qint64>(t.size())); };
    bool ok = ecrit(entete_export_classes());

    // The query every class is listed with, run on colours of its own: the
    // query on show, its totals and the query window's choices stay as the
    // user left them.
    Requete requete;
    requete.mode = 2;
    requete.filtre_situation = 0;
    requete.filtre_sens = 0;
    for (const QString& v : remplit_listbox_voies()) requete.voies.insert(cp1252::encode(v));
    std::vector<Tnoeud_section> noeuds = liste_noeuds_sections;
    TotauxRequete totaux;

    const QStringList lignes = mise_a_jour_liste(1, 9);
    const int c = static_cast<int>(lignes.size());
    for (int r = 0; ok && r < c; ++r) {
        if (progression) progression(num::fixed(c > 1 ? static_cast<double>(r) / (c - 1) * 100.0 : 100.0, 0) + " %");
        // A blank row is a class without a label, or a characteristic
        // counted in units: there is nothing to list for it.
        if (lignes[r].isEmpty()) continue;
        requete.selection.fill(kFinSelection);
        requete.selection[0] = r;
        if (!evalue_requete(requete, noeuds, totaux)) {
            ok = false;
            break;
        }
        ClasseExport classe;
        classe.code_caracteristique = r / 4 + 1;
        classe.code_classe = r % 4 + 1;
        classe.nom_caracteristique = cp1252::encode(noms_caracteristiques[classe.code_caracteristique]);
        classe.libelle_classe = cp1252::encode(libelles_classes[classe.code_caracteristique][classe.code_classe]);
        const ResultatListing res = tableau_annee(noeuds, true, classe, false);
        for (const std::string& l : res.lignes_export) ok = ok && ecrit(l);
    }
    if (!ok) {
        f.cancel();
        return false;
    }
    return f.commit();
}
