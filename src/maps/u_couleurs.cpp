/*
 * Converts packed colours to and from QColor, keeps palette indexes in range, and moves the rows
 * of class colours between the table and configur.ini. Reading lays down presets first and then
 * applies the stored values over them, so a short or partly unreadable setting still leaves a full
 * row.
 */
#include "maps/u_couleurs.h"

#include <QStringList>

#include "platform/ini.h"
#include "platform/numbers.h"

namespace {

const QString kSectionAnciennes = QStringLiteral("COULEURS");
const QString kSection2009 = QStringLiteral("COULEURS_2009");

// Applies the first `colonnes` comma-separated values of a setting to a row.
void applique_valeurs(const QString& valeur, int colonnes, std::uint8_t* ligne) {
    const QStringList champs = valeur.split(u',');
    for (int k = 0; k < colonnes && k < champs.size(); ++k) {
        std::int64_t v = 0;
        // A field that does not parse is skipped without shifting the others: "4,x,40" sets column
        // 0 to 4, keeps the preset of column 1 and bounds column 2 to 28.
        if (num::parseInt(champs[k].trimmed(), v)) ligne[k] = indice_palette_borne(v);
    }
}

QString joint(const std::uint8_t* ligne) {
    QStringList champs;
    for (int k = 0; k < kColonnesReglages; ++k) champs << QString::number(ligne[k]);
    return champs.join(u',');
}

} // namespace

QColor vers_qcolor(TColor c) {
    // Red is the low byte: 0xFF8000 gives red 0, green 128 and blue 255.
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

TColor depuis_qcolor(const QColor& c) {
    // The colour may be held in another model such as HSV, so it is brought to RGB before its
    // parts are read.
    const QColor rgb = c.toRgb();
    return static_cast<TColor>(rgb.red()) | (static_cast<TColor>(rgb.green()) << 8) |
           (static_cast<TColor>(rgb.blue()) << 16);
}

std::uint8_t indice_palette_borne(long long indice) {
    if (indice < 0) return 0;
    if (indice >= kTaillePalette) return kTaillePalette - 1;
    return static_cast<std::uint8_t>(indice);
}

QColor couleur_palette(int indice) { return vers_qcolor(palette[indice_palette_borne(indice)]); }

void lit_couleurs_classes(const QString& fichier, TTableCouleursClasses& table) {
    table = TTableCouleursClasses{};
    for (int r = 0; r < kLignesReglages; ++r) {
        std::uint8_t* couleurs = table.couleur[r];
        // Presets must come before the reading. A six-value row from the older section then leaves
        // columns 6 to 9 at entries 7 to 10.
        for (int k = 0; k < kColonnesReglages; ++k) couleurs[k] = static_cast<std::uint8_t>(k + 1);

        const QString cle = QString::number(r);
        const QString anciennes = ini::readString(fichier, kSectionAnciennes, cle, QString());
        if (!anciennes.isEmpty()) {
            applique_valeurs(anciennes, kColonnesCouleursAnciennes, couleurs);
        } else {
            const QString recentes = ini::readString(fichier, kSection2009, cle, QString());
            if (!recentes.isEmpty()) applique_valeurs(recentes, kColonnesReglages, couleurs);
        }
        for (int k = 0; k < kColonnesReglages; ++k) table.epaisseur[r][k] = kEpaisseurClasse;
    }
}

bool ecrit_couleurs_classe(const QString& fichier, int ligne, const TTableCouleursClasses& table) {
    if (ligne < 0 || ligne >= kLignesReglages) return false;
    const QString cle = QString::number(ligne);
    // The widths are written only if the colours were, so a failure can leave the row's first key
    // new and its second unchanged.
    return ini::writeString(fichier, kSection2009, cle, joint(table.couleur[ligne])) &&
           ini::writeString(fichier, kSection2009, cle + QStringLiteral(" Epaisseur"), joint(table.epaisseur[ligne]));
}
