#include "core/u_nouvelle_application.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>

#include "core/u_liste_applications.h"
#include "platform/ini.h"
#include "platform/paths.h"

namespace {
// Nearest integer, ties to even, as the program has always rounded frames.
int arrondi(double v) { return static_cast<int>(std::nearbyint(v)); }
} // namespace

CadreNouveau cadre_nouvelle_application(const VueZoomNouvelle& v) {
    const double z = v.zoom, d = v.divide, w = v.largeur, h = v.hauteur;
    CadreNouveau c;
    c.gauche = arrondi((v.centre_x * z - w / 2) * d / z) + v.limite_x;
    c.haut = v.limite_y - arrondi((v.centre_y * z - h / 2) * d / z);
    c.droite = arrondi((v.centre_x * z - w / 2 + w) * d / z) + v.limite_x;
    c.bas = v.limite_y - arrondi((v.centre_y * z - h / 2 + h) * d / z);
    const int largeur = c.droite - c.gauche, hauteur = c.haut - c.bas;
    c.divide = std::max(largeur / 1280 + 1, hauteur / 870 + 1);
    if (c.divide <= 0) c.divide = 1;
    c.maxix = arrondi(static_cast<double>(largeur) / c.divide) / 2;
    c.maxiy = arrondi(static_cast<double>(hauteur) / c.divide) / 2;
    return c;
}

QPoint pixel_zoom(const VueZoomNouvelle& v, double x, double y) {
    return {arrondi(x * v.echelle + v.decalage_x), arrondi(y * v.echelle + v.decalage_y)};
}

QPoint pixel_etiquette(const VueZoomNouvelle& v, double x, double y) {
    return {static_cast<int>(std::trunc(x) * v.echelle) + v.decalage_x,
            static_cast<int>(std::trunc(y) * v.echelle) + v.decalage_y};
}

bool dans_decoupe(const VueZoomNouvelle& v, QPoint p) {
    return p.x() >= 20 && p.y() >= 20 && p.x() < v.largeur - 20 && p.y() < v.hauteur - 20;
}

QString dossier_nouvelle_application(const QString& parent, const QString& nom) { return paths::join(parent, nom); }

QString refus_nouvelle_application(const QString& nom_application, const QString& nom_dossier,
                                   const QString& parent, const QString& ini_produit,
                                   const QString& configur_source) {
    if (nom_application.isEmpty()) return QStringLiteral("Pas de nom pour l'application: Incorrect !!!");
    if (nom_application.startsWith(' ')) return QStringLiteral("Le nom de l'application commence par un blanc:incorrect !!!");
    for (QChar c : nom_application)
        if (c == ',' || c == '[' || c == ']' || c.category() == QChar::Other_Control)
            return QStringLiteral("Le nom de l'application ne doit contenir ni virgule, ni crochet, ni caractère de "
                                  "contrôle : incorrect !!!");
    for (const Tentree_application& e : lit_applications(ini_produit))
        if (e.titre == nom_application) return QStringLiteral("Pas d'application en double");
    if (ini::hasSection(configur_source, nom_application))
        return QStringLiteral("Le nom de l'application est celui d'une section de configur.ini : incorrect !!!");
    if (nom_dossier.isEmpty()) return QStringLiteral("Pas de nom pour le repertoire: Incorrect !!!");
    if (nom_dossier.startsWith(' ')) return QStringLiteral("Le nom de repertoire commence par un blanc:incorrect !!!");
    if (!paths::isSafeName(nom_dossier) || nom_dossier.contains(','))
        return QStringLiteral("Nom de repertoire incorrect : ") + nom_dossier;
    const QString dossier = paths::withSeparator(dossier_nouvelle_application(parent, nom_dossier));
    if (dossier.contains('\n') || dossier.contains('\r') || dossier.contains(','))
        return QStringLiteral("Chemin du repertoire incorrect : ") + dossier;
    if ((nom_application + "," + dossier).size() > kLongueurEntree)
        return QStringLiteral("Nom et chemin trop longs (%1 caractères au plus)").arg(kLongueurEntree);
    if (QFileInfo::exists(dossier_nouvelle_application(parent, nom_dossier)))
        return QStringLiteral("Impossible de créer le répertoire");
    bool libre = false;
    for (int k = 1; k <= kMaxApplications && !libre; ++k)
        libre = ini::readString(ini_produit, QStringLiteral("INITIALISATION"), QString::number(k), "").isEmpty();
    if (!libre) return QStringLiteral("Plus de place pour une nouvelle application (%1 au plus)").arg(kMaxApplications);
    return {};
}

QString fonte_habillage(const QString& actuelle, int hauteur) {
    if (actuelle.isEmpty()) return QStringLiteral("Arial,%1,1,0,0,0,16711680").arg(hauteur);
    QStringList champs = actuelle.split(',');
    while (champs.size() < 7) champs.append(QStringLiteral("0"));
    champs[1] = QString::number(hauteur);
    return champs.mid(0, 7).join(',');
}
