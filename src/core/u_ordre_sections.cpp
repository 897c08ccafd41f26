/*
 * Converts between the raw bytes of the sections file and Tsection records, and lists the places
 * where a sequence of records breaks the file's order. The byte overload checks the total size,
 * then decodes and hands over to the vector overload. That one makes a single forward pass,
 * comparing records with their neighbour and with the start of their sheet. It goes on after a
 * fault, so one call can return several.
 */
#include "core/u_ordre_sections.h"

#include <set>
#include <string>

namespace {

QString nom(const Tsection& s) {
    return QString::fromLatin1(s.voie.view().data(), static_cast<qsizetype>(s.voie.view().size())) + "/" +
           QString::fromLatin1(s.numero_feuille.view().data(), static_cast<qsizetype>(s.numero_feuille.view().size()));
}

// The length is tested before the characters are indexed, so "7" is refused as well as "00".
bool numero_valide(const Tsection& s) {
    const auto n = s.numero_feuille.view();
    if (n.size() != 2 || n[0] < '0' || n[0] > '9' || n[1] < '0' || n[1] > '9') return false;
    return n != "00";
}

} // namespace

std::vector<Tsection> decode_sections(const QByteArray& contenu) {
    std::vector<Tsection> sections;
    // Integer division drops an incomplete tail: 300 bytes give 2 records of 131 and leave 38
    // unread.
    const qsizetype n = contenu.size() / Tsection::kSize;
    sections.reserve(static_cast<size_t>(n));
    for (qsizetype i = 0; i < n; ++i)
        sections.push_back(Tsection::decode(reinterpret_cast<const std::uint8_t*>(contenu.constData()) + i * Tsection::kSize));
    return sections;
}

QByteArray encode_sections(const std::vector<Tsection>& sections) {
    QByteArray octets(static_cast<qsizetype>(sections.size()) * Tsection::kSize, '\0');
    for (size_t i = 0; i < sections.size(); ++i)
        sections[i].encode(reinterpret_cast<std::uint8_t*>(octets.data()) + i * Tsection::kSize);
    return octets;
}

std::vector<DefautOrdre> verifie_ordre_sections(const QByteArray& contenu) {
    std::vector<DefautOrdre> defauts;
    // A bad size does not end the check; the whole records are still examined.
    if (contenu.size() % Tsection::kSize != 0)
        defauts.push_back({-1, QStringLiteral("taille %1 non multiple de 131").arg(contenu.size())});
    auto autres = verifie_ordre_sections(decode_sections(contenu));
    defauts.insert(defauts.end(), autres.begin(), autres.end());
    return defauts;
}

std::vector<DefautOrdre> verifie_ordre_sections(const std::vector<Tsection>& s) {
    std::vector<DefautOrdre> defauts;
    auto defaut = [&](size_t i, const QString& r) { defauts.push_back({static_cast<std::int64_t>(i), nom(s[i]) + " : " + r}); };

    std::set<std::string> feuilles_vues;   // road + number of every sheet run met so far
    size_t debut_feuille = 0;              // first record of the current sheet
    size_t feuille_precedente = SIZE_MAX;  // first record of the previous sheet of the same road
    int feuilles_voie = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const bool nouvelle_voie = i == 0 || s[i].voie != s[i - 1].voie;
        const bool nouvelle_feuille = nouvelle_voie || s[i].numero_feuille != s[i - 1].numero_feuille;
        if (i > 0 && compare_voies(s[i - 1], s[i]) > 0) defaut(i, QStringLiteral("voie hors de l'ordre des octets"));
        if (nouvelle_voie) {
            feuilles_voie = 0;
            feuille_precedente = SIZE_MAX;
        }
        if (nouvelle_feuille) {
            // Must run before debut_feuille moves on. The first sheet of a road keeps SIZE_MAX and
            // so skips the overlap test.
            if (i > 0 && !nouvelle_voie) feuille_precedente = debut_feuille;
            debut_feuille = i;
            ++feuilles_voie;
            // Equality, not >=, reports the excess once per run of a road.
            if (feuilles_voie == 100) defaut(i, QStringLiteral("plus de 99 feuilles sur la voie"));
            if (!numero_valide(s[i])) defaut(i, QStringLiteral("numéro de feuille hors de 01 à 99"));
            // The zero byte keeps keys apart: without it "D1" + "01" and "D10" + "1" would both
            // give "D101".
            const std::string cle = std::string(s[i].voie.view()) + '\0' + std::string(s[i].numero_feuille.view());
            if (!feuilles_vues.insert(cle).second) defaut(i, QStringLiteral("feuille en deux morceaux"));
            if (feuille_precedente != SIZE_MAX) {
                // The previous sheet of the road must end at or before this one's start.
                const Tsection& fin_precedente = s[i - 1];
                // Ending exactly where the next sheet starts is accepted.
                if (metres_pk(fin_precedente.pk_fin) > metres_pk(s[i].pk_debut))
                    defaut(i, QStringLiteral("feuille commençant avant la fin de la feuille précédente de la voie"));
            }
        } else {
            if (s[i].sens != s[debut_feuille].sens) defaut(i, QStringLiteral("sens différent dans la feuille"));
            // Only the drop itself is reported: starts at 1, 3, 2, 2.5 km flag the third record
            // alone.
            if (metres_pk(s[i].pk_debut) < metres_pk(s[i - 1].pk_debut)) defaut(i, QStringLiteral("PK décroissant dans la feuille"));
            if (i - debut_feuille + 1 == 3501) defaut(i, QStringLiteral("feuille de plus de 3500 enregistrements"));
        }
    }
    return defauts;
}
