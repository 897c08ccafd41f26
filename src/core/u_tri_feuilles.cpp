/*
 * Lists the sheets of a sections file, lets a grid reorder them within their road, and rewrites
 * the file in the chosen order. Data goes from lit_feuilles, which cuts the records into sheets,
 * to GrilleTri, which holds the rows and their link flags, then through ordre_de to
 * sauvegarde_tri. That last function drives the file steps and hands the record work to
 * ecrit_ordre_feuilles, which recomputes the PKs and reports the old and new start of each sheet.
 * Those starts decide which GPS traces are shifted. The order must come from a list read from the
 * same file, since the record ranges it carries are used to seek.
 */
#include "core/u_tri_feuilles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

#include "core/u_fichier_sections.h"
#include "core/u_traces_feuille.h"
#include "platform/clock.h"
#include "platform/cp1252.h"
#include "platform/fatal.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/waitcursor.h"

namespace {

// Size of one record in bytes; a record index times T gives its byte offset in the file and in the
// block buffers.
constexpr int T = Tsection::kSize;
// Busy wait between the file steps (1e-6 of a day).
constexpr double kPauseTri = 0.0864;

// Lets lit_feuilles read from a plain QFile. It keeps a reference, so the file must already be
// open and must outlive this object.
class SourceFichier : public SourceFusion {
public:
    explicit SourceFichier(QFile& f) : f_(f) {}
    std::int64_t lit(std::uint8_t* t, std::int64_t n) override { return f_.read(reinterpret_cast<char*>(t), n); }
    bool positionne(std::int64_t o) override { return f_.seek(o); }
    std::int64_t taille() override { return f_.size(); }

private:
    QFile& f_;
};

QString nombre(std::int64_t v) { return QString::number(v); }

// End abscissa of a sheet's last record, along its direction.
std::int64_t abscisse_fin(const Tsection& s) {
    // The length is in km and the abscissa in metres, hence the factor 1000. From abscissa 250
    // with a length of 0.5, sens 0 gives 750 and any other sens gives -250, so the result can be
    // negative.
    const double a = static_cast<double>(s.abscisse_pr);
    const double l = s.longueur * 1000.0;
    return num::Round(s.sens == 0 ? a + l : a - l);
}

// First flag of a row, from its gap to the sheet above: 0 to 4 gives "O", 5 to 19 gives "N", 20
// and more gives a blank, which touche will not change.
QString drapeau(std::int64_t ecart) {
    if (ecart < 5) return QStringLiteral("O");
    if (ecart < 20) return QStringLiteral("N");
    return {};
}

} // namespace

// Groups consecutive records by comparing each one with the last entry made, so a sheet that
// straddles two blocks stays one entry. After a read error the entries found so far remain in the
// result, so the caller must test erreur first.
LectureFeuilles lit_feuilles(SourceFusion& source) {
    LectureFeuilles r;
    const std::int64_t total = source.taille();
    if (total < 0 || !source.positionne(0)) {
        r.erreur = true;
        return r;
    }
    // The integer division drops an incomplete record at the end of the file.
    r.enregistrements = total / T;
    std::vector<std::uint8_t> bloc(static_cast<size_t>(kBlocSauvegarde) * T);
    std::int64_t position = 0;
    // Starts at -1 so that the first road met becomes 0. The rank within the road is set to 0 at
    // each change of road.
    std::int32_t numero_voie = -1, numero_dans_voie = -1;
    while (position < r.enregistrements) {
        const std::int64_t voulu = std::min<std::int64_t>(kBlocSauvegarde, r.enregistrements - position);
        const std::int64_t lus = source.lit(bloc.data(), voulu * T);
        // The count comes from the file's own size, so a short read is an error here and not a
        // normal end of file.
        if (lus != voulu * T) {
            r.erreur = true;
            return r;
        }
        for (std::int64_t i = 0; i < voulu; ++i, ++position) {
            const Tsection s = Tsection::decode(bloc.data() + i * T);
            EntreeTri* e = r.entrees.empty() ? nullptr : &r.entrees.back();
            // A change of road starts a new sheet even when the sheet number is the same. A road
            // that comes back later in the file counts as a new road with its own numero_voie.
            const bool autre_voie = !e || s.voie.view() != e->voie;
            if (autre_voie || s.numero_feuille.view() != e->numero) {
                EntreeTri n;
                if (autre_voie) {
                    ++numero_voie;
                    numero_dans_voie = 0;
                    n.debut_voie = position;
                } else {
                    ++numero_dans_voie;
                    n.debut_voie = e->debut_voie;
                }
                n.numero_voie = numero_voie;
                n.numero_dans_voie = numero_dans_voie;
                n.voie = std::string(s.voie.view());
                n.numero = std::string(s.numero_feuille.view());
                n.premier = position;
                n.debut = s;
                r.entrees.push_back(std::move(n));
                // push_back may move the whole vector, which leaves the earlier pointer dangling,
                // so it is taken again before the counts below.
                e = &r.entrees.back();
            }
            ++e->nombre;
            // Overwritten at each record, so it ends as the sheet's last one. In a sheet of one
            // record, debut and fin are the same record.
            e->fin = s;
        }
    }
    return r;
}

LectureFeuilles lit_feuilles(const QString& chemin) {
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly)) {
        LectureFeuilles r;
        r.erreur = true;
        return r;
    }
    SourceFichier s(f);
    return lit_feuilles(s);
}

QString refus_nombre_feuilles(std::size_t n) {
    if (n <= static_cast<std::size_t>(kMaxiFeuillesTri)) return {};
    return QStringLiteral("L'année compte %1 feuilles : la liste n'en contient que %2.\rTri des feuilles impossible")
        .arg(n)
        .arg(kMaxiFeuillesTri);
}

namespace {
// A window manager's title bar and borders, while it has not told them.
constexpr QMargins kCadreSuppose(0, 36, 0, 8);
// Below this the list would show too few rows to be of use.
constexpr int kHauteurMiniListe = 200;
} // namespace

QRect place_liste_feuilles(const QRect& zone, int largeur, const QMargins& cadre) {
    // Margins that are all zero mean the frame is not known yet. Example: a 1920 x 1040 area at
    // (0, 0), a width of 600 and no margins give left 660, top 36 and height 1040 - 36 - 8 = 996.
    const QMargins m = cadre.isNull() ? kCadreSuppose : cadre;
    const int hauteur = std::max(kHauteurMiniListe, zone.height() - m.top() - m.bottom());
    // The max keeps a window wider than the area at its left edge instead of starting off screen.
    const int gauche = zone.left() + std::max(0, (zone.width() - largeur - m.left() - m.right()) / 2) + m.left();
    return QRect(gauche, zone.top() + m.top(), largeur, hauteur);
}

std::int64_t ecart_metres(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    // Widened to 64 bits before subtracting, because the difference of two 32-bit coordinates can
    // overflow 32 bits.
    const double dx = static_cast<double>(static_cast<std::int64_t>(x2) - x1);
    const double dy = static_cast<double>(static_cast<std::int64_t>(y2) - y1);
    double d = std::sqrt(dx * dx + dy * dy);
    if (d == 0.0) d = 1.0; // coincident points measure 1, shown as 0
    const std::int64_t e = num::Round(d);
    // Distinct points whose distance rounds to 1 also show 0, so the result is never 1. Offsets of
    // 3 and 4 give 5.
    return e == 1 ? 0 : e;
}

// ---- the grid ---------------------------------------------------------------

GrilleTri::GrilleTri() {
    // The header row exists from the start, so lignes() is at least 1. Column 8 has no title
    // because it holds the drawn link brackets and no text.
    cellules_.resize(1);
    const char* entetes[kColonnesTri] = {"Voie", "Feui", "PRD", "Abs", "PRF", "Abs", "Ecart", "Lier", "", "Sens"};
    for (int c = 0; c < kColonnesTri; ++c) cellules_[0][static_cast<size_t>(c)] = QString::fromLatin1(entetes[c]);
}

void GrilleTri::remplit(std::vector<EntreeTri> entrees) {
    // Keeps the header and drops the old rows. From here on row k of the cells belongs to entry k
    // - 1, a pairing that echange has to preserve.
    cellules_.resize(1);
    entrees_ = std::move(entrees);
    for (size_t k = 0; k < entrees_.size(); ++k) {
        const EntreeTri& e = entrees_[k];
        std::array<QString, kColonnesTri> l;
        const bool premiere = k == 0 || entrees_[k - 1].numero_voie != e.numero_voie;
        // Column 0 is filled on the top row of a road and left blank below it. premiere_de_voie
        // relies on this text to find where a road begins.
        if (premiere) l[0] = cp1252::decode(e.voie);
        l[1] = cp1252::decode(e.numero);
        l[2] = nombre(e.debut.pr);
        l[3] = nombre(e.debut.abscisse_pr);
        l[4] = nombre(e.fin.pr);
        l[5] = nombre(abscisse_fin(e.fin));
        if (!premiere) {
            const EntreeTri& p = entrees_[k - 1];
            // The gap runs from the end point of the sheet above to the start point of this one.
            // The top row of a road has neither gap nor flag.
            const std::int64_t ecart = ecart_metres(p.fin.x_fin, p.fin.y_fin, e.debut.x_debut, e.debut.y_debut);
            l[6] = nombre(ecart);
            l[7] = drapeau(ecart);
        }
        // Sheets marked bidirectional have no direction to show.
        if (e.debut.reserve_zeros.view().substr(0, 1) != "3")
            l[9] = e.debut.sens == 0 ? QStringLiteral("Plus") : QStringLiteral("Moins");
        cellules_.push_back(std::move(l));
    }
}

// Row 1 has no sheet above it, and the top row of a road would leave its road by moving up.
bool GrilleTri::peut_monter(int ligne) const { return ligne >= 2 && ligne < lignes() && !premiere_de_voie(ligne); }

bool GrilleTri::peut_descendre(int ligne) const {
    // The row below must exist and belong to the same road; if it is the top of a road, this row
    // is the last of its own. The top row of a road may move down.
    return ligne >= 1 && ligne + 1 < lignes() && !premiere_de_voie(ligne + 1);
}

// Expects two adjacent rows of the same road, a above b, which monte and descend check beforehand.
void GrilleTri::echange(int a, int b) {
    // The road name stays on the road's top row.
    QString& na = cellules_[static_cast<size_t>(a)][0];
    QString& nb = cellules_[static_cast<size_t>(b)][0];
    // Swapping the names first and the whole rows next puts each name back where it was. If a
    // holds the road name and b is blank, a still holds the name afterwards, now beside b's sheet.
    std::swap(na, nb);
    std::swap(cellules_[static_cast<size_t>(a)], cellules_[static_cast<size_t>(b)]);
    // Entries have no header, hence the - 1. They must follow the cells before the gaps are
    // computed again, since recalcule_ecarts reads the end points from them.
    std::swap(entrees_[static_cast<size_t>(a - 1)], entrees_[static_cast<size_t>(b - 1)]);
    // A row now at the top of its road links to nothing.
    for (int r : {a, b})
        if (premiere_de_voie(r)) {
            cellules_[static_cast<size_t>(r)][6].clear();
            cellules_[static_cast<size_t>(r)][7].clear();
        }
    recalcule_ecarts(entree(a).numero_voie);
}

bool GrilleTri::monte(int ligne) {
    if (!peut_monter(ligne)) return false;
    echange(ligne - 1, ligne);
    return true;
}

bool GrilleTri::descend(int ligne) {
    if (!peut_descendre(ligne)) return false;
    echange(ligne, ligne + 1);
    return true;
}

// Works out gaps and flags again after a move, with rules other than those of drapeau: it never
// sets "O" by itself. An "O" survives a gap under 20, any other flag becomes "N" there, and 20 or
// more clears it. A row moved to a gap of 3 with a blank flag therefore gets "N", and the operator
// has to link it with touche.
void GrilleTri::recalcule_ecarts(std::int32_t numero_voie) {
    // Only the listed rows of that road.
    for (int r = 2; r < lignes(); ++r) {
        if (entree(r).numero_voie != numero_voie || premiere_de_voie(r)) continue;
        const EntreeTri& p = entree(r - 1);
        const EntreeTri& e = entree(r);
        const std::int64_t ecart = ecart_metres(p.fin.x_fin, p.fin.y_fin, e.debut.x_debut, e.debut.y_debut);
        auto& l = cellules_[static_cast<size_t>(r)];
        l[6] = nombre(ecart);
        if (ecart < 20) {
            if (l[7] != QStringLiteral("O")) l[7] = QStringLiteral("N");
        } else {
            l[7].clear();
        }
    }
}

// Returns true when the flag really changed; typing "O" on an "O" returns false. A blank flag
// matches neither test, so sheets 20 or more apart cannot be linked by hand.
bool GrilleTri::touche(int ligne, QChar c) {
    if (ligne < 1 || ligne >= lignes() || premiere_de_voie(ligne)) return false;
    QString& f = cellules_[static_cast<size_t>(ligne)][7];
    const QChar u = c.toUpper();
    if (u == 'N' && f == QStringLiteral("O")) {
        f = QStringLiteral("N");
        return true;
    }
    if (u == 'O' && f == QStringLiteral("N")) {
        f = QStringLiteral("O");
        return true;
    }
    return false;
}

bool GrilleTri::sens_douteux(int ligne) const {
    // Compares the displayed texts, so a bidirectional sheet, whose direction is blank, also
    // differs from a neighbour showing "Plus" or "Moins".
    return ligne >= 2 && ligne < lignes() && !premiere_de_voie(ligne) && texte(ligne, 9) != texte(ligne - 1, 9);
}

std::vector<EtapeTri> ordre_de(const GrilleTri& g) {
    std::vector<EtapeTri> o;
    // Starts at 1 to skip the header. The entries are copied, so later changes to the grid do not
    // touch the order.
    for (int r = 1; r < g.lignes(); ++r) o.push_back({g.entree(r), g.liee(r)});
    return o;
}

// ---- the rewrite --------------------------------------------------------------

ResultatTri ecrit_ordre_feuilles(SourceFusion& source, DestinationFusion& destination, const std::vector<EtapeTri>& ordre,
                                 const std::function<void(int, int)>& progression) {
    ResultatTri r;
    const std::int64_t taille = source.taille();
    if (taille < 0) {
        r.code_erreur = QStringLiteral("20");
        return r;
    }
    const std::int64_t total = taille / T;
    auto refuse = [&](const QString& pourquoi) {
        r.refus = pourquoi;
        return r;
    };

    // Every sheet once: ranges that do not overlap and cover the file.
    {
        std::vector<std::pair<std::int64_t, std::int64_t>> plages;
        for (const EtapeTri& e : ordre) plages.emplace_back(e.entree.premier, e.entree.nombre);
        // Sorted by first record, each range must start where the one before it ended. Ranges
        // (0,3), (3,2), (5,4) cover 9 records; a second (0,3) would come up while 3 is expected
        // and be refused. The n < 1 test stops an empty range, which could otherwise slip through
        // unnoticed.
        std::sort(plages.begin(), plages.end());
        std::int64_t attendu = 0;
        for (const auto& [premier, n] : plages) {
            if (premier != attendu || n < 1) return refuse(QStringLiteral("Une feuille de la liste manque ou y figure deux fois"));
            attendu += n;
        }
        if (attendu != total) return refuse(QStringLiteral("La liste des feuilles ne couvre plus le fichier des sections"));
    }

    std::vector<std::uint8_t> bloc(static_cast<size_t>(kBlocSauvegarde) * T);
    std::string voie_precedente;
    bool premiere = true;
    float accumulateur = 0;
    Tsection fin_precedente; // last record written, for the link
    int k = 0;
    for (const EtapeTri& etape : ordre) {
        ++k;
        const EntreeTri& e = etape.entree;
        const bool nouvelle_voie = premiere || e.voie != voie_precedente;
        // PKs restart at 0 on each road. Two sheets of 1.5 and 2 km run from 0 to 1.5 and from 1.5
        // to 3.5, and the next road starts again at 0.
        if (nouvelle_voie) accumulateur = 0;
        // A sheet is linked only to the sheet above it in its own road.
        const bool lier = etape.lier && !nouvelle_voie;
        if (!source.positionne(e.premier * T)) {
            r.code_erreur = QStringLiteral("20");
            return r;
        }
        std::int64_t reste = e.nombre;
        std::int64_t rang = 0; // record of the sheet
        std::optional<Tsection> pr_lie; // a linked first record that is a PR point
        while (reste > 0) {
            const std::int64_t n = std::min<std::int64_t>(reste, kBlocSauvegarde);
            const std::int64_t lus = source.lit(bloc.data(), n * T);
            // A negative count is a device fault and takes a step code. A short count below means
            // the file no longer holds the records listed, which is a refusal.
            if (lus < 0) {
                r.code_erreur = QStringLiteral("20");
                return r;
            }
            if (lus != n * T) return refuse(QStringLiteral("Le fichier des sections a changé depuis la lecture de la liste"));
            for (std::int64_t i = 0; i < n; ++i, ++rang) {
                Tsection s = Tsection::decode(bloc.data() + i * T);
                if (s.voie.view() != e.voie || s.numero_feuille.view() != e.numero)
                    return refuse(QStringLiteral("Le fichier des sections a changé depuis la lecture de la liste"));
                // The PKs are chained from the lengths: one that is not a
                // number would spread to every later record of the road.
                if (!Tsection::nombre_valide(s.longueur))
                    return refuse(QStringLiteral("Longueur illisible dans la feuille %1 %2 (enregistrement %3)")
                                      .arg(cp1252::decode(e.voie), cp1252::decode(e.numero))
                                      .arg(e.premier + rang + 1));
                // A linked sheet has the start of its first record moved onto the end of the sheet
                // above. The end of an ordinary record stays in place, so that record absorbs the
                // gap.
                if (lier && rang == 0) {
                    s.x_debut = fin_precedente.x_fin;
                    s.y_debut = fin_precedente.y_fin;
                    s.z_debut = fin_precedente.z_fin;
                    // A point of zero length must not be stretched across the gap, so its end
                    // moves with its start. It is remembered because the next record must then
                    // start from the moved point.
                    if (s.point_pr == 1 && s.longueur == 0) {
                        s.x_fin = s.x_debut;
                        s.y_fin = s.y_debut;
                        s.z_fin = s.z_debut;
                        pr_lie = s;
                    }
                } else if (lier && rang == 1 && pr_lie) {
                    s.x_debut = pr_lie->x_fin;
                    s.y_debut = pr_lie->y_fin;
                    s.z_debut = pr_lie->z_fin;
                }
                // Must come before pk_debut is overwritten, as this is the last moment the old
                // start is known. decale_traces compares the two values.
                if (rang == 0) r.debuts.push_back({e.voie, e.numero, s.pk_debut, accumulateur});
                s.pk_debut = accumulateur;
                s.pk_fin = static_cast<float>(static_cast<double>(s.pk_debut) + s.longueur);
                // Taken from the stored 32-bit value and not from the double sum, so the next
                // record starts exactly where this one ends.
                accumulateur = s.pk_fin;
                s.encode(bloc.data() + i * T);
                // True for the last record of the sheet's last block. The copy is made after the
                // changes above, so a chain of linked sheets follows the moved points and not the
                // old ones.
                if (reste == n && i == n - 1) fin_precedente = s;
            }
            if (!destination.ecrit(bloc.data(), n * T)) {
                r.code_erreur = QStringLiteral("5");
                return r;
            }
            r.ecrits += n;
            reste -= n;
        }
        voie_precedente = e.voie;
        premiere = false;
        if (progression) progression(k, static_cast<int>(ordre.size()));
    }
    if (r.ecrits != total) return refuse(QStringLiteral("Nombre d'enregistrements écrits différent du fichier des sections"));
    return r;
}

namespace {

// The trace of a moved sheet, shifted and written aside until sections.dat
// holds the new order.
struct TraceDecalee {
    QString trace;      // the sheet's trace, as levesGPS spells it
    QString en_attente; // the shifted trace beside it
};


// Writes aside the trace of every sheet whose start moved, shifted to its
// new start. Stops at the first trace that cannot be shifted and returns
// its name; those already written are in `ecrites`.
QString decale_traces(const QString& chemin, const std::vector<DebutFeuilleTri>& debuts, TracesFeuille& traces,
                      std::vector<TraceDecalee>& ecrites) {
    for (const DebutFeuilleTri& d : debuts) {
        // A sheet that stays at the same metre keeps its trace untouched:
        // chaining the PKs again in 32-bit floats moves starts by a hair
        // along roads the operator did not reorder.
        if (metres_pk(d.nouveau) == metres_pk(d.ancien)) continue;
        const QString voie = cp1252::decode(d.voie), numero = cp1252::decode(d.numero);
        const QString trace = chemin_trace(chemin, voie, numero);
        // A sheet without a trace file is normal and is skipped without error.
        if (trace.isEmpty() || !QFileInfo(trace).isFile()) continue;
        const QString en_attente = chemin_trace(chemin, voie, numero, QStringLiteral("gpn"));
        if (en_attente.isEmpty() || !traces.decale(trace, en_attente, static_cast<double>(d.nouveau))) {
            // Removes what a failed shift may have left. This name is not yet in ecrites, so the
            // caller's cleanup would miss it.
            QFile::remove(en_attente);
            // This path was found to exist above, so it is not empty, and an empty return can
            // stand for success.
            return trace;
        }
        ecrites.push_back({trace, en_attente});
    }
    return {};
}

// Beyond this many traces the box tells how many more.
constexpr int kTracesNommees = 10;

QString message_traces_restees(const std::vector<TraceDecalee>& restees) {
    QString m = QStringLiteral("Tri enregistré, mais ces traces GPS n'ont pas pu être remplacées et gardent leurs anciennes "
                               "distances :");
    for (size_t i = 0; i < restees.size() && i < static_cast<size_t>(kTracesNommees); ++i)
        m += QStringLiteral("\r") + paths::native(restees[i].trace) + QStringLiteral(" (trace décalée gardée dans ") +
             paths::native(restees[i].en_attente) + QStringLiteral(")");
    // The test also keeps the unsigned subtraction from wrapping. With 13 traces, ten are named
    // and the message ends with "et 3 autres".
    if (restees.size() > static_cast<size_t>(kTracesNommees))
        m += QStringLiteral("\ret %1 autres").arg(restees.size() - static_cast<size_t>(kTracesNommees));
    return m + QStringLiteral("\rPour remettre une trace sur sa feuille, renommer sa trace décalée (.gpn) en .gps");
}

} // namespace

bool sauvegarde_tri(const QString& chemin, const std::vector<EtapeTri>& ordre, FichiersSauvegarde* fichiers,
                    const std::function<void(int, int)>& progression, RecordFile* ouvert, TracesFeuille* traces) {
    // Comes before any file is closed or created, so this return has nothing to undo.
    if (!accepte_fin_partielle(chemin)) return false;
    FichiersSauvegarde reels;
    FichiersSauvegarde& f = fichiers ? *fichiers : reels;
    f.garde_ouvert(ouvert);
    // Needed on each return once the caller's file has been closed. A null pointer means the
    // caller keeps none open.
    auto rouvre = [&] {
        if (!ouvert) return;
        ouvert->assign(chemin);
        ouvert->resetReadOnly(T); // a failure surfaces at the next read
    };
    // Held in an optional so that the wait cursor can be dropped before a message box appears.
    std::optional<waitcursor::Scope> sablier(std::in_place);
    // Does not come back: the steps after each call have no return of their own and count on the
    // program having stopped.
    auto arret = [&](const QString& code) {
        sablier.reset();
        fatal::stop(message_erreur_disque(code));
    };
    if (!f.ferme_sections()) arret(QStringLiteral("21"));
    clk::pause(kPauseTri);
    // The copy serves twice: it is the backup, and it is also the source the rewrite reads from.
    // An empty name means it could not be made.
    const QString copie = f.copie_sauvegarde(chemin);
    clk::pause(kPauseTri);
    if (copie.isEmpty()) {
        rouvre();
        sablier.reset();
        msg::error(QStringLiteral("Copie de sauvegarde de ") + QDir::toNativeSeparators(chemin) +
                   QStringLiteral(" impossible\rFichier des sections non modifié"));
        return false;
    }
    if (!f.cree_destination(chemin)) arret(QStringLiteral("1"));
    if (!f.ouvre_source(copie)) arret(QStringLiteral("2"));
    // The same object is both source and destination: it reads the backup copy and writes the new
    // file.
    const ResultatTri r = ecrit_ordre_feuilles(f, f, ordre, progression);
    if (!r.code_erreur.isEmpty()) arret(r.code_erreur);
    if (!r.refus.isEmpty()) {
        // The new file is dropped and the source closed before the caller's file is opened again.
        // The message comes last, once the files are back in their first state.
        f.abandonne();
        f.ferme_source();
        rouvre();
        sablier.reset();
        msg::error(r.refus + QStringLiteral("\rTri non enregistré, fichier des sections laissé tel quel"));
        return false;
    }
    // Closed before the traces are handled, which is why the trace failure below does not close it
    // again.
    if (!f.ferme_source()) arret(QStringLiteral("12"));
    // Every shifted trace is written whole before sections.dat changes: a
    // trace that cannot be written leaves the order unsaved, so that no
    // sheet ever stands apart from its trace.
    std::vector<TraceDecalee> decalees;
    auto retire_decalees = [&] {
        for (const TraceDecalee& t : decalees) QFile::remove(t.en_attente);
    };
    // Without traces the list stays empty, and both the cleanup and the renames further down do
    // nothing.
    if (traces) {
        const QString echec = decale_traces(chemin, r.debuts, *traces, decalees);
        if (!echec.isEmpty()) {
            retire_decalees();
            f.abandonne();
            rouvre();
            sablier.reset();
            msg::error(QStringLiteral("Trace GPS ") + paths::native(echec) +
                       QStringLiteral(" non décalée\rTri non enregistré, fichier des sections et traces laissés tels quels"));
            return false;
        }
    }
    clk::pause(kPauseTri);
    if (!f.remplace_sections()) {
        // Has to run before arret, which does not return; otherwise the shifted traces would stay
        // on disk beside an order that was not saved.
        retire_decalees();
        arret(QStringLiteral("11"));
    }
    clk::pause(kPauseTri);
    // Only renames are left: one that fails keeps the old trace whole and
    // the shifted one beside it.
    std::vector<TraceDecalee> restees;
    // A failed rename does not stop the loop or change the result: sections.dat already holds the
    // new order, so the function still returns true and the operator gets a message.
    for (const TraceDecalee& t : decalees)
        if (!f.remplace_trace(t.en_attente, t.trace)) restees.push_back(t);
    rouvre();
    if (!restees.empty()) {
        sablier.reset();
        msg::error(message_traces_restees(restees));
    }
    return true;
}

// ---- the drawing ----------------------------------------------------------------

void dessine_cellule_tri(QPainter& p, const QRect& c, const GrilleTri& g, int ligne, int colonne, bool selectionnee) {
    // Paired with a restore before each return, so the colours set here do not leak into the next
    // cell.
    p.save();
    const QColor fond = selectionnee ? QColor(0, 0, 128) : QColor(Qt::white);
    const QColor encre = selectionnee ? QColor(Qt::white) : QColor(Qt::black);
    p.fillRect(c, ligne == 0 ? QColor(Qt::lightGray) : fond);
    p.setPen(encre);
    const QString& t = g.texte(ligne, colonne);
    // The header and the road, sheet and direction columns are left-aligned and finish here. The
    // other columns go on below.
    if (ligne == 0 || colonne < 2 || colonne == 9) {
        QColor texte = encre;
        if (ligne >= 1 && colonne == 9 && g.sens_douteux(ligne)) {
            // Painted over the background already laid down, so a doubtful direction stays red
            // even on a selected row.
            p.fillRect(c, QColor(Qt::red));
            texte = Qt::white;
        }
        p.setPen(texte);
        const QString montre = (ligne >= 1 && colonne == 9 && g.sens_douteux(ligne)) ? t + QStringLiteral(" ?") : t;
        p.drawText(c.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, montre);
        p.restore();
        return;
    }
    if (colonne == 2 || colonne == 4) {
        p.fillRect(c, QColor(Qt::yellow));
        p.setPen(QColor(Qt::red));
    }
    if (colonne != 8) {
        // Right edge of the text in pixels from the cell's left side: 28 for the one-letter flag,
        // 58 for the numbers. It does not depend on the cell width.
        const int droite = colonne >= 7 ? 28 : 58;
        p.drawText(QRect(c.left(), c.top(), droite, c.height()), Qt::AlignRight | Qt::AlignTop, t);
        p.restore();
        return;
    }
    // The link brackets: a chain of "O" rows joins each sheet to the one it continues.
    p.setPen(QPen(QColor(0, 128, 0), 1));
    const int W = c.left(), Tp = c.top(), B = c.bottom();
    const QString f = g.texte(ligne, 7);
    const bool premiere = g.premiere_de_voie(ligne);
    // The bounds test comes first because liee reads the row's text, and the last row has none
    // below it.
    const bool suivante_liee = ligne + 1 < g.lignes() && g.liee(ligne + 1);
    // A linked row: a stroke 10 pixels down meets a vertical 20 pixels in that comes from the row
    // above. The vertical goes on to the bottom if the next row is linked too, and otherwise stops
    // at the stroke.
    if (!premiere && f == QStringLiteral("O")) {
        p.drawLine(W, Tp + 10, W + 20, Tp + 10);
        p.drawLine(W + 20, Tp, W + 20, suivante_liee ? B : Tp + 10);
    } else if ((premiere || f.isEmpty()) && suivante_liee) {
        p.drawLine(W, Tp + 10, W + 20, Tp + 10);
        p.drawLine(W + 20, Tp + 10, W + 20, B);
    }
    p.restore();
}
