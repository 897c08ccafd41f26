/*
 * Converts section records between memory and their packed bytes, and keeps their filler strings
 * and number fields within bounds. decode and encode share one set of offsets, so a change to one
 * needs the same change in the other. decode takes the numbers as they come; checking them is a
 * separate step.
 */
#include "core/u_section.h"

#include "platform/binio.h"

using namespace binio;

// p must give kSize readable bytes. A string field takes its capacity plus a length byte: voie
// runs from 24 to 34, and codes from 100 to 130, the last byte.
Tsection Tsection::decode(const std::uint8_t* p) {
    Tsection s;
    s.x_debut = getI32(p + 0);
    s.y_debut = getI32(p + 4);
    s.z_debut = getI32(p + 8);
    s.x_fin = getI32(p + 12);
    s.y_fin = getI32(p + 16);
    s.z_fin = getI32(p + 20);
    s.voie.decode(p + 24);
    s.numero_feuille.decode(p + 35);
    s.pk_debut = getF32(p + 38);
    s.pk_fin = getF32(p + 42);
    s.longueur = getF64(p + 46);
    s.largeur = getF64(p + 54);
    s.pr = getI16(p + 62);
    s.abscisse_pr = getI16(p + 64);
    s.sens = getU8(p + 66);
    s.point_pr = getU8(p + 67);
    s.marque_creation = getU8(p + 68);
    s.fuseau_utm = getI32(p + 69);
    s.libre_3.decode(p + 73);
    s.date_releve.decode(p + 77);
    s.reserve_zeros.decode(p + 84);
    s.codes.decode(p + 100);
    return s;
}

// The fields follow each other without a gap, so all 131 bytes at p are overwritten.
void Tsection::encode(std::uint8_t* p) const {
    putI32(p + 0, x_debut);
    putI32(p + 4, y_debut);
    putI32(p + 8, z_debut);
    putI32(p + 12, x_fin);
    putI32(p + 16, y_fin);
    putI32(p + 20, z_fin);
    voie.encode(p + 24);
    numero_feuille.encode(p + 35);
    putF32(p + 38, pk_debut);
    putF32(p + 42, pk_fin);
    putF64(p + 46, longueur);
    putF64(p + 54, largeur);
    putI16(p + 62, pr);
    putI16(p + 64, abscisse_pr);
    putU8(p + 66, sens);
    putU8(p + 67, point_pr);
    putU8(p + 68, marque_creation);
    putI32(p + 69, fuseau_utm);
    libre_3.encode(p + 73);
    date_releve.encode(p + 77);
    reserve_zeros.encode(p + 84);
    codes.encode(p + 100);
}

Tsection Tsection::nouvelle() {
    Tsection s;
    s.reserve_zeros.raw.fill('0');
    s.codes.raw.fill('0');
    return s;
}

Tsection Tsection::copie_champs() const {
    Tsection s = *this;
    // A string assignment stores the text's length; the two filler strings
    // hold more '0' bytes than their capacity, so their length becomes it.
    s.reserve_zeros.raw[0] = static_cast<std::uint8_t>(reserve_zeros.length());
    // Only the length byte changes, 48 ('0') becoming 30; the class characters read by code(k)
    // stay as they were.
    s.codes.raw[0] = static_cast<std::uint8_t>(codes.length());
    return s;
}

bool Tsection::nombres_valides() const {
    return nombre_valide(pk_debut) && nombre_valide(pk_fin) && nombre_valide(longueur) && nombre_valide(largeur);
}

int Tsection::refuse_nombres_invalides() {
    int refuses = 0;
    auto refuse = [&refuses](auto& v) {
        // NaN fails both comparisons of nombre_valide, so it is refused like an infinite or
        // oversized value.
        if (!nombre_valide(static_cast<double>(v))) {
            v = 0;
            ++refuses;
        }
    };
    refuse(pk_debut);
    refuse(pk_fin);
    refuse(longueur);
    refuse(largeur);
    // This counts fields, up to 4 for one record, whereas message_nombres_refuses expects a number
    // of records.
    return refuses;
}

QString message_nombres_refuses(std::int64_t enregistrements, const QString& fichier) {
    return QStringLiteral("%1 enregistrement(s) du fichier %2 portent des nombres invalides (non finis ou hors "
                          "limites) : ces valeurs sont lues comme 0.")
        .arg(enregistrements)
        .arg(fichier);
}
