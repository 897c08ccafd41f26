/*
 * Creates, renames, deletes and splits a sheet of road sections, and edits its PR values through a
 * text grid. Most of the work is done on a shared buffer, feuille_sections with its count
 * nb_sections, which the caller must have loaded. Renaming and splitting copy the buffer, change
 * it, save it with SAUVEGARDE, then put the trace files in place; a refused save puts the copy
 * back. The grid is filled from the buffer, adjusted as text, then checked and written back to the
 * buffer without touching a file.
 */
#include "core/u_operations_feuille.h"

#include "platform/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <climits>

#include "core/u_feuilles.h"
#include "core/u_fichier_sections.h"
#include "core/u_nom_voie.h"
#include "core/u_sauvegarde.h"
#include "core/u_traces_feuille.h"
#include "core/variables.h"
#include "platform/cp1252.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "platform/paths.h"

namespace {

// Goes through text so that the float stands for a three-decimal figure: 1.29999995 becomes
// "1.300" and then 1.3f.
float arrondi3(double km) {
    double v = 0;
    num::parseDouble(num::fixed(km, 3), v);
    return static_cast<float>(v);
}

// Sections are numbered from 1 to nb_sections; slot 0 is not a section. No range test is made
// here.
Tsection& R(int i) { return feuille_sections[static_cast<size_t>(i)]; }

QString voie_de(const Tsection& s) { return cp1252::decode(s.voie.view()); }
QString numero_de(const Tsection& s) { return cp1252::decode(s.numero_feuille.view()); }

} // namespace

// Builds 30 sections end to end. From 12 km with a non-zero abscissa, each is 1 km long and the
// sheet ends at 42 km; with abscissa 0 the first is a point of zero length and the sheet ends at
// 41 km.
std::vector<Tsection> construit_nouvelle_feuille(const std::string& voie, const std::string& numero, int situation,
                                                 std::uint8_t sens, std::int16_t pr, std::int16_t abscisse,
                                                 double pk_debut_km) {
    std::vector<Tsection> f;
    for (int i = 1; i <= 30; ++i) {
        Tsection s = Tsection::nouvelle();
        s.voie.assign(voie);
        s.numero_feuille.assign(numero);
        s.set_code(1, static_cast<char>('1' + situation));
        s.sens = sens;
        s.pr = pr;
        s.abscisse_pr = abscisse;
        s.marque_creation = 1;
        s.pk_debut = i == 1 ? static_cast<float>(pk_debut_km) : f.back().pk_fin;
        const bool point = i == 1 && abscisse == 0;
        s.point_pr = point ? 1 : 0;
        s.pk_fin = point ? s.pk_debut : s.pk_debut + 1.0f;
        s.longueur = static_cast<double>(s.pk_fin) - static_cast<double>(s.pk_debut);
        f.push_back(s);
    }
    // Rounded once the chain is complete: neighbours share the same float, so both sides round
    // alike and still meet. longueur keeps the value computed before rounding.
    for (Tsection& s : f) {
        s.pk_debut = arrondi3(s.pk_debut);
        s.pk_fin = arrondi3(s.pk_fin);
    }
    return f;
}

QString refus_nouvelle_feuille(std::uint8_t sens, std::int16_t pr) {
    if (sens == 1 && pr == 0) return QStringLiteral("Choix du PR 0 pour le début, interdit dans le sens moins");
    return {};
}

void arrondit_pk_tampon() {
    for (int i = 1; i <= nb_sections; ++i) {
        R(i).pk_debut = arrondi3(R(i).pk_debut);
        R(i).pk_fin = arrondi3(R(i).pk_fin);
    }
}

// Returns the section found for the cut, which after a split is the first half, or -1 for an empty
// sheet, a cut past the end or a full buffer. A cut on a section's bound changes nothing.
int coupe_tampon(double cut) {
    if (nb_sections < 1) return -1;
    // Found and split in whole metres: a cut typed at a section's end (1.3 km)
    // lies a hair past its stored end (1.29999995 km) and splits nothing.
    const std::int64_t m = metres_pk(cut);
    // Stops at the first section that ends at or past the cut. With ends at 1000, 2000 and 3000 m,
    // a cut at 2.0 km gives section 2 unsplit, and 2.4 km gives section 3 with d = 0.4.
    int i = 1;
    while (i <= nb_sections && metres_pk(R(i).pk_fin) < m) ++i;
    if (i > nb_sections) {
        msg::error(QStringLiteral("Point de coupure hors limites"));
        return -1;
    }
    const double d = cut - static_cast<double>(R(i).pk_debut);
    if (m == metres_pk(R(i).pk_fin) || m == metres_pk(R(i).pk_debut)) return i;
    if (nb_sections + 1 > kCapaciteFeuille) {
        msg::error(QStringLiteral("Feuille de %1 sections : la couper dépasserait la place de %2 sections").arg(nb_sections).arg(kCapaciteFeuille));
        return -1;
    }
    // Moves from the last section back, since going forwards would overwrite records not yet
    // moved. The copy at j = i makes the second half a twin of the first, so it keeps the original
    // end and the fields not set below.
    for (int j = nb_sections; j >= i; --j) R(j + 1) = R(j);
    ++nb_sections;
    Tsection& a = R(i);
    Tsection& b = R(i + 1);
    const double L = a.longueur;
    // Linear in distance: x from 1000 to 3000 over 2 km, cut at 0.5 km, gives 1500. L and d must
    // be the lengths before the cut is stored.
    auto interpole = [&](std::int32_t debut, std::int32_t fin) {
        return static_cast<std::int32_t>(num::Round((fin - debut) / L * d) + debut);
    };
    a.pk_fin = static_cast<float>(static_cast<double>(a.pk_debut) + d);
    a.longueur = d;
    a.x_fin = interpole(a.x_debut, b.x_fin);
    a.y_fin = interpole(a.y_debut, b.y_fin);
    a.z_fin = interpole(a.z_debut, b.z_fin);
    b.x_debut = a.x_fin;
    b.y_debut = a.y_fin;
    b.z_debut = a.z_fin;
    b.pk_debut = a.pk_fin;
    b.longueur = L - d;
    b.pr = a.pr;
    // With abscissa 800 and a cut 400 m into the section, the second half starts at 1200, or at
    // 400 when sens is 1. Section 1 gives the direction for the whole sheet.
    const auto pas = num::Round(d * 1000.0);
    b.abscisse_pr = static_cast<std::int16_t>(R(1).sens == 1 ? a.abscisse_pr - pas : a.abscisse_pr + pas);
    return i;
}

namespace {

// The sheet buffer as it stands, put back when an operation is refused so
// that the loaded sheet is still the one in the file.
class TamponGarde {
public:
    // Takes slot 0 as well, so the copy keeps the buffer's numbering. It must be built before the
    // first change to the buffer.
    TamponGarde() : nb_(nb_sections), copie_(feuille_sections.begin(), feuille_sections.begin() + nb_sections + 1) {}
    std::vector<Tsection> feuille() const { return {copie_.begin() + 1, copie_.end()}; }
    void remet() const {
        std::copy(copie_.begin(), copie_.end(), feuille_sections.begin());
        nb_sections = nb_;
    }

private:
    std::int32_t nb_;
    std::vector<Tsection> copie_;
};

// A trace file as it was before an operation wrote to it: put back whole,
// or removed when it did not exist.
class TraceGardee {
public:
    explicit TraceGardee(const QString& chemin) : chemin_(chemin), existait_(QFileInfo::exists(chemin)) {
        if (!existait_) return;
        QFile f(chemin);
        lisible_ = f.open(QIODevice::ReadOnly);
        if (lisible_) octets_ = f.readAll();
        lisible_ = lisible_ && f.error() == QFileDevice::NoError;
    }
    // False when the file exists but could not be read: it may not be touched.
    bool lisible() const { return !existait_ || lisible_; }
    // Call this only when lisible() is true: for an unreadable file octets_ may be empty or
    // partial and would replace the real content.
    void remet() const {
        if (!existait_) {
            QFile::remove(chemin_);
            return;
        }
        wholefile::write(chemin_, octets_);
    }

private:
    QString chemin_;
    bool existait_ = false;
    bool lisible_ = false;
    QByteArray octets_;
};


} // namespace

bool renomme_feuille(const QString& nouvelle_voie, const std::string& nouveau_numero, int situation, double debut,
                     const QString& chemin, bool capture_gps, const OptionsSauvegarde& base) {
    (void)capture_gps;
    // The records hold 10 bytes of name: a longer one is refused rather than
    // cut, and the trace is named after the name as the records hold it.
    if (const QString refus = refus_longueur_voie(nouvelle_voie); !refus.isEmpty()) {
        msg::error(refus);
        return false;
    }
    const std::string voie = nom_voie_enregistre(nouvelle_voie);
    const TamponGarde charge;
    const Tsection ancien = R(1);
    const QString ancienne_trace = chemin_trace(chemin, voie_de(ancien), numero_de(ancien));
    const QString nouvelle_trace = chemin_trace(chemin, cp1252::decode(voie), QString::fromStdString(nouveau_numero));
    // The shifted trace is written aside and takes its name only once the
    // renamed sheet is in sections.dat; the old trace stays until then.
    const QString trace_en_attente =
        chemin_trace(chemin, cp1252::decode(voie), QString::fromStdString(nouveau_numero), QStringLiteral("gpn"));
    const bool avec_trace = QFileInfo::exists(ancienne_trace) && base.traces;
    if (avec_trace) {
        QFile::remove(trace_en_attente);
        if (!base.traces->decale(ancienne_trace, trace_en_attente, debut)) {
            QFile::remove(trace_en_attente);
            msg::error(QStringLiteral("Trace GPS ") + paths::native(ancienne_trace) + QStringLiteral(" non déplacée : feuille non renommée"));
            return false;
        }
    }
    // Lengths are kept and positions chained from the new start: 5.0 with lengths 1.0 and 0.5
    // gives 5.0 to 6.0, then 6.0 to 6.5.
    for (int i = 1; i <= nb_sections; ++i) {
        Tsection& s = R(i);
        s.pk_debut = i == 1 ? static_cast<float>(debut) : R(i - 1).pk_fin;
        s.pk_fin = static_cast<float>(static_cast<double>(s.pk_debut) + s.longueur);
        s.voie.assign(voie);
        s.numero_feuille.assign(nouveau_numero);
        s.set_code(1, static_cast<char>('1' + situation));
    }
    OptionsSauvegarde o = base;
    o.chemin_sections = chemin;
    o.feuille_remplacee = charge.feuille();
    if (!SAUVEGARDE(QStringLiteral("Renommer"), o)) {
        charge.remet();
        if (avec_trace) QFile::remove(trace_en_attente);
        return false;
    }
    if (avec_trace) {
        // The sheet is already saved, so a failure here is reported but the rename still counts as
        // done. The paths are compared because a change of start alone keeps the trace's name, and
        // removing the old file would then delete the new one.
        if (!remplace_trace(trace_en_attente, nouvelle_trace))
            msg::error(QStringLiteral("Trace GPS ") + paths::native(trace_en_attente) + QStringLiteral(" non renommée en ") +
                       paths::native(nouvelle_trace));
        else if (QFileInfo(ancienne_trace).absoluteFilePath() != QFileInfo(nouvelle_trace).absoluteFilePath())
            QFile::remove(ancienne_trace);
    }
    return true;
}

bool efface_feuille(const QString& chemin, const OptionsSauvegarde& base) {
    // The trace goes only once the sheet is out of sections.dat.
    OptionsSauvegarde o = base;
    o.chemin_sections = chemin;
    if (!SAUVEGARDE(QStringLiteral("Effacer"), o)) return false;
    // The path is built from R(1) after the save, so it relies on the buffer still holding the
    // sheet's first record at that point.
    QFile::remove(chemin_trace(chemin, voie_de(R(1)), numero_de(R(1))));
    return true;
}

bool coupe_feuille_en_deux(double cut, const std::string& nouveau_numero, const QString& chemin,
                           const OptionsSauvegarde& base) {
    if (nouveau_numero.empty()) return false;
    const TamponGarde charge;
    const int fin_premiere = coupe_tampon(cut);
    // A result equal to nb_sections leaves nothing for a second sheet. A cut inside section 3 of 5
    // makes six sections and returns 3: 1 to 3 stay, 4 to 6 take the new number.
    if (fin_premiere < 1 || fin_premiere >= nb_sections) {
        charge.remet();
        return false;
    }
    const QString voie = voie_de(R(1)), numero = numero_de(R(1));
    const QString gps = chemin_trace(chemin, voie, numero);
    const QString gpk = chemin_trace(chemin, voie, numero, QStringLiteral("gpk"));
    const QString nouvelle = chemin_trace(chemin, voie, QString::fromStdString(nouveau_numero));
    const TraceGardee ancienne_seconde(nouvelle);
    bool trace_coupee = false;
    // The order of the && below matters: when the file at the new path exists but cannot be read,
    // coupe is not called and that file stays untouched.
    if (base.traces) {
        // The first part waits in the .gpk and replaces the old trace only
        // once both sheets are in sections.dat.
        trace_coupee = ancienne_seconde.lisible() && base.traces->coupe(gps, gpk, nouvelle, cut, R(fin_premiere + 1));
        // A trace that cannot be cut does not stop the split: its output is undone, the user is
        // told, and the sheet is still saved in two.
        if (!trace_coupee) {
            QFile::remove(gpk);
            if (ancienne_seconde.lisible()) ancienne_seconde.remet();
            msg::error(QStringLiteral("Trace GPS ") + paths::native(gps) + QStringLiteral(" non coupée"));
        }
    }
    for (int i = fin_premiere + 1; i <= nb_sections; ++i) R(i).numero_feuille.assign(nouveau_numero);
    // One save writes both sheets where the old one was: the second follows
    // the first in the buffer, as it follows it along the road.
    OptionsSauvegarde o = base;
    o.chemin_sections = chemin;
    if (!SAUVEGARDE(QStringLiteral("Couper en deux"), o)) {
        charge.remet();
        if (trace_coupee) {
            QFile::remove(gpk);
            ancienne_seconde.remet();
        }
        return false;
    }
    if (trace_coupee && !remplace_trace(gpk, gps))
        msg::error(QStringLiteral("Trace GPS ") + paths::native(gpk) + QStringLiteral(" non renommée en ") + paths::native(gps));
    return true;
}

// ---- PR grid -------------------------------------------------------------------

namespace {
// From 300 with length 200, the end is 100 when sens is 1 and 500 otherwise.
std::int64_t fin_abscisse(std::int64_t debut, std::int64_t longueur, std::uint8_t sens) {
    return sens == 1 ? debut - longueur : debut + longueur;
}
} // namespace

GrillePR remplit_grille_pr() {
    GrillePR g;
    // The titles take row 0, so grid row r stands for section r; the functions below rely on that
    // match.
    g.push_back({QStringLiteral("PR Déb"), QStringLiteral("Abs Déb"), QStringLiteral("Abs Fin"), QStringLiteral("Longueur")});
    for (int i = 1; i <= nb_sections; ++i) {
        const Tsection& s = R(i);
        const std::int64_t l = num::Round(s.longueur * 1000.0);
        g.push_back({QString::number(s.pr), QString::number(s.abscisse_pr), QString::number(fin_abscisse(s.abscisse_pr, l, s.sens)),
                     QString::number(l)});
    }
    return g;
}

// The start abscissa can be typed on the first section only, as propage_abscisse derives later
// ones; ends and lengths cannot be typed.
bool cellule_pr_modifiable(int colonne, int ligne) {
    if (ligne < 1) return false;
    return colonne == 0 || (colonne == 1 && ligne == 1);
}

// Recomputes the rows below ligne. When sens is not 1, a row at 100 with length 300, followed by
// one of length 200 with the same PR, puts the second at 400 to 600 and the end of the first at
// 400.
void propage_abscisse(GrillePR& g, int ligne, std::uint8_t sens) {
    if (ligne < 1 || ligne >= static_cast<int>(g.size()) || g[static_cast<size_t>(ligne)][1].isEmpty()) return;
    for (size_t r = static_cast<size_t>(ligne) + 1; r < g.size(); ++r) {
        // A row with another PR keeps its own start, and the loop goes on, so rows sharing that PR
        // are then computed from it.
        if (g[r][0] != g[r - 1][0]) continue;
        // A cell that is not a whole number stops the propagation; the save refuses it.
        const auto abscisse = entier_saisi(g[r - 1][1], kEntierSaisiPrMin, kEntierSaisiPrMax);
        const auto longueur_prec = entier_saisi(g[r - 1][3], INT32_MIN, INT32_MAX);
        const auto longueur = entier_saisi(g[r][3], INT32_MIN, INT32_MAX);
        if (!abscisse || !longueur_prec || !longueur) return;
        const std::int64_t debut = fin_abscisse(*abscisse, *longueur_prec, sens);
        g[r][1] = QString::number(debut);
        g[r][2] = QString::number(fin_abscisse(debut, *longueur, sens));
        g[r - 1][2] = g[r][1];
    }
}

// Copies a typed PR down the rows that shared the old one. The buffer tells which they are, as the
// grid already shows the new text: with stored PRs 12, 12, 12, 13 and non-zero abscissas, typing
// 14 on row 1 changes rows 2 and 3.
void propage_pr(GrillePR& g, int ligne) {
    if (ligne < 1 || ligne >= static_cast<int>(g.size()) || g[static_cast<size_t>(ligne)][0].isEmpty()) return;
    for (size_t r = static_cast<size_t>(ligne) + 1; r < g.size() && static_cast<int>(r) <= nb_sections; ++r) {
        // A section at abscissa 0 starts a new run even under the same PR number, so the copy ends
        // there.
        if (R(static_cast<int>(r)).abscisse_pr == 0) break;
        if (R(static_cast<int>(r)).pr != R(static_cast<int>(r) - 1).pr) continue;
        const auto pr = entier_saisi(g[r - 1][0], kEntierSaisiPrMin, kEntierSaisiPrMax);
        if (!pr) return; // the save refuses it
        g[r][0] = QString::number(*pr);
    }
}

bool ecrit_grille_pr(const GrillePR& g) {
    // The rows are all read here first and the buffer is changed only when they are valid, so a
    // refusal leaves the sheet as it was.
    std::vector<std::pair<std::int16_t, std::int16_t>> valeurs;
    for (size_t r = 1; r < g.size() && static_cast<int>(r) <= nb_sections; ++r) {
        std::int64_t pr = 0, abs = 0;
        for (int c = 0; c < 2; ++c) {
            std::int64_t& v = c == 0 ? pr : abs;
            QString refus;
            const auto lu = entier_saisi(g[r][static_cast<size_t>(c)], kEntierSaisiPrMin, kEntierSaisiPrMax, &refus);
            if (!lu) {
                msg::error(refus + QStringLiteral(" (ligne %1) : rien n'est enregistré").arg(r));
                return false;
            }
            v = *lu;
        }
        valeurs.emplace_back(static_cast<std::int16_t>(pr), static_cast<std::int16_t>(abs));
    }
    for (size_t k = 0; k < valeurs.size(); ++k) {
        R(static_cast<int>(k) + 1).pr = valeurs[k].first;
        R(static_cast<int>(k) + 1).abscisse_pr = valeurs[k].second;
    }
    if (nb_sections >= 1) {
        // Keeps the rule of construit_nouvelle_feuille, where the first section is a point when
        // its abscissa is 0: changing 0 to 50 clears the mark, and typing 0 sets it.
        Tsection& p = R(1);
        if (p.point_pr == 1 && p.abscisse_pr != 0) p.point_pr = 0;
        else if (p.point_pr == 0 && p.abscisse_pr == 0) p.point_pr = 1;
    }
    return true;
}
