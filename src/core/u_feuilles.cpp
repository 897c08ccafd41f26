/*
 * Lists, checks, loads and joins the sheets of a voie, a sheet being a run of consecutive records
 * with the same voie and sheet number. The text lines are data as well as display: numero_de_ligne
 * and bornes_de_ligne read back by column what ligne_feuille and ligne_projet write, and the
 * numbering and overlap checks rely on them. charge_feuille fills the shared feuille_sections,
 * from which note_feuille_chargee derives donnees_feuilles. Kilometre values are compared in whole
 * metres, because the stored ones are not exact.
 */
#include "core/u_feuilles.h"

#include "platform/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "core/u_fichier_sections.h"
#include "core/u_fonpro.h"
#include "core/u_sauvegarde.h"
#include "core/variables.h"
#include "platform/cp1252.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "platform/paths.h"

namespace {

QString texte(std::string_view octets) { return cp1252::decode(octets); }

QString signe(std::int64_t v) { return v >= 0 ? QStringLiteral("+") + QString::number(v) : QString::number(v); }

// Distance from the PR at the end of a section, in metres. With abscisse_pr 200 and a longueur of
// 0.150 km, sens 1 gives 50 and any other sens gives 350.
std::int64_t abscisse_fin(const Tsection& s) {
    const std::int64_t l = num::Round(s.longueur * 1000.0);
    return s.sens == 1 ? s.abscisse_pr - l : s.abscisse_pr + l;
}

// Size of a GPS trace point in the trace files.
constexpr qint64 kTaillePointTrace = 17;

} // namespace

// Pads to seven characters, so 12.5 gives " 12.500". The fixed width keeps both PKs in the columns
// bornes_de_ligne reads, which holds up to 999.999.
QString km7(double km) { return num::fixed(km, 3).rightJustified(7, ' '); }

// The layout is fixed: 12 characters, the two-digit number, 7 characters, the first PK, 3
// characters, the second PK. Changing any of these texts means changing the positions in
// numero_de_ligne and bornes_de_ligne.
QString ligne_feuille(std::string_view numero, const Tsection& debut, const Tsection& fin) {
    return QStringLiteral("Feuille N°: ") + texte(numero) + QStringLiteral(" - Km: ") + km7(debut.pk_debut) +
           QStringLiteral(" à ") + km7(fin.pk_fin) + QStringLiteral(" ( PR ") + QString::number(debut.pr) +
           signe(debut.abscisse_pr) + QStringLiteral(" à PR ") + QString::number(fin.pr) + signe(abscisse_fin(fin)) +
           QStringLiteral(" )");
}

QString ligne_projet(std::string_view numero, double debut_km, double fin_km, const QString& pr, std::int64_t inter_pr) {
    return QStringLiteral("Feuille N°: ") + texte(numero) + QStringLiteral(" - Km: ") + km7(debut_km) +
           QStringLiteral(" à ") + km7(fin_km) + QStringLiteral(" ( PR ") + pr + (inter_pr >= 0 ? "+" : "") +
           QString::number(inter_pr) + QStringLiteral(" à PR ?? )");
}

// The number sits right after the 12 characters of "Feuille N°: ". A line without two digits there
// gives -1, which prochain_numero ignores because its maximum starts at 0.
int numero_de_ligne(const QString& ligne) {
    if (ligne.size() < 14 || !ligne[12].isDigit() || !ligne[13].isDigit()) return -1;
    return ligne[12].digitValue() * 10 + ligne[13].digitValue();
}

// On false, debut_km may already have been written, so callers must not use either value.
bool bornes_de_ligne(const QString& ligne, double& debut_km, double& fin_km) {
    // Columns 22-28 and 32-38 (from 1) hold the two PKs with 3 decimals.
    auto lit = [&](int premier, double& km) {
        if (ligne.size() < premier + 7) return false;
        // Three characters of whole kilometres, the point skipped, then three decimals: " 12.500"
        // gives "12" and "500", read as 12500 metres. Going through an integer avoids depending on
        // a decimal parse.
        const QString entier = ligne.mid(premier - 1, 3).trimmed();
        const QString decimales = ligne.mid(premier + 3, 3);
        std::int64_t m = 0;
        if (!num::parseInt(entier + decimales, m)) return false;
        km = static_cast<double>(m) / 1000.0;
        return true;
    };
    return lit(22, debut_km) && lit(32, fin_km);
}

// One more than the highest number listed; gaps are not filled, so 01, 02 and 05 give "06". An
// empty first line counts as a voie with no sheet, and nullopt means the voie is full.
std::optional<std::string> prochain_numero(const QStringList& lignes) {
    int plus_haut = 0;
    if (!lignes.isEmpty() && !lignes.front().isEmpty())
        for (const QString& l : lignes) plus_haut = std::max(plus_haut, numero_de_ligne(l));
    if (plus_haut >= kMaxiFeuillesVoie) return std::nullopt;
    const int n = plus_haut + 1;
    return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
}

QString message_feuilles_pleines() {
    return QStringLiteral("La voie a déjà 99 feuilles : impossible d'en créer une de plus.");
}

// Reads from record indice until the voie changes, so indice must be the first record of the voie.
// A closed file, a negative index or a failed seek gives an empty list.
ListeVoie lit_le_fichier(RecordFile& fichier, std::string_view voie, std::int64_t indice) {
    ListeVoie liste;
    if (!fichier.isOpen() || indice < 0 || !fichier.seek(indice)) return liste;
    std::uint8_t tampon[Tsection::kSize];
    std::string numero = " ";
    Tsection debut_feuille, fin_feuille;
    while (fichier.read(tampon, 1) == 1) {
        const Tsection s = Tsection::decode(tampon);
        if (s.voie.view() != voie) break;
        if (liste.nb_enregistrements == 0) liste.premier = s;
        ++liste.nb_enregistrements;
        if (s.numero_feuille.view() != numero) {
            // A change of number closes the sheet before it, and the first record has none to
            // close. With records 01, 01, 02, the line of 01 is added at the third record and that
            // of 02 after the loop.
            if (liste.nb_enregistrements > 1) liste.lignes << ligne_feuille(numero, debut_feuille, fin_feuille);
            numero = std::string(s.numero_feuille.view());
            debut_feuille = s;
        }
        fin_feuille = s;
        liste.dernier = s;
    }
    if (liste.nb_enregistrements > 0) liste.lignes << ligne_feuille(numero, debut_feuille, fin_feuille);
    return liste;
}

bool VERIFIE_PK(const QStringList& lignes, int ligne_projet_index, float p1, float p2, const QString& voie) {
    bool resultat = true;
    // In whole metres: the listed sheets are read back in metres, the
    // project's ends are floats (2.3 km is 2.29999995), and a project that
    // starts where a sheet ends only touches it.
    const std::int64_t P1 = metres_pk(p1), P2 = metres_pk(p2);
    for (int i = 0; i < lignes.size(); ++i) {
        if (i == ligne_projet_index) continue;
        double s_km = 0, e_km = 0;
        if (!bornes_de_ligne(lignes[i], s_km, e_km)) continue;
        const std::int64_t S = metres_pk(s_km), E = metres_pk(e_km);
        // The three cases are a start inside the sheet, an end inside it, and a project covering
        // it. Against a sheet from 1000 to 2000, 2000-2300 and 500-1000 pass, while 1500-2300,
        // 500-1001 and 500-2500 cross.
        const bool croise = (P1 >= S && P1 < E) || (P2 > S && P2 <= E) || (P1 <= S && P2 > E);
        if (!croise) continue;
        resultat = false;
        const QString projet = ligne_projet_index >= 0 && ligne_projet_index < lignes.size() ? lignes[ligne_projet_index] : QString();
        // The loop goes on after a crossing, so each sheet in conflict gets its own message.
        msg::warning(QStringLiteral("IMPOSSIBLE - Croisement PROJET avec l'EXISTANT\rPROJET   \rVOIE: ") + voie + " " + projet +
                     "\r" + "EXISTANT " + "\r" + "VOIE: " + voie + " " + lignes[i]);
    }
    return resultat;
}

// A number outside min..max is refused with the same text as one that cannot be parsed. refus may
// be null and is left untouched on success.
std::optional<std::int64_t> entier_saisi(const QString& texte, std::int64_t min, std::int64_t max, QString* refus) {
    std::int64_t v = 0;
    if (num::parseInt(texte.trimmed(), v) && v >= min && v <= max) return v;
    if (refus) *refus = QStringLiteral("'") + texte + QStringLiteral("' n'est pas un nombre entier");
    return std::nullopt;
}

// An empty result means the name is accepted.
QString refus_nom_voie(const QString& nom) {
    const paths::NameCheck n = paths::checkName(nom);
    switch (n.fault) {
    case paths::NameFault::None: break;
    case paths::NameFault::Empty: return QStringLiteral("Nom de voie vide interdit");
    case paths::NameFault::Character:
        return QStringLiteral("Nom de voie: le caractère '") + n.character + QStringLiteral("' est interdit");
    case paths::NameFault::DotDot: return QStringLiteral("Nom de voie: la suite '..' est interdite");
    case paths::NameFault::Dot: return QStringLiteral("Nom de voie: le nom '.' est interdit");
    }
    // The name is stored in the code page of the data files.
    for (const QChar c : nom)
        if (!cp1252::canEncode(QString(c)))
            return QStringLiteral("Nom de voie: le caractère '") + c + QStringLiteral("' est interdit");
    return {};
}

// A new sheet starts where section d ends, on the same PR. A null d, when there is no earlier
// section, gives the default proposition.
Proposition proposition_automatique(const Tsection* d) {
    Proposition p;
    if (!d) return p;
    p.pk_metres = num::Round(static_cast<double>(d->pk_fin) * 1000.0);
    p.pr = d->pr;
    p.inter_pr = abscisse_fin(*d);
    return p;
}

bool coupure_dans_feuille(double coupure_km, const Tsection& premier, const Tsection& dernier) {
    const std::int64_t m = metres_pk(coupure_km);
    return m > metres_pk(premier.pk_debut) && m < metres_pk(dernier.pk_fin);
}

// indice is only where the search starts: records of other sheets are skipped until the first
// match, and reading stops at the first stranger after it. A negative indice searches from the
// start of the file.
bool charge_feuille(RecordFile& fichier, std::string_view voie, std::string_view numero, std::int64_t indice) {
    if (!fichier.isOpen() || !fichier.seek(std::max<std::int64_t>(0, indice))) return false;
    std::uint8_t tampon[Tsection::kSize];
    std::vector<Tsection> lus;
    bool trouvee = false;
    std::int64_t refuses = 0;
    while (fichier.read(tampon, 1) == 1) {
        Tsection s = Tsection::decode(tampon);
        const bool de_la_feuille = s.voie.view() == voie && s.numero_feuille.view() == numero;
        if (!de_la_feuille) {
            if (trouvee) break;
            continue;
        }
        trouvee = true;
        if (s.refuse_nombres_invalides() > 0) ++refuses;
        // Tested before the insertion, so a sheet of exactly kCapaciteFeuille sections still
        // loads. Reading into lus first means this refusal leaves the shared sheet as it was.
        if (lus.size() == static_cast<size_t>(kCapaciteFeuille)) {
            msg::error(QStringLiteral("Feuille de plus de %1 sections : chargement refusé").arg(kCapaciteFeuille));
            return false;
        }
        lus.push_back(s);
    }
    if (lus.empty()) return false;
    if (!alloue_feuille_sections(static_cast<std::int32_t>(lus.size()))) return false;
    if (refuses > 0) msg::warning(message_nombres_refuses(refuses, QDir::toNativeSeparators(fichier.path())));
    // Sections are numbered from 1, hence the offset. The copy must come before
    // note_feuille_chargee, which reads the first and last sections.
    std::copy(lus.begin(), lus.end(), feuille_sections.begin() + 1);
    note_feuille_chargee();
    return true;
}

// donnees_feuilles holds copies, not references, so it does not follow later edits of
// feuille_sections until this is called again. Nothing changes when no sheet is loaded.
void note_feuille_chargee() {
    if (!feuille_chargee || nb_sections < 1) return;
    const Tsection& premier = feuille_sections[1];
    donnees_feuilles.section_debut = premier;
    donnees_feuilles.section_fin = feuille_sections[static_cast<size_t>(nb_sections)];
    donnees_feuilles.numero_feuille.assign(premier.numero_feuille.view());
    donnees_feuilles.longueur_feuille = 0;
    for (int k = 1; k <= nb_sections; ++k) donnees_feuilles.longueur_feuille += feuille_sections[static_cast<size_t>(k)].longueur;
}

// Returns every reason against joining the two sheets, so the user sees them all at once; an empty
// list allows it.
QStringList refus_collage(const Tsection& prec, const Tsection& premier, std::uint8_t sens) {
    QStringList refus;
    if (num::Round(static_cast<double>(prec.pk_fin) * 1000.0) != num::Round(static_cast<double>(premier.pk_debut) * 1000.0))
        refus << QStringLiteral("Impossible, le PK de fin de la feuille précédente est différent du PK de début de cette feuille");
    // Distances from a PR can be compared only when both sections refer to the same PR; otherwise
    // this check is passed over. The direction used is the sens argument, not prec.sens.
    if (prec.pr == premier.pr) {
        const double fin = sens == 1 ? prec.abscisse_pr - prec.longueur * 1000.0 : prec.abscisse_pr + prec.longueur * 1000.0;
        if (num::Round(fin) != premier.abscisse_pr)
            refus << QStringLiteral("Impossible, le PR+abscisse de fin de la feuille précédente est différent du PR+abscisse de début de cette feuille");
    }
    const double d = t_fonctions_procedures{}.distance_points(prec.x_fin, premier.x_debut, prec.y_fin, premier.y_debut);
    if (d > 100.0)
        refus << QStringLiteral("Impossible, la géolocalisation de fin de la feuille précédente est trop éloignée la géolocalisation de début de cette feuille: \r\r\t") +
                     num::grouped(d, 0) + QStringLiteral(" m");
    return refus;
}

namespace {

// Appends the points of trace `de` to trace `vers` (or moves it there when
// `vers` has none). The new trace is written whole before the old is removed.
bool ajoute_trace(const QString& de, const QString& vers) {
    if (!QFileInfo::exists(de)) return true;
    // Both traces are read whole and checked before anything is written or
    // removed: a failed read must never cost the source trace.
    auto lit_tout = [](const QString& chemin, QByteArray& octets) {
        QFile f(chemin);
        if (!f.open(QIODevice::ReadOnly)) return false;
        const qint64 taille = f.size();
        octets = f.readAll();
        // readAll can return fewer bytes after an error, so both the error state and the size are
        // checked.
        return f.error() == QFileDevice::NoError && octets.size() == taille;
    };
    QByteArray ajout;
    if (!lit_tout(de, ajout)) return false;
    // Drops an incomplete last point: 40 bytes become 34, two points of 17. The same cut on the
    // existing trace keeps the appended points aligned.
    ajout.truncate(ajout.size() - ajout.size() % kTaillePointTrace);
    QByteArray debut;
    if (QFileInfo::exists(vers)) {
        if (!lit_tout(vers, debut)) return false;
        debut.truncate(debut.size() - debut.size() % kTaillePointTrace);
    }
    wholefile::Writer sortie(vers);
    if (!sortie.write(debut) || !sortie.write(ajout) || !sortie.commit()) return false;
    return QFile::remove(de);
}

} // namespace

bool colle_feuille_precedente(const QString& chemin, std::string_view voie, std::string_view numero, RecordFile* ouvert,
                              FichiersSauvegarde* fichiers) {
    // The previous sheet's last record is the record just before the sheet.
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray contenu = f.readAll();
    f.close();
    const auto* p = reinterpret_cast<const std::uint8_t*>(contenu.constData());
    const qsizetype n = contenu.size() / Tsection::kSize;
    qsizetype i = 0;
    for (; i < n; ++i) {
        const Tsection s = Tsection::decode(p + i * Tsection::kSize);
        if (s.voie.view() == voie && s.numero_feuille.view() == numero) break;
    }
    // i == 0 means no record comes before the sheet, i == n that the sheet was not found.
    if (i == 0 || i == n) return false;
    const Tsection prec = Tsection::decode(p + (i - 1) * Tsection::kSize);
    const Tsection premier = Tsection::decode(p + i * Tsection::kSize);
    if (prec.voie.view() != voie) return false;
    // j stops on the last record of the run, whose sens is the one refus_collage needs.
    qsizetype j = i;
    while (j + 1 < n) {
        const Tsection s = Tsection::decode(p + (j + 1) * Tsection::kSize);
        if (s.voie.view() != voie || s.numero_feuille.view() != numero) break;
        ++j;
    }
    const Tsection dernier = Tsection::decode(p + j * Tsection::kSize);
    const QStringList refus = refus_collage(prec, premier, dernier.sens);
    for (const QString& r : refus) msg::error(r);
    if (!refus.isEmpty()) return false;

    const std::string numero_prec(prec.numero_feuille.view());
    bool premier_vu = false;
    const bool ok = reecrit_sections(chemin, [&](Tsection& s) {
        if (s.voie.view() != voie || s.numero_feuille.view() != numero) return false;
        s.numero_feuille.assign(numero_prec);
        if (!premier_vu) {
            // The first section of the joined sheet starts exactly where the previous one ends,
            // closing the gap of up to 100 m that refus_collage tolerates.
            s.x_debut = prec.x_fin;
            s.y_debut = prec.y_fin;
            s.z_debut = prec.z_fin;
            premier_vu = true;
        }
        return true;
    }, fichiers, ouvert);
    if (!ok) return false;

    const QString v = texte(voie);
    const QString de = chemin_trace(chemin, v, texte(numero));
    const QString vers = chemin_trace(chemin, v, QString::fromStdString(numero_prec));
    // The sections are already rewritten at this point, so a trace failure is only reported and
    // the join still returns true.
    if (!ajoute_trace(de, vers))
        msg::error(QStringLiteral("Trace GPS ") + QDir::toNativeSeparators(de) +
                   QStringLiteral(" non reportée sur la feuille ") + QString::fromStdString(numero_prec));
    return true;
}
