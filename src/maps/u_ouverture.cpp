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

const QString kInitialisation = QStringLiteral("INITIALISATION");
const QString kLargeurs = QStringLiteral("LARGEURS");
const QString kVerification = QStringLiteral("VERIFICATION");
constexpr int kAnneeMinimale = 1990;

QString configur_de(const QString& repertoire) { return paths::findNoCase(repertoire, QStringLiteral("configur.ini")); }

bool est_annee(const QString& nom) {
    if (nom.size() != 4) return false;
    for (QChar c : nom)
        if (c < '0' || c > '9') return false;
    return nom.toInt() > kAnneeMinimale;
}

bool a_la_cle(const QString& fichier, const QString& section, const QString& cle) {
    const QStringList cles = ini::keys(fichier, section);
    return std::any_of(cles.begin(), cles.end(),
                       [&](const QString& k) { return k.compare(cle, Qt::CaseInsensitive) == 0; });
}

// Whole number of the zone and hemisphere keys: the whole value must be one
// (sign and digits only, blanks around it allowed).
bool entier_strict(const QString& texte, int& valeur) {
    bool ok = false;
    valeur = texte.trimmed().toInt(&ok, 10);
    return ok;
}

void message_conversion(const QString& cle, const QString& valeur) {
    msg::error(QStringLiteral("'") + valeur + QStringLiteral("' n'est pas une valeur entière valide (") + cle +
               QStringLiteral(" dans configur.ini)"));
}

t_fonctions_procedures& aide() {
    static t_fonctions_procedures locale;
    return fonctions_procedures ? *fonctions_procedures : locale;
}

void ouverture_impossible() { msg::error(QStringLiteral("Ouverture impossible")); }

} // namespace

QStringList liste_annees(const QString& repertoire) {
    QStringList annees;
    if (repertoire.isEmpty()) return annees;
    // Only folders: a plain file named like a year cannot hold a year's data.
    const QDir dossier(repertoire);
    for (const QFileInfo& e : dossier.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name))
        if (est_annee(e.fileName())) annees << e.fileName();
    annees.sort();
    return annees;
}

bool entree_utilisable(const QString& titre, const QString& dossier) {
    // The title names a section of configur.ini: brackets or line breaks in
    // it would make the open write into a broken section.
    if (titre.trimmed().isEmpty() || dossier.trimmed().isEmpty()) return false;
    for (QChar c : titre)
        if (c == '[' || c == ']' || c == '\r' || c == '\n') return false;
    return true;
}

QString repertoire_enregistre(const QString& ini_produit, const QString& titre) {
    for (const QString& cle : ini::keys(ini_produit, kInitialisation)) {
        const QString valeur = ini::readString(ini_produit, kInitialisation, cle, QString());
        const QStringList champs = valeur.split(',');
        if (champs.value(0) == titre) return champs.value(1);
    }
    return {};
}

bool cree_annee(const QString& repertoire, const QString& section, const QString& annee,
                const QString& annee_modele) {
    const QString nouveau = paths::join(repertoire, annee);
    if (!QDir(repertoire).exists() || !QDir().mkdir(nouveau)) {
        msg::error(QStringLiteral("Création sous_répertoire: ") + annee + QStringLiteral(" impossible dans : ") +
                   repertoire);
        return false;
    }
    // The capture year moves only once its folder really exists.
    const QString configur = configur_de(repertoire);
    if (!ini::writeString(configur, section, QStringLiteral("annee_saisie"), annee))
        msg::warning(QStringLiteral("Écriture impossible dans ") + configur);

    QStringList manquants;
    const QDir modele(paths::join(repertoire, annee_modele));
    for (const QFileInfo& f : modele.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (!f.isFile()) continue;
        if (!aide().copie_fichier(f.absoluteFilePath(), paths::join(nouveau, f.fileName())))
            manquants << f.fileName();
    }
    if (!manquants.isEmpty())
        msg::warning(QStringLiteral("Fichiers non copiés de ") + annee_modele + QStringLiteral(" vers ") + annee +
                     QStringLiteral(" :\n") + manquants.join('\n'));
    return true;
}

ChoixApplication choisit_application(const QString& ini_produit, const QString& titre, int annee_courante) {
    ChoixApplication choix;
    choix.repertoire = repertoire_enregistre(ini_produit, titre);
    const bool utilisable = entree_utilisable(titre, choix.repertoire);
    if (utilisable) choix.annees = liste_annees(choix.repertoire);
    if (choix.annees.isEmpty()) {
        ouverture_impossible();
        return choix;
    }
    const QString courante = QString::number(annee_courante);
    if (!choix.annees.contains(courante)) {
        const bool oui = msg::confirm(QStringLiteral("Pas de repertoire pour cette année\nVoulez vous le créer ?"));
        if (oui) {
            if (!cree_annee(choix.repertoire, titre, courante, choix.annees.last())) return choix;
            choix.annees = liste_annees(choix.repertoire);
        }
    }
    choix.ouvrable = true;
    return choix;
}

std::int32_t entier_decimal(const QString& texte) {
    qsizetype i = 0;
    while (i < texte.size() && (texte[i] == ' ' || texte[i] == '\t')) ++i;
    bool negatif = false;
    if (i < texte.size() && (texte[i] == '-' || texte[i] == '+')) negatif = texte[i++] == '-';
    long long n = 0;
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
    if (titre_affiche) *titre_affiche = lit("titre").split(',').value(0);
    annee_saisie = lit("annee_saisie").left(4);
    limite_x = entier_decimal(lit("limite_x"));
    limite_y = entier_decimal(lit("limite_y"));
    divide = entier_decimal(lit("divide"));
    // Halves of the image size: a doubled value must still fit 16 bits.
    auto moitie = [](std::int32_t v) { return static_cast<std::uint16_t>(std::clamp(v, 0, 0x7FFF)); };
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
    palette_sauvee = palette;

    initialise_libelles(section);
    largeur_base = 3.0f;
    libelles_largeurs();
    return true;
}

ResultatOuverture ouvre_annee(const QString& repertoire, const QString& titre, const QString& annee, int indice,
                              const Jauge& jauge, QString* titre_affiche) {
    const CrochetsOuverture& c = crochets_ouverture;
    mode_requete = -1;
    indice_application_ouverte = indice;
    repertoire_application = paths::withSeparator(repertoire);
    annee_ouverte = annee;
    titre_application = titre;

    if (!initialise(titre_application, titre_affiche)) return ResultatOuverture::ReglageIllisible;
    if (limite_x == 0 || limite_y == 0 || divide == 0) {
        ouverture_impossible();
        return ResultatOuverture::CadreManquant;
    }

    const QString configur = chemin_configur();
    if (ini::readString(configur, kLargeurs, kVerification, QStringLiteral("Non")) == QStringLiteral("Non")) {
        // A repair that failed leaves the flag alone, so the next open tries again.
        if (efface_mauvaises_largeurs(chemin_sections()) >= 0)
            ini::writeString(configur, kLargeurs, kVerification, QStringLiteral("Oui"));
    }

    maxix = static_cast<std::uint16_t>(maxix * 2);
    maxiy = static_cast<std::uint16_t>(maxiy * 2);
    if (c.plages_defilement) c.plages_defilement(maxix, maxiy);

    QDir().mkpath(paths::findNoCase(dossier_annee(), QStringLiteral("levesGPS")));

    MEMORISE_DESSIN_IGN();
    MEMORISE_DESSIN_GPS(jauge);
    MEMORISE_DESSIN_TEXTE(2, 3);

    if (c.prepare_zoom) c.prepare_zoom(divide / 0.5 / 6, maxix / 2, maxiy / 2);
    if (c.DESSIN_TOTAL_CARTE) c.DESSIN_TOTAL_CARTE();
    return ResultatOuverture::Ouverte;
}
