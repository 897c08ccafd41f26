// The recovery file of a recording (saisie_en_cours.sec), read at the
// opening of a year from whatever the folder holds. A file is either
// refused with a reason or read whole: then it is exactly the bytes the
// writer makes of what was read (in the layout it was read in), every number
// of its sections and points is one a survey gives, its header's zone and
// every record's are zones or none, its distance within the records' bounds, its current section
// lies in the sheet, its track only that of a GPS recording, its time stamp
// a real date and time or unknown, and the offer's question and the trace of
// its save can be made from it.
//
// Input: a byte of settings (bit 0: the two checksums worked out again, so
// that the checks behind them are reached), then the file's bytes.
#include <cmath>
#include <zlib.h>

#include "capture/u_secours.h"
#include "core/u_coord.h"
#include "core/variables.h"
#include "fuzz.h"
#include "platform/binio.h"

namespace {

void recalcule(QByteArray& o) {
    if (o.size() < kTailleEnteteSecours) return;
    auto* b = reinterpret_cast<std::uint8_t*>(o.data());
    const uLong donnees = crc32(0, b + kTailleEnteteSecours, static_cast<uInt>(o.size() - kTailleEnteteSecours));
    binio::putU32(b + kTailleEnteteSecours - 8, static_cast<std::uint32_t>(donnees));
    binio::putU32(b + kTailleEnteteSecours - 4, static_cast<std::uint32_t>(crc32(0, b, kTailleEnteteSecours - 4)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Octets o(data, size);
    const std::uint8_t reglages = o.octet();
    QByteArray b = o.reste();
    if (reglages & 1) recalcule(b);
    const LectureSecours l = decode_secours(b);
    FUZZ_CHECK(l.secours.has_value() == l.defaut.isEmpty());
    if (!l.secours) return 0;
    const Secours& s = *l.secours;
    FUZZ_CHECK(encode_secours(s) == b);
    FUZZ_CHECK(!s.sections.empty() && s.sections.size() <= static_cast<size_t>(kCapaciteFeuille));
    FUZZ_CHECK(s.points.size() <= static_cast<size_t>(kMaxPointsGps));
    FUZZ_CHECK(s.section_courante >= 1 && s.section_courante <= static_cast<std::int32_t>(s.sections.size()));
    FUZZ_CHECK(s.annee.size() == 4);
    FUZZ_CHECK(s.version == 1 || s.version == kVersionSecours);
    FUZZ_CHECK(s.fuseau_connu() == 0 || fuseau_valide(s.fuseau_connu()));
    if (s.capture_gps()) FUZZ_CHECK(fuseau_valide(s.fuseau) || s.fuseau == (s.version == 1 ? -1 : 0));
    else if (s.version != 1) FUZZ_CHECK(s.fuseau == 0);
    FUZZ_CHECK(s.distance >= -kDistanceMaxiSecours && s.distance <= kDistanceMaxiSecours);
    FUZZ_CHECK(s.points.empty() || (s.capture_gps() && s.etape != EtapeSecours::Reecriture));
    if (const auto q = s.quand()) FUZZ_CHECK(q->date.isValid() && q->heure.isValid());
    for (const Tsection& r : s.sections) {
        FUZZ_CHECK(r.nombres_valides());
        FUZZ_CHECK(fuseau_valide(r.fuseau_utm) || r.fuseau_utm == 0 || r.fuseau_utm == -1);
        FUZZ_CHECK(r.voie == s.sections.front().voie);
    }
    for (const Tpoint_gps& p : s.points) FUZZ_CHECK(std::isfinite(p.hdop) && std::fabs(p.distance) <= 1e6);
    FUZZ_CHECK(!question_secours(s, QStringLiteral("saisie_interrompue_20240603_090000.sec")).isEmpty());
    const TracesSecours t(s);
    FUZZ_CHECK(t.nb_points() == (trace_a_ecrire(s) ? static_cast<std::int32_t>(s.points.size()) : 0));
    return 0;
}
