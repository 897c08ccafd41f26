/*
 * Turns a sheet's records into an editable table of PR rows, checks the table, and rebuilds the
 * records from it. bornes_feuille and lignes_de_feuille read the sheet, verifie_valeurs must
 * accept the rows, and reconstruit_feuille then works on a copy: it strips the old PR points,
 * places the new ones row by row, and tidies up short sections. The lengths before and after go
 * out as texts for the closing messages. MemoireTable keeps a copied table and tells whether it
 * matches another.
 */
#include "core/u_table_pr.h"

#include <algorithm>
#include <limits>

#include "core/u_feuilles.h"
#include "core/variables.h"
#include "platform/numbers.h"

namespace {

// Positions are compared through this rounding: 1.29999995 km gives 1300, the same metre as a
// typed 1300.
std::int32_t metres(float km) { return num::Clamp32(metres_pk(km)); }

// No length at the metre the PKs are kept to: a record cut where a section
// already ended (1.29999995 to 1.29999995 km, 0.00000005 km long) is one.
bool sans_longueur(const Tsection& s) { return s.longueur == 0 || metres(s.pk_debut) == metres(s.pk_fin); }

bool de_la_feuille(const Tsection& s, const Tsection& premier) {
    return s.voie == premier.voie && s.numero_feuille == premier.numero_feuille;
}

// Only the first five class characters count; sections that differ in a later one are still
// merged.
bool memes_classes(const Tsection& a, const Tsection& b) {
    for (int k = 1; k <= 5; ++k)
        if (a.code(k) != b.code(k)) return false;
    return true;
}

QString longueur_texte(double km) { return num::grouped(km, 3); }

// Measured from the first start to the last end, not by adding up the sections: a gap between
// records does not show, but losing the last section does.
double longueur_feuille(const std::vector<Tsection>& f) {
    if (f.empty()) return 0;
    return static_cast<double>(f.back().pk_fin) - static_cast<double>(f.front().pk_debut);
}

} // namespace

BornesFeuille bornes_feuille(const std::vector<Tsection>& f) {
    BornesFeuille b;
    if (f.empty()) return b;
    b.abscisse_debut_feuille = metres(f.front().pk_debut);
    b.abscisse_fin_feuille = metres(f.back().pk_fin);
    b.debut_est_pr = f.front().point_pr == 1;
    b.fin_est_pr = f.back().point_pr == 1;
    return b;
}

std::vector<LignePr> lignes_de_feuille(const std::vector<Tsection>& f) {
    std::vector<LignePr> l;
    for (const Tsection& s : f)
        if (s.point_pr == 1) l.push_back({QString::number(s.pr), QString::number(num::Round(static_cast<double>(s.pk_debut) * 1000.0))});
    return l;
}

FautePr verifie_valeurs(std::vector<LignePr>& lignes, const BornesFeuille& b) {
    FautePr f;
    if (lignes.empty()) return f;
    // These cells are overwritten whatever was typed, before any check. With a single row and both
    // flags set, the sheet's end wins.
    if (b.debut_est_pr) lignes.front().metres = QString::number(b.abscisse_debut_feuille);
    if (b.fin_est_pr) lignes.back().metres = QString::number(b.abscisse_fin_feuille);
    // The PR column is checked to its end before the metres, so a bad PR in the last row is
    // reported ahead of a bad position in the first.
    for (int c = 0; c < 2; ++c)
        for (size_t r = 0; r < lignes.size(); ++r) {
            const QString& t = c == 0 ? lignes[r].pr : lignes[r].metres;
            const auto v = c == 0 ? entier_saisi(t, kEntierSaisiPrMin, kEntierSaisiPrMax)
                                  : entier_saisi(t, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
            if (!v) return {static_cast<int>(r), c, QStringLiteral("Erreur de saisie ") + t};
            if (c == 1 && (*v < b.abscisse_debut_feuille || *v > b.abscisse_fin_feuille))
                return {static_cast<int>(r), c, QStringLiteral("Vous sortez des limites abscisses de la feuille")};
        }
    // The rows are the PRs in their order along the sheet: a position that
    // does not rise would renumber the sections between them backwards.
    auto position = [&](size_t r) {
        // The loop above has already accepted these texts, so the fallback 0 does not come into
        // play.
        return entier_saisi(lignes[r].metres, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max())
            .value_or(0);
    };
    for (size_t r = 1; r < lignes.size(); ++r) {
        const std::int64_t avant = position(r - 1), ici = position(r);
        // Equal positions are refused too: 1200 followed by 1200 is a fault on the second row.
        if (ici <= avant)
            return {static_cast<int>(r), 1,
                    QStringLiteral("Ligne %1 : l'abscisse cumulée %2 ne dépasse pas celle de la ligne %3 (%4).\r"
                                   "Les abscisses doivent croître d'une ligne à la suivante.")
                        .arg(r + 1)
                        .arg(ici)
                        .arg(r)
                        .arg(avant)};
    }
    return f;
}

// The rows must have passed verifie_valeurs. On a refusal the sections returned are empty and the
// sheet passed in is untouched; an empty sheet gives an empty result without a refusal.
ReconstructionPr reconstruit_feuille(const std::vector<Tsection>& feuille, const std::vector<LignePr>& lignes) {
    ReconstructionPr r;
    if (feuille.empty()) return r;
    std::vector<Tsection> t;
    t.reserve(feuille.size() + 2 * lignes.size());
    for (const Tsection& s : feuille) t.push_back(s.copie_champs());
    const double avant = longueur_feuille(t);
    // Held by value because the first record of t may be erased below, while the sheet's name and
    // direction are still needed.
    const Tsection tete = t.front();
    const std::uint8_t sens = tete.sens;

    // Old PR points and zero-length records out, five passes.
    for (int passe = 0; passe < 5; ++passe) {
        const size_t fin_passe = t.size();
        for (size_t i = 0; i < fin_passe; ++i) {
            if (i >= t.size()) break;
            // A removal slides the next record into slot i, where this pass does not test it; a
            // later pass does. Each pass halves a run of such records, so five clear up to 31 in a
            // row: 15, 7, 3, 1, 0 remain.
            if (de_la_feuille(t[i], tete) && (sans_longueur(t[i]) || t[i].point_pr == 1)) t.erase(t.begin() + static_cast<std::ptrdiff_t>(i));
            // The record that slid in loses its PR mark untested, but a PR point without length is
            // still caught by sans_longueur in the next pass. The bound matters when the last
            // record was just erased.
            if (i < t.size()) t[i].point_pr = 0;
        }
    }

    // A cut and a PR point at each row.
    for (const LignePr& l : lignes) {
        const std::int64_t P = l.pr.trimmed().toLongLong();
        const std::int64_t M = l.metres.trimmed().toLongLong();
        size_t i = 0;
        while (i < t.size() && !(metres(t[i].pk_debut) <= M && M <= metres(t[i].pk_fin))) ++i;
        // A row that falls in a gap between records places no PR.
        if (i == t.size()) continue;
        // Room is asked for the worst case, a cut and a PR point, even if the row turns out to
        // need only the point.
        if (t.size() + 2 > static_cast<size_t>(kCapaciteFeuille)) {
            r.refus = QStringLiteral("La feuille dépasserait %1 sections : table des PR non appliquée").arg(kCapaciteFeuille);
            return r;
        }
        // A row on the joint of two records cuts nothing: the PR starts the
        // record after the joint. Cutting there would leave an ordinary record
        // of no length beside the PR point.
        size_t k = i + 1;
        bool coupe = false;
        // k is the record that the PR starts. With sections 1000-1200 and 1200-1500, a row at 1200
        // finds the first one and sets k to the second.
        if (M == metres(t[i].pk_fin) && i + 1 < t.size() && de_la_feuille(t[i + 1], tete)) {
            t[k].abscisse_pr = 0;
        } else if (M == metres(t[i].pk_debut) && i > 0) {
            // Reached only after a gap: had the previous record ended at this metre, the search
            // would have stopped on it.
            k = i;
            t[k].abscisse_pr = 0;
        } else {
            // A row on the sheet's last end also comes here. Its right part has no length and is
            // dropped by the final passes, which leaves the PR point last.
            coupe = true;
            // Record i becomes the left part and its copy the right one. The references are taken
            // after the insertion, which shifts the records. b0 and b are the same record, so its
            // original end and length must be read before b is changed.
            t.insert(t.begin() + static_cast<std::ptrdiff_t>(i) + 1, t[i]);
            Tsection& a = t[i];
            const Tsection& b0 = t[i + 1];
            const double L = b0.longueur;
            // A row on the sheet's first start or last end takes that PK as it
            // is held, so that the part it leaves has no length at all rather
            // than a hair.
            if (M != metres(a.pk_fin))
                a.pk_fin = M == metres(a.pk_debut) ? a.pk_debut : static_cast<float>(static_cast<double>(M) / 1000.0);
            a.longueur = static_cast<double>(a.pk_fin) - static_cast<double>(a.pk_debut);
            if (L > 0) {
                // The cut point is interpolated along the section: x from 100 to 300 over 0.2 km,
                // cut after 0.05 km, gives 200 / 0.2 * 0.05 + 100 = 150. The 64-bit difference
                // cannot overflow, and the test on L avoids dividing by zero.
                a.x_fin = num::Round32(static_cast<double>(static_cast<std::int64_t>(b0.x_fin) - a.x_debut) / L * a.longueur) + a.x_debut;
                a.y_fin = num::Round32(static_cast<double>(static_cast<std::int64_t>(b0.y_fin) - a.y_debut) / L * a.longueur) + a.y_debut;
                a.z_fin = num::Round32(static_cast<double>(static_cast<std::int64_t>(b0.z_fin) - a.z_debut) / L * a.longueur) + a.z_debut;
            }
            Tsection& b = t[i + 1];
            b.abscisse_pr = 0;
            b.pk_debut = a.pk_fin;
            b.longueur = static_cast<double>(b.pk_fin) - static_cast<double>(b.pk_debut);
            b.x_debut = a.x_fin;
            b.y_debut = a.y_fin;
            b.z_debut = a.z_fin;
        }
        // Renumbers to the end of the sheet; the next rows overwrite their own tail. k is at least
        // 1 in each case above, so t[j - 1] exists.
        for (size_t j = k; j < t.size(); ++j) {
            t[j].pr = static_cast<std::int16_t>(P);
            if (t[j].pr == t[j - 1].pr) {
                const std::int64_t pas = num::Round(t[j - 1].longueur * 1000.0);
                // Within one PR the abscissa runs on by the previous length: sections of 150 m and
                // 80 m after a PR at 0 give 150 then 230, or -150 then -230 when sens is not 0.
                const std::int64_t abs = sens == 0 ? t[j - 1].abscisse_pr + pas : t[j - 1].abscisse_pr - pas;
                // Tested before the cast, which would otherwise wrap the value into the 16-bit
                // field.
                if (abs < std::numeric_limits<std::int16_t>::min() || abs > std::numeric_limits<std::int16_t>::max()) {
                    r.refus = QStringLiteral("Abscisse %1 hors limites (-32768 à 32767) après le PR %2 : table des PR non appliquée")
                                  .arg(abs)
                                  .arg(P);
                    return r;
                }
                t[j].abscisse_pr = static_cast<std::int16_t>(abs);
            }
        }
        if (!coupe || i > 0 || metres(t[0].pk_fin) > metres(t[0].pk_debut)) {
            // A PR point before the record the PR starts; also inside the
            // first record, so that no PR point spans a distance.
            Tsection pr = t[k];
            // The point keeps the start, PR number, abscissa and classes of the record it
            // precedes, and only its extent is collapsed.
            pr.pk_fin = pr.pk_debut;
            pr.longueur = 0;
            pr.x_fin = pr.x_debut;
            pr.y_fin = pr.y_debut;
            pr.z_fin = pr.z_debut;
            pr.point_pr = 1;
            t.insert(t.begin() + static_cast<std::ptrdiff_t>(k), pr);
        } else {
            // The row lies on the sheet's very start, so the left part of the cut is already
            // without length and serves as the PR point itself; the sheet grows by one record
            // instead of two.
            Tsection& p = t[0];
            p.pk_fin = p.pk_debut;
            p.longueur = 0;
            p.x_fin = t[1].x_debut;
            p.y_fin = t[1].y_debut;
            p.z_fin = t[1].z_debut;
            p.point_pr = 1;
        }
    }

    // Short neighbours of equal classes merged, five passes; a tiny last section dropped.
    for (int passe = 0; passe < 5; ++passe) {
        const size_t fin_passe = t.size();
        for (size_t i = 1; i < fin_passe; ++i) {
            if (i >= t.size()) break;
            Tsection& p = t[i - 1];
            const Tsection& s = t[i];
            // The limit is 25 m for the pair, and a PR point on either side blocks the merge.
            // Three sections of 8 m become 16 and 8 in one pass, then 24 in the next; a fourth
            // would stay apart.
            if (de_la_feuille(s, tete) && p.point_pr != 1 && s.point_pr != 1 && p.longueur + s.longueur < 0.025 && memes_classes(p, s)) {
                p.pk_fin = s.pk_fin;
                p.x_fin = s.x_fin;
                p.y_fin = s.y_fin;
                p.longueur = static_cast<double>(p.pk_fin) - static_cast<double>(p.pk_debut);
                t.erase(t.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        // Shorter than a metre, read to the millimetre: PKs are held in single
        // precision, and a last section of one metre may read 0.99993 m.
        if (t.size() > 1 && de_la_feuille(t.back(), tete) && t.back().point_pr != 1 && num::Round(t.back().longueur * 1e6) < 1000)
            t.pop_back();
    }

    // longueurs_egales compares these two texts, so a difference too small to be displayed counts
    // as none.
    r.longueur_avant = longueur_texte(avant);
    r.longueur_apres = longueur_texte(longueur_feuille(t));
    r.sections = std::move(t);
    return r;
}

QString message_difference(const ReconstructionPr& r) {
    return QStringLiteral("DIFFERENCE !!! Longueur feuille avant RECALCUL: ") + r.longueur_avant +
           QStringLiteral("\rLongueur feuille après RECALCUL: ") + r.longueur_apres + QStringLiteral("\r\rPas de sauvegarde !!!!");
}

QString question_sauvegarde(const ReconstructionPr& r) {
    return QStringLiteral("Longueur feuille avant RECALCUL: ") + r.longueur_avant + QStringLiteral("\rLongueur feuille après RECALCUL: ") +
           r.longueur_apres + QStringLiteral("\r\rSauvegarder ?");
}

// A refusal leaves the earlier copy in place. refus may be null, and is not touched on success.
bool MemoireTable::copie(const std::vector<LignePr>& lignes, QString* refus) {
    if (lignes.size() > static_cast<size_t>(kMaxiLignesMemoire)) {
        if (refus)
            *refus = QStringLiteral("Tableau de %1 lignes : la mémoire n'en contient que %2").arg(lignes.size()).arg(kMaxiLignesMemoire);
        return false;
    }
    lignes_ = lignes;
    return true;
}

// Only the row count and the first and last PR are compared, not the rows between. The PRs are
// compared as texts, so "012" does not match "12".
QString MemoireTable::refus_collage(const std::vector<LignePr>& g) const {
    if (g.size() != lignes_.size()) return QStringLiteral("Nombre de lignes différent entre mémoire et tableau");
    // The sizes are equal here, so this also guards front() and back() of the stored rows.
    if (g.empty()) return {};
    if (g.front().pr != lignes_.front().pr) return QStringLiteral("Ligne 1: Mauvais pr entre mémoire et tableau");
    if (g.back().pr != lignes_.back().pr)
        return QStringLiteral("Dernière Ligne : Mauvais pr entre mémoire ") + lignes_.back().pr + QStringLiteral(" et tableau ") + g.back().pr;
    return {};
}
