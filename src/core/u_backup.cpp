#include "core/u_backup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include "core/u_liste_applications.h"
#include "core/u_scruteur.h"
#include "core/variables.h"
#include "platform/date_texte.h"
#include "platform/ini.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/textfile.h"
#include "platform/waitcursor.h"
#include "platform/whole_file.h"

namespace {

// Suffix of the copy written beside its destination before it takes the
// destination's place.
const QString kTemporaire = QStringLiteral(".orvel-tmp");

// A relative path looked up part by part without regard to case (data
// folders often come from Windows or from a FAT key).
QString trouve(const QString& dossier, const QString& relatif) {
    QString chemin = dossier;
    for (const QString& partie : relatif.split('/', Qt::SkipEmptyParts)) chemin = paths::findNoCase(chemin, partie);
    return chemin;
}

bool lit_tout(const QString& chemin, QByteArray& out) {
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly)) return false;
    out = f.readAll();
    return f.error() == QFileDevice::NoError;
}

// Reads a file just written and flushed, asking the system to drop its
// cached pages first so that the bytes come back from the device.
bool relit(const QString& chemin, QByteArray& out) {
    const int fd = ::open(QFile::encodeName(chemin).constData(), O_RDONLY);
    if (fd < 0) return false;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    QFile f;
    bool ok = f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    if (ok) {
        out = f.readAll();
        ok = f.error() == QFileDevice::NoError;
        f.close();
    } else {
        ::close(fd);
    }
    return ok;
}

void synchronise_dossier(const QString& dossier) {
    const int fd = ::open(QFile::encodeName(dossier).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool renomme(const QString& de, const QString& vers) {
    return ::rename(QFile::encodeName(de).constData(), QFile::encodeName(vers).constData()) == 0;
}

// The time of a file at the two-second resolution the copies are compared at.
qint64 temps_2s(const QString& chemin) {
    return QFileInfo(chemin).lastModified().toSecsSinceEpoch() / 2;
}

// The .BTX name that keeps a replaced file: its last four characters become
// ".BTX" (sections.dat gives sections.BTX).
QString nom_btx(const QString& chemin) { return chemin.left(chemin.size() - 4) + QStringLiteral(".BTX"); }

// Keeps the file about to be replaced under its .BTX name while it stays
// under its own: a second name (hard link) made beside it takes the .BTX name
// in one rename, so the file is never missing from its place and the .BTX
// is the previous one or the whole old file. Where the file system has no
// hard links, a whole copy. False when no .BTX could be made (the restore
// goes on without it, as it always has).
bool garde_btx(const QString& fichier, const QString& btx) {
    const QByteArray lien = QFile::encodeName(btx + kTemporaire);
    ::unlink(lien.constData());
    if (::link(QFile::encodeName(fichier).constData(), lien.constData()) == 0) {
        if (renomme(QFile::decodeName(lien), btx)) return true;
        ::unlink(lien.constData());
        return false;
    }
    QByteArray ancien;
    return lit_tout(fichier, ancien) && wholefile::write(btx, ancien);
}

const QString kErreurRecuperation = QStringLiteral("Erreur récupération données");

// The application title of a configur.ini: the name of its first section.
QString premiere_section(const QStringList& lignes) {
    for (const QString& l : lignes)
        if (l.startsWith('[')) return l.mid(1, l.size() - 2);
    return {};
}

} // namespace

QList<Tentree_backup> liste_fichiers_backup(const QString& annee) {
    const QString a = annee + "/";
    auto z = [](QString n) {
        n[n.size() - 1] = 'z';
        return n;
    };
    QList<Tentree_backup> out = {{"configur.ini", "configur.ini", false},
                                 {"departem.bmp", "departem.bmz", true},
                                 {"logo.bmp", "logo.bmz", true}};
    for (const char* n : {"fron_ign.KVT", "cart_ign.KVT", "sections.dat", "fichvoie.dat", "h_voie.dat", "h_commun.dat",
                          "h_lieux.dat"})
        out.append({a + n, z(a + n), true});
    return out;
}

QByteArray compresse_zlib(const QByteArray& donnees) {
    uLongf taille = compressBound(static_cast<uLong>(donnees.size()));
    QByteArray out(static_cast<qsizetype>(taille), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &taille, reinterpret_cast<const Bytef*>(donnees.constData()),
                  static_cast<uLong>(donnees.size()), 9) != Z_OK)
        return {};
    out.truncate(static_cast<qsizetype>(taille));
    return out;
}

std::optional<QByteArray> decompresse_zlib(const QByteArray& flux) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return std::nullopt;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(flux.constData()));
    z.avail_in = static_cast<uInt>(flux.size());
    QByteArray out;
    int r = Z_OK;
    constexpr qsizetype kBloc = 1 << 20;
    while (r == Z_OK) {
        const qsizetype avant = out.size();
        out.resize(avant + kBloc);
        z.next_out = reinterpret_cast<Bytef*>(out.data() + avant);
        z.avail_out = static_cast<uInt>(kBloc);
        r = inflate(&z, Z_NO_FLUSH);
        out.resize(avant + kBloc - static_cast<qsizetype>(z.avail_out));
        if (r == Z_BUF_ERROR && z.avail_in == 0) break; // the stream stops short
    }
    const bool entier = r == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    if (!entier) return std::nullopt;
    return out;
}

QString annee_sur_volume(const QString& dossier) {
    QString meilleure;
    long meilleur = 0;
    const QStringList noms = QDir(dossier).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const QString& n : noms) {
        if (n.size() > 4 || n.contains('.')) continue;
        long v = 0;
        for (QChar c : n) {
            if (!c.isDigit() || c.unicode() > '9') break;
            v = v * 10 + (c.unicode() - '0');
        }
        if (v > meilleur) {
            meilleur = v;
            meilleure = n;
        }
    }
    return meilleure;
}

t_outil_backup::t_outil_backup()
    : repertoire_application(::repertoire_application), annee_ouverte(::annee_ouverte), ini_produit(chemin_ini_produit()) {}

void t_outil_backup::ligne(const QString& l) {
    if (ligne_copie) ligne_copie(l);
}

void t_outil_backup::etape(const QString& e, const QString& fichier) {
    if (etape_copie) etape_copie(e, fichier);
}

void t_outil_backup::sauvegarde() {
    if (!choisit_volume) return;
    const std::optional<QString> racine = choisit_volume(QStringLiteral("Disque destination des données"));
    if (!racine) return;
    sauvegarde_vers(*racine);
}

bool t_outil_backup::sauvegarde_vers(const QString& racine) {
    dossier_source = paths::withSeparator(repertoire_application);
    // The copy keeps the application's absolute path below the volume root.
    racine_destination_ = racine;
    dossier_destination = paths::withSeparator(paths::join(racine, QDir(repertoire_application).absolutePath()));
    if (!prepare_dossiers()) {
        msg::error(QStringLiteral("Création repertoires impossible sur disque amovible"));
        return false;
    }
    const bool ok = copie_fichiers(1);
    if (ok)
        msg::information(QStringLiteral("Sauvegarde OK"));
    else
        msg::error(QStringLiteral("Erreur sauvegarde\ndisque amovible impropre pour récupération données") +
                   (erreur_.isEmpty() ? QString() : "\n" + erreur_));
    if (progression) progression(false);
    return ok;
}

bool t_outil_backup::prepare_dossiers() {
    if (racine_destination_.isEmpty() || !QFileInfo(racine_destination_).isDir()) return false;
    return QDir().mkpath(dossier_destination + annee_ouverte);
}

QStringList t_outil_backup::cherche_configur(const QString& racine) {
    QStringList liste;
    tscruteur_fichier scruteur(QStringLiteral("configur.ini"));
    scruteur.scrute_dossier(racine, &liste);
    return liste;
}

void t_outil_backup::recuperation() {
    if (!choisit_volume || !choisit_configur) return;
    const std::optional<QString> racine = choisit_volume(QStringLiteral("Disque origine des données"));
    if (!racine) return;
    const QStringList configurs = cherche_configur(*racine);
    if (configurs.isEmpty()) {
        msg::error(QStringLiteral("Fichier configur.ini introuvable sur disque amovible, récupération impossible"));
        return;
    }
    const std::optional<QString> choisi = choisit_configur(configurs);
    if (!choisi) return;
    recupere(*choisi);
}

// The folder chosen for an application that is not registered: a new (or
// empty) folder, or the one that already holds this application on the hard
// disk. Any other folder, and the copy itself, are refused and the choice
// asked again, so that a restore never mixes its files with another folder's.
std::optional<QString> t_outil_backup::dossier_nouvelle_application(const QString& titre, const QString& titre_affiche,
                                                                    const QString& copie) {
    if (!choisit_dossier_application) return std::nullopt;
    for (;;) {
        const std::optional<QString> choisi = choisit_dossier_application(titre_affiche);
        if (!choisi || choisi->isEmpty()) return std::nullopt;
        const QString dossier = QDir(*choisi).absolutePath();
        const QDir d(dossier);
        const QString nom = QDir::toNativeSeparators(dossier);
        QString refus;
        if (d.exists() && d.canonicalPath() == QDir(copie).canonicalPath()) {
            refus = QStringLiteral("Le dossier %1 est celui de la copie sur le disque amovible.").arg(nom);
        } else if (!d.exists() || d.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
            return dossier;
        } else {
            bool lu = false;
            const QStringList lignes = textfile::readLines(paths::findNoCase(dossier, QStringLiteral("configur.ini")), &lu);
            if (lu && premiere_section(lignes) == titre) return dossier;
            refus = QStringLiteral("Le dossier %1 n'est pas vide et ne contient pas l'application %2.").arg(nom, titre_affiche);
        }
        msg::warning(refus + QStringLiteral("\nChoisissez un dossier vide, ou créez-en un nouveau, pour y récupérer "
                                            "l'application."));
    }
}

bool t_outil_backup::recupere(const QString& configur) {
    // The register tells where the application goes and takes it when it is
    // new: without it nothing is copied.
    if (const QString refus = registre_illisible(ini_produit, QStringLiteral("Rien n'est récupéré"));
        !refus.isEmpty()) {
        msg::error(refus);
        return false;
    }
    const QString dossier = paths::withSeparator(QFileInfo(configur).absolutePath());
    const QString annee = annee_sur_volume(dossier);
    if (annee.isEmpty()) {
        msg::error(QStringLiteral("Année introuvable sur disque amovible, récupération impossible"));
        return false;
    }

    bool lu = false;
    const QStringList lignes = textfile::readLines(configur, &lu);
    if (!lu) {
        msg::error(QStringLiteral("Lecture impossible du fichier ") + configur);
        return false;
    }
    const QString titre = premiere_section(lignes);
    QString titre_affiche;
    for (const QString& l : lignes)
        if (l.startsWith(QStringLiteral("titre="))) titre_affiche = l.mid(6);

    // The destination: the folder the title is registered with, else a
    // folder the user chooses, registered under the first free key. Where
    // the copy lies on the volume says nothing of where it goes.
    QString destination;
    for (const Tentree_application& e : lit_applications(ini_produit))
        if (e.titre == titre) destination = e.dossier;
    int cle_libre = 0;
    if (destination.isEmpty()) {
        auto interdit = [](const QString& t) {
            return t.contains(',') || t.contains('[') || t.contains(']') || t.contains('\n') || t.contains('\r');
        };
        if (titre.trimmed().isEmpty() || interdit(titre)) {
            msg::error(QStringLiteral("Titre d'application incorrect : \"") + titre +
                       QStringLiteral("\"\nLe titre ne doit être ni vide ni contenir de virgule, de crochet "
                                      "ou de retour à la ligne : récupération impossible."));
            return false;
        }
        for (int k = 1; k <= kMaxApplications && !cle_libre; ++k)
            if (ini::readString(ini_produit, QStringLiteral("INITIALISATION"), QString::number(k), "").isEmpty())
                cle_libre = k;
        if (!cle_libre) {
            msg::error(QStringLiteral("Plus de place pour une nouvelle application (%1 au plus) : récupération "
                                      "impossible.").arg(kMaxApplications));
            return false;
        }
        const std::optional<QString> choisi = dossier_nouvelle_application(titre, titre_affiche.isEmpty() ? titre : titre_affiche, dossier);
        if (!choisi) return false;
        destination = paths::withSeparator(*choisi);
        if (destination.contains(',') || destination.contains('\n') || destination.contains('\r')) {
            msg::error(QStringLiteral("Le chemin du dossier de l'application contient une virgule ou un retour à la "
                                      "ligne : récupération impossible.\n") + destination);
            return false;
        }
        const QString valeur = titre + "," + destination;
        if (valeur.size() > kLongueurEntree) {
            msg::error(QStringLiteral("Titre et chemin trop longs (%1 caractères, %2 au plus) : l'application ne "
                                      "peut pas être enregistrée, récupération impossible.\n")
                           .arg(valeur.size()).arg(kLongueurEntree) + destination);
            return false;
        }
    }

    if (!msg::confirm(QStringLiteral("Récupération données: ") + titre_affiche + QStringLiteral(" pour: ") + annee +
                      QStringLiteral("\n\nDossier de destination : ") + QDir::toNativeSeparators(destination)))
        return false;

    dossier_source = dossier;
    dossier_destination = paths::withSeparator(destination);
    racine_destination_ = QStringLiteral("/");
    annee_ouverte = annee;
    ::annee_ouverte = annee;
    if (!prepare_dossiers()) {
        msg::error(QStringLiteral("Création repertoires impossible sur disque"));
        return false;
    }
    if (cle_libre && !ini::writeString(ini_produit, QStringLiteral("INITIALISATION"), QString::number(cle_libre),
                                       titre + "," + dossier_destination)) {
        msg::error(QStringLiteral("Écriture impossible dans ") + ini_produit);
        return false;
    }
    const bool ok = copie_fichiers(2);
    if (ok)
        msg::information(QStringLiteral("Récupération OK"));
    else if (!erreur_.isEmpty())
        msg::error(kErreurRecuperation + "\n" + erreur_);
    else
        msg::error(kErreurRecuperation + QStringLiteral("\nCopie sécurité(*.btx) sur disque dur"));
    if (progression) progression(false);
    return ok;
}

bool t_outil_backup::copie_fichiers(int mode) {
    waitcursor::Scope attente;
    erreur_.clear();
    if (progression) progression(true);
    return mode == 1 ? sauvegarde_liste() : recupere_liste();
}

// Every file goes first to a flushed temporary copy on the volume, read back
// and inflated to its source; only when all ten are good do they take the
// places of the previous backup's files, so that a volume failing halfway
// keeps the previous backup whole.
bool t_outil_backup::sauvegarde_liste() {
    struct Ecrit {
        QString temporaire, final, stocke;
    };
    std::vector<Ecrit> ecrits;
    auto abandonne = [&](const QString& fichier) {
        for (const Ecrit& e : ecrits) QFile::remove(e.temporaire);
        erreur_ = fichier;
        return false;
    };
    for (const Tentree_backup& e : liste_fichiers_backup(annee_ouverte)) {
        nom_fichier = e.nom;
        fichier_source = trouve(dossier_source, e.nom);
        fichier_destination = trouve(dossier_destination, e.stocke);
        ligne(fichier_source + " " + fichier_destination);
        if (!QFileInfo(fichier_source).isFile()) continue;
        etape(QStringLiteral("lecture"), e.nom);
        QByteArray donnees;
        if (!lit_tout(fichier_source, donnees)) return abandonne(fichier_source);
        const QByteArray ecrit = e.compresse ? compresse_zlib(donnees) : donnees;
        if (ecrit.isEmpty() && e.compresse) return abandonne(fichier_source);
        const QString temporaire = fichier_destination + kTemporaire;
        ecrits.push_back({temporaire, fichier_destination, e.stocke});
        QByteArray relu;
        etape(QStringLiteral("ecriture"), e.stocke);
        if (!wholefile::write(temporaire, ecrit)) return abandonne(fichier_destination);
        etape(QStringLiteral("relecture"), e.stocke);
        if (!relit(temporaire, relu)) return abandonne(fichier_destination);
        if (e.compresse) {
            const std::optional<QByteArray> retour = decompresse_zlib(relu);
            if (!retour || *retour != donnees) return abandonne(fichier_destination);
        } else if (relu != donnees) {
            return abandonne(fichier_destination);
        }
    }
    for (const Ecrit& e : ecrits) {
        etape(QStringLiteral("renommage"), e.stocke);
        if (!renomme(e.temporaire, e.final)) return abandonne(e.final);
    }
    etape(QStringLiteral("synchro"), QString());
    synchronise_dossier(dossier_destination);
    synchronise_dossier(dossier_destination + annee_ouverte);
    return true;
}

// Every copy the volume holds is read and inflated whole before any file of
// the hard disk is touched; a damaged one refuses the whole restore. Then
// each file goes to a flushed temporary file beside its destination, and
// only then is the old file kept as .BTX and the new one put in its place.
bool t_outil_backup::recupere_liste() {
    struct Pret {
        Tentree_backup entree;
        QString source;
        bool present = false;
        QByteArray donnees;
    };
    std::vector<Pret> prets;
    for (const Tentree_backup& e : liste_fichiers_backup(annee_ouverte)) {
        Pret p{e, trouve(dossier_source, e.stocke), false, {}};
        p.present = QFileInfo(p.source).isFile();
        if (p.present) {
            etape(QStringLiteral("lecture"), e.stocke);
            QByteArray brut;
            if (!lit_tout(p.source, brut)) {
                erreur_ = p.source;
                return false;
            }
            if (e.compresse) {
                std::optional<QByteArray> d = decompresse_zlib(brut);
                if (!d) {
                    erreur_ = p.source;
                    return false;
                }
                p.donnees = std::move(*d);
            } else {
                p.donnees = std::move(brut);
            }
        }
        prets.push_back(std::move(p));
    }

    const QString copie_securite = QStringLiteral("Copie sécurité(*.btx) sur disque dur\n");
    for (Pret& p : prets) {
        nom_fichier = p.entree.nom;
        fichier_source = p.source;
        fichier_destination = trouve(dossier_destination, p.entree.nom);
        ligne(fichier_source + " " + fichier_destination);
        // A file the volume lacks stays as it is on the hard disk.
        if (!p.present) continue;
        const bool existe = QFileInfo(fichier_destination).isFile();
        if (existe && temps_2s(fichier_destination) > temps_2s(fichier_source)) {
            const QString question =
                QStringLiteral("Remplacer le fichier existant et plus récent ? ") + fichier_destination +
                QStringLiteral("\n\nDisque dur:") + date_heure_courte(QFileInfo(fichier_destination).lastModified()) +
                QStringLiteral("\n\nDisque amovible:") + date_heure_courte(QFileInfo(fichier_source).lastModified()) +
                QStringLiteral("\n\n");
            if (msg::show(msg::Icon::Confirmation, question, msg::Buttons::YesNo) != msg::Answer::Yes) return false;
        }
        const QString temporaire = fichier_destination + kTemporaire;
        etape(QStringLiteral("ecriture"), p.entree.nom);
        if (!wholefile::write(temporaire, p.donnees)) {
            QFile::remove(temporaire);
            erreur_ = copie_securite + fichier_destination;
            return false;
        }
        p.donnees = QByteArray();
        if (existe) {
            etape(QStringLiteral("securite"), p.entree.nom);
            garde_btx(fichier_destination, nom_btx(fichier_destination));
        }
        // One rename puts the new file in the old one's place: whatever
        // stops the program, the file is there, old or new.
        etape(QStringLiteral("renommage"), p.entree.nom);
        if (!renomme(temporaire, fichier_destination)) {
            QFile::remove(temporaire);
            erreur_ = copie_securite + fichier_destination;
            return false;
        }
        etape(QStringLiteral("synchro"), p.entree.nom);
        synchronise_dossier(QFileInfo(fichier_destination).absolutePath());
    }
    return true;
}
