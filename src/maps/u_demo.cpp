/*
 * Writes a complete demonstration application to a folder: settings, roads cut into sections,
 * background segments, labels, GPS traces and two small pictures. The data come from a seeded
 * generator, so the order of the draws shapes the result. Roads are built as polylines, walked by
 * distance in ecrit_voie and gathered as bytes in a Sortie; the data files are written once all of
 * that is ready. With nb_sections at 0 four fixed roads are made, otherwise numbered roads are
 * added until the count is reached and the surplus is cut off.
 */
#include "maps/u_demo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QBuffer>
#include <QImage>
#include <QPointF>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/u_section.h"
#include "maps/u_carte.h"
#include "maps/u_habillage.h"
#include "platform/binio.h"
#include "platform/clock.h"
#include "platform/cp1252.h"
#include "platform/ini.h"
#include "platform/paths.h"

namespace {

// Frame of the demo map (world metres, UTM zone 31 north).
constexpr std::int32_t kLimiteX = 595000;
// The north edge: the frame runs down from here to kLimiteY - kHauteur, while x runs up from
// kLimiteX.
constexpr std::int32_t kLimiteY = 4885000;
constexpr std::int32_t kLargeur = 45000;
constexpr std::int32_t kHauteur = 40000;

// Small deterministic generator: the demo must be the same on every machine.
struct Hasard {
    std::uint64_t etat;
    explicit Hasard(std::uint64_t graine) : etat(graine * 6364136223846793005ULL + 1442695040888963407ULL) {}
    std::uint32_t suivant() {
        etat = etat * 6364136223846793005ULL + 1442695040888963407ULL;
        // The upper 31 bits are kept because the low bits of such a generator repeat after short
        // cycles.
        return static_cast<std::uint32_t>(etat >> 33);
    }
    // Both ends are included: entre(-2, 2) takes the remainder by 5 and shifts it to -2..2. a must
    // not exceed b, or the divisor could become zero. A call moves the generator on, so adding one
    // changes what is drawn after it.
    int entre(int a, int b) { return a + static_cast<int>(suivant() % static_cast<std::uint32_t>(b - a + 1)); }
};

// A polyline walked by distance, monotonously.
class Trace {
public:
    // cumul_[i] is the distance from the start to point i, so it never decreases and its last
    // entry is the length. The list must hold at least one point, as point reads its front and
    // back.
    explicit Trace(std::vector<QPointF> pts) : p_(std::move(pts)) {
        cumul_.push_back(0);
        for (size_t i = 1; i < p_.size(); ++i)
            cumul_.push_back(cumul_.back() + std::hypot(p_[i].x() - p_[i - 1].x(), p_[i].y() - p_[i - 1].y()));
    }
    double longueur() const { return cumul_.back(); }
    // Gives the point s metres along the line, held to the two ends. i_ remembers the piece last
    // used, so a forward walk does not search from the start each time; a step back resets it.
    // With points at 0, 100 and 300 metres, s = 150 lies in piece 1 at t = 50 / 200 = 0.25.
    QPointF point(double s) {
        if (s <= 0) { i_ = 0; return p_.front(); }
        if (s >= longueur()) return p_.back();
        if (s < cumul_[i_]) i_ = 0;
        while (i_ + 1 < cumul_.size() && cumul_[i_ + 1] < s) ++i_;
        const double t = (s - cumul_[i_]) / (cumul_[i_ + 1] - cumul_[i_]);
        return p_[i_] + (p_[i_ + 1] - p_[i_]) * t;
    }
private:
    std::vector<QPointF> p_;
    std::vector<double> cumul_;
    size_t i_ = 0;
};

// Classes of each distress family in the default vocabulary (labels 1..n of
// rows 1..9): the panel of a surveyor offers no other, so a section coded
// past them would be coloured on the map and missing from the legend.
constexpr int kClassesDemo[10] = {3, 2, 2, 2, 3, 2, 2, 2, 2, 3};

struct Voie {
    std::string nom;
    std::vector<QPointF> points;
    // 1 makes reference_pr count PR numbers down from pr_depart.
    std::uint8_t sens = 0;
    int pr_depart = 1;           // PR at PK 0
    int longueur_feuille = 3000; // metres per sheet
    // Bounds of the random section length in metres. pas_min must stay above zero, or ecrit_voie
    // could stop advancing.
    int pas_min = 80, pas_max = 400;
};

// File contents built in memory, to be written once the roads are done. The traces pair a file
// name with its bytes.
struct Sortie {
    QByteArray sections;
    QByteArray fichvoie;
    QByteArray carte;
    std::vector<std::pair<QString, QByteArray>> traces;
    QByteArray etiquettes_voies;
};

void ajoute_etiquette(QByteArray& out, QPointF p, double angle_degres, const std::string& texte) {
    Thabillage h;
    h.x = static_cast<std::int32_t>(std::lround(p.x()));
    h.y = static_cast<std::int32_t>(std::lround(p.y()));
    // Tenths of a degree, counter-clockwise, in the editor's steps of 5 degrees.
    double a = std::fmod(angle_degres + 360.0, 180.0);
    // The direction is taken modulo 180, since a line has no sense of travel: -30 became 150
    // above, which is 30 steps of 5 degrees and is stored as 1500. Results run from 0 to 1800.
    h.angle = static_cast<std::int16_t>(std::lround(a / 5.0) * 50);
    h.texte.assign(texte);
    const auto b = h.bytes();
    out.append(reinterpret_cast<const char*>(b.data()), Thabillage::kSize);
}

// Coordinates are rounded to the metre. Two segments given the same point store the same numbers,
// and plan_couche_ign depends on such equality to join them into one line.
void ajoute_segment(QByteArray& out, QPointF a, QPointF b, std::int16_t attribut) {
    Tsegment_ign s;
    s.x1 = static_cast<std::int32_t>(std::lround(a.x()));
    s.y1 = static_cast<std::int32_t>(std::lround(a.y()));
    s.x2 = static_cast<std::int32_t>(std::lround(b.x()));
    s.y2 = static_cast<std::int32_t>(std::lround(b.y()));
    s.attribut = attribut;
    std::uint8_t b18[Tsegment_ign::kSize];
    s.encode(b18);
    out.append(reinterpret_cast<const char*>(b18), Tsegment_ign::kSize);
}

// One 17-byte GPS point: x, y (int32), hdop (float32), fix quality, distance (float32).
void ajoute_point_gps(QByteArray& out, QPointF p, float hdop, char qualite, float distance) {
    std::uint8_t b[17];
    binio::putI32(b + 0, static_cast<std::int32_t>(std::lround(p.x())));
    binio::putI32(b + 4, static_cast<std::int32_t>(std::lround(p.y())));
    binio::putF32(b + 8, hdop);
    binio::putU8(b + 12, static_cast<std::uint8_t>(qualite));
    binio::putF32(b + 13, distance);
    out.append(reinterpret_cast<const char*>(b), 17);
}

// Pads to two digits, 7 becoming "07"; a longer number is left as it is.
QString deux_chiffres(int n) { return QString::number(n).rightJustified(2, '0'); }

// The PR that governs a point at pos metres from the PK origin, and the
// abscissa from it, counted in the direction of growing PR numbers.
void reference_pr(const Voie& v, int pos, std::int16_t& pr, std::int16_t& abscisse) {
    const int k = pos / 1000;
    // At 2300 metres a road starting at PR 1 gives PR 3 and abscissa 300, while one counted down
    // from PR 14 gives PR 12 and abscissa -300.
    if (v.sens == 0) {
        pr = static_cast<std::int16_t>(v.pr_depart + k);
        abscisse = static_cast<std::int16_t>(pos - 1000 * k);
    } else {
        pr = static_cast<std::int16_t>(v.pr_depart - k);
        abscisse = static_cast<std::int16_t>(-(pos - 1000 * k));
    }
}

// Adds one road to the output buffers: its name, background segments and label, then its sections
// sheet by sheet and, if asked, a GPS trace for each sheet. Roads must be handed in by name order,
// because their sections are appended as they come.
void ecrit_voie(Voie& v, Hasard& h, const QString& date, bool traces, Sortie& out) {
    Trace t(v.points);
    // Whole metres from here on; the last fraction of a metre of the polyline is left out of the
    // sections.
    const int total = static_cast<int>(t.longueur());
    out.fichvoie.append(v.nom.c_str()).append("\r\n");
    // The road map layer carries the road itself, in 50 m steps.
    for (double s = 0; s < total; s += 50) ajoute_segment(out.carte, t.point(s), t.point(std::min<double>(s + 50, total)), 1);
    {
        // The label's direction is taken from a chord of 400 metres around the middle, which evens
        // out a bend there; on a shorter road the chord ends at the road's ends.
        const QPointF a = t.point(total / 2.0 - 200), b = t.point(total / 2.0 + 200);
        ajoute_etiquette(out.etiquettes_voies, t.point(total / 2.0),
                         std::atan2(b.y() - a.y(), b.x() - a.x()) * 180.0 / M_PI, v.nom);
    }

    // Rounds up so that a remainder gets its own sheet: 9200 metres at 3000 a sheet give 4 sheets,
    // the last of 200 metres.
    const int nb_feuilles = (total + v.longueur_feuille - 1) / v.longueur_feuille;
    // Situation, classes and width are kept outside the sheet loop, so a new sheet goes on with
    // the values of the one before.
    char situation = '2';
    char classes[10] = {'0', '0', '0', '0', '0', '0', '0', '0', '0', '0'};
    double largeur = 6.0;
    for (int f = 0; f < nb_feuilles; ++f) {
        const int debut = f * v.longueur_feuille;
        const int fin = std::min(total, debut + v.longueur_feuille);
        const std::string feuille = deux_chiffres(f + 1).toStdString();
        QByteArray trace;
        int pos = debut;
        // Appends the section from a to b metres. A PR mark is a section with a equal to b, so it
        // has no length, and its width is set to 0.
        auto emet = [&](int a, int b, bool point_pr) {
            Tsection s = Tsection::nouvelle();
            const QPointF pa = t.point(a), pb = t.point(b);
            s.x_debut = static_cast<std::int32_t>(std::lround(pa.x()));
            s.y_debut = static_cast<std::int32_t>(std::lround(pa.y()));
            s.x_fin = static_cast<std::int32_t>(std::lround(pb.x()));
            s.y_fin = static_cast<std::int32_t>(std::lround(pb.y()));
            // The height depends on the distance alone and stays between 20 and 100, so a section
            // begins at the height where the last one ended.
            s.z_debut = static_cast<std::int32_t>(std::lround(60 + 40 * std::sin(a / 2500.0)));
            s.z_fin = static_cast<std::int32_t>(std::lround(60 + 40 * std::sin(b / 2500.0)));
            s.voie.assign(v.nom);
            s.numero_feuille.assign(feuille);
            s.pk_debut = static_cast<float>(a / 1000.0);
            s.pk_fin = static_cast<float>(b / 1000.0);
            s.longueur = (b - a) / 1000.0;
            s.largeur = point_pr ? 0.0 : largeur;
            reference_pr(v, a, s.pr, s.abscisse_pr);
            s.sens = v.sens;
            s.point_pr = point_pr ? 1 : 0;
            s.fuseau_utm = 31;
            s.date_releve.assign(date.toStdString());
            s.set_code(1, situation);
            // Code 1 holds the situation, so family k goes to code k + 1.
            for (int k = 1; k <= 9; ++k) s.set_code(k + 1, classes[k]);
            const auto bytes = s.bytes();
            out.sections.append(reinterpret_cast<const char*>(bytes.data()), Tsection::kSize);
        };
        while (pos < fin) {
            // Steps are cut at each kilometre, so pos lands on it exactly. A sheet that ends on a
            // kilometre leaves its mark to the first turn of the next sheet.
            if (pos % 1000 == 0) emet(pos, pos, true);
            // Classes change from time to time, as a surveyor's presses do.
            if (h.entre(0, 3) == 0) situation = "1223"[h.entre(0, 3)];
            // Each family is drawn anew about one step in six. Negative draws count as 0, which
            // favours sound road: with 2 classes, three of the five values -2..2 give 0 and one
            // each gives 1 and 2.
            for (int k = 1; k <= 9; ++k)
                if (h.entre(0, 5) == 0)
                    classes[k] = static_cast<char>('0' + std::max(0, h.entre(-kClassesDemo[k], kClassesDemo[k])));
            if (h.entre(0, 4) == 0) largeur = 5.0 + 0.5 * h.entre(0, 5);
            const int prochain_pr = (pos / 1000 + 1) * 1000;
            // Whichever comes first ends the section: the sheet, the next kilometre or the random
            // length. From 1850 with a draw of 300, the kilometre wins and the section stops at
            // 2000. All three lie beyond pos, so the loop moves on.
            const int suivant = std::min({fin, prochain_pr, pos + h.entre(v.pas_min, v.pas_max)});
            emet(pos, suivant, false);
            pos = suivant;
        }
        // No sheet follows the last one, so a road ending exactly on a kilometre gets its final
        // mark here.
        if (fin == total && total % 1000 == 0) emet(total, total, true);
        if (traces) {
            for (int s = debut;; s += 10) {
                // Points come every 10 metres, and the sheet's end is added even when it is off
                // that step: 9190, 9200, then 9204. The next sheet starts on the same point, so
                // both traces hold it.
                const int d = std::min(s, fin);
                // The stored distance counts from the start of the road, not of the sheet.
                ajoute_point_gps(trace, t.point(d), 0.9f + 0.1f * h.entre(0, 6), '1', static_cast<float>(d));
                if (d == fin) break;
            }
            out.traces.emplace_back(QString::fromStdString(v.nom) + "_" + QString::fromStdString(feuille) + ".gps",
                                    std::move(trace));
        }
    }
}

// A wandering polyline from a towards b, through n intermediate points.
std::vector<QPointF> chemin(QPointF a, QPointF b, int n, double ecart, Hasard& h) {
    std::vector<QPointF> pts{a};
    const QPointF d = b - a;
    const double l = std::hypot(d.x(), d.y());
    // Unit vector at right angles to the line from a to b. The two points must differ, since l
    // divides.
    const QPointF normale(-d.y() / l, d.x() / l);
    for (int i = 1; i <= n; ++i) {
        const double t = static_cast<double>(i) / (n + 1);
        // Points are evenly spaced along the straight line and moved sideways by at most ecart.
        // With n = 4 they stand at 0.2, 0.4, 0.6 and 0.8 of the way; the ends stay exact.
        pts.push_back(a + d * t + normale * (ecart * (h.entre(-100, 100) / 100.0)));
    }
    pts.push_back(b);
    return pts;
}

std::vector<Voie> voies_demo(Hasard& h) {
    std::vector<Voie> v(4);
    // After the points come the direction, the first PR, the sheet length and the section length
    // bounds. Each road draws its shape from the same generator before the sort, so changing the
    // order of these assignments changes the shapes.
    v[0] = {"D979", chemin({619000, 4858000}, {615500, 4866500}, 6, 350, h), 0, 1, 3000, 80, 400};
    v[1] = {"D999", chemin({612000, 4852000}, {604000, 4856500}, 5, 300, h), 1, 14, 3500, 80, 400};
    v[2] = {"N106", chemin({622000, 4857000}, {628000, 4863500}, 5, 250, h), 0, 1, 3000, 60, 300};
    v[3] = {"RD6110", chemin({623500, 4851000}, {631000, 4849000}, 4, 200, h), 0, 3, 2500, 100, 400};
    // The byte order of sections.dat.
    std::sort(v.begin(), v.end(), [](const Voie& a, const Voie& b) { return compare_bytes(a.nom, b.nom) < 0; });
    return v;
}

// Large years: roads of four sheets laid side by side across the frame,
// about 60 km and 750 sections each.
Voie voie_grande(std::int64_t i, Hasard& h) {
    Voie r;
    char nom[24];
    // The zero padding makes byte order agree with number order up to R99999, so roads made in
    // order of i need no sorting.
    std::snprintf(nom, sizeof nom, "R%05lld", static_cast<long long>(i));
    r.nom = nom;
    // Roads are spaced 37 metres apart and the pattern begins again after 1000 of them. The
    // remainder stays below 37000, so even with the slope of 2000 and the sideways wander of 300 a
    // road remains in the 40000 metre frame.
    const double y = kLimiteY - 500 - static_cast<double>(i * 37 % (kHauteur - 3000));
    r.points = chemin({kLimiteX + 500.0, y}, {kLimiteX + kLargeur - 500.0, y - 2000}, 20, 300, h);
    r.sens = static_cast<std::uint8_t>(i % 3 == 2);
    // A road is a little over 44 km long, so counting down from 60 keeps the PR numbers above
    // zero.
    r.pr_depart = r.sens ? 60 : 1;
    r.longueur_feuille = 11000;
    r.pas_min = 30;
    r.pas_max = 90;
    return r;
}

bool ecrit_fichier(const QString& chemin, const QByteArray& b, QString* erreur) {
    QFile f(chemin);
    // The flush pushes buffered bytes out now, so that a failure there is reported rather than
    // lost when the file closes. A failed write can leave a truncated file behind.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(b) == b.size() && f.flush()) return true;
    if (erreur) *erreur = QStringLiteral("Écriture impossible : ") + chemin;
    return false;
}

bool ecrit_configur(const QString& chemin, const QString& annee, QString* erreur) {
    const QString s = kTitreDemo;
    // The larger of the two divisors is taken so that the frame fits 1280 by 870 pixels: 45000 /
    // 1280 + 1 = 36 and 40000 / 870 + 1 = 46, hence 46.
    const int divide = std::max(kLargeur / 1280 + 1, kHauteur / 870 + 1);
    // 45000 / 46 rounds to 978 and is halved to 489; the height gives 870 and then 435.
    const int maxix = static_cast<int>(std::lround(static_cast<double>(kLargeur) / divide)) / 2;
    const int maxiy = static_cast<int>(std::lround(static_cast<double>(kHauteur) / divide)) / 2;
    struct Cle { QString section, cle, valeur; };
    std::vector<Cle> cles = {
        {s, "titre", s},
        {s, "annee_saisie", annee},
        {s, "limite_x", QString::number(kLimiteX)},
        {s, "limite_y", QString::number(kLimiteY)},
        {s, "divide", QString::number(divide)},
        {s, "maxix", QString::number(maxix)},
        {s, "maxiy", QString::number(maxiy)},
        {s, "fuseau_utm", "31"},
        {s, "hemisphere_sud", "0"},
        {s, "plus_petit_zoom", "10"},
        {s, QStringLiteral("Département"), ""},
        {"LARGEURS", "VERIFICATION", "Oui"},
        {"habillage voie", "fonte", "Arial,-1,1,0,0,0,16711680"},
        {"habillage voie", "coeff_fonte", "1"},
        {"habillage commune", "fonte", "Arial,-16,1,0,0,0,255"},
        {"habillage commune", "coeff_fonte", "1"},
    };
    // Situation: slow lane green, fast lane blue, two-way navy; distress:
    // yellow, red, fuchsia; width classes from aqua to maroon.
    const QString couleurs[11] = {"8,1,7,4,5,6,9,10,11,12", "6,4,5,7,8,9,10,11,12,16", "6,4,5,7,8,9,10,11,12,16",
                                  "6,4,5,7,8,9,10,11,12,16", "18,6,4,7,8,9,10,11,12,16", "6,4,5,7,8,9,10,11,12,16",
                                  "6,4,5,7,8,9,10,11,12,16", "6,4,5,7,8,9,10,11,12,16", "6,4,5,7,8,9,10,11,12,16",
                                  "18,6,4,7,8,9,10,11,12,16", "3,2,18,6,17,10,7,8,9,11"};
    // These are the rows lit_couleurs_classes reads. It looks at this section only when [COULEURS]
    // lacks the row, and no such section is written here.
    for (int r = 0; r <= 10; ++r) {
        cles.push_back({"COULEURS_2009", QString::number(r), couleurs[r]});
        cles.push_back({"COULEURS_2009", QString::number(r) + " Epaisseur", "3,3,3,3,3,3,3,3,3,3"});
    }
    for (const Cle& c : cles) {
        // Keys go in one at a time, so a failure leaves those already written in the file.
        if (!ini::writeString(chemin, c.section, c.cle, c.valeur)) {
            if (erreur) *erreur = QStringLiteral("Écriture impossible : ") + chemin;
            return false;
        }
    }
    return true;
}

} // namespace

// An empty answer means the parameters are accepted. -1 segments is allowed and asks for the
// default of four per section.
QString refus_parametres_demo(const ParametresDemo& p) {
    if (p.nb_sections < 0 || p.nb_sections > kMaxiSectionsDemo)
        return QStringLiteral("Nombre de sections hors de 0 à %1 : %2").arg(kMaxiSectionsDemo).arg(p.nb_sections);
    if (p.nb_segments < -1 || p.nb_segments > kMaxiSegmentsDemo)
        return QStringLiteral("Nombre de segments hors de 0 à %1 : %2").arg(kMaxiSegmentsDemo).arg(p.nb_segments);
    return {};
}

QString refus_dossier_demo(const QString& dossier) {
    const QFileInfo info(dossier);
    // A missing folder is accepted, as ecrit_application_demo creates the path. That function does
    // not make this check itself, so a caller has to ask beforehand.
    if (!info.exists()) return {};
    if (!info.isDir()) return QStringLiteral("%1 existe et n'est pas un dossier").arg(QDir::toNativeSeparators(dossier));
    if (!QDir(dossier).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        return QStringLiteral("Le dossier %1 n'est pas vide : l'application de démonstration n'y est pas écrite")
            .arg(QDir::toNativeSeparators(dossier));
    return {};
}

// Returns false at the first step that fails, with the reason in erreur when one is given;
// whatever was written before stays on disk.
bool ecrit_application_demo(const QString& dossier, const ParametresDemo& p, QString* erreur) {
    if (const QString refus = refus_parametres_demo(p); !refus.isEmpty()) {
        if (erreur) *erreur = refus;
        return false;
    }
    const int an = p.annee > 0 ? p.annee : clk::now().date().year();
    const QString annee = QString::number(an);
    const QString rep_annee = paths::join(dossier, annee);
    // Creates the folder, the year and the trace folder in one go, so the later writes find their
    // directories.
    if (!QDir().mkpath(paths::join(rep_annee, "levesGPS"))) {
        if (erreur) *erreur = QStringLiteral("Création du dossier impossible : ") + rep_annee;
        return false;
    }
    const QString configur = paths::join(dossier, "configur.ini");
    // Settings are written key by key, so keys of an earlier file would survive among the new
    // ones.
    QFile::remove(configur);
    if (!ecrit_configur(configur, annee, erreur)) return false;

    // The seed is the requested count, so asking twice for the same count starts the generator in
    // the same state.
    Hasard h(p.nb_sections > 0 ? static_cast<std::uint64_t>(p.nb_sections) : 1);
    const bool grande = p.nb_sections > 0;
    std::vector<Voie> voies = grande ? std::vector<Voie>{} : voies_demo(h);
    // Day, month and two-digit year: 2024 gives 150624.
    const QString date = QStringLiteral("1506") + deux_chiffres(an % 100);

    Sortie out;
    if (grande) out.sections.reserve(static_cast<qsizetype>(p.nb_sections + p.nb_sections / 20) * Tsection::kSize);
    const bool traces = p.traces && !grande;
    for (Voie& v : voies) ecrit_voie(v, h, date, traces, out);
    // Whole roads are added until the count is reached, so the last one usually runs over.
    for (std::int64_t i = 0; grande && out.sections.size() / Tsection::kSize < p.nb_sections; ++i) {
        Voie v = voie_grande(i, h);
        ecrit_voie(v, h, date, false, out);
    }
    // Cuts the surplus to the exact count. The last road keeps at least its first section, because
    // it was begun while the count was still short; its name, label and segments remain whole.
    if (grande) out.sections.truncate(static_cast<qsizetype>(p.nb_sections) * Tsection::kSize);

    // Borders: a frame inside the map, then a closed boundary around the
    // surveyed area. The general map fills from its pixel (2, 500) up to
    // black lines: at this map's divisor a frame 100 m inside, as a new
    // application gets it, would lie on that very pixel and nothing would be
    // filled, so the demo's frame keeps a margin of about 20 pixels.
    QByteArray fron;
    constexpr int kRetrait = 1000;
    const QPointF c1(kLimiteX + kRetrait, kLimiteY - kRetrait), c2(kLimiteX + kLargeur - kRetrait, kLimiteY - kRetrait);
    const QPointF c3(kLimiteX + kLargeur - kRetrait, kLimiteY - kHauteur + kRetrait),
        c4(kLimiteX + kRetrait, kLimiteY - kHauteur + kRetrait);
    // Each side starts on the corner where the previous one ended and the fourth returns to the
    // first, so the frame has no opening for the flood fill to pass through.
    ajoute_segment(fron, c1, c2, -1);
    ajoute_segment(fron, c2, c3, -1);
    ajoute_segment(fron, c3, c4, -1);
    ajoute_segment(fron, c4, c1, -1);
    {
        const QPointF centre(kLimiteX + kLargeur / 2.0, kLimiteY - kHauteur / 2.0);
        constexpr int n = 72;
        std::vector<QPointF> bord;
        for (int i = 0; i < n; ++i) {
            const double a = 2 * M_PI * i / n;
            // Three broad lobes of 2500 metres plus a jitter of up to 400. The points are stored
            // before being joined, so the two segments meeting at a point share the same jitter.
            const double r = 15000 + 2500 * std::sin(3 * a) + 40 * h.entre(-10, 10);
            bord.emplace_back(centre.x() + 1.3 * r * std::cos(a), centre.y() + r * std::sin(a));
        }
        // The remainder brings the last segment back to point 0 and closes the boundary.
        for (int i = 0; i < n; ++i) ajoute_segment(fron, bord[i], bord[(i + 1) % n], 0);
    }

    // Background of a large year: the requested count of segments, in chains.
    if (grande) {
        const std::int64_t voulu = p.nb_segments >= 0 ? p.nb_segments : 4 * p.nb_sections;
        // The roads' own 50 metre segments are already in the layer and count toward the request.
        std::int64_t n = out.carte.size() / Tsegment_ign::kSize;
        out.carte.reserve(static_cast<qsizetype>(std::max<std::int64_t>(voulu, n)) * Tsegment_ign::kSize);
        QPointF a(kLimiteX + kLargeur / 2.0, kLimiteY - kHauteur / 2.0);
        while (n < voulu) {
            QPointF b = a + QPointF(h.entre(-60, 60), h.entre(-60, 60));
            if (b.x() < kLimiteX || b.x() > kLimiteX + kLargeur || b.y() > kLimiteY || b.y() < kLimiteY - kHauteur)
                b = QPointF(kLimiteX + h.entre(0, kLargeur), kLimiteY - h.entre(0, kHauteur));
            ajoute_segment(out.carte, a, b, 2);
            a = b;
            ++n;
        }
        // When the roads alone exceed the request, the layer is cut back to it.
        if (voulu < out.carte.size() / Tsegment_ign::kSize) out.carte.truncate(static_cast<qsizetype>(voulu) * Tsegment_ign::kSize);
    } else {
        // A few minor roads around the surveyed ones.
        for (int i = 0; i < 12; ++i) {
            Trace t(chemin({kLimiteX + 2000.0 + 3500 * i, kLimiteY - 3000.0},
                           {kLimiteX + 1000.0 + 3300 * i, kLimiteY - kHauteur + 3000.0}, 8, 900, h));
            // The last step is shortened to the road's end.
            for (double s = 0; s < t.longueur(); s += 200)
                ajoute_segment(out.carte, t.point(s), t.point(std::min(s + 200, t.longueur())), 2);
        }
    }

    // Communes of the area (labels hold world metres).
    QByteArray communes;
    struct Commune { const char* nom; double x, y; };
    const Commune cs[] = {{"Nîmes", 620500, 4855500}, {"Uzès", 613500, 4874000}, {"Sommières", 597500, 4852000},
                          {"Beaucaire", 630500, 4847500}, {"Saint-Gilles", 621000, 4846500},
                          {"Vauvert", 610500, 4847000}, {"Remoulins", 627000, 4868500}};
    // The names are UTF-8 here but labels hold cp1252 bytes, which ecrit_etiquettes decodes when
    // drawing.
    for (const Commune& c : cs) ajoute_etiquette(communes, {c.x, c.y}, 0, cp1252::encode(QString::fromUtf8(c.nom)));

    // The chain stops at the first file that fails, so erreur names that file and the ones after
    // it are not written.
    const bool ok = ecrit_fichier(paths::join(rep_annee, "sections.dat"), out.sections, erreur) &&
                    ecrit_fichier(paths::join(rep_annee, "h_voie.dat"), out.etiquettes_voies, erreur) &&
                    ecrit_fichier(paths::join(rep_annee, "h_commun.dat"), communes, erreur) &&
                    ecrit_fichier(paths::join(rep_annee, "fichvoie.dat"), out.fichvoie, erreur) &&
                    ecrit_fichier(paths::join(rep_annee, "fron_ign.kvt"), fron, erreur) &&
                    ecrit_fichier(paths::join(rep_annee, "cart_ign.kvt"), out.carte, erreur);
    if (!ok) return false;

    // Places of interest, and the two small pictures of the application
    // folder (the department's outline and the customer's logo).
    QByteArray lieux;
    ajoute_etiquette(lieux, {617000, 4861000}, 0, cp1252::encode(QString::fromUtf8("Pont du Gard")));
    ajoute_etiquette(lieux, {622500, 4856000}, 30, cp1252::encode(QString::fromUtf8("Arènes")));
    auto image_bmp = [](int l, int h, QRgb fond, QRgb trait) {
        QImage im(l, h, QImage::Format_RGB32);
        im.fill(fond);
        // The diagonal stops at the shorter side, which keeps setPixel inside the picture.
        for (int i = 0; i < std::min(l, h); ++i) im.setPixel(i, i, trait);
        QByteArray b;
        QBuffer tampon(&b);
        tampon.open(QIODevice::WriteOnly);
        im.save(&tampon, "BMP");
        return b;
    };
    if (!ecrit_fichier(paths::join(rep_annee, "h_lieux.dat"), lieux, erreur) ||
        !ecrit_fichier(paths::join(dossier, "departem.bmp"), image_bmp(40, 30, qRgb(255, 255, 255), qRgb(0, 0, 160)), erreur) ||
        !ecrit_fichier(paths::join(dossier, "logo.bmp"), image_bmp(24, 16, qRgb(0, 90, 160), qRgb(255, 255, 255)), erreur))
        return false;
    for (const auto& [nom, bytes] : out.traces)
        if (!ecrit_fichier(paths::join(rep_annee, "levesGPS", nom), bytes, erreur)) return false;
    return true;
}
