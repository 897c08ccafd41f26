// The packed records of the year's files, decoded and encoded field by
// field: Tsection (sections.dat), Tpoint_gps (traces), Tsegment_ign (the
// background layers), Thabillage (labels). For any bytes, encode(decode(b))
// gives b back and decode(encode(x)) == x; refusing the numbers of a damaged
// record leaves only valid numbers and changes nothing else.
//
// Input: a byte choosing the record kind, then records of that kind.
#include <cmath>
#include <cstring>

#include "capture/u_gps.h"
#include "core/u_section.h"
#include "fuzz.h"
#include "maps/u_carte.h"
#include "maps/u_habillage.h"

namespace {

template <typename R>
QByteArray encode(const R& r) {
    QByteArray b(R::kSize, '\0');
    r.encode(reinterpret_cast<std::uint8_t*>(b.data()));
    return b;
}

template <typename R>
R decode(const QByteArray& b) {
    return R::decode(reinterpret_cast<const std::uint8_t*>(b.constData()));
}

// Bytes of a record give the same bytes back, and the decoded value decodes
// again to itself (compared through its bytes, which also holds for NaNs).
template <typename R>
R aller_retour(const QByteArray& b) {
    const R x = decode<R>(b);
    const QByteArray e = encode(x);
    FUZZ_CHECK(e == b);
    FUZZ_CHECK(encode(decode<R>(e)) == e);
    return x;
}

bool meme_octets(const void* a, const void* b, std::size_t n) { return std::memcmp(a, b, n) == 0; }

void section(const QByteArray& b) {
    const Tsection x = aller_retour<Tsection>(b);
    Tsection y = x;
    const int refuses = y.refuse_nombres_invalides();
    FUZZ_CHECK(y.nombres_valides());
    FUZZ_CHECK((refuses == 0) == x.nombres_valides());
    // Only the refused number fields change (pk_debut 38..41, pk_fin 42..45,
    // longueur 46..53, largeur 54..61).
    const QByteArray ey = encode(y);
    FUZZ_CHECK(meme_octets(ey.constData(), b.constData(), 38));
    FUZZ_CHECK(meme_octets(ey.constData() + 62, b.constData() + 62, Tsection::kSize - 62));
    int changes = 0;
    for (auto [debut, taille] : {std::pair{38, 4}, {42, 4}, {46, 8}, {54, 8}})
        if (!meme_octets(ey.constData() + debut, b.constData() + debut, static_cast<std::size_t>(taille))) ++changes;
    FUZZ_CHECK(changes <= refuses);
    // A field-wise copy changes the two filler length bytes only.
    const QByteArray ec = encode(x.copie_champs());
    for (int i = 0; i < Tsection::kSize; ++i)
        if (i != 84 && i != 100) FUZZ_CHECK(ec[i] == b[i]);
    // Names are read within their capacity whatever the length byte says.
    FUZZ_CHECK(x.voie.view().size() <= 10 && x.numero_feuille.view().size() <= 2 && x.codes.view().size() <= 30);
}

void point(const QByteArray& b) {
    const Tpoint_gps x = aller_retour<Tpoint_gps>(b);
    Tpoint_gps y = x;
    const int refuses = y.refuse_nombres_invalides();
    FUZZ_CHECK(std::isfinite(y.hdop) && std::isfinite(y.distance));
    FUZZ_CHECK(std::fabs(y.hdop) <= 1e6 && std::fabs(y.distance) <= 1e6);
    FUZZ_CHECK(refuses >= 0 && refuses <= 2);
    FUZZ_CHECK(y.x == x.x && y.y == x.y && y.qualite == x.qualite);
}

void segment(const QByteArray& b) { aller_retour<Tsegment_ign>(b); }

void habillage(const QByteArray& b) {
    const Thabillage x = aller_retour<Thabillage>(b);
    FUZZ_CHECK(x.texte.view().size() <= 255);
}

template <typename R>
void chaque(const QByteArray& octets, void (*f)(const QByteArray&)) {
    for (qsizetype i = 0; i + R::kSize <= octets.size(); i += R::kSize) f(octets.mid(i, R::kSize));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Octets o(data, size);
    const std::uint8_t genre = o.octet();
    const QByteArray octets = o.reste();
    switch (genre % 4) {
    case 0: chaque<Tsection>(octets, section); break;
    case 1: chaque<Tpoint_gps>(octets, point); break;
    case 2: chaque<Tsegment_ign>(octets, segment); break;
    default: chaque<Thabillage>(octets, habillage); break;
    }
    return 0;
}
