/*
 * Converts label records and label fonts between their stored form and the structures used in
 * memory. Label files pass through a fixed-size binary codec: reading cuts the bytes into records,
 * and writing joins them again in the same layout. Fonts and height factors are text values in a
 * settings file, under a section picked by the label kind, so the reader and the writer of a value
 * must go through the same section and key. No state is kept here between calls.
 */
#include "maps/u_habillage.h"

#include <QFile>
#include <QStringList>
#include <limits>

#include "platform/whole_file.h"
#include "platform/binio.h"
#include "platform/ini.h"
#include "platform/numbers.h"

namespace {
const QString kCleFonte = QStringLiteral("fonte");
const QString kCleCoeff = QStringLiteral("coeff_fonte");
} // namespace

// The caller must supply kSize readable bytes, since no length is checked here. The text field
// takes the 256 bytes from offset 10 to the end of the record.
Thabillage Thabillage::decode(const std::uint8_t* p) {
    Thabillage h;
    h.x = binio::getI32(p);
    h.y = binio::getI32(p + 4);
    h.angle = binio::getI16(p + 8);
    h.texte.decode(p + 10);
    return h;
}

// Must keep the same offsets as decode, or records would change on a read followed by a write.
void Thabillage::encode(std::uint8_t* p) const {
    binio::putI32(p, x);
    binio::putI32(p + 4, y);
    binio::putI16(p + 8, angle);
    texte.encode(p + 10);
}

QString nom_fichier_habillage(int type) {
    if (type == kHabillageCommune) return QStringLiteral("h_commun.dat");
    if (type == kHabillageVoie) return QStringLiteral("h_voie.dat");
    return {};
}

QString section_habillage(int type) {
    if (type == kHabillageCommune) return QStringLiteral("habillage commune");
    if (type == kHabillageVoie) return QStringLiteral("habillage voie");
    return {};
}

LectureHabillage lit_fichier_habillage(const QString& chemin) {
    LectureHabillage r;
    QFile f(chemin);
    // ouvert is still false here, which lets the caller tell an unreadable file from an empty one.
    if (!f.open(QIODevice::ReadOnly)) return r;
    r.ouvert = true;
    const QByteArray octets = f.readAll();
    // Integer division drops a trailing piece: 600 bytes give 2 records, and the 68 bytes left
    // over set reste_incomplet.
    const qsizetype n = octets.size() / Thabillage::kSize;
    r.reste_incomplet = octets.size() % Thabillage::kSize != 0;
    r.labels.reserve(static_cast<size_t>(n));
    const auto* p = reinterpret_cast<const std::uint8_t*>(octets.constData());
    for (qsizetype i = 0; i < n; ++i) r.labels.push_back(Thabillage::decode(p + i * Thabillage::kSize));
    return r;
}

bool ecrit_fichier_habillage(const QString& chemin, const std::vector<Thabillage>& labels) {
    QByteArray octets;
    octets.reserve(static_cast<qsizetype>(labels.size()) * Thabillage::kSize);
    for (const Thabillage& h : labels) {
        const Thabillage::Bytes b = h.bytes();
        octets.append(reinterpret_cast<const char*>(b.data()), Thabillage::kSize);
    }
    return wholefile::write(chemin, octets);
}

TFonteHabillage analyse_fonte(const QString& valeur, bool* ok) {
    if (ok) *ok = false;
    const TFonteHabillage defaut;
    const QStringList champs = valeur.split(u',');
    // Fields after the seventh are ignored. nombres[i] is read from champs[i + 1]: height, four
    // style flags, then colour.
    if (champs.size() < 7 || champs[0].trimmed().isEmpty()) return defaut;

    // Parsed in 64 bits so that the ranges can be checked before narrowing.
    std::int64_t nombres[6] = {};
    for (int i = 0; i < 6; ++i)
        if (!num::parseInt(champs[i + 1].trimmed(), nombres[i])) return defaut;
    const std::int64_t hauteur = nombres[0];
    const std::int64_t couleur = nombres[5];
    if (hauteur < std::numeric_limits<std::int32_t>::min() || hauteur > std::numeric_limits<std::int32_t>::max())
        return defaut;
    // A colour is a 32-bit value; negative ones are the system colours of
    // the desktop, kept as their bits.
    if (couleur < std::numeric_limits<std::int32_t>::min() || couleur > std::numeric_limits<std::uint32_t>::max())
        return defaut;

    TFonteHabillage f;
    f.nom = champs[0].trimmed();
    f.hauteur = hauteur == 0 ? 1 : static_cast<std::int32_t>(hauteur);
    // Exactly 1 turns a style on; another number, such as 2 or -1, is accepted but leaves it off.
    f.gras = nombres[1] == 1;
    f.italique = nombres[2] == 1;
    f.souligne = nombres[3] == 1;
    f.barre = nombres[4] == 1;
    f.couleur = static_cast<TColor>(static_cast<std::uint32_t>(couleur));
    if (ok) *ok = true;
    return f;
}

// Field order must match analyse_fonte. The default font comes out as "Arial,10,0,0,0,0,0".
QString texte_fonte(const TFonteHabillage& f) {
    const auto b = [](bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); };
    return f.nom + u',' + QString::number(f.hauteur) + u',' + b(f.gras) + u',' + b(f.italique) + u',' +
           b(f.souligne) + u',' + b(f.barre) + u',' + QString::number(f.couleur);
}

TFonteHabillage lit_fonte_habillage(const QString& fichier, int type) {
    return analyse_fonte(ini::readString(fichier, section_habillage(type), kCleFonte, QString()));
}

bool ecrit_fonte_habillage(const QString& fichier, int type, const TFonteHabillage& fonte) {
    return ini::writeString(fichier, section_habillage(type), kCleFonte, texte_fonte(fonte));
}

bool assure_fonte_voie(const QString& fichier) {
    const QString section = section_habillage(kHabillageVoie);
    // An empty value counts as missing; a malformed one is left in place.
    if (!ini::readString(fichier, section, kCleFonte, QString()).isEmpty()) return true;
    return ini::writeString(fichier, section, kCleFonte, kFonteVoieParDefaut);
}

QString texte_coeff_fonte(const QString& fichier, int type) {
    return ini::readString(fichier, section_habillage(type), kCleCoeff, QStringLiteral("1"));
}

double lit_coeff_fonte(const QString& fichier, int type) {
    double v = 0;
    // Written as !(v > 0) so that a NaN is turned down along with zero and negatives.
    if (!num::parseDouble(texte_coeff_fonte(fichier, type).trimmed(), v) || !(v > 0)) return 1.0;
    return v;
}

bool ecrit_coeff_fonte(const QString& fichier, int type, const QString& texte) {
    return ini::writeString(fichier, section_habillage(type), kCleCoeff, texte);
}
