// Section records and the store: arbitrary bytes as a sections.dat through
// the record decoder, the order checker and the in-memory merge of a sheet
// taken from the input. The merge ends; every record of the source outside
// the sheet is in the result byte for byte and in the same order, with the
// sheet's records (or none, for a removal) in one run; and when the source
// passes the checker and the sheet fits between the sheets of its road, so
// does the result.
//
// Input: a byte of settings (bit 0: removal), a byte giving the sheet's
// record count (1 to 4), the sheet's records (131 bytes each; the second and
// later take the first's road, number and direction, as the buffer's do),
// then the source file.
#include <cstring>
#include <string>
#include <vector>

#include "core/u_ordre_sections.h"
#include "core/u_sauvegarde.h"
#include "fuzz.h"
#include "platform/numbers.h"

namespace {

constexpr int T = Tsection::kSize;

std::int64_t metres(float km) { return num::Round(static_cast<double>(km) * 1000.0); }

bool meme_cle(const Tsection& a, const Tsection& b) {
    return a.voie == b.voie && a.numero_feuille == b.numero_feuille;
}

// Records (as bytes) of `contenu` outside the sheet of `cle`.
std::vector<QByteArray> hors_feuille(const QByteArray& contenu, const Tsection& cle) {
    std::vector<QByteArray> r;
    for (qsizetype i = 0; i + T <= contenu.size(); i += T) {
        const Tsection s = Tsection::decode(reinterpret_cast<const std::uint8_t*>(contenu.constData()) + i);
        if (!meme_cle(s, cle)) r.push_back(contenu.mid(i, T));
    }
    return r;
}

// The sheet keeps the rules of one sheet of the file, and lies between the
// sheets of its road (none of them, its own old run aside, overlaps it), with
// room for one more sheet on the road.
bool feuille_qui_tient(const std::vector<Tsection>& source, const std::vector<Tsection>& feuille) {
    if (!verifie_ordre_sections(feuille).empty()) return false;
    const Tsection& f = feuille.front();
    const std::int64_t debut = metres(f.pk_debut), fin = metres(feuille.back().pk_fin);
    if (fin < debut) return false;
    int autres = 0;
    for (size_t i = 0; i < source.size();) {
        size_t j = i;
        while (j < source.size() && meme_cle(source[j], source[i])) ++j;
        if (source[i].voie == f.voie && !(source[i].numero_feuille == f.numero_feuille)) {
            ++autres;
            const std::int64_t d = metres(source[i].pk_debut), e = metres(source[j - 1].pk_fin);
            if (!(e <= debut || d >= fin)) return false;
        }
        i = j;
    }
    return autres < 99;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Octets o(data, size);
    const bool effacer = o.octet() & 1;
    const int nombre = 1 + o.octet() % 4;
    std::vector<Tsection> feuille;
    for (int i = 0; i < nombre; ++i) {
        const QByteArray b = o.prend(T).leftJustified(T, '\0');
        Tsection s = Tsection::decode(reinterpret_cast<const std::uint8_t*>(b.constData()));
        if (i > 0) {
            s.voie = feuille.front().voie;
            s.numero_feuille = feuille.front().numero_feuille;
            s.sens = feuille.front().sens;
        }
        feuille.push_back(s);
    }
    const QByteArray source = o.reste();
    const QByteArray entiers = source.left(source.size() / T * T);

    // The decoder: every whole record, and the encoder gives the bytes back.
    const std::vector<Tsection> sections = decode_sections(source);
    FUZZ_CHECK(static_cast<qsizetype>(sections.size()) == source.size() / T);
    FUZZ_CHECK(encode_sections(sections) == entiers);

    // The checker ends, and names records that exist.
    const auto defauts = verifie_ordre_sections(source);
    for (const auto& d : defauts) FUZZ_CHECK(d.enregistrement >= -1 && d.enregistrement < static_cast<std::int64_t>(sections.size()));
    const bool source_en_ordre = defauts.empty();

    ResultatFusion r;
    const QByteArray resultat = fusionne_feuille(source, feuille, effacer, &r);
    FUZZ_CHECK(r.code_erreur.isEmpty()); // memory never fails
    FUZZ_CHECK(resultat.size() % T == 0);
    if (source_en_ordre) FUZZ_CHECK(!r.ordre_rompu);
    if (!r.ok()) return 0;

    // Outside the sheet: the source's records, byte for byte, in order.
    FUZZ_CHECK(hors_feuille(resultat, feuille.front()) == hors_feuille(entiers, feuille.front()));
    // The sheet: its records in one run, or none.
    QByteArray octets_feuille;
    for (const Tsection& s : feuille) {
        const auto b = s.bytes();
        octets_feuille.append(reinterpret_cast<const char*>(b.data()), T);
    }
    const std::vector<Tsection> apres = decode_sections(resultat);
    qsizetype dans_feuille = 0;
    for (const Tsection& s : apres) dans_feuille += meme_cle(s, feuille.front()) ? 1 : 0;
    // (A source out of order may hold the sheet in several pieces; the
    // merge drops the first only.)
    if (effacer && source_en_ordre) {
        FUZZ_CHECK(dans_feuille == 0);
    } else if (!effacer) {
        FUZZ_CHECK(resultat.contains(octets_feuille));
        if (source_en_ordre) FUZZ_CHECK(dans_feuille == static_cast<qsizetype>(feuille.size()));
    }
    if (source_en_ordre)
        FUZZ_CHECK(resultat.size() == static_cast<qsizetype>(hors_feuille(entiers, feuille.front()).size()) * T +
                                          (effacer ? 0 : octets_feuille.size()));

    if (source_en_ordre && (effacer || feuille_qui_tient(sections, feuille))) {
        const auto defauts_apres = verifie_ordre_sections(resultat);
        if (!defauts_apres.empty()) {
            std::fprintf(stderr, "result out of order: record %lld: %s\n", static_cast<long long>(defauts_apres.front().enregistrement),
                         defauts_apres.front().raison.toUtf8().constData());
            FUZZ_CHECK(defauts_apres.empty());
        }
    }
    return 0;
}
