/*
 * Finds the outside program an export opens in, starts it, and tells the user when that fails.
 * lance_programme reads the stored path from the product ini file. If no file is there, it hands
 * the matching kProgrammes entry to the installed Localisateur and stores the path that comes
 * back. The folder helpers serve that search: dossier_chance picks a starting folder through
 * elements_filtres, and recherche_fichier walks a tree, passing its state along in the
 * tscruteur_executable. A locator must be installed before a launch can recover from an unknown
 * path.
 */
#include "core/u_lance.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "core/u_fonpro.h"
#include "core/variables.h"
#include "platform/ini.h"
#include "platform/lanceur.h"
#include "platform/messages.h"
#include "platform/paths.h"

namespace {

// On Linux both spreadsheet kinds open LibreOffice Calc; the keys stay the
// program's so that an Orvel.ini written elsewhere keeps its meaning.
const Tprogramme_exterieur kProgrammes[] = {
    {1, "excel", "Situer EXCEL", {"localc", "soffice"}, false},
    {2, "mapinfow", "Situer MAPINFO", {"qgis", "mapinfow"}, true},
    {3, "scalc", "Situer OPEN OFFICE TABLEUR", {"localc", "soffice"}, false},
};

// Built on first use and empty until installe_localisateur fills it; an empty one tests false in
// lance_programme.
Localisateur& localisateur() {
    static Localisateur l;
    return l;
}

// The part of a stored value that names the executable.
QString chemin_stocke(const QString& valeur) { return valeur.section(',', 0, 0).trimmed(); }

bool fichier_existe(const QString& chemin) {
    if (chemin.isEmpty()) return false;
    const QFileInfo fi(chemin);
    return fi.exists() && fi.isFile();
}

} // namespace

const Tprogramme_exterieur* programme_par_type(int type) {
    for (const auto& p : kProgrammes)
        if (p.type == type) return &p;
    return nullptr;
}

const Tprogramme_exterieur* programme_par_cle(const QString& cle) {
    for (const auto& p : kProgrammes)
        if (p.cle.compare(cle, Qt::CaseInsensitive) == 0) return &p;
    return nullptr;
}

bool element_accepte(const Tprogramme_exterieur& programme, const QFileInfo& fichier) {
    if (!fichier.isFile() || !fichier.isExecutable()) return false;
    if (programme.tout_executable) return true;
    const QString nom = fichier.fileName();
    return std::any_of(programme.executables.begin(), programme.executables.end(),
                       [&](const QString& e) { return e.compare(nom, Qt::CaseInsensitive) == 0; });
}

QStringList elements_filtres(const Tprogramme_exterieur& programme, const QString& dossier) {
    const QDir dir(dossier);
    if (dossier.isEmpty() || !dir.exists()) return {};
    const QFileInfoList fichiers = dir.entryInfoList(QDir::Files | QDir::Executable | QDir::NoDotAndDotDot, QDir::Name);
    // The wanted names form the outer loop, so their order beats the folder's name order: for
    // "excel", a folder holding both soffice and localc yields localc.
    for (const QString& nom : programme.executables) {
        for (const QFileInfo& fi : fichiers) {
            if (fi.fileName().compare(nom, Qt::CaseInsensitive) == 0 && element_accepte(programme, fi))
                return {fi.absoluteFilePath()};
        }
    }
    if (!programme.tout_executable) return {};
    QStringList tous;
    for (const QFileInfo& fi : fichiers)
        if (element_accepte(programme, fi)) tous << fi.absoluteFilePath();
    return tous;
}

QStringList dossiers_installation(const QString& racine) {
    QStringList dossiers{paths::join(racine, "usr/bin"), paths::join(racine, "usr/lib/libreoffice/program")};
    const QString opt = paths::join(racine, "opt");
    // Newest first, as vendors put the version in the folder name (libreoffice7.6 before libreoffice7.5).
    QStringList sous = QDir(opt).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed);
    // Each sub-folder gives three candidates. For libreoffice7.6 they are
    // opt/libreoffice7.6/program, then its bin, then the folder itself. None is checked for
    // existence here; dossier_chance does that.
    for (const QString& s : sous) {
        dossiers << paths::join(opt, s, "program") << paths::join(opt, s, "bin") << paths::join(opt, s);
    }
    dossiers << opt << paths::join(racine, "snap/bin");
    return dossiers;
}

QString dossier_chance(const Tprogramme_exterieur& programme, const QString& racine) {
    const QStringList dossiers = dossiers_installation(racine);
    for (const QString& d : dossiers) {
        if (!QFileInfo(d).isDir()) continue;
        // A GIS program is any executable: only its named ones count as found here,
        // or /usr/bin would always win.
        Tprogramme_exterieur nomme = programme;
        // Changed on a copy, so the shared table keeps its flag. With it false, elements_filtres
        // returns a named executable or nothing.
        nomme.tout_executable = false;
        if (!elements_filtres(nomme, d).isEmpty()) return QDir(d).absolutePath();
    }
    // No named program was found, so the browse can at least start in a real folder.
    for (const QString& d : dossiers)
        if (QFileInfo(d).isDir()) return QDir(d).absolutePath();
    return {};
}

namespace {

bool dossier_virtuel(const QString& chemin) {
    static const QStringList virtuels{"/proc", "/sys", "/dev", "/run"};
    // The canonical path resolves links and dots before the comparison. Matching the four roots is
    // enough, since the walk does not descend into a sub-folder that matches.
    return virtuels.contains(QDir(chemin).canonicalPath());
}

} // namespace

void recherche_fichier(tscruteur_executable& scruteur, QString dossier, QString& trouve) {
    // Only the result is reset. A find leaves scruteur.annule raised, so the caller must lower it
    // before using the same searcher again.
    trouve.clear();
    // "/opt/" becomes "/opt", while the root "/" keeps its only character.
    if (dossier.size() > 1 && dossier.endsWith('/')) dossier.chop(1);
    if (scruteur.annule || scruteur.nom_fichier.isEmpty()) return;
    // This callback may raise annule; the flag is read on entry to a folder and after each
    // sub-folder returns.
    if (scruteur.pendant) scruteur.pendant();
    const QDir dir(dossier);
    const QStringList sous = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden, QDir::Name);
    for (const QString& s : sous) {
        const QString chemin = paths::join(dossier, s);
        if (dossier_virtuel(chemin)) continue;
        recherche_fichier(scruteur, chemin, trouve);
        if (!trouve.isEmpty() || scruteur.annule) return;
    }
    const QStringList fichiers = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& f : fichiers) {
        if (f.compare(scruteur.nom_fichier, Qt::CaseInsensitive) != 0) continue;
        trouve = dossier;
        scruteur.repertoire_trouve = paths::withSeparator(dossier);
        scruteur.chemin_complet = paths::join(dossier, f);
        scruteur.trouve = 1;
        // Raising the cancel flag on success makes every outer call return at once. To tell a find
        // from a user's cancel, read scruteur.trouve.
        scruteur.annule = 1;
        // Called last, so the callback sees all the result fields filled.
        if (scruteur.sur_trouve) scruteur.sur_trouve(dossier);
        return;
    }
}

Localisateur installe_localisateur(Localisateur l) {
    // The old locator is copied out before being overwritten, which lets a caller put it back
    // afterwards.
    Localisateur precedent = localisateur();
    localisateur() = std::move(l);
    return precedent;
}

bool t_fonctions_procedures::lance_programme(const QString& cle, const QString& fichier) {
    // The file is one argument of its own: blanks and quotes in its path need no escaping.
    return lance_programme(cle, [&fichier](const QString&) { return Tligne_commande{{}, {fichier}}; });
}

bool t_fonctions_procedures::lance_programme(const QString& cle,
                                             const std::function<Tligne_commande(const QString& programme)>& ligne) {
    const QString ini_produit = chemin_ini_produit();
    const QString valeur = ini::readString(ini_produit, "embedding", cle, "", 256);
    QString programme = chemin_stocke(valeur);
    bool connu = fichier_existe(programme);

    if (!connu) {
        const Tprogramme_exterieur* type = programme_par_cle(cle);
        msg::information("1 ère initialisation , recherche de " + (type ? noms_recherches(*type) : cle));
        QString chemin_trouve;
        if (type && localisateur()) {
            // A stored path that no longer leads to a file still gives its folder as the starting
            // point: "/opt/x/program/scalc" starts the search in "/opt/x/program".
            const QString repertoire_initial = programme.isEmpty() ? QString() : QFileInfo(programme).path();
            // The answer is checked again, so a path that leads to no file is neither stored nor
            // started.
            if (localisateur()(*type, repertoire_initial, chemin_trouve) && fichier_existe(chemin_trouve)) {
                ini::writeString(ini_produit, "Embedding", cle, QDir::toNativeSeparators(chemin_trouve));
                programme = chemin_trouve;
                connu = true;
            }
        }
    }
    // An unknown key, a missing locator or a search given up all end here, before `ligne` is
    // called.
    if (!connu) return false;
    // The program may start and stop at once on an error of its own (a
    // LibreOffice without its graphical part does): the user is told, since
    // nothing would open otherwise.
    const Tligne_commande commande = ligne(programme);
    const QStringList fichiers = commande.fichiers;
    // Captures copies, not references, so the callback stays valid if it is called after this
    // function has returned.
    auto dit_echec = [programme, fichiers](const QString& raison) {
        msg::error(message_ouverture_impossible(programme, fichiers, raison));
    };
    // Each file is one argument of its own: blanks and quotes in its path need no escaping.
    QString raison;
    // Options go before the files. A failed start comes back through `raison` and is reported just
    // below; dit_echec is also handed over for a failure noticed later.
    if (lanceur::demarre_surveille(programme, commande.options + fichiers, dit_echec, &raison)) return true;
    dit_echec(raison);
    return false;
}

bool programme_libreoffice(const QString& programme) {
    // Only the file name counts, so a program that merely sits in a libreoffice folder does not
    // match. Testing the start of the name accepts "soffice.bin" and "libreoffice7.6".
    const QString nom = QFileInfo(programme).fileName().toLower();
    return nom.startsWith(QStringLiteral("soffice")) || nom.startsWith(QStringLiteral("localc")) ||
           nom.startsWith(QStringLiteral("libreoffice"));
}

QString noms_recherches(const Tprogramme_exterieur& programme) {
    return programme.executables.join(QStringLiteral(" ou "));
}

QString message_ouverture_impossible(const QString& programme, const QStringList& fichiers, const QString& raison) {
    QStringList natifs;
    for (const QString& f : fichiers) natifs << QDir::toNativeSeparators(f);
    const QString modele = natifs.size() > 1 ? QStringLiteral("Les fichiers %1 n'ont pas pu être ouverts par %2 : %3.")
                                             : QStringLiteral("Le fichier %1 n'a pas pu être ouvert par %2 : %3.");
    // The three texts go in with a single arg call, so a "%2" inside a file name is left as it is
    // instead of being replaced.
    QString texte = modele.arg(natifs.join(QStringLiteral(", ")), QDir::toNativeSeparators(programme), raison);
    if (programme_libreoffice(programme))
        texte += QStringLiteral("\rLibreOffice Calc n'ouvre un fichier que si son paquet graphique est installé "
                                "(libreoffice-calc et libreoffice-gtk3 sous Debian).");
    return texte;
}
