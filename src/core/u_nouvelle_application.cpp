/*
 * Cuts a new application out of the part of the map seen in the zoom window and writes it to disk.
 * cree_nouvelle_application drives the work: the names are checked, the folder and its
 * configur.ini are made, ecrit_annee_nouvelle fills the year folder, and the register entry comes
 * at the end. One VueZoomNouvelle feeds both the new frame and the clip test, so the frame and the
 * copied data describe the same view. The first failure ends the run with its message.
 */
#include "core/u_nouvelle_application.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

#include "core/u_fichier_sections.h"
#include "core/u_liste_applications.h"
#include "core/u_section.h"
#include "platform/binio.h"
#include "platform/ini.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/record_file.h"
#include "platform/waitcursor.h"
#include "platform/whole_file.h"

namespace {
// Nearest integer, ties to even, as the program has always rounded frames;
// a point far off the view (a damaged file) saturates.
int arrondi(double v) { return num::Round32(v); }
} // namespace

// centre_x * z - w / 2 is the view's left edge in zoomed pixels, and d / z turns it into metres.
// With centre 500, zoom 2, width 800, divide 10 and limite_x 1000, the offset is (1000 - 400) * 10
// / 2 = 3000, so gauche is 4000 and droite 8000. World y grows upwards, so haut is above bas.
CadreNouveau cadre_nouvelle_application(const VueZoomNouvelle& v) {
    const double z = v.zoom, d = v.divide, w = v.largeur, h = v.hauteur;
    CadreNouveau c;
    c.gauche = arrondi((v.centre_x * z - w / 2) * d / z) + v.limite_x;
    c.haut = v.limite_y - arrondi((v.centre_y * z - h / 2) * d / z);
    c.droite = arrondi((v.centre_x * z - w / 2 + w) * d / z) + v.limite_x;
    c.bas = v.limite_y - arrondi((v.centre_y * z - h / 2 + h) * d / z);
    const int largeur = c.droite - c.gauche, hauteur = c.haut - c.bas;
    // Integer division plus one: a view 3000 m wide and 1000 m high gives max(3, 2) = 3. An exact
    // multiple also moves up, so a width of 1280 m gives 2.
    c.divide = std::max(largeur / 1280 + 1, hauteur / 870 + 1);
    // A reversed frame can bring the quotient to zero or below, and the two divisions that follow
    // need a divisor of at least 1.
    if (c.divide <= 0) c.divide = 1;
    c.maxix = arrondi(static_cast<double>(largeur) / c.divide) / 2;
    c.maxiy = arrondi(static_cast<double>(hauteur) / c.divide) / 2;
    return c;
}

QPoint pixel_zoom(const VueZoomNouvelle& v, double x, double y) {
    return {arrondi(x * v.echelle + v.decalage_x), arrondi(y * v.echelle + v.decalage_y)};
}

// Truncates twice, the coordinate and then the scaled value, where pixel_zoom rounds once. At
// scale 0.5 and no offset, x = 7.9 gives 3 here and 4 there, so swapping the two functions would
// change which records pass near the clip's edge.
QPoint pixel_etiquette(const VueZoomNouvelle& v, double x, double y) {
    return {num::Clamp32(num::Trunc(std::trunc(x) * v.echelle) + v.decalage_x),
            num::Clamp32(num::Trunc(std::trunc(y) * v.echelle) + v.decalage_y)};
}

// For an image 100 pixels wide, x from 20 to 79 passes; an image of 40 pixels or less lets nothing
// through.
bool dans_decoupe(const VueZoomNouvelle& v, QPoint p) {
    return p.x() >= 20 && p.y() >= 20 && p.x() < v.largeur - 20 && p.y() < v.hauteur - 20;
}

QString dossier_nouvelle_application(const QString& parent, const QString& nom) { return paths::join(parent, nom); }

// The first refusal found is returned. Nothing is written here, and the folder and the free key
// are tested again when they are used, since both may change in between.
QString refus_nouvelle_application(const QString& nom_application, const QString& nom_dossier,
                                   const QString& parent, const QString& ini_produit,
                                   const QString& configur_source) {
    // The new application is registered last: a register that cannot be read
    // would leave it made and unregistered.
    if (const QString refus = registre_illisible(ini_produit, QStringLiteral("L'application n'est pas créée"));
        !refus.isEmpty())
        return refus;
    if (nom_application.isEmpty()) return QStringLiteral("Pas de nom pour l'application: Incorrect !!!");
    if (nom_application.startsWith(' ')) return QStringLiteral("Le nom de l'application commence par un blanc:incorrect !!!");
    // These characters would break the two places the name ends up in: the register entry, where a
    // comma parts the name from the folder, and configur.ini, where the name heads a section in
    // brackets.
    for (QChar c : nom_application)
        if (c == ',' || c == '[' || c == ']' || c.category() == QChar::Other_Control)
            return QStringLiteral("Le nom de l'application ne doit contenir ni virgule, ni crochet, ni caractère de "
                                  "contrôle : incorrect !!!");
    for (const Tentree_application& e : lit_applications(ini_produit))
        if (e.titre == nom_application) return QStringLiteral("Pas d'application en double");
    // The new section goes into a copy of this configur.ini; a name already used there, such as
    // that of a font section, would mix the new keys with existing ones.
    if (ini::hasSection(configur_source, nom_application))
        return QStringLiteral("Le nom de l'application est celui d'une section de configur.ini : incorrect !!!");
    if (nom_dossier.isEmpty()) return QStringLiteral("Pas de nom pour le repertoire: Incorrect !!!");
    if (nom_dossier.startsWith(' ')) return QStringLiteral("Le nom de repertoire commence par un blanc:incorrect !!!");
    if (!paths::isSafeName(nom_dossier) || nom_dossier.contains(','))
        return QStringLiteral("Nom de repertoire incorrect : ") + nom_dossier;
    // The parent's path is registered too, so the joined path is checked: a comma in a parent
    // folder's name would split the entry in the wrong place.
    const QString dossier = paths::withSeparator(dossier_nouvelle_application(parent, nom_dossier));
    if (dossier.contains('\n') || dossier.contains('\r') || dossier.contains(','))
        return QStringLiteral("Chemin du repertoire incorrect : ") + dossier;
    if ((nom_application + "," + dossier).size() > kLongueurEntree)
        return QStringLiteral("Nom et chemin trop longs (%1 caractères au plus)").arg(kLongueurEntree);
    // cree_nouvelle_application compares this very text to choose the warning icon, so the wording
    // must stay the same in both places.
    if (QFileInfo::exists(dossier_nouvelle_application(parent, nom_dossier)))
        return QStringLiteral("Impossible de créer le répertoire");
    bool libre = false;
    for (int k = 1; k <= kMaxApplications && !libre; ++k)
        libre = ini::readString(ini_produit, QStringLiteral("INITIALISATION"), QString::number(k), "").isEmpty();
    if (!libre) return QStringLiteral("Plus de place pour une nouvelle application (%1 au plus)").arg(kMaxApplications);
    return {};
}

// An existing value is padded with zeros to seven fields, so the height can be set even when the
// text holds no comma; fields past the seventh are dropped. With height -16, "Times,-8,1" becomes
// "Times,-16,1,0,0,0,0".
QString fonte_habillage(const QString& actuelle, int hauteur) {
    if (actuelle.isEmpty()) return QStringLiteral("Arial,%1,1,0,0,0,16711680").arg(hauteur);
    QStringList champs = actuelle.split(',');
    while (champs.size() < 7) champs.append(QStringLiteral("0"));
    champs[1] = QString::number(hauteur);
    return champs.mid(0, 7).join(',');
}

namespace {

constexpr int kTailleSegment = 18;  // a background segment: four corners and an attribute
constexpr int kTailleEtiquette = 266;


QString echec_ecriture(const QString& chemin) {
    return QStringLiteral("Erreur d'écriture du fichier ") + paths::native(chemin);
}

void ajoute_segment(QByteArray& sortie, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    std::uint8_t r[kTailleSegment];
    binio::putI32(r, x1);
    binio::putI32(r + 4, y1);
    binio::putI32(r + 8, x2);
    binio::putI32(r + 12, y2);
    // Every segment of a new application is marked as copied.
    binio::putI16(r + 16, -1);
    sortie.append(reinterpret_cast<const char*>(r), kTailleSegment);
}

// The segments whose two ends lie in the clip, back in world metres.
void ajoute_segments_visibles(QByteArray& sortie, const VueZoomNouvelle& v, const std::vector<SegmentNouvelle>& liste) {
    for (const SegmentNouvelle& s : liste) {
        // A segment is kept whole or left out: one that crosses the clip's edge is dropped, not
        // shortened.
        if (!dans_decoupe(v, pixel_zoom(v, s.x1, s.y1)) || !dans_decoupe(v, pixel_zoom(v, s.x2, s.y2))) continue;
        // The sum is made in 64 bits and then clamped, so a coordinate near the 32-bit limit does
        // not overflow. y is subtracted because it runs downwards on the map: limite_y 5000 and y
        // 200 give 4800.
        auto mx = [&v](std::int32_t x) { return num::Clamp32(std::int64_t{v.limite_x} + x); };
        auto my = [&v](std::int32_t y) { return num::Clamp32(std::int64_t{v.limite_y} - y); };
        ajoute_segment(sortie, mx(s.x1), my(s.y1), mx(s.x2), my(s.y2));
    }
}

// The labels of a year's file whose origin lies in the clip, record bytes
// unchanged. A missing file holds no label.
bool etiquettes_visibles(const QString& source, const VueZoomNouvelle& v, QByteArray& sortie) {
    QFile f(source);
    // The caller then writes an empty label file; false is kept for a file that exists but cannot
    // be read in full.
    if (!f.exists()) return true;
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray tout = f.readAll();
    if (f.error() != QFileDevice::NoError) return false;
    const auto* p = reinterpret_cast<const std::uint8_t*>(tout.constData());
    // Only whole records are taken: a file of 600 bytes yields two, and the last 68 bytes are
    // ignored.
    for (qsizetype i = 0; i + kTailleEtiquette <= tout.size(); i += kTailleEtiquette) {
        // Labels are stored in world metres, so they are brought back to map coordinates for the
        // clip test alone.
        const double x = static_cast<double>(binio::getI32(p + i)) - v.limite_x;
        const double y = static_cast<double>(v.limite_y) - binio::getI32(p + i + 4);
        if (dans_decoupe(v, pixel_etiquette(v, x, y))) sortie.append(tout.constData() + i, kTailleEtiquette);
    }
    return true;
}

} // namespace

QString ecrit_annee_nouvelle(const QString& dossier_annee, const CadreNouveau& c, const ContenuNouvelle& contenu,
                             const QString& dossier_annee_source) {
    const VueZoomNouvelle& v = contenu.vue;

    // Border layer: the frame 100 m inside the new map, then the borders seen.
    QByteArray frontieres;
    // Top, right, bottom, left, each side starting where the last one ended, so the outline
    // closes. With gauche 4000 and droite 8000 it runs from 4100 to 7900.
    ajoute_segment(frontieres, c.gauche + 100, c.haut - 100, c.droite - 100, c.haut - 100);
    ajoute_segment(frontieres, c.droite - 100, c.haut - 100, c.droite - 100, c.bas + 100);
    ajoute_segment(frontieres, c.droite - 100, c.bas + 100, c.gauche + 100, c.bas + 100);
    ajoute_segment(frontieres, c.gauche + 100, c.bas + 100, c.gauche + 100, c.haut - 100);
    ajoute_segments_visibles(frontieres, v, contenu.frontieres);
    const QString chemin_frontieres = paths::join(dossier_annee, QStringLiteral("fron_ign.kvt"));
    if (!wholefile::write(chemin_frontieres, frontieres)) return echec_ecriture(chemin_frontieres);

    QByteArray carte;
    ajoute_segments_visibles(carte, v, contenu.carte);
    const QString chemin_carte = paths::join(dossier_annee, QStringLiteral("CART_ign.kvt"));
    if (!wholefile::write(chemin_carte, carte)) return echec_ecriture(chemin_carte);

    // Sections: the records themselves, read by number from the opened year.
    const QString source_sections = paths::findNoCase(dossier_annee_source, QStringLiteral("sections.dat"));
    RecordFile source(Tsection::kSize);
    source.assign(source_sections);
    if (!source.resetReadOnly(Tsection::kSize))
        return QStringLiteral("Erreur de lecture du fichier ") + paths::native(source_sections);
    QByteArray sections;
    std::uint8_t enregistrement[Tsection::kSize];
    for (const SectionNouvelle& s : contenu.sections) {
        if (!dans_decoupe(v, pixel_zoom(v, s.x1, s.y1)) || !dans_decoupe(v, pixel_zoom(v, s.x2, s.y2))) continue;
        // The number comes from the list in memory, so it is tested against the file: a negative
        // number, a failed seek or an incomplete read ends the copy.
        if (s.numero_enregistrement < 0 || !source.seek(s.numero_enregistrement) || source.read(enregistrement) != 1)
            return QStringLiteral("Erreur de lecture du fichier ") + paths::native(source_sections);
        sections.append(reinterpret_cast<const char*>(enregistrement), Tsection::kSize);
    }
    source.close();
    const QString chemin_sections = paths::join(dossier_annee, QStringLiteral("sections.dat"));
    if (!wholefile::write(chemin_sections, sections)) return echec_ecriture(chemin_sections);

    const QString chemin_voies = paths::join(dossier_annee, QStringLiteral("fichvoie.dat"));
    // Built from the sections.dat just written, so this step must follow it, and the road list
    // covers only the sections copied.
    if (!reconstruit_fichvoie(chemin_sections, chemin_voies)) return echec_ecriture(chemin_voies);

    for (const char* nom : {"h_commun.dat", "h_voie.dat"}) {
        const QString source_etiquettes = paths::findNoCase(dossier_annee_source, QString::fromLatin1(nom));
        QByteArray etiquettes;
        if (!etiquettes_visibles(source_etiquettes, v, etiquettes))
            return QStringLiteral("Erreur de lecture du fichier ") + paths::native(source_etiquettes);
        const QString chemin = paths::join(dossier_annee, QString::fromLatin1(nom));
        if (!wholefile::write(chemin, etiquettes)) return echec_ecriture(chemin);
    }
    return {};
}

ResultatNouvelle cree_nouvelle_application(const DemandeNouvelle& d, const SourceNouvelle& source,
                                           const ContenuNouvelle& contenu) {
    ResultatNouvelle r;
    // Fills r and returns a copy with cree still false. Once the folder is made, dossier is
    // already set, so a later failure also tells the caller where it is.
    auto echec = [&r](const QString& message, msg::Icon icone = msg::Icon::Error) {
        r.message = message;
        r.icone = icone;
        return r;
    };
    const QString configur_source = paths::findNoCase(source.repertoire_application, QStringLiteral("configur.ini"));
    const QString refus = refus_nouvelle_application(d.nom_application, d.nom_dossier, d.parent, source.ini_produit,
                                                     configur_source);
    if (!refus.isEmpty())
        return echec(refus, refus == QStringLiteral("Impossible de créer le répertoire") ? msg::Icon::Warning
                                                                                        : msg::Icon::Error);

    // mkdir, not mkpath: a folder that appeared meanwhile is not taken over.
    const QString dossier = dossier_nouvelle_application(d.parent, d.nom_dossier);
    if (!QDir(d.parent).mkdir(d.nom_dossier))
        return echec(QStringLiteral("Impossible de créer le répertoire"), msg::Icon::Warning);
    r.dossier = dossier;

    const QString configur = paths::join(dossier, QStringLiteral("configur.ini"));
    {
        // The bytes are copied unchanged first and the ini writes below edit the copy; the opened
        // application's own file is only read.
        QFile f(configur_source);
        if (!f.open(QIODevice::ReadOnly))
            return echec(QStringLiteral("Erreur de lecture du fichier ") + paths::native(configur_source));
        const QByteArray texte = f.readAll();
        if (f.error() != QFileDevice::NoError)
            return echec(QStringLiteral("Erreur de lecture du fichier ") + paths::native(configur_source));
        if (!wholefile::write(configur, texte)) return echec(echec_ecriture(configur));
    }
    const QString section = d.nom_application;
    if (!ini::writeString(configur, section, QStringLiteral("titre"), d.nom_application) ||
        !ini::writeString(configur, section, QStringLiteral("annee_saisie"), d.annee))
        return echec(echec_ecriture(configur));
    if (!QDir(dossier).mkdir(d.annee))
        return echec(QStringLiteral("Impossible de créer le sous-répertoire annee"), msg::Icon::Warning);

    waitcursor::Scope sablier;
    const CadreNouveau c = cadre_nouvelle_application(contenu.vue);
    // The frame's top-left corner becomes the new map's origin. The segment and label files hold
    // world metres, so they need no shift.
    const struct {
        const char* cle;
        int valeur;
    } cadre[] = {{"limite_x", c.gauche}, {"limite_y", c.haut}, {"divide", c.divide}, {"maxix", c.maxix},
                 {"maxiy", c.maxiy}};
    for (const auto& k : cadre)
        if (!ini::writeString(configur, section, QString::fromLatin1(k.cle), QString::number(k.valeur)))
            return echec(echec_ecriture(configur));

    const QString annee_source = paths::join(source.repertoire_application, source.annee_ouverte);
    const QString erreur = ecrit_annee_nouvelle(paths::join(dossier, d.annee), c, contenu, annee_source);
    if (!erreur.isEmpty()) return echec(erreur);

    const struct {
        const char* section;
        int hauteur;
    } fontes[] = {{"habillage voie", -3}, {"habillage commune", -16}};
    // The value is read from the copied file, so the opened application's font carries over with a
    // new height, and a missing key gets the default.
    for (const auto& f : fontes) {
        const QString s = QString::fromLatin1(f.section);
        const QString actuelle = ini::readString(configur, s, QStringLiteral("fonte"), QString());
        if (!ini::writeString(configur, s, QStringLiteral("fonte"), fonte_habillage(actuelle, f.hauteur)))
            return echec(echec_ecriture(configur));
    }
    // Only the copy loses this section. The presence test keeps an already absent section from
    // being reported as a write error.
    if (!source.section_application.isEmpty() && ini::hasSection(configur, source.section_application) &&
        !ini::eraseSection(configur, source.section_application))
        return echec(echec_ecriture(configur));

    // Registered last: the first free key, checked free before anything was made.
    int cle = 0;
    // Searched again, since the register may have changed since the first check; cle stays 0 when
    // no key is free, which the test below turns into a failure.
    for (int k = 1; k <= kMaxApplications && cle == 0; ++k)
        if (ini::readString(source.ini_produit, QStringLiteral("INITIALISATION"), QString::number(k), QString()).isEmpty())
            cle = k;
    const QString valeur = d.nom_application + QLatin1Char(',') + paths::withSeparator(paths::native(dossier));
    if (cle == 0 || !ini::writeString(source.ini_produit, QStringLiteral("INITIALISATION"), QString::number(cle), valeur))
        return echec(echec_ecriture(source.ini_produit));

    // Set once the register entry is written, so true means that the steps above all succeeded.
    r.cree = true;
    r.message = QStringLiteral("Nouvelle application écrite");
    r.icone = msg::Icon::Information;
    return r;
}
