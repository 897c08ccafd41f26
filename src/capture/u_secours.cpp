/*
 * Keeps a recording in progress recoverable: the sheet's records, the GPS points and the state of
 * the capture go into one checksummed binary file, rewritten as the recording advances and removed
 * once the sheet is saved. etat_secours takes the state from the application's globals,
 * encode_secours and decode_secours convert it, and SecoursSaisie decides when to write. Its
 * stages share chemin_, nom_pris_ and etat_, which debut sets, so debut comes first. When a year
 * is opened, propose_secours examines a file left behind, asks the operator and hands the state to
 * the caller's save; prepare_feuille_secours puts such a state back into the sheet globals.
 */
#include "capture/u_secours.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <zlib.h>

#include "capture/u_enregistrement.h"
#include "capture/variables.h"
#include "core/u_coord.h"
#include "core/u_feuilles.h"
#include "core/u_fichier_sections.h"
#include "core/u_ordre_sections.h"
#include "core/variables.h"
#include "platform/binio.h"
#include "platform/clock.h"
#include "platform/cp1252.h"
#include "platform/date_texte.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/shortstring.h"
#include "platform/whole_file.h"

namespace {

constexpr char kMagic[8] = {'O', 'R', 'V', 'S', 'E', 'C', 'O', 'U'};
const QString kNomSecours = QStringLiteral("saisie_en_cours.sec");

// Offsets of the header's fields.
enum : int {
    kVersion = 8,
    kEtape = 10,
    kMode = 11,
    kNouvelle = 12,
    // Left at 0 by the clearing of the header; a file with another value here is refused.
    kReserve = 13,
    kFuseau = 14,
    kCourante = 18,
    // Signed whole metres, while the recording counts in kilometres: 1.234 km is stored as 1234.
    kDistance = 22,
    kNumero = 26,
    kHorodatage = 30, // version 1: 14 characters; version 2: the instant, then 6 bytes 0
    // A ShortString<N> takes N + 1 bytes here: the year runs from 44 to 48, the title from 49 to
    // 112, the road from 113 to 123 and the sheet number from 124 to 126.
    kAnnee = 44,
    kApplication = 49,
    kVoie = 113,
    kFeuille = 124,
    kNbSections = 127,
    kNbPoints = 131,
    kCrcDonnees = 135,
    // Covers bytes 0 to 138, the data checksum included, so it has to be computed last.
    kCrcEntete = 139,
};
// 139 + 4 = 143 bytes. A field added or widened without adapting the header size stops the build
// here instead of letting the header run into the first record.
static_assert(kCrcEntete + 4 == kTailleEnteteSecours);

// zlib takes the length as a uInt, so the bytes go through in pieces of at most 2^30, each
// continuing from the previous result. The outcome is the same as for a single pass, and n = 0
// gives zlib's initial value.
std::uint32_t crc(const std::uint8_t* p, std::int64_t n) {
    uLong c = crc32(0L, Z_NULL, 0);
    while (n > 0) {
        const uInt morceau = static_cast<uInt>(std::min<std::int64_t>(n, 1 << 30));
        c = crc32(c, p, morceau);
        p += morceau;
        n -= morceau;
    }
    return static_cast<std::uint32_t>(c);
}

// The caller provides N + 1 bytes at p, which is why the template argument has to agree with the
// spacing of the header's offsets.
template <int N>
void ecrit_chaine(std::uint8_t* p, const std::string& s) {
    ShortString<N> c;
    c.assign(s);
    c.encode(p);
}

template <int N>
std::string lit_chaine(const std::uint8_t* p) {
    ShortString<N> c;
    c.decode(p);
    return c.str();
}

// The flags are tested in this order, so the first one set decides and 4, manual entry, is what
// remains. These numbers are stored in the file: renumbering them would change the meaning of
// files already written, and texte_mode and the range check in decode_secours rely on them too.
std::uint8_t mode_de_saisie() {
    if (mode_gps_odometre) return 1;
    if (mode_gps_seul) return 2;
    if (mode_odometre_seul) return 3;
    return 4;
}

// The zone a record takes into sections.dat: an opened sheet keeps the zones
// its records had outside the GPS modes, so a zone or 0 for none, in every
// mode; or the -1 that saves stamped on a sheet recorded without any fix
// before a saved zone had to be one, which sections.dat may still hold.
bool fuseau_de_section_possible(std::int32_t fuseau) { return fuseau == 0 || fuseau == -1 || fuseau_valide(fuseau); }

// Exactly four ASCII digits: "2024" passes, "24" and "202A" do not.
bool est_annee(const std::string& a) {
    return a.size() == 4 && std::all_of(a.begin(), a.end(), [](char c) { return c >= '0' && c <= '9'; });
}


// The title as the file keeps it.
std::string titre_secours(const QString& application) {
    std::string t = cp1252::encode(application);
    // 63 bytes is the room of the header's field. examine_secours shortens the current title in
    // the same way before comparing, so a longer title still matches its own file. The code page
    // uses one byte per character, so the cut cannot split one.
    if (t.size() > 63) t.resize(63);
    return t;
}

// The records of sections.dat that `garde` keeps, in the file's order; none
// when the file cannot be read.
template <class Garde>
std::vector<Tsection> sections_lues(const QString& chemin_sections, Garde garde) {
    QFile f(chemin_sections);
    // To the callers an unreadable file looks like one without matching records.
    // deja_dans_sections then answers false, so the sheet is offered to the operator rather than
    // dropped.
    if (!f.open(QIODevice::ReadOnly)) return {};
    std::vector<Tsection> r = decode_sections(f.readAll());
    std::erase_if(r, [&](const Tsection& s) { return !garde(s); });
    return r;
}

// Whether sections.dat holds every record of the sheet, as they are, in the
// sheet's order (the records of its keys, in the file's order).
bool deja_dans_sections(const QString& chemin_sections, const std::vector<Tsection>& feuille) {
    // An empty sheet would compare equal to an empty selection and pass for already saved.
    if (feuille.empty()) return false;
    std::set<std::pair<std::string, std::string>> cles;
    // A set of keys and not a single one, because a sheet cut in two at the end of its recording
    // carries two numbers.
    for (const Tsection& s : feuille) cles.insert({s.voie.str(), s.numero_feuille.str()});
    const std::vector<Tsection> lus = sections_lues(
        chemin_sections, [&](const Tsection& r) { return cles.count({r.voie.str(), r.numero_feuille.str()}) > 0; });
    // This form of std::equal compares the lengths as well: 12 records in the file against 11 in
    // the sheet is a difference, even if the first 11 agree. The comparison is on the stored
    // bytes, so a change in one coordinate is enough to answer false.
    return std::equal(lus.begin(), lus.end(), feuille.begin(), feuille.end(),
                      [](const Tsection& a, const Tsection& b) { return a.bytes() == b.bytes(); });
}

// "03/06/2024 à 09:45:12": when a recovery file was written.
QString texte_quand(const Secours::Quand& q) {
    return date_classique(q.date, QStringLiteral("dd/mm/yyyy")) + QStringLiteral(" à ") + heure_courte(q.heure);
}

QString texte_mode(std::uint8_t mode) {
    switch (mode) {
    case 1: return QStringLiteral("GPS+Odomètre");
    case 2: return QStringLiteral("GPS seul");
    case 3: return QStringLiteral("Odomètre seul");
    default: return QStringLiteral("Manuelle");
    }
}

} // namespace

// Folds the ways of having no zone into 0: the -1 that version 1 wrote before the first fix, and
// the application's zone that it wrote outside the GPS modes.
std::int32_t Secours::fuseau_connu() const { return capture_gps() && fuseau_valide(fuseau) ? fuseau : 0; }

// Version 1 kept a local time as text, the later one keeps milliseconds since 1970, converted here
// to the local time of the machine that reads. No value means that the stamp does not read, which
// the callers show as unknown or leave out.
std::optional<Secours::Quand> Secours::quand() const {
    if (version == 1) {
        // The writer's local time as written: its date and its time of day
        // read each alone, so that an hour a clock change skipped still reads.
        const QString h = QString::fromLatin1(horodatage.c_str(), static_cast<qsizetype>(horodatage.size()));
        // "20240603094512" splits into "20240603", 3 June 2024, and "094512", 09:45:12.
        const QDate d = QDate::fromString(h.left(8), QStringLiteral("yyyyMMdd"));
        const QTime t = QTime::fromString(h.mid(8), QStringLiteral("HHmmss"));
        // left and mid accept a text of any length, so the length can be checked after them; it
        // rejects a stamp with characters missing or left over.
        if (h.size() != 14 || !d.isValid() || !t.isValid()) return std::nullopt;
        return Quand{d, t};
    }
    // From 1970 to the end of year 9999.
    constexpr std::int64_t kFin = 253402300800000;
    // The field is read as 64 unsigned bits and then cast, so a value with its top bit set arrives
    // here as a negative instant.
    if (instant < 0 || instant >= kFin) return std::nullopt;
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(instant);
    if (!local.isValid()) return std::nullopt;
    return Quand{local.date(), local.time()};
}

QByteArray encode_secours(const Secours& s) {
    QByteArray o;
    encode_secours(s, o);
    return o;
}

// Writes into the caller's buffer, so that the repeated writes of a recording can reuse its
// storage. Header fields come first, then the records, then the points, and the two checksums once
// everything they cover is in place.
void encode_secours(const Secours& s, QByteArray& o) {
    const std::int64_t n = static_cast<std::int64_t>(s.sections.size());
    const std::int64_t p = static_cast<std::int64_t>(s.points.size());
    o.resize(static_cast<qsizetype>(kTailleEnteteSecours + n * Tsection::kSize + p * Tpoint_gps::kSize));
    auto* b = reinterpret_cast<std::uint8_t*>(o.data());
    // resize does not clear the bytes, and a reused buffer still holds the previous header. The
    // zeros fill the reserve byte and the 6 bytes after the instant; without them the comparison
    // that ends decode_secours would refuse the file.
    std::memset(b, 0, kTailleEnteteSecours);
    std::memcpy(b, kMagic, sizeof kMagic);
    // The state's own version is written, not the current one: decode_secours encodes a version 1
    // file again to compare it, and that has to give version 1 bytes.
    binio::putU16(b + kVersion, s.version);
    binio::putU8(b + kEtape, static_cast<std::uint8_t>(s.etape));
    binio::putU8(b + kMode, s.mode);
    binio::putU8(b + kNouvelle, s.nouvelle ? 1 : 0);
    binio::putI32(b + kFuseau, s.fuseau);
    binio::putI32(b + kCourante, s.section_courante);
    binio::putI32(b + kDistance, s.distance);
    binio::putU32(b + kNumero, s.numero);
    if (s.version == 1) {
        std::string h = s.horodatage;
        // Brings the text to exactly the 14 bytes copied below: a short one is filled with zeros,
        // a long one is cut.
        h.resize(14, '0');
        std::memcpy(b + kHorodatage, h.data(), 14);
    } else {
        binio::putU64(b + kHorodatage, static_cast<std::uint64_t>(s.instant));
    }
    ecrit_chaine<4>(b + kAnnee, s.annee);
    ecrit_chaine<63>(b + kApplication, s.application);
    // The header repeats the key of the first record, which decode_secours checks against the
    // records. Without any record the key stays at zeros, and the count of 0 makes the file
    // unreadable.
    if (!s.sections.empty()) {
        s.sections.front().voie.encode(b + kVoie);
        s.sections.front().numero_feuille.encode(b + kFeuille);
    }
    binio::putU32(b + kNbSections, static_cast<std::uint32_t>(n));
    binio::putU32(b + kNbPoints, static_cast<std::uint32_t>(p));
    std::uint8_t* d = b + kTailleEnteteSecours;
    for (const Tsection& r : s.sections) {
        r.encode(d);
        d += Tsection::kSize;
    }
    for (const Tpoint_gps& q : s.points) {
        q.encode(d);
        d += Tpoint_gps::kSize;
    }
    // The data checksum goes in first because it lies inside the range that the header checksum
    // covers.
    binio::putU32(b + kCrcDonnees, crc(b + kTailleEnteteSecours, o.size() - kTailleEnteteSecours));
    binio::putU32(b + kCrcEntete, crc(b, kCrcEntete));
}

// The checks go from the outside in: signature, header size, header checksum, counts, exact file
// size, data checksum, and only then the meaning of the values. Each one makes the next reads
// possible, so a new field has to be checked after the size and checksum that cover it. The result
// holds either a complete state or a reason for the refusal, in French for the operator.
LectureSecours decode_secours(const QByteArray& octets) {
    LectureSecours l;
    // l.secours is only filled on the last lines, so a refusal never carries a half-read state.
    auto refus = [&](const QString& pourquoi) {
        l.defaut = pourquoi;
        return l;
    };
    const auto* b = reinterpret_cast<const std::uint8_t*>(octets.constData());
    // The size is tested first so that memcmp does not read past the end of a very short file.
    if (octets.size() < static_cast<qsizetype>(sizeof kMagic) || std::memcmp(b, kMagic, sizeof kMagic) != 0)
        return refus(QStringLiteral("ce n'est pas un fichier de secours d'enregistrement"));
    if (octets.size() < kTailleEnteteSecours) return refus(QStringLiteral("fichier tronqué"));
    // Tested before the version and the counts are used, so that a damaged header is reported as
    // such and not as an unknown version or an impossible count.
    if (binio::getU32(b + kCrcEntete) != crc(b, kCrcEntete)) return refus(QStringLiteral("en-tête abîmé"));
    const std::uint16_t version = binio::getU16(b + kVersion);
    // Version 1 shares the layout; it differs in the form of the time stamp and in the zone values
    // it may hold.
    if (version != 1 && version != kVersionSecours) return refus(QStringLiteral("version %1 inconnue").arg(version));
    const std::uint32_t n = binio::getU32(b + kNbSections);
    const std::uint32_t p = binio::getU32(b + kNbPoints);
    // The upper bounds limit the memory a file can ask for. At least one record is required
    // because later code reads the first and the last one without testing.
    if (n < 1 || n > static_cast<std::uint32_t>(kCapaciteFeuille) || p > static_cast<std::uint32_t>(kMaxPointsGps))
        return refus(QStringLiteral("nombres de sections ou de points impossibles"));
    // Computed in 64 bits. With 3 records and 2 points the file must hold exactly 143 + 3 *
    // Tsection::kSize + 2 * Tpoint_gps::kSize bytes; both a shorter and a longer file are refused.
    const std::int64_t taille = kTailleEnteteSecours + static_cast<std::int64_t>(n) * Tsection::kSize +
                                static_cast<std::int64_t>(p) * Tpoint_gps::kSize;
    if (octets.size() < taille) return refus(QStringLiteral("fichier tronqué"));
    if (octets.size() > taille) return refus(QStringLiteral("octets en trop après les données"));
    if (binio::getU32(b + kCrcDonnees) != crc(b + kTailleEnteteSecours, taille - kTailleEnteteSecours))
        return refus(QStringLiteral("données abîmées"));

    Secours s;
    s.version = version;
    const std::uint8_t etape = binio::getU8(b + kEtape);
    s.mode = binio::getU8(b + kMode);
    const std::uint8_t nouvelle = binio::getU8(b + kNouvelle);
    // The casts just below rely on these ranges: a stage outside 1 to 3 has no branch in the code
    // that uses it.
    if (etape < 1 || etape > 3 || s.mode < 1 || s.mode > 4 || nouvelle > 1 || binio::getU8(b + kReserve) != 0)
        return refus(QStringLiteral("en-tête incohérent"));
    s.etape = static_cast<EtapeSecours>(etape);
    s.nouvelle = nouvelle == 1;
    s.fuseau = binio::getI32(b + kFuseau);
    s.section_courante = binio::getI32(b + kCourante);
    s.distance = binio::getI32(b + kDistance);
    s.numero = binio::getU32(b + kNumero);
    // The time stamp is never a reason to refuse the sections: one that does
    // not read is only shown as unknown.
    if (version == 1)
        s.horodatage.assign(reinterpret_cast<const char*>(b + kHorodatage), 14);
    else
        s.instant = static_cast<std::int64_t>(binio::getU64(b + kHorodatage));
    s.annee = lit_chaine<4>(b + kAnnee);
    s.application = lit_chaine<63>(b + kApplication);
    // The working section counts from 1: with 5 records it may be 1 to 5.
    if (!est_annee(s.annee) || s.section_courante < 1 || s.section_courante > static_cast<std::int32_t>(n))
        return refus(QStringLiteral("en-tête incohérent"));
    // Written into every record of the saved sheet: a zone, or none known
    // (version 1 wrote -1 before the first fix, and outside the GPS modes the
    // application's zone, which nothing reads).
    const bool fuseau_possible = s.capture_gps() ? fuseau_valide(s.fuseau) || s.fuseau == (version == 1 ? -1 : 0)
                                                 : version == 1 || s.fuseau == 0;
    if (!fuseau_possible) return refus(QStringLiteral("fuseau UTM %1 impossible").arg(s.fuseau));
    // etat_secours clamps the distance to these same limits, so a value beyond them was not
    // written by it.
    if (s.distance < -kDistanceMaxiSecours || s.distance > kDistanceMaxiSecours)
        return refus(QStringLiteral("distance de %1 m impossible").arg(s.distance));
    // etat_secours only takes points in a GPS mode and before the rewrite stage; points in another
    // state contradict the header.
    if (p > 0 && (!s.capture_gps() || s.etape == EtapeSecours::Reecriture))
        return refus(QStringLiteral("points GPS hors d'une saisie GPS en cours"));
    ShortString<10> voie;
    ShortString<2> feuille;
    voie.decode(b + kVoie);
    feuille.decode(b + kFeuille);
    s.sections.reserve(n);
    const std::uint8_t* d = b + kTailleEnteteSecours;
    for (std::uint32_t i = 0; i < n; ++i, d += Tsection::kSize) {
        const Tsection r = Tsection::decode(d);
        // One road throughout; the sheet key is the first record's (a sheet
        // cut in two at the end of its recording carries the new number after the cut).
        if (r.voie != voie || (i == 0 && r.numero_feuille != feuille))
            return refus(QStringLiteral("sections d'une autre feuille"));
        if (!r.nombres_valides()) return refus(QStringLiteral("nombres de section impossibles"));
        if (!fuseau_de_section_possible(r.fuseau_utm))
            return refus(QStringLiteral("fuseau UTM %1 impossible dans la section %2").arg(r.fuseau_utm).arg(i + 1));
        s.sections.push_back(r);
    }
    s.points.reserve(p);
    for (std::uint32_t i = 0; i < p; ++i, d += Tpoint_gps::kSize) {
        Tpoint_gps q = Tpoint_gps::decode(d);
        // One bad point refuses the whole file, so a trace is not shortened without the operator
        // knowing.
        if (q.refuse_nombres_invalides() != 0) return refus(QStringLiteral("points GPS impossibles"));
        s.points.push_back(q);
    }
    // One file for one state: bytes the writer would not have written (past
    // a name's end, in a name's room) are no file of ours.
    if (encode_secours(s) != octets) return refus(QStringLiteral("en-tête incohérent"));
    l.secours = std::move(s);
    return l;
}

LectureSecours lit_secours(const QString& chemin) {
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly)) return {std::nullopt, QStringLiteral("lecture impossible")};
    // Past the largest file a recording writes, it is no recovery file.
    const qint64 plus_grand = kTailleEnteteSecours + static_cast<qint64>(kCapaciteFeuille) * Tsection::kSize +
                              static_cast<qint64>(kMaxPointsGps) * Tpoint_gps::kSize;
    // One byte more than the largest possible file: getting it proves that the file is too long
    // without loading the rest.
    const QByteArray o = f.read(plus_grand + 1);
    // read returns the same short or empty array at the end of the file and on a failure, so only
    // error() tells them apart.
    if (f.error() != QFileDevice::NoError) return {std::nullopt, QStringLiteral("lecture impossible")};
    if (o.size() > plus_grand) return {std::nullopt, QStringLiteral("fichier trop long")};
    return decode_secours(o);
}

QString chemin_secours(const QString& dossier_annee) { return paths::findNoCase(dossier_annee, kNomSecours); }

bool ecrit_secours(const QString& chemin, const Secours& s) { return wholefile::write(chemin, encode_secours(s)); }

// Builds a name in the same folder without creating anything. A first file could be
// saisie_interrompue_20240603_094512.sec; if that name exists, _2 is added before the extension,
// then _3 and so on.
QString chemin_de_cote_secours(const QString& chemin) {
    const QFileInfo info(chemin);
    const QString base = QStringLiteral("saisie_interrompue_") + clk::now().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    QString nom = base + QStringLiteral(".sec");
    for (int k = 2; QFileInfo::exists(info.absoluteDir().filePath(nom)); ++k) nom = base + QStringLiteral("_%1.sec").arg(k);
    return info.absoluteDir().filePath(nom);
}

// QFile::rename does not overwrite: if the destination exists by now it fails, and the empty
// result tells the caller that the file kept its name. A destination is given when the name has
// already been shown to the operator.
QString met_de_cote_secours(const QString& chemin, const QString& destination) {
    const QString vers = destination.isEmpty() ? chemin_de_cote_secours(chemin) : destination;
    return QFile::rename(chemin, vers) ? vers : QString();
}

// Whether recovering this state should also write the GPS trace. It takes two points and two
// records at least, and not the rewrite stage, which carries no points.
bool trace_a_ecrire(const Secours& s) {
    if (!s.capture_gps() || s.etape == EtapeSecours::Reecriture || s.points.size() < 2 || s.sections.size() < 2) return false;
    if (s.nouvelle || s.etape != EtapeSecours::Enregistrement) return true;
    // An opened sheet caught during its recording gets a trace only if the vehicle was within 20 m
    // of the sheet's end. With an end at 12.500 km, a distance of 12485 m gives 15 and is
    // accepted; 12400 m gives 100 and is not.
    const std::int64_t fin = metres_pk(s.sections.back().pk_fin);
    return std::llabs(fin - s.distance) <= 20;
}

Secours etat_secours(const Tenregistrement& e, EtapeSecours etape) {
    Secours s;
    etat_secours(e, etape, s);
    return s;
}

// Fills the caller's state in place, resetting what a previous call left in it. If no sheet is
// loaded it returns with no records, which the caller has to test, as ecrit does. The write number
// stays at 0 here because only the writer knows it.
void etat_secours(const Tenregistrement& e, EtapeSecours etape, Secours& s) {
    s.version = kVersionSecours;
    s.etape = etape;
    s.mode = mode_de_saisie();
    s.nouvelle = etat_feuille == QStringLiteral("Nouvelle");
    s.fuseau = s.capture_gps() && fuseau_valide(coord_utm.fuseau) ? coord_utm.fuseau : 0;
    s.section_courante = 1;
    // Rounded to metres and held within the limits that decode_secours accepts, so an extreme
    // distance cannot make the file unreadable.
    s.distance = std::clamp(num::Round32(static_cast<double>(e.distance_km) * 1000.0), -kDistanceMaxiSecours, kDistanceMaxiSecours);
    s.numero = 0;
    s.annee = annee_ouverte.toStdString();
    s.application = titre_secours(titre_application);
    s.instant = clk::now().toMSecsSinceEpoch();
    s.horodatage.clear();
    s.sections.clear();
    s.points.clear();
    // feuille_sections counts from 1 and its element 0 is not a record, hence the - 1 here and the
    // begin() + 1 below. The count is also held to what the vector really contains.
    const std::int32_t nb = std::min<std::int32_t>(nb_sections, static_cast<std::int32_t>(feuille_sections.size()) - 1);
    if (!feuille_chargee || nb < 1) return;
    const std::int32_t cur = std::clamp<std::int32_t>(section_courante, 1, nb);
    s.section_courante = cur;
    s.sections.assign(feuille_sections.begin() + 1, feuille_sections.begin() + 1 + nb);
    if (etape == EtapeSecours::Enregistrement) {
        // The working section closed at the vehicle, as the end of the
        // recording would store it.
        const bool embarque = s.mode != 4;
        // A copy: closing the section for the file must not change the one the recording is still
        // working on.
        Tsection a = e.section_affichee;
        if (s.capture_gps()) {
            a.x_fin = x_gps;
            a.y_fin = y_gps;
            a.z_fin = altitude_gps;
        }
        // On a new sheet the section ends at the vehicle, but not beyond the last record's end nor
        // before its own start. With a start at 2.000 and a last end at 2.020, a distance of 2.012
        // gives 2.012, 2.050 gives 2.020 and 1.990 gives 2.000.
        if (s.nouvelle && embarque)
            a.pk_fin = std::max(std::min(e.distance_km, s.sections.back().pk_fin), a.pk_debut);
        // The length follows the end just set; it is left alone when the section's end lies before
        // its start.
        if (a.pk_fin >= a.pk_debut) a.longueur = static_cast<double>(a.pk_fin) - static_cast<double>(a.pk_debut);
        s.sections[static_cast<size_t>(cur - 1)] = a;
        // A new sheet stops at the working section, so what follows is dropped. Otherwise the next
        // record is made to start where this one closes, so that the coordinates stay joined. With
        // section 3 of 5, the first case keeps three records, the second keeps five and moves the
        // start of the fourth.
        if (s.nouvelle && embarque) {
            s.sections.resize(static_cast<size_t>(cur));
        } else if (cur < nb) {
            Tsection& b = s.sections[static_cast<size_t>(cur)];
            b.x_debut = a.x_fin;
            b.y_debut = a.y_fin;
            b.z_debut = a.z_fin;
        }
    }
    if (s.capture_gps() && etape != EtapeSecours::Reecriture && comm_gps) {
        // The points also count from 1. Their number is limited by the buffer and by the format's
        // maximum, above which decode_secours would refuse the file.
        const std::int32_t n = std::clamp<std::int32_t>(comm_gps->nb_points, 0,
                                                        std::min<std::int32_t>(kMaxPointsGps, static_cast<std::int32_t>(comm_gps->points.size()) - 1));
        s.points.assign(comm_gps->points.begin() + 1, comm_gps->points.begin() + 1 + n);
    }
}

// ---- the writer ----------------------------------------------------------------

QString SecoursSaisie::chemin() const {
    // Once debut has fixed the path it no longer follows the open year, so the writes and the
    // final removal concern the same file.
    if (!chemin_.isEmpty()) return chemin_;
    return chemin_secours(dossier ? dossier() : dossier_annee());
}

// Raw bytes that are only compared with the previous ones in memory, so their layout does not
// matter. The distance counts in whole metres: going from 1.2341 to 1.2342 km is not a change by
// itself.
QByteArray SecoursSaisie::signature() const {
    QByteArray s;
    auto ajoute = [&](const void* p, size_t n) { s.append(static_cast<const char*>(p), static_cast<qsizetype>(n)); };
    const std::int32_t valeurs[] = {nb_sections, section_courante, x_gps, y_gps, comm_gps ? comm_gps->nb_points : 0,
                                    num::Round32(static_cast<double>(e_.distance_km) * 1000.0)};
    ajoute(valeurs, sizeof valeurs);
    const auto a = e_.section_affichee.bytes();
    ajoute(a.data(), a.size());
    return s;
}

// The cases are tested in this order because with the name taken no write was tried at all. After
// that, an invalid derniere_reussie_ means that nothing of this recording is on disk, and a valid
// one gives the time from which work would be lost.
QString SecoursSaisie::avis_defaut() const {
    if (nom_pris_)
        return QStringLiteral("FICHIER DE SECOURS : %1 n'a pas pu être mis de côté, cet enregistrement n'a pas de "
                              "fichier de secours. Si le programme s'arrête avant la sauvegarde, il sera perdu.")
            .arg(paths::native(chemin_));
    if (!derniere_reussie_.isValid())
        return QStringLiteral("FICHIER DE SECOURS : %1 ne peut pas être écrit (disque plein, retiré ou protégé ?). "
                              "Si le programme s'arrête avant la sauvegarde, cet enregistrement sera perdu.")
            .arg(paths::native(chemin_));
    return QStringLiteral("FICHIER DE SECOURS : %1 ne peut plus être écrit (disque plein, retiré ou protégé ?). "
                          "Si le programme s'arrête avant la sauvegarde, la saisie depuis %2 sera perdue.")
        .arg(paths::native(chemin_), heure_courte(derniere_reussie_.time()));
}

// Takes the state, numbers it, writes it and updates the notice; true only when the file was
// written. A failure does not stop the recording: it only leaves a notice in force.
bool SecoursSaisie::ecrit(EtapeSecours etape) {
    if (nom_pris_) {
        // Tried again at each write: once the older file is set aside, this
        // recording has its own.
        nom_pris_ = !libere_nom(nullptr);
        if (nom_pris_) {
            // Counted as an attempt although nothing was written, so that avance waits for the
            // interval and for a change before trying again.
            dernier_ = clk::seconds();
            signature_ = signature();
            e_.avis_secours(avis_defaut());
            return false;
        }
    }
    etat_secours(e_, etape, etat_ecrit_);
    // Without a sheet there is nothing to protect; the timer, the signature and the notice stay as
    // they were.
    if (etat_ecrit_.sections.empty()) return false;
    // Counts attempts within one recording, failed ones included: if write 7 fails, the next file
    // carries 8.
    etat_ecrit_.numero = ++numero_;
    if (avant_ecriture) avant_ecriture(etat_ecrit_);
    encode_secours(etat_ecrit_, octets_);
    const bool ok = ecrit_fichier ? ecrit_fichier(chemin_, octets_) : wholefile::write(chemin_, octets_);
    // Taken after the write and whatever its result, so that a failing disk is not tried again at
    // each advance.
    dernier_ = clk::seconds();
    signature_ = signature();
    if (ok) derniere_reussie_ = clk::now();
    // An empty notice withdraws the earlier one. fin depends on this: no notice in force tells it
    // that the file is up to date.
    e_.avis_secours(ok ? QString() : avis_defaut());
    if (apres_ecriture) apres_ecriture(etat_ecrit_, ok);
    return ok;
}

QString SecoursSaisie::mets_de_cote() { return met_de_cote ? met_de_cote(chemin_) : met_de_cote_secours(chemin_); }

// Frees the name chemin_ for this recording; false means that something still holds it and that
// nothing may be written there. Messages are added to dit, and a null dit, used by the retries
// during the recording, skips reading the old file again.
bool SecoursSaisie::libere_nom(QStringList* dit) {
    const QFileInfo info(chemin_);
    // exists() follows a symbolic link and is false when its target is missing, yet the link still
    // occupies the name.
    if (!info.exists() && !info.isSymLink()) return true;
    if (info.isFile()) {
        // Killed between the save's last rename and the removal: the sheet is
        // in sections.dat already, and the file goes.
        const QString sections = paths::findNoCase(info.absolutePath(), QStringLiteral("sections.dat"));
        const ExamenSecours x = examine_secours(info.absolutePath(), titre_application, annee_ouverte, sections);
        // If the removal fails, the file is set aside below like an unsaved one.
        if (x.decision == DecisionSecours::DejaEnregistre && QFile::remove(chemin_)) return true;
    }
    const QString garde = mets_de_cote();
    if (garde.isEmpty()) return false;
    if (!dit) return true;
    const QString nom = QFileInfo(garde).fileName();
    if (!info.isFile()) {
        const QString quoi = info.isDir() ? QStringLiteral("Le dossier %1") : QStringLiteral("L'élément %1, qui n'est pas un fichier,");
        *dit << (quoi + QStringLiteral(" portait le nom du fichier de secours : il a été renommé %2.")).arg(paths::native(chemin_), nom);
        return true;
    }
    // Read again under its new name, only to tell the operator which recording it holds. An
    // unreadable file is kept all the same.
    const LectureSecours l = lit_secours(garde);
    if (!l.secours) {
        *dit << QStringLiteral("Un fichier de secours illisible était encore là : il est gardé sous le nom %1.").arg(nom);
        return true;
    }
    const Secours& s = *l.secours;
    QString quoi = QStringLiteral("Le fichier de secours d'un enregistrement qui n'a pas été sauvegardé (voie %1, feuille %2")
                       .arg(cp1252::decode(s.sections.front().voie.view()), cp1252::decode(s.sections.front().numero_feuille.view()));
    if (const auto q = s.quand())
        quoi += QStringLiteral(", état du %1").arg(texte_quand(*q));
    *dit << quoi + QStringLiteral(") était encore là : il est gardé sous le nom %1.\r"
                                  "Pour le reprendre après cet enregistrement, le renommer %2 dans le dossier de "
                                  "l'année, puis rouvrir l'année.")
                       .arg(nom, QFileInfo(chemin_).fileName());
    return true;
}

// Entry point for the stages of the recording. The rewrite of the sheet and the completed save are
// not among them: they come through avant_reecriture and sauvegarde_terminee.
void SecoursSaisie::suit(EtapeEnregistrement etape) {
    switch (etape) {
    case EtapeEnregistrement::Debut: debut(); break;
    case EtapeEnregistrement::Avance: avance(); break;
    case EtapeEnregistrement::Arret: arret(); break;
    case EtapeEnregistrement::Sauvegarde: sauvegarde(); break;
    case EtapeEnregistrement::Fin: fin(e_.sauvegarde_faite(), e_.sauvegarde_sans_reponse()); break;
    }
}

void SecoursSaisie::debut() {
    // Cleared first because chemin() returns a path already fixed: a second recording would
    // otherwise keep the folder of the first.
    chemin_.clear();
    chemin_ = chemin();
    etat_ = Etat::Enregistrement;
    numero_ = 0;
    // Invalid means that no write of this recording has succeeded yet, which selects the wording
    // in avis_defaut and dit_non_sauvee.
    derniere_reussie_ = QDateTime();
    QStringList dit;
    // Done before the first write, which would otherwise replace the only copy of an earlier
    // unsaved recording.
    nom_pris_ = !libere_nom(&dit);
    bool defaut = nom_pris_;
    if (nom_pris_) {
        const QString quoi = QFileInfo(chemin_).isDir()
                                 ? QStringLiteral("Le dossier %1, qui porte le nom du fichier de secours,")
                                 : QStringLiteral("Le fichier de secours d'un enregistrement précédent, %1,");
        dit << quoi.arg(paths::native(chemin_)) +
                   QStringLiteral(" n'a pas pu être mis de côté : il est laissé tel quel et cet enregistrement n'a pas "
                                  "de fichier de secours ; si le programme s'arrête avant la sauvegarde, il sera perdu.");
    }
    // A first write at once shows a full or protected disk at the start, not after the first
    // interval. ecrit also returns false while the name is taken, but that case has its message
    // already.
    if (!ecrit(EtapeSecours::Enregistrement) && !nom_pris_) {
        defaut = true;
        dit << QStringLiteral("Le fichier de secours %1 ne peut pas être écrit :\r"
                              "si le programme s'arrête avant la sauvegarde, cet enregistrement sera perdu.")
                   .arg(paths::native(chemin_));
    }
    // The messages share one box, shown as a warning as soon as one of them means that the
    // recording has no file.
    if (!dit.isEmpty()) msg::show(defaut ? msg::Icon::Warning : msg::Icon::Information, dit.join(QStringLiteral("\r\r")));
}

// The elapsed time is tested first because the signature has to be built to be compared. A
// stationary vehicle therefore causes no writes.
void SecoursSaisie::avance() {
    if (etat_ != Etat::Enregistrement || clk::seconds() - dernier_ < kIntervalleSecours) return;
    if (signature() == signature_) return;
    ecrit(EtapeSecours::Enregistrement);
}

// Skips the interval and the signature test, so the file holds the state at the stop itself.
void SecoursSaisie::arret() {
    if (etat_ == Etat::Enregistrement) ecrit(EtapeSecours::Enregistrement);
}

void SecoursSaisie::sauvegarde() {
    if (etat_ == Etat::Inactif) return;
    // From here avance and arret no longer write, so they cannot put the file back to the
    // recording stage during the save.
    etat_ = Etat::Sauvegarde;
    ecrit(EtapeSecours::Sauvegarde);
}

// The rewrite stage drops the points and makes trace_a_ecrire false: a recovery from this file
// saves the sheet without writing the trace again.
void SecoursSaisie::avant_reecriture() {
    if (etat_ == Etat::Sauvegarde) ecrit(EtapeSecours::Reecriture);
}

// Leaves the writer inactive, so a call to fin that follows does nothing. The file is removed only
// if the name was this recording's own.
void SecoursSaisie::sauvegarde_terminee() {
    if (etat_ != Etat::Sauvegarde) return;
    if (!nom_pris_) QFile::remove(chemin_);
    etat_ = Etat::Inactif;
    e_.avis_secours({});
}

void SecoursSaisie::fin(bool sauvee, bool sans_reponse) {
    if (etat_ == Etat::Inactif) return;
    // Set before the different exits below, so that whichever one is taken, later stages do
    // nothing until a new debut.
    etat_ = Etat::Inactif;
    // A notice in force means the file on disk missed the last writes.
    const bool a_jour = e_.avis_secours().isEmpty();
    e_.avis_secours({});
    if (sauvee) {
        // An older file that kept the name is not this recording's.
        if (!nom_pris_) QFile::remove(chemin_);
        return;
    }
    // Nobody answered: the question went with its window, the program
    // closing under it. The file stays where the next opening offers it,
    // and no box goes up over a window that is gone.
    if (sans_reponse) return;
    // Declined: the operator is told that the sheet is not in sections.dat
    // and where the recording is kept, if anywhere, before the window rests.
    if (nom_pris_ || !QFileInfo::exists(chemin_)) {
        msg::warning(dit_non_sauvee(NonSauvee::NullePart, {}, a_jour));
        return;
    }
    // Renamed so that the next opening does not offer a sheet the operator has just declined. If
    // that fails the file keeps its name and will be offered, which the message says.
    const QString garde = mets_de_cote();
    msg::show(garde.isEmpty() ? msg::Icon::Warning : msg::Icon::Information,
              dit_non_sauvee(garde.isEmpty() ? NonSauvee::Reste : NonSauvee::DeCote, garde, a_jour));
}

// Builds the text for the three outcomes: set aside, left under its name, or kept nowhere. garde
// is only used for the first.
QString SecoursSaisie::dit_non_sauvee(NonSauvee ou, const QString& garde, bool a_jour) const {
    QString t = QStringLiteral("La feuille n'a pas été sauvegardée");
    if (feuille_chargee && nb_sections >= 1) {
        const Tsection& premier = section_feuille(1);
        t += QStringLiteral(" (voie %1, feuille %2)").arg(cp1252::decode(premier.voie.view()), cp1252::decode(premier.numero_feuille.view()));
    }
    t += QStringLiteral(".\r\r");
    const QFileInfo info(chemin_);
    const QString dossier = QStringLiteral("dans le dossier de l'année %1 :\r%2").arg(annee_ouverte, paths::native(info.absolutePath()));
    // Only said when a write succeeded and later ones failed: the operator then learns up to what
    // time the file goes.
    const QString etat = a_jour || !derniere_reussie_.isValid()
                             ? QString()
                             : QStringLiteral("\rIl contient l'enregistrement tel qu'il était à %1 : les écritures suivantes ont échoué.")
                                   .arg(heure_courte(derniere_reussie_.time()));
    switch (ou) {
    case NonSauvee::DeCote:
        return t + QStringLiteral("L'enregistrement est gardé dans le fichier %1, %2").arg(QFileInfo(garde).fileName(), dossier) + etat +
               QStringLiteral("\r\rPour le reprendre : sans enregistrement en cours dans cette année, renommer ce fichier "
                              "%1 (un seul à la fois), puis rouvrir l'année ; il sera proposé comme après un arrêt "
                              "imprévu du programme.")
                   .arg(info.fileName());
    case NonSauvee::Reste:
        return t + QStringLiteral("Le fichier de secours n'a pas pu être renommé : l'enregistrement reste dans le fichier %1, %2")
                       .arg(info.fileName(), dossier) +
               etat +
               QStringLiteral("\r\rIl sera proposé de nouveau à la prochaine ouverture de l'année ; un enregistrement "
                              "commencé d'ici là le mettra d'abord de côté.");
    case NonSauvee::NullePart: break;
    }
    const QString pourquoi = nom_pris_ ? QStringLiteral("Cet enregistrement n'avait pas de fichier de secours : le nom %1 était déjà pris %2")
                                       : QStringLiteral("Son fichier de secours %1 n'a pas pu être écrit %2");
    return t + pourquoi.arg(info.fileName(), dossier) + QStringLiteral("\rL'enregistrement n'est gardé nulle part.");
}

// ---- the recovered sheet's save ---------------------------------------------------

TracesSecours::TracesSecours(const Secours& s) : capture_gps_(s.capture_gps()) {
    // Leaves the points empty, so the object can be created for any state, with or without a
    // trace.
    if (!trace_a_ecrire(s)) return;
    // Element 0 is a filler, so that point i is points_[i] as in the capture's own buffer. With 3
    // points the vector holds 4 elements and has room for a fifth.
    points_.reserve(s.points.size() + 2);
    points_.push_back(Tpoint_gps{});
    points_.insert(points_.end(), s.points.begin(), s.points.end());
    nb_points_ = static_cast<std::int32_t>(s.points.size());
}

bool TracesSecours::ecrit(const Tsection& premier, const Tsection& dernier, const QString& chemin) {
    return complete_et_ecrit_trace(points_, nb_points_, premier, dernier, chemin);
}

std::vector<Tsection> feuille_secours(const Secours& s) {
    // Works on a copy, used both for the count in the question and for the load, so the two agree.
    // Three records whose last goes from 2.040 to 2.040, with section 3 current, come back as two.
    // A single record is kept even without length, so the sheet does not become empty.
    std::vector<Tsection> f = s.sections;
    // A new sheet written while its last section had just been opened (at a
    // 20 m cut, a point, a stop): the end of the recording ends it with the
    // record before, not with a record of no length.
    if (s.etape == EtapeSecours::Enregistrement && s.nouvelle && s.mode != 4 && f.size() >= 2 &&
        s.section_courante == static_cast<std::int32_t>(f.size()) &&
        metres_pk(f.back().pk_fin) <= metres_pk(f.back().pk_debut))
        f.pop_back();
    return f;
}

bool charge_secours(const Secours& s) {
    const std::vector<Tsection> f = feuille_secours(s);
    const std::int32_t n = static_cast<std::int32_t>(f.size());
    // Returns before the records, the working section or the kind of sheet are set.
    if (n < 1 || !alloue_feuille_sections(n)) return false;
    std::copy(f.begin(), f.end(), feuille_sections.begin() + 1);
    // feuille_secours may have dropped the last record: a working section of 3 on a sheet of 2
    // becomes 2.
    section_courante = std::clamp<std::int32_t>(s.section_courante, 1, n);
    etat_feuille = s.nouvelle ? QStringLiteral("Nouvelle") : QStringLiteral("Ouvrir");
    return true;
}

namespace {

// The next free sheet number of the road, as the sheets dialog gives it;
// none, told, when the road holds sheet 99.
std::optional<std::string> numero_libre(const std::vector<Tsection>& voie) {
    QStringList lignes;
    std::set<std::string> vus;
    // prochain_numero works on lines like those of the sheets dialog, so one line is built for
    // each distinct number, from the first record that carries it.
    for (const Tsection& s : voie)
        if (vus.insert(s.numero_feuille.str()).second) lignes << ligne_feuille(s.numero_feuille.view(), s, s);
    const std::optional<std::string> n = prochain_numero(lignes);
    if (!n) msg::error(message_feuilles_pleines());
    return n;
}

// The recovery file keeps record `cur` closed where the vehicle stopped and
// the next one starting there; the cut in two lies on the record as the
// recording found it. The records the recording never reached are the last
// ones of the sheet as it was opened, which sections.dat still holds: record
// `cur` ends as its counterpart there (its end, classes and width; its length
// unless the recording cut it), and the next one starts as its own did.
// Nothing is changed when the sheet there no longer matches.
void remet_fin_ouverte(int cur, const std::vector<Tsection>& ancienne) {
    // The two sheets are matched from their ends, since the recording may have changed the count
    // before cur. With 5 records, cur = 3 and 6 records in the old sheet, apres is 2 and k is 4:
    // old records 4, 5 and 6 face records 3, 4 and 5.
    const int apres = nb_sections - cur;
    const int k = static_cast<int>(ancienne.size()) - apres; // 1-based counterpart of record cur
    if (k < 1) return;
    // All the pairs are compared before anything is changed, so a mismatch leaves the sheet whole.
    // For record cur only the end is compared, because the recording may have cut it and moved its
    // start.
    for (int i = 0; i <= apres; ++i) {
        const Tsection& o = ancienne[static_cast<size_t>(k - 1 + i)];
        const Tsection& r = section_feuille(cur + i);
        if (metres_pk(o.pk_fin) != metres_pk(r.pk_fin) || (i > 0 && metres_pk(o.pk_debut) != metres_pk(r.pk_debut))) return;
    }
    const Tsection& o = ancienne[static_cast<size_t>(k - 1)];
    Tsection& r = section_feuille(cur);
    // A cut can only move the start forward, so an old record that starts further on is not the
    // one this came from.
    if (metres_pk(o.pk_debut) > metres_pk(r.pk_debut)) return;
    r.x_fin = o.x_fin;
    r.y_fin = o.y_fin;
    r.z_fin = o.z_fin;
    r.codes = o.codes;
    r.largeur = o.largeur;
    // An uncut record takes back its stored length, which need not equal the difference of its
    // ends. A cut one gets that difference: an old record from 2.000 to 3.000 that now starts at
    // 2.350 has a length of 0.650.
    r.longueur = metres_pk(o.pk_debut) == metres_pk(r.pk_debut) ? o.longueur
                                                                : static_cast<double>(r.pk_fin) - static_cast<double>(r.pk_debut);
    if (apres > 0) {
        // k counts from 1, so as an index it designates the old record just after the counterpart.
        const Tsection& o2 = ancienne[static_cast<size_t>(k)];
        Tsection& suivant = section_feuille(cur + 1);
        suivant.x_debut = o2.x_debut;
        suivant.y_debut = o2.y_debut;
        suivant.z_debut = o2.z_debut;
    }
}

} // namespace

bool prepare_feuille_secours(const Secours& s, const QString& chemin_sections) {
    if (!charge_secours(s)) return false;
    // Only a recording of an opened sheet in an embedded mode, caught before
    // its end was asked, still has the question to put.
    if (s.etape != EtapeSecours::Enregistrement || s.nouvelle || s.mode == 4) return true;
    const float fin = section_feuille(nb_sections).pk_fin;
    // Held to the sheet's end, so that a vehicle gone beyond it counts as having arrived.
    const float d = std::min(static_cast<float>(static_cast<double>(s.distance) / 1000.0), fin);
    // The same 20 m as in trace_a_ecrire: stopping at 12.485 for an end at 12.500 is an ordinary
    // end, with no question.
    if (std::llabs(metres_pk(d) - metres_pk(fin)) <= 20) return true;
    const int cur = section_courante;
    // Copied before remet_fin_ouverte, which changes the record in the sheet: a keeps the section
    // as closed at the vehicle, and the cut needs both.
    Tsection a = section_feuille(cur);
    // The whole road is read, not just the sheet, because numero_libre has to see the numbers of
    // all its sheets.
    const std::vector<Tsection> voie =
        sections_lues(chemin_sections, [&](const Tsection& r) { return r.voie == a.voie; });
    std::vector<Tsection> ancienne;
    for (const Tsection& r : voie)
        if (r.numero_feuille == section_feuille(1).numero_feuille) ancienne.push_back(r);
    remet_fin_ouverte(cur, ancienne);
    const CoupeAvantFin c = coupe_avant_fin(a, cur, d);
    // Stays empty when the operator declines the cut and when the road has no number left; the
    // sheet is finished in both cases.
    std::optional<std::string> numero;
    if (demande_coupe_avant_fin(c)) numero = numero_libre(voie);
    termine_feuille_avant_fin(cur, a, d, c, numero);
    return true;
}

// ---- at the year's opening -------------------------------------------------------

ExamenSecours examine_secours(const QString& dossier_annee, const QString& application, const QString& annee,
                              const QString& chemin_sections) {
    ExamenSecours x;
    x.chemin = chemin_secours(dossier_annee);
    // Returns with the decision's initial value when nothing, or something other than a file, has
    // the name.
    if (!QFileInfo(x.chemin).isFile()) return x;
    LectureSecours l = lit_secours(x.chemin);
    if (!l.secours) {
        x.decision = DecisionSecours::Illisible;
        x.defaut = l.defaut;
        return x;
    }
    x.secours = std::move(*l.secours);
    // Checked before sections.dat is consulted, because another year or application can hold the
    // same road and sheet number.
    if (x.secours.annee != annee.toStdString() || x.secours.application != titre_secours(application)) {
        x.decision = DecisionSecours::Ailleurs;
        return x;
    }
    x.decision = deja_dans_sections(chemin_sections, x.secours.sections) ? DecisionSecours::DejaEnregistre
                                                                         : DecisionSecours::Propose;
    return x;
}

// garde is the name the file would take on a refusal. It is only quoted here; the renaming comes
// after the answer.
QString question_secours(const Secours& s, const QString& garde) {
    const Tsection& premier = s.sections.front();
    QString t = s.etape == EtapeSecours::Enregistrement
                    ? QStringLiteral("Un enregistrement a été interrompu avant sa sauvegarde.\r")
                    : QStringLiteral("La sauvegarde d'une feuille a été interrompue.\r");
    t += QStringLiteral("\rVoie %1, feuille %2 (%3), saisie %4\r")
             .arg(cp1252::decode(premier.voie.view()), cp1252::decode(premier.numero_feuille.view()),
                  s.nouvelle ? QStringLiteral("nouvelle feuille") : QStringLiteral("feuille ouverte, qui remplacera celle enregistrée"),
                  texte_mode(s.mode));
    t += QStringLiteral("PK %1 à %2 km, %3 sections")
             .arg(num::fixed(static_cast<double>(premier.pk_debut), 3), num::fixed(static_cast<double>(s.sections.back().pk_fin), 3))
             .arg(feuille_secours(s).size());
    // The same test as in TracesSecours, so a trace is announced just when its points will be
    // taken.
    if (trace_a_ecrire(s)) t += QStringLiteral(", trace GPS de %1 points").arg(s.points.size());
    if (const std::optional<Secours::Quand> q = s.quand())
        t += QStringLiteral("\rÉtat du %1\r").arg(texte_quand(*q));
    else
        t += QStringLiteral("\rÉtat enregistré à une date illisible\r");
    t += QStringLiteral("\rSauvegarder cette feuille maintenant ?\r");
    t += QStringLiteral("Non : elle n'est pas sauvegardée ; le fichier de secours est gardé sous le nom %1.")
             .arg(QFileInfo(garde).fileName());
    return t;
}

namespace {

// A save killed while it wrote the sheet's trace left the trace's temporary
// file in levesGPS: it goes with the recovery file that tells of that save.
void retire_restes_trace(const Secours& s, const QString& chemin_sections) {
    const QString trace = chemin_trace(chemin_sections, cp1252::decode(s.sections.front().voie.view()),
                                       cp1252::decode(s.sections.front().numero_feuille.view()));
    if (!trace.isEmpty()) wholefile::removeLeftovers(trace);
}

} // namespace

// Returns true only when the sheet was saved through sauve. The other outcomes return false, with
// the file removed, set aside or left for the next opening.
bool propose_secours(const QString& dossier_annee, const QString& application, const QString& annee,
                     const QString& chemin_sections, const std::function<bool(const Secours&)>& sauve) {
    const ExamenSecours x = examine_secours(dossier_annee, application, annee, chemin_sections);
    auto garde_texte = [](const QString& garde) {
        return garde.isEmpty() ? QStringLiteral("Il n'a pas pu être renommé et reste sous son nom.")
                               : QStringLiteral("Il est gardé sous le nom %1.").arg(QFileInfo(garde).fileName());
    };
    switch (x.decision) {
    case DecisionSecours::Aucun: return false;
    case DecisionSecours::Illisible: {
        // Set aside even though it cannot be read: the name becomes free and the same warning does
        // not come back at the next opening.
        const QString garde = met_de_cote_secours(x.chemin);
        msg::warning(QStringLiteral("Le fichier de secours %1 n'est pas lisible (%2) : il n'est pas repris.\r")
                         .arg(paths::native(x.chemin), x.defaut) +
                     garde_texte(garde));
        return false;
    }
    case DecisionSecours::Ailleurs: {
        const QString garde = met_de_cote_secours(x.chemin);
        msg::information(QStringLiteral("Le fichier de secours %1 est celui d'un enregistrement de l'application « %2 », année %3 :\r"
                                        "il n'est pas repris ici.\r")
                             .arg(paths::native(x.chemin), cp1252::decode(x.secours.application), QString::fromStdString(x.secours.annee)) +
                         garde_texte(garde));
        return false;
    }
    case DecisionSecours::DejaEnregistre:
        // Killed between the last rename and the removal: nothing is lost.
        retire_restes_trace(x.secours, chemin_sections);
        QFile::remove(x.chemin);
        return false;
    case DecisionSecours::Propose: break;
    }
    // Chosen before the question because the question quotes it; the same name is then passed to
    // the renaming, so what was announced is what happens.
    const QString garde = chemin_de_cote_secours(x.chemin);
    const msg::Answer reponse = msg::show(msg::Icon::Confirmation, question_secours(x.secours, garde), msg::Buttons::YesNo);
    // Nobody answered (the program closing under the question): the file
    // stays, to be offered at the next opening.
    if (reponse == msg::Answer::Unanswered) return false;
    if (reponse != msg::Answer::Yes) {
        retire_restes_trace(x.secours, chemin_sections);
        const QString fait = met_de_cote_secours(x.chemin, garde);
        if (fait.isEmpty())
            msg::warning(QStringLiteral("Le fichier de secours %1 n'a pas pu être renommé : la feuille sera proposée de nouveau.")
                             .arg(paths::native(x.chemin)));
        return false;
    }
    // On failure the file keeps its name, which is what makes the next opening offer the sheet
    // again.
    if (!sauve(x.secours)) {
        msg::warning(QStringLiteral("La feuille n'a pas été sauvegardée.\r"
                                    "Le fichier de secours %1 est gardé : elle sera proposée de nouveau à la prochaine ouverture de l'année.")
                         .arg(paths::native(x.chemin)));
        return false;
    }
    // Removed only after sauve has reported success: until then this file is what allows another
    // attempt.
    QFile::remove(x.chemin);
    return true;
}
