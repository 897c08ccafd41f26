/*
 * Turns a typed road name into its stored form, upper-cased before encoding, and reports names
 * that are too long.
 */
#include "core/u_nom_voie.h"

#include "platform/cp1252.h"

namespace {
std::string en_octets(const QString& saisi) { return cp1252::encode(saisi.toUpper()); }
} // namespace

std::string nom_voie_enregistre(const QString& saisi) {
    std::string v = en_octets(saisi);
    // Windows-1252 uses one byte per character, so the cut cannot split one.
    if (v.size() > static_cast<size_t>(kLongueurNomVoie)) v.resize(kLongueurNomVoie);
    return v;
}

QString nom_voie(const QString& saisi) { return cp1252::decode(nom_voie_enregistre(saisi)); }

QString refus_longueur_voie(const QString& saisi) {
    if (en_octets(saisi).size() <= static_cast<size_t>(kLongueurNomVoie)) return {};
    return QStringLiteral("Nom de voie: %1 caractères au plus (\"%2\" en a %3)")
        .arg(kLongueurNomVoie)
        .arg(saisi.toUpper())
        .arg(saisi.toUpper().size());
}
