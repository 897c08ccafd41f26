/*
 * Turns one application's section of configur.ini into the shared variables the map code works
 * from, then opens a survey year on top of them. ouvre_annee() stores the chosen folder, title and
 * year, has initialise() read the settings, refuses a map frame with a zero in it, and only then
 * builds the lists and installs them. initialise() leaves maxix and maxiy as halves of the image
 * size; ouvre_annee() doubles them later, so vue_ouverture() is to be called after a successful
 * opening.
 */
#include "maps/u_ouverture.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <limits>

#include "core/u_coord.h"
#include "core/u_fichier_sections.h"
#include "core/u_fonpro.h"
#include "core/u_libelles.h"
#include "core/variables.h"
#include "maps/u_couleurs.h"
#include "maps/u_habillage.h"
#include "maps/variables.h"
#include "platform/ini.h"
#include "platform/messages.h"
#include "platform/paths.h"

namespace {

const QString kLargeurs = QStringLiteral("LARGEURS");
const QString kVerification = QStringLiteral("VERIFICATION");

// Ignores case, so a key spelt "Plus_Petit_Zoom" counts as present and initialise() does not write
// its default for it.
bool a_la_cle(const QString& fichier, const QString& section, const QString& cle) {
    const QStringList cles = ini::keys(fichier, section);
    return std::any_of(cles.begin(), cles.end(),
                       [&](const QString& k) { return k.compare(cle, Qt::CaseInsensitive) == 0; });
}

// Whole number of the zone and hemisphere keys: the whole value must be one
// (sign and digits only, blanks around it allowed).
bool entier_strict(const QString& texte, int& valeur) {
    // toInt() gives 0 when it fails, so valeur is overwritten either way and the caller must test
    // the result first: " 20 " gives 20, while "20N" and an empty text fail.
    bool ok = false;
    valeur = texte.trimmed().toInt(&ok, 10);
    return ok;
}

void message_conversion(const QString& cle, const QString& valeur) {
    msg::error(QStringLiteral("'") + valeur + QStringLiteral("' n'est pas une valeur entière valide (") + cle +
               QStringLiteral(" dans configur.ini)"));
}

// What is missing from the settings, so that the user knows what to mend:
// the file, the application's own section, or the keys of the map frame.
QString raison_cadre(const QString& configur, bool fichier_present, bool section_presente, const QString& section) {
    const QString fichier = QDir::toNativeSeparators(configur);
    if (!fichier_present) return QStringLiteral("Le fichier %1 est introuvable.").arg(fichier);
    if (!section_presente)
        return QStringLiteral("La section [%1] de l'application est absente de %2.").arg(section, fichier);
    // Reads the shared variables that initialise() fills, so it is to be called after it.
    // entier_decimal() gives 0 for an empty setting as well as for a written 0, hence the wording
    // "manque ou vaut 0".
    QStringList nulles;
    if (limite_x == 0) nulles << QStringLiteral("limite_x");
    if (limite_y == 0) nulles << QStringLiteral("limite_y");
    if (divide == 0) nulles << QStringLiteral("divide");
    return QStringLiteral("Dans la section [%1] de %2, %3 %4.")
        .arg(section, fichier, nulles.join(QStringLiteral(", ")),
             nulles.size() > 1 ? QStringLiteral("manquent ou valent 0") : QStringLiteral("manque ou vaut 0"));
}

void ouverture_impossible(const QString& raison) { msg::error(QStringLiteral("Ouverture impossible\n") + raison); }

} // namespace

std::int32_t entier_decimal(const QString& texte) {
    qsizetype i = 0;
    while (i < texte.size() && (texte[i] == ' ' || texte[i] == '\t')) ++i;
    bool negatif = false;
    if (i < texte.size() && (texte[i] == '-' || texte[i] == '+')) negatif = texte[i++] == '-';
    long long n = 0;
    // One past the largest 32-bit value, 2147483648, so that its negative is exactly the smallest
    // one. Holding n there at each digit keeps n * 10 far inside 64 bits however long the text is:
    // "3000000000" stops at 2147483648 and the clamp below brings it to 2147483647.
    constexpr long long borne = static_cast<long long>(std::numeric_limits<std::int32_t>::max()) + 1;
    while (i < texte.size() && texte[i] >= '0' && texte[i] <= '9') {
        n = std::min(borne, n * 10 + (texte[i].unicode() - '0'));
        ++i;
    }
    if (negatif) n = -n;
    n = std::clamp<long long>(n, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
    return static_cast<std::int32_t>(n);
}

bool initialise(const QString& section, QString* titre_affiche) {
    section_application = section;
    const QString configur = chemin_configur();
    auto lit = [&](const char* cle, const QString& defaut = QString()) {
        return ini::readString(configur, section, QString::fromLatin1(cle), defaut, ini::kDefaultBuffer);
    };
    // Only the text before the first comma is handed back: "Nord,2" gives "Nord".
    if (titre_affiche) *titre_affiche = lit("titre").split(',').value(0);
    annee_saisie = lit("annee_saisie").left(4);
    limite_x = entier_decimal(lit("limite_x"));
    limite_y = entier_decimal(lit("limite_y"));
    divide = entier_decimal(lit("divide"));
    // Halves of the image size: a doubled value must still fit 16 bits.
    auto moitie = [](std::int32_t v) { return static_cast<std::uint16_t>(std::clamp(v, 0, 0x7FFF)); };
    // A negative size becomes 0, and 40000 becomes 32767, whose double, 65534, still fits.
    maxix = moitie(entier_decimal(lit("maxix")));
    maxiy = moitie(entier_decimal(lit("maxiy")));

    int valeur = 0;
    const QString fuseau = lit("fuseau_utm", QStringLiteral("20"));
    if (!entier_strict(fuseau, valeur)) {
        message_conversion(QStringLiteral("fuseau_utm"), fuseau);
        return false;
    }
    coord_utm.fuseau = valeur;
    fuseau_application = valeur;
    const QString sud = lit("hemisphere_sud", QStringLiteral("0"));
    if (!entier_strict(sud, valeur)) {
        message_conversion(QStringLiteral("hemisphere_sud"), sud);
        return false;
    }
    hemisphere_sud = valeur != 0;

    if (!a_la_cle(configur, section, QStringLiteral("plus_petit_zoom")))
        ini::writeString(configur, section, QStringLiteral("plus_petit_zoom"), QStringLiteral("10"));
    assure_fonte_voie(configur);

    lit_couleurs_classes(configur);
    // Copied after lit_couleurs_classes(), so that whatever that call changes in palette is in the
    // saved copy too.
    palette_sauvee = palette;

    initialise_libelles(section);
    largeur_base = 3.0f;
    libelles_largeurs();
    return true;
}

ResultatOuverture ouvre_annee(const QString& repertoire, const QString& titre, const QString& annee, int indice,
                              const Jauge& jauge, QString* titre_affiche) {
    // Set before the settings are read, since chemin_configur() and dossier_annee() take no
    // arguments and so depend on state set beforehand. A refused opening does not put the former
    // values back.
    mode_requete = -1;
    indice_application_ouverte = indice;
    repertoire_application = paths::withSeparator(repertoire);
    annee_ouverte = annee;
    titre_application = titre;

    // Looked at before the settings are read, since reading them adds
    // missing defaults to the section.
    const QString configur = chemin_configur();
    const bool fichier_present = QFileInfo(configur).isFile();
    const bool section_presente = fichier_present && ini::hasSection(configur, titre_application);
    if (!initialise(titre_application, titre_affiche)) return ResultatOuverture::ReglageIllisible;
    if (limite_x == 0 || limite_y == 0 || divide == 0) {
        ouverture_impossible(raison_cadre(configur, fichier_present, section_presente, titre_application));
        return ResultatOuverture::CadreManquant;
    }

    // An absent flag reads as "Non", so a configur.ini that was never marked gets the repair; a
    // result of 0 or more marks it "Oui" and later openings skip it.
    if (ini::readString(configur, kLargeurs, kVerification, QStringLiteral("Non")) == QStringLiteral("Non")) {
        // A repair that failed leaves the flag alone, so the next open tries again.
        if (efface_mauvaises_largeurs(chemin_sections()) >= 0)
            ini::writeString(configur, kLargeurs, kVerification, QStringLiteral("Oui"));
    }

    // From halves to full size: 700 becomes 1400. This must happen once for each initialise(),
    // which stores the halves again; a second doubling would move the centre given by
    // vue_ouverture().
    maxix = static_cast<std::uint16_t>(maxix * 2);
    maxiy = static_cast<std::uint16_t>(maxiy * 2);

    QDir().mkpath(paths::findNoCase(dossier_annee(), QStringLiteral("levesGPS")));

    // The year's lists are read apart and put in place together: whatever
    // is drawn meanwhile is the year before, whole; the warnings about the
    // files come once the new year is in place.
    ListesCarte l;
    lit_couches(l);
    lit_sections(l, jauge);
    lit_textes(l, kHabillageCommune, kHabillageVoie);
    installe_listes(std::move(l));
    return ResultatOuverture::Ouverte;
}

VueOuverture vue_ouverture() {
    VueOuverture v;
    // Same as divide / 3: 12 gives a zoom of 4. A zero divide counts as 1, so the zoom is never 0.
    v.zoom = (divide == 0 ? 1 : divide) / 0.5 / 6;
    v.centre_x = maxix / 2;
    v.centre_y = maxiy / 2;
    return v;
}
