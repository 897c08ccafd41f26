// orvel_sauveur SECTIONS JOURNAL GRAINE [OPERATIONS [VOLUME [SORTES]]]:
// rewrites the sections file SECTIONS in a loop as the program does (new
// sheets, sheets saved again with another length, deletions, joins to the
// previous sheet, a sheet moved in the sheet order, the repair of impossible
// widths, a sheet's PR table changed, a sheet re-laid by the map rework, a
// sheet recorded by the recording loop under the fake clock and saved),
// OPERATIONS times or, with 0 or none, until it is killed. With VOLUME, a
// folder standing for a removable disk, it also backs the application up
// onto it and restores the application from it. SORTES, a comma-separated
// list of operation kinds, makes it run those in turn instead of drawing
// them (the test measures each kind's length this way); two kinds are only
// run when named: "enregistrement_nouvelle" records a new sheet at a road's
// end, "enregistrement_ouverte" drives a short sheet again to its end.
//
// It is the subject of the kill test: before each operation it appends to
// JOURNAL the SHA-1 of SECTIONS before and of the file it must hold after
// (computed in memory), for the backup and the restore one line per file
// they may touch with the state it must be in after and those it may be in
// meanwhile (a SHA-1, "absent", or "z" and the SHA-1 a whole zlib stream
// inflates to), a line before each file step, and the SHA-1 of SECTIONS once
// the operation is over, each line after the milliseconds since the program
// started. A recording also notes the sheet its save must write ("feuille",
// as the buffer holds it and as stamped), each tick ("tick" and the clock's
// seconds), and each write of its recovery file before it is made
// ("secours": number, step, SHA-1 of its sections, clock seconds, distance)
// and once made ("secours_fait"). Each line is one write(2) to a file opened for appending, so a
// kill never leaves half a line.
// Exit status: 0 done, 2 bad arguments, 3 a finished operation left another
// file than the one expected.
#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "capture/u_enregistrement.h"
#include "capture/u_gps.h"
#include "capture/u_reprise.h"
#include "capture/u_secours.h"
#include "capture/u_simulateurs.h"
#include "capture/u_traces_gps.h"
#include "capture/variables.h"
#include "core/u_coord.h"
#include "core/u_operations_feuille.h"
#include "core/u_backup.h"
#include "core/u_feuilles.h"
#include "core/u_fichier_sections.h"
#include "core/u_ordre_sections.h"
#include "core/u_sauvegarde.h"
#include "core/u_section.h"
#include "core/u_table_pr.h"
#include "core/u_tri_feuilles.h"
#include "core/variables.h"
#include "platform/binio.h"
#include "platform/clock.h"
#include "platform/cp1252.h"
#include "platform/ini.h"
#include "platform/messages.h"
#include "platform/paths.h"

namespace {

int journal = -1;
QElapsedTimer depuis_le_debut;
clk::Fake* horloge = nullptr;

// A line of the journal, after the milliseconds since the start.
void note(const QByteArray& ligne) {
    const QByteArray l = QByteArray::number(static_cast<double>(depuis_le_debut.nsecsElapsed()) / 1e6, 'f', 3) + ' ' + ligne + '\n';
    // One write: the line is in the file whole or not at all.
    if (::write(journal, l.constData(), static_cast<size_t>(l.size())) != l.size()) std::_Exit(4);
}

QByteArray sha1(const QByteArray& octets) { return QCryptographicHash::hash(octets, QCryptographicHash::Sha1).toHex(); }

QByteArray lit(const QString& chemin) {
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// The real file steps, each announced in the journal before it runs. The
// flush of the new file is done here on its own, so that a kill during the
// flush and one during the rename fall on different lines.
class Etapes : public FichiersSauvegarde {
public:
    QString copie_sauvegarde(const QString& chemin) override {
        note("etape copie");
        return FichiersSauvegarde::copie_sauvegarde(chemin);
    }
    bool cree_destination(const QString& chemin) override {
        note("etape nouveau");
        const QStringList avant = temporaires(chemin);
        const bool ok = FichiersSauvegarde::cree_destination(chemin);
        temporaire_.clear();
        for (const QString& t : temporaires(chemin))
            if (!avant.contains(t)) temporaire_ = QFileInfo(chemin).absoluteDir().filePath(t);
        ecrit_ = false;
        return ok;
    }
    bool ecrit(const std::uint8_t* octets, std::int64_t nombre) override {
        if (!ecrit_) note("etape ecriture");
        ecrit_ = true;
        return FichiersSauvegarde::ecrit(octets, nombre);
    }
    bool remplace_sections() override {
        note("etape vidage");
        if (!temporaire_.isEmpty()) {
            const int fd = ::open(QFile::encodeName(temporaire_).constData(), O_RDONLY);
            if (fd >= 0) {
                ::fsync(fd);
                ::close(fd);
            }
        }
        note("etape renommage");
        const bool ok = FichiersSauvegarde::remplace_sections();
        note("etape fin");
        return ok;
    }

private:
    static QStringList temporaires(const QString& chemin) {
        const QFileInfo info(chemin);
        return QDir(info.absolutePath()).entryList({info.fileName() + ".tmp*"}, QDir::Files);
    }
    QString temporaire_;
    bool ecrit_ = false;
};

// The old file and the new one in memory, for the expected result.
class SourceOctets : public SourceFusion {
public:
    explicit SourceOctets(const QByteArray& o) : octets_(o) {}
    std::int64_t lit(std::uint8_t* tampon, std::int64_t n) override {
        const std::int64_t lus = std::clamp<std::int64_t>(octets_.size() - position_, 0, n);
        std::copy_n(octets_.constData() + position_, lus, reinterpret_cast<char*>(tampon));
        position_ += lus;
        return lus;
    }
    bool positionne(std::int64_t octet) override {
        position_ = octet;
        return octet >= 0 && octet <= octets_.size();
    }
    std::int64_t taille() override { return octets_.size(); }

private:
    const QByteArray& octets_;
    std::int64_t position_ = 0;
};
class DestinationOctets : public DestinationFusion {
public:
    bool ecrit(const std::uint8_t* o, std::int64_t n) override {
        octets.append(reinterpret_cast<const char*>(o), static_cast<qsizetype>(n));
        return true;
    }
    QByteArray octets;
};

struct Feuille {
    std::string voie;
    std::string numero;
    std::int64_t debut = 0; // first record
    std::int64_t nombre = 0;
};

std::vector<Feuille> feuilles_de(const std::vector<Tsection>& s) {
    std::vector<Feuille> r;
    for (size_t i = 0; i < s.size(); ++i) {
        if (i == 0 || s[i].voie != s[i - 1].voie || s[i].numero_feuille != s[i - 1].numero_feuille)
            r.push_back({std::string(s[i].voie.view()), std::string(s[i].numero_feuille.view()), static_cast<std::int64_t>(i), 0});
        ++r.back().nombre;
    }
    return r;
}

float km(std::int64_t metres) { return static_cast<float>(static_cast<double>(metres) / 1000.0); }
std::int64_t metres(float k) { return std::llround(static_cast<double>(k) * 1000.0); }

// Records of 50 m chained after `avant` (its end PK and coordinates), on a
// new PR so that the join compares PKs and positions only.
void prolonge(std::vector<Tsection>& feuille, const Tsection& avant, size_t jusqu_a, std::mt19937& alea) {
    Tsection precedent = avant;
    bool nouveau_pr = true;
    while (feuille.size() < jusqu_a) {
        Tsection s = precedent;
        const std::int64_t m = metres(precedent.pk_fin);
        s.pk_debut = km(m);
        s.pk_fin = km(m + 50);
        s.longueur = 0.05;
        s.largeur = 3.0 + static_cast<double>(alea() % 40) / 10.0;
        if (nouveau_pr) {
            s.pr = static_cast<std::int16_t>(precedent.pr + 1);
            s.abscisse_pr = 0;
            nouveau_pr = false;
        } else {
            s.abscisse_pr = static_cast<std::int16_t>(std::min<int>(precedent.abscisse_pr + 50, 30000));
        }
        s.point_pr = 0;
        s.x_debut = precedent.x_fin;
        s.y_debut = precedent.y_fin;
        s.z_debut = precedent.z_fin;
        s.x_fin = s.x_debut + 50;
        s.y_fin = s.y_debut;
        s.z_fin = s.z_debut;
        std::string codes(30, '\0');
        for (int k = 0; k < 10; ++k) codes[static_cast<size_t>(k)] = static_cast<char>('1' + alea() % 9);
        s.codes.assign(codes);
        feuille.push_back(s);
        precedent = s;
    }
}

// The kinds of operation and how often each is drawn, in hundredths. The
// backup and the restore go through every file of the application and take
// longer than a sheet save: they are drawn less often.
struct Sorte {
    const char* nom;
    unsigned poids;
};
constexpr Sorte kSortes[] = {{"nouvelle", 12},         {"resauve", 12},  {"efface", 6},
                             {"collage", 6},          {"tri", 7},       {"largeurs", 9},
                             {"table_pr", 9},         {"reprise", 8},   {"sauvegarde_amovible", 8},
                             {"recuperation_amovible", 8}, {"enregistrement", 15},
                             // Never drawn: a recording of one form, when asked for by name.
                             {"enregistrement_nouvelle", 0}, {"enregistrement_ouverte", 0}};

// The operator in the map rework that the save of a GPS recording opens, in
// microseconds: the save waits there, with the sheet not yet in sections.dat.
constexpr useconds_t kAttenteReprise = 100000;

QByteArray sha1_sections(const std::vector<Tsection>& f) { return sha1(encode_sections(f)); }

// The recording's window as the loop sees it: a panel whose buttons the
// drive presses, and the sheet save.
class VueSauveur : public VueSaisie {
public:
    std::function<bool(const QString&)> sauve;
    std::vector<BoutonPanel> boutons;
    bool panel_present() override { return true; }
    std::vector<BoutonPanel> boutons_panel() override { return boutons; }
    bool sauvegarde(const QString& operation) override { return sauve && sauve(operation); }
};

// What the sheet store tells during the recording's save: its recovery
// file kept up to date, the operator's wait in the rework noted.
class SuiviEnregistrement : public SuiviSauvegarde {
public:
    explicit SuiviEnregistrement(SecoursSaisie& s) : secours_(s) {}
    void reprise_automatique(const QString&) override {
        note("etape reprise");
        ::usleep(kAttenteReprise);
    }
    void avant_reecriture() override { secours_.avant_reecriture(); }
    void sauvegarde_terminee() override { secours_.sauvegarde_terminee(); }

private:
    SecoursSaisie& secours_;
};

// A drive, drawn once and played twice: in memory for the sheet the save
// must write, then for real.
struct Trajet {
    std::vector<Tsection> feuille; // the sheet buffer at the start
    bool nouvelle = true;
    std::int64_t debut_m = 0;      // the sheet's start, m
    std::vector<Tsection> route;   // the sections the vehicle follows
    unsigned graine = 0;           // speeds and buttons
    int ticks = 0;
};

// The sha1 of a file, "absent" when there is none.
QByteArray etat_fichier(const QString& chemin) {
    if (!QFileInfo(chemin).isFile()) return "absent";
    return sha1(lit(chemin));
}

// Whether a file is in a state of the journal: its SHA-1, "absent" for no
// file, or "z" and the SHA-1 of what a whole zlib stream inflates to.
bool correspond(const QString& chemin, const QByteArray& etat) {
    if (!etat.startsWith('z')) return etat_fichier(chemin) == etat;
    if (!QFileInfo(chemin).isFile()) return false;
    const std::optional<QByteArray> d = decompresse_zlib(lit(chemin));
    return d && sha1(*d) == etat.mid(1);
}

// A relative path looked up part by part without regard to case, as the
// backup does.
QString trouve(const QString& dossier, const QString& relatif) {
    QString chemin = dossier;
    for (const QString& partie : relatif.split('/', Qt::SkipEmptyParts)) chemin = paths::findNoCase(chemin, partie);
    return chemin;
}

class Sauveur {
public:
    Sauveur(const QString& chemin, unsigned graine, const QString& volume, const QStringList& sortes)
        : chemin_(chemin), alea_(graine), volume_(volume), sortes_(sortes) {
        const QFileInfo info(chemin_);
        annee_ = info.absoluteDir().dirName();
        application_ = QFileInfo(info.absolutePath()).absolutePath();
        for (const QByteArray& l : lit(trouve(application_, QStringLiteral("configur.ini"))).split('\n'))
            if (titre_.isEmpty() && l.startsWith('[')) titre_ = cp1252::decode(l.trimmed().mid(1, l.trimmed().size() - 2).toStdString());
        if (!volume_.isEmpty()) {
            // The product INI file of the restore lies beside the volume, the
            // application registered in it under its title.
            ini_ = volume_ + ".ini";
            if (ini::readString(ini_, QStringLiteral("INITIALISATION"), QStringLiteral("1"), QString()).isEmpty())
                ini::writeString(ini_, QStringLiteral("INITIALISATION"), QStringLiteral("1"), titre_ + "," + application_ + "/");
        }
    }

    // One operation; false when the files it left are not the ones expected.
    bool une_operation() {
        const QByteArray avant = lit(chemin_);
        const std::vector<Tsection> s = decode_sections(avant);
        const std::vector<Feuille> f = feuilles_de(s);
        if (f.empty()) {
            note("erreur fichier vide");
            return false;
        }
        const Feuille choisie = f[alea_() % f.size()];
        QString sorte;
        if (!sortes_.isEmpty()) {
            sorte = sortes_[static_cast<qsizetype>(rang_++ % static_cast<size_t>(sortes_.size()))];
        } else {
            unsigned tirage = alea_() % 100;
            for (const Sorte& k : kSortes) {
                if (tirage < k.poids) {
                    sorte = QString::fromLatin1(k.nom);
                    break;
                }
                tirage -= k.poids;
            }
        }
        if (sorte == "nouvelle") return nouvelle(avant, s, f, choisie.voie);
        if (sorte == "resauve") return resauve(avant, s, f, choisie, false);
        if (sorte == "efface") return efface(avant, s, choisie);
        if (sorte == "collage") return colle(avant, s, f, choisie.voie);
        if (sorte == "tri") return trie(avant, s, f, choisie.voie);
        if (sorte == "table_pr") return table_pr(avant, s, f, choisie);
        if (sorte == "reprise") return reprise(avant, s, f, choisie);
        if (sorte == "enregistrement") return enregistrement(avant, s, f, choisie, Forme::Tiree);
        if (sorte == "enregistrement_nouvelle") return enregistrement(avant, s, f, choisie, Forme::Nouvelle);
        if (sorte == "enregistrement_ouverte") return enregistrement(avant, s, f, choisie, Forme::Ouverte);
        if (sorte == "sauvegarde_amovible" && !volume_.isEmpty()) return sauvegarde_amovible(avant);
        if (sorte == "recuperation_amovible" && !volume_.isEmpty()) return recuperation_amovible(avant, s, f, choisie);
        // The repair, when an earlier save left impossible widths; else such a save.
        if (largeurs_fausses(s)) return repare_largeurs();
        return resauve(avant, s, f, choisie, true);
    }

private:
    static bool largeurs_fausses(const std::vector<Tsection>& s) {
        return std::any_of(s.begin(), s.end(), [](const Tsection& r) { return !(r.largeur >= 0.0 && r.largeur <= 100.0); });
    }

    static const Feuille* derniere_de(const std::vector<Feuille>& f, const std::string& voie) {
        const Feuille* r = nullptr;
        for (const Feuille& x : f)
            if (x.voie == voie) r = &x;
        return r;
    }

    bool nouvelle(const QByteArray& avant, const std::vector<Tsection>& s, const std::vector<Feuille>& f, const std::string& voie) {
        const Feuille* d = derniere_de(f, voie);
        int plus_haut = 0;
        int nombre = 0;
        for (const Feuille& x : f)
            if (x.voie == voie) {
                plus_haut = std::max(plus_haut, std::stoi(x.numero));
                ++nombre;
            }
        if (plus_haut >= 99 || nombre >= 99) return efface(avant, s, *d);
        const std::string numero = (plus_haut + 1 < 10 ? "0" : "") + std::to_string(plus_haut + 1);
        std::vector<Tsection> feuille;
        Tsection modele = s[static_cast<size_t>(d->debut + d->nombre - 1)];
        modele.numero_feuille.assign(numero);
        prolonge(feuille, modele, 5 + alea_() % 100, alea_);
        return sauve("nouvelle", avant, feuille, false);
    }

    bool resauve(const QByteArray& avant, const std::vector<Tsection>& s, const std::vector<Feuille>& f, const Feuille& x,
                 bool mauvaises_largeurs) {
        std::vector<Tsection> feuille(s.begin() + x.debut, s.begin() + x.debut + x.nombre);
        const Feuille* d = derniere_de(f, x.voie);
        size_t nombre = feuille.size();
        if (mauvaises_largeurs) {
            // Widths a damaged file may hold; the repair sets them to 0.
            const double fausses[] = {-4.0, 150.0, std::numeric_limits<double>::quiet_NaN()};
            for (Tsection& r : feuille)
                if (alea_() % 3 == 0) r.largeur = fausses[alea_() % 3];
        } else if (d && d->numero == x.numero) {
            // The road's last sheet may grow or shrink.
            do nombre = 1 + alea_() % (feuille.size() + 60);
            while (nombre == feuille.size());
        } else if (feuille.size() > 1) {
            nombre = 1 + alea_() % (feuille.size() - 1); // shorter, still before the next sheet
        }
        nombre = std::min<size_t>(nombre, kCapaciteFeuille);
        if (nombre < feuille.size()) feuille.resize(nombre);
        if (nombre > feuille.size()) prolonge(feuille, Tsection(feuille.back()), nombre, alea_);
        feuille.back().codes.assign(std::string(1, static_cast<char>('1' + alea_() % 9)) + std::string(29, '\0'));
        return sauve(mauvaises_largeurs ? "largeurs_fausses" : "resauve", avant, feuille, false);
    }

    bool efface(const QByteArray& avant, const std::vector<Tsection>& s, const Feuille& x) {
        const std::vector<Tsection> feuille(s.begin() + x.debut, s.begin() + x.debut + x.nombre);
        return sauve("efface", avant, feuille, true);
    }

    // The PR table of a sheet changed as its dialog changes it: a PR row
    // moved along the sheet, or one added, the grid checked, the sheet
    // rebuilt from it and saved as its OK button saves it (only when the
    // length is unchanged; else the dialog saves nothing and a re-save is
    // done instead).
    bool table_pr(const QByteArray& avant, const std::vector<Tsection>& s, const std::vector<Feuille>& f, const Feuille& x) {
        const std::vector<Tsection> feuille(s.begin() + x.debut, s.begin() + x.debut + x.nombre);
        std::vector<LignePr> lignes = lignes_de_feuille(feuille);
        const BornesFeuille bornes = bornes_feuille(feuille);
        const std::int64_t debut = bornes.abscisse_debut_feuille, fin = bornes.abscisse_fin_feuille;
        if (fin - debut < 4) return resauve(avant, s, f, x, false);
        // A PR position strictly inside the sheet, between the rows around it.
        const QString metres = QString::number(debut + 1 + static_cast<std::int64_t>(alea_() % static_cast<unsigned>(fin - debut - 1)));
        auto rang = std::find_if(lignes.begin(), lignes.end(), [&](const LignePr& l) { return l.metres.toLongLong() > metres.toLongLong(); });
        if (!lignes.empty() && alea_() % 2 == 0) {
            // A row moved: the one before the position, or the first.
            auto& l = rang == lignes.begin() ? lignes.front() : *(rang - 1);
            l.metres = metres;
        } else {
            const int pr = rang == lignes.begin() ? feuille.front().pr + 1 : (rang - 1)->pr.toInt() + 1;
            lignes.insert(rang, {QString::number(std::min(pr, 9999)), metres});
        }
        if (!verifie_valeurs(lignes, bornes).ok()) return resauve(avant, s, f, x, false);
        const ReconstructionPr r = reconstruit_feuille(feuille, lignes);
        if (!r.ok() || !r.longueurs_egales() || r.sections.empty()) return resauve(avant, s, f, x, false);
        return sauve("table_pr", avant, r.sections, false, QStringLiteral("Ouvrir"));
    }

    // A sheet re-laid by the map rework as its window does with the sheet's
    // own positions: the sheet read as the window reads it, its trace made of
    // its sections, the trace offset sideways or one point moved by hand with
    // the elastic option, the sections re-laid along it, then the save of the
    // window's save button.
    bool reprise(const QByteArray& avant, const std::vector<Tsection>& s, const std::vector<Feuille>& f, const Feuille& x) {
        const FeuilleLue lue = lit_feuille(chemin_, cp1252::decode(x.voie), cp1252::decode(x.numero));
        if (!lue.erreur.isEmpty() || lue.nb < 2 || !alloue_feuille_sections(lue.nb)) {
            purge_tampon();
            return resauve(avant, s, f, x, false);
        }
        std::copy(lue.sections.begin() + 1, lue.sections.begin() + 1 + lue.nb, feuille_sections.begin() + 1);
        EtatReprise r;
        trace_de_feuille(r, feuille_sections, nb_sections);
        mesure_odometre(r);
        if (alea_() % 2 == 0) {
            const std::int32_t ecart = 1 + static_cast<std::int32_t>(alea_() % 8);
            ecarte_trace(r, alea_() % 2 ? ecart : -ecart);
        } else if (r.nb_points >= 3) {
            const std::int32_t m = 2 + static_cast<std::int32_t>(alea_() % static_cast<unsigned>(r.nb_points - 2));
            const Tpoint_gps p = r.point(m);
            deplace_point(r, m, p.x + static_cast<std::int32_t>(alea_() % 21) - 10, p.y + static_cast<std::int32_t>(alea_() % 21) - 10,
                          true, maxi_points_lisses);
        }
        if (REPOSITIONNE(r, feuille_sections, nb_sections)) {
            purge_tampon();
            return resauve(avant, s, f, x, false);
        }
        const std::vector<Tsection> feuille(feuille_sections.begin() + 1, feuille_sections.begin() + 1 + nb_sections);
        purge_tampon();
        return sauve("reprise", avant, feuille, false, QStringLiteral("Ouvrir"));
    }

    // The form of a recording: drawn, a new sheet, or a short sheet driven again.
    enum class Forme { Tiree, Nouvelle, Ouverte };

    // Whether a sheet is short enough to be driven again to its end.
    static bool courte(const std::vector<Tsection>& s, const Feuille& x) {
        const double longueur = static_cast<double>(s[static_cast<size_t>(x.debut + x.nombre - 1)].pk_fin) -
                                static_cast<double>(s[static_cast<size_t>(x.debut)].pk_debut);
        return x.nombre >= 2 && longueur > 0.1 && longueur < 3.0;
    }

    // A sheet recorded with the GPS and the odometer as the recording loop
    // records it, then saved: a new sheet of the road after its last one,
    // or (one time in three when drawn, when it is short) the chosen sheet
    // driven again to its end; asked for, a short sheet of the year (a new
    // sheet when the year has none). The vehicle drives east from the road's
    // end at 18 to 155 km/h, or along the sheet, with a fix a second; a
    // panel button changes now and then. Its recovery file is written as
    // the window writes it, and the save waits a moment in the rework.
    bool enregistrement(const QByteArray& avant, const std::vector<Tsection>& s, const std::vector<Feuille>& f,
                        Feuille x, Forme forme) {
        Trajet t;
        t.graine = static_cast<unsigned>(alea_());
        t.ticks = 50 + static_cast<int>(alea_() % 250);
        const bool tiree = alea_() % 3 == 0;
        if (forme == Forme::Ouverte && !courte(s, x)) {
            std::vector<Feuille> courtes;
            for (const Feuille& y : f)
                if (courte(s, y)) courtes.push_back(y);
            if (!courtes.empty()) x = courtes[alea_() % courtes.size()];
        }
        if (forme != Forme::Nouvelle && (tiree || forme == Forme::Ouverte) && courte(s, x)) {
            t.nouvelle = false;
            t.feuille.assign(s.begin() + x.debut, s.begin() + x.debut + x.nombre);
            t.route = t.feuille;
            t.debut_m = metres_pk(t.feuille.front().pk_debut);
            t.ticks = 2000; // to its end
        } else {
            const Feuille* d = derniere_de(f, x.voie);
            int plus_haut = 0, nombre = 0;
            for (const Feuille& y : f)
                if (y.voie == x.voie) {
                    plus_haut = std::max(plus_haut, std::stoi(y.numero));
                    ++nombre;
                }
            if (plus_haut >= 99 || nombre >= 99) return efface(avant, s, *d);
            const Tsection& fin = s[static_cast<size_t>(d->debut + d->nombre - 1)];
            t.debut_m = metres_pk(fin.pk_fin);
            const std::string numero = (plus_haut + 1 < 10 ? "0" : "") + std::to_string(plus_haut + 1);
            t.feuille = construit_nouvelle_feuille(x.voie, numero, 2, fin.sens, static_cast<std::int16_t>(fin.pr + 1), 0,
                                                   static_cast<double>(t.debut_m) / 1000.0);
            Tsection droite = fin;
            droite.pk_debut = fin.pk_fin;
            droite.pk_fin = static_cast<float>(static_cast<double>(fin.pk_fin) + 40.0);
            droite.longueur = 40.0;
            droite.x_debut = fin.x_fin;
            droite.y_debut = fin.y_fin;
            droite.x_fin = fin.x_fin + 40000;
            droite.y_fin = fin.y_fin;
            t.route = {droite};
        }
        // The sheet its save must write, from a drive in memory.
        const std::optional<std::vector<Tsection>> prevue = roule(t, false);
        if (!prevue || prevue->empty()) {
            note("erreur enregistrement impossible");
            return false;
        }
        // Stamped as the save stamps it: the date, and the zone of the fixes.
        const std::int32_t fuseau = coord_utm.fuseau;
        std::vector<Tsection> estampillee = *prevue;
        const std::string date = date_releve_texte(clk::now().date()).toStdString();
        for (Tsection& r : estampillee) {
            r.date_releve.assign(date);
            r.fuseau_utm = fuseau;
        }
        ResultatFusion r;
        const QByteArray attendu = fusionne_feuille(avant, estampillee, false, &r);
        if (!r.ok()) {
            note("erreur feuille impossible a sauver");
            return false;
        }
        annonce("enregistrement", avant, attendu);
        note(QByteArray("trajet ") + (t.nouvelle ? "nouvelle " : "ouverte ") + QByteArray::number(static_cast<qulonglong>(prevue->size())));
        note("feuille " + sha1_sections(*prevue) + ' ' + sha1_sections(estampillee));
        const std::optional<std::vector<Tsection>> faite = roule(t, true);
        if (!faite) note("erreur sauvegarde refusee");
        else if (sha1_sections(*faite) != sha1_sections(estampillee)) note("erreur feuille autre que prevue");
        return constate(attendu) && faite;
    }

    // Plays a drive through the recording loop: the sheet the save was
    // given (as sections.dat then holds it, when for real), none when the
    // recording did not start or its save was refused.
    std::optional<std::vector<Tsection>> roule(const Trajet& t, bool reel) {
        mode_manuel = mode_odometre_seul = mode_gps_seul = mode_consultation = false;
        mode_gps_odometre = true;
        report_classes = false;
        tcomm_gps gps;
        comm_gps = &gps;
        x_gps = y_gps = altitude_gps = 0;
        if (!alloue_feuille_sections(static_cast<std::int32_t>(t.feuille.size()))) return std::nullopt;
        std::copy(t.feuille.begin(), t.feuille.end(), feuille_sections.begin() + 1);
        etat_feuille = t.nouvelle ? QStringLiteral("Nouvelle") : QStringLiteral("Ouvrir");
        section_courante = 1;
        distance_courante = QString::number(t.debut_m).rightJustified(5, QLatin1Char('0'));
        repertoire_application = application_ + "/";
        annee_ouverte = annee_;
        titre_application = titre_;

        VueSauveur vue;
        for (int rangee = 1; rangee <= 9; ++rangee)
            for (int niveau = 1; niveau <= 2; ++niveau) vue.boutons.push_back({QStringLiteral("l%1c%2").arg(rangee, 2, 10, QLatin1Char('0')).arg(niveau), false});
        Tenregistrement e(&vue);
        SecoursSaisie secours(e);
        // The recovery file follows the recording's steps as in the window.
        if (reel) e.suivi = [&secours](EtapeEnregistrement x) { secours.suit(x); };
        const QString dossier = QFileInfo(chemin_).absolutePath() + "/";
        secours.dossier = [dossier] { return dossier; };
        if (reel) {
            secours.avant_ecriture = [](const Secours& x) {
                note("secours " + QByteArray::number(x.numero) + ' ' + QByteArray::number(static_cast<int>(x.etape)) + ' ' +
                     sha1_sections(x.sections) + ' ' + QByteArray::number(clk::seconds(), 'f', 1) + ' ' + QByteArray::number(x.distance));
            };
            secours.apres_ecriture = [](const Secours& x, bool ok) {
                note("secours_fait " + QByteArray::number(x.numero) + (ok ? " ok" : " echec"));
            };
        }
        std::optional<std::vector<Tsection>> donnee;
        vue.sauve = [&](const QString& operation) {
            if (!reel) {
                donnee = std::vector<Tsection>(feuille_sections.begin() + 1, feuille_sections.begin() + 1 + nb_sections);
                return true;
            }
            note("etape sauvegarde");
            Etapes etapes;
            SuiviEnregistrement suivi(secours);
            OptionsSauvegarde o;
            o.chemin_sections = chemin_;
            o.fichiers = &etapes;
            o.capture_gps = true;
            o.nb_points_gps = gps.nb_points;
            o.fuseau = coord_utm.fuseau;
            o.traces = &traces_gps();
            o.suivi = &suivi;
            const bool ok = SAUVEGARDE(operation, o);
            if (ok) donnee = std::vector<Tsection>(feuille_sections.begin() + 1, feuille_sections.begin() + 1 + nb_sections);
            return ok;
        };

        std::mt19937 alea(t.graine);
        double metres = 0;
        // The recording starts on the whole metre nearest the sheet's start,
        // the route on its single-float PK, which a sort that re-chains PKs
        // leaves up to half a metre either side: a fix before the route would
        // find no position, and a start without one is refused. So no fix is
        // placed before the route's start.
        const double debut_route = static_cast<double>(t.route.front().pk_debut) * 1000.0;
        auto fixe = [&](int seconde) {
            // A few centimetres on: the PKs are single floats.
            const double ou = std::max(static_cast<double>(t.debut_m) + metres, debut_route) + 0.05;
            const std::optional<PositionVoie> p = position_sur_voie(t.route, ou);
            if (!p) return;
            const TCoord_geo g = position_stockee_vers_latlon(p->x, p->y, 31, false);
            const std::string phrase = phrase_gga(g.latitude, g.longitude, 1, 0.9, 12.0, seconde);
            gps.traite_octets(reinterpret_cast<const std::uint8_t*>(phrase.data()), static_cast<int>(phrase.size()));
        };
        fixe(0);
        auto fin = [&] {
            comm_gps = nullptr;
            if (feuille_chargee) purge_tampon();
            etat_feuille.clear();
            mode_gps_odometre = false;
            mode_manuel = true;
        };
        if (!e.debute()) {
            fin();
            return std::nullopt;
        }
        if (reel) note("etape conduite");
        for (int i = 0; i < t.ticks && e.en_cours() && !e.fin_attendue(); ++i) {
            horloge->advance(0.2);
            metres += (5.0 + static_cast<double>(alea() % 38)) * 0.2;
            distance_courante = QString::number(t.debut_m + num::Round(metres)).rightJustified(5, QLatin1Char('0'));
            if (i % 5 == 4) fixe(i / 5 + 1);
            if (alea() % 20 == 0) {
                // A class button pressed, or its row released.
                const size_t k = alea() % vue.boutons.size();
                const size_t premier = k - k % 2;
                const bool presse = !vue.boutons[k].enfonce;
                vue.boutons[premier].enfonce = vue.boutons[premier + 1].enfonce = false;
                vue.boutons[k].enfonce = presse;
            }
            e.tick();
            if (reel) note("tick " + QByteArray::number(clk::seconds(), 'f', 1));
        }
        e.termine(false);
        fin();
        return donnee;
    }

    // The backup of the application onto the volume by the menu's own
    // function. Each file of the volume must end as a whole stream of its
    // source (configur.ini as it is), and be that or what it was before at
    // any moment; the application's files are never touched. (The expected
    // copy is known by what it inflates to: compressing here too would
    // double the time before the backup starts.)
    bool sauvegarde_amovible(const QByteArray& avant) {
        t_outil_backup o = outil();
        const QString copie = paths::withSeparator(paths::join(volume_, QDir(application_).absolutePath()));
        std::vector<std::pair<QString, QList<QByteArray>>> fichiers;
        for (const Tentree_backup& e : liste_fichiers_backup(annee_)) {
            const QString source = trouve(application_, e.nom);
            if (!QFileInfo(source).isFile()) continue;
            const QByteArray donnees = lit(source);
            const QString destination = trouve(copie, e.stocke);
            fichiers.push_back({destination, {(e.compresse ? "z" : "") + sha1(donnees), etat_fichier(destination)}});
            fichiers.push_back({source, {sha1(donnees)}});
        }
        annonce("sauvegarde_amovible", avant, avant);
        for (const auto& [chemin, etats] : fichiers) annonce_fichier(chemin, etats);
        o.etape_copie = [](const QString& etape, const QString& fichier) { note_etape(etape, fichier); };
        const bool ok = o.sauvegarde_vers(volume_);
        note("etape fin");
        if (!ok) note("erreur sauvegarde amovible refusee");
        return constate_fichiers(fichiers) && constate(avant) && ok;
    }

    // The restore of the application from the volume by the menu's own
    // function (a backup first when the volume holds none). Each file of
    // the application must end as the volume's copy inflated, and be that or
    // what it was at any moment; the .BTX kept of it, the old file or the
    // .BTX it replaces.
    bool recuperation_amovible(const QByteArray& avant, const std::vector<Tsection>& s, const std::vector<Feuille>& f,
                               const Feuille& x) {
        t_outil_backup o = outil();
        const QStringList configurs = o.cherche_configur(volume_);
        if (configurs.isEmpty()) return sauvegarde_amovible(avant);
        const QString dossier = QFileInfo(configurs.front()).absolutePath();
        const QString annee = annee_sur_volume(paths::withSeparator(dossier));
        if (annee != annee_) return resauve(avant, s, f, x, false);
        std::vector<std::pair<QString, QList<QByteArray>>> fichiers;
        QByteArray attendu = avant;
        for (const Tentree_backup& e : liste_fichiers_backup(annee_)) {
            const QString copie = trouve(dossier, e.stocke);
            const QString destination = trouve(application_, e.nom);
            if (!QFileInfo(copie).isFile()) {
                fichiers.push_back({destination, {etat_fichier(destination)}});
                continue;
            }
            const QByteArray brut = lit(copie);
            const std::optional<QByteArray> donnees = e.compresse ? decompresse_zlib(brut) : std::optional<QByteArray>(brut);
            if (!donnees) {
                note("erreur copie du volume abimee " + QUrl::toPercentEncoding(copie));
                return false;
            }
            if (e.nom.endsWith(QStringLiteral("/sections.dat"))) attendu = *donnees;
            const QByteArray ancien = etat_fichier(destination);
            fichiers.push_back({destination, {sha1(*donnees), ancien}});
            if (ancien != "absent") {
                const QString btx = destination.left(destination.size() - 4) + QStringLiteral(".BTX");
                fichiers.push_back({btx, {ancien, etat_fichier(btx)}});
            }
        }
        annonce("recuperation_amovible", avant, attendu);
        for (const auto& [chemin, etats] : fichiers) annonce_fichier(chemin, etats);
        o.etape_copie = [](const QString& etape, const QString& fichier) { note_etape(etape, fichier); };
        const bool ok = o.recupere(configurs.front());
        note("etape fin");
        if (!ok) note("erreur recuperation amovible refusee");
        return constate_fichiers(fichiers) && constate(attendu) && ok;
    }

    t_outil_backup outil() const {
        t_outil_backup o;
        o.repertoire_application = application_ + "/";
        o.annee_ouverte = annee_;
        o.ini_produit = ini_;
        return o;
    }

    static void note_etape(const QString& etape, const QString& fichier) {
        note("etape " + etape.toLatin1() + (fichier.isEmpty() ? QByteArray() : ' ' + QUrl::toPercentEncoding(fichier)));
    }

    // A file the operation may touch: the state it must be in at the end,
    // then those it may be in meanwhile (see correspond).
    static void annonce_fichier(const QString& chemin, const QList<QByteArray>& etats) {
        QList<QByteArray> uniques;
        for (const QByteArray& e : etats)
            if (!uniques.contains(e)) uniques << e;
        note("fichier " + QUrl::toPercentEncoding(chemin) + ' ' + uniques.join(','));
    }

    static bool constate_fichiers(const std::vector<std::pair<QString, QList<QByteArray>>>& fichiers) {
        bool ok = true;
        for (const auto& [chemin, etats] : fichiers)
            if (!correspond(chemin, etats.front())) {
                note("erreur fichier autre qu'attendu " + QUrl::toPercentEncoding(chemin));
                ok = false;
            }
        return ok;
    }

    // The buffer stamped as the save stamps it, the expected file computed
    // in memory, then the real save.
    bool sauve(const char* nom, const QByteArray& avant, std::vector<Tsection> feuille, bool effacer,
               const QString& operation = QStringLiteral("Enregistrer")) {
        const std::string date = date_releve_texte(clk::now().date()).toStdString();
        for (Tsection& r : feuille) r.date_releve.assign(date);
        ResultatFusion r;
        const QByteArray attendu = fusionne_feuille(avant, feuille, effacer, &r);
        if (!r.ok() || !alloue_feuille_sections(static_cast<std::int32_t>(feuille.size()))) {
            note("erreur feuille impossible a sauver");
            return false;
        }
        std::copy(feuille.begin(), feuille.end(), feuille_sections.begin() + 1);
        annonce(nom, avant, attendu);
        Etapes etapes;
        OptionsSauvegarde o;
        o.chemin_sections = chemin_;
        o.fichiers = &etapes;
        const bool ok = SAUVEGARDE(effacer ? QStringLiteral("Effacer") : operation, o);
        purge_tampon();
        if (!ok) note("erreur sauvegarde refusee");
        return constate(attendu) && ok;
    }

    bool colle(const QByteArray& avant, const std::vector<Tsection>& s, const std::vector<Feuille>& f, const std::string& voie) {
        const Feuille* d = derniere_de(f, voie);
        if (d->debut == 0 || s[static_cast<size_t>(d->debut - 1)].voie.view() != voie)
            return nouvelle(avant, s, f, voie); // a sheet to join next time
        const Tsection& prec = s[static_cast<size_t>(d->debut - 1)];
        const Tsection& premier = s[static_cast<size_t>(d->debut)];
        const Tsection& dernier = s[static_cast<size_t>(d->debut + d->nombre - 1)];
        std::int64_t nombre_prec = 0;
        for (const Feuille& x : f)
            if (x.voie == voie && x.numero == std::string(prec.numero_feuille.view())) nombre_prec = x.nombre;
        if (nombre_prec + d->nombre > kCapaciteFeuille) return efface(avant, s, *d);
        QByteArray attendu = avant;
        if (refus_collage(prec, premier, dernier.sens).isEmpty()) {
            for (std::int64_t i = d->debut; i < d->debut + d->nombre; ++i) {
                Tsection r = s[static_cast<size_t>(i)];
                r.numero_feuille = prec.numero_feuille;
                if (i == d->debut) {
                    r.x_debut = prec.x_fin;
                    r.y_debut = prec.y_fin;
                    r.z_debut = prec.z_fin;
                }
                r.encode(reinterpret_cast<std::uint8_t*>(attendu.data()) + i * Tsection::kSize);
            }
        }
        annonce("collage", avant, attendu);
        Etapes etapes;
        colle_feuille_precedente(chemin_, voie, d->numero, nullptr, &etapes);
        return constate(attendu);
    }

    // A sheet of the road moved one row up in the sheet order.
    bool trie(const QByteArray& avant, const std::vector<Tsection>& s, const std::vector<Feuille>& f, const std::string& voie) {
        LectureFeuilles l = lit_feuilles(chemin_);
        if (l.erreur || !refus_nombre_feuilles(l.entrees.size()).isEmpty()) return nouvelle(avant, s, f, voie);
        GrilleTri grille;
        grille.remplit(std::move(l.entrees));
        std::vector<int> lignes;
        for (int k = 1; k < grille.lignes(); ++k)
            if (grille.peut_monter(k) && grille.entree(k).voie == voie) lignes.push_back(k);
        if (lignes.empty()) return nouvelle(avant, s, f, voie);
        grille.monte(lignes[alea_() % lignes.size()]);
        const std::vector<EtapeTri> ordre = ordre_de(grille);
        SourceOctets source(avant);
        DestinationOctets destination;
        if (!ecrit_ordre_feuilles(source, destination, ordre).ok()) {
            note("erreur ordre impossible a ecrire");
            return false;
        }
        annonce("tri", avant, destination.octets);
        Etapes etapes;
        sauvegarde_tri(chemin_, ordre, &etapes);
        return constate(destination.octets);
    }

    bool repare_largeurs() {
        const QByteArray avant = lit(chemin_);
        QByteArray attendu = avant;
        for (qsizetype i = 0; i + Tsection::kSize <= attendu.size(); i += Tsection::kSize) {
            auto* champ = reinterpret_cast<std::uint8_t*>(attendu.data()) + i + 54;
            const double l = binio::getF64(champ);
            if (!(l >= 0.0 && l <= 100.0)) binio::putF64(champ, 0.0);
        }
        annonce("largeurs", avant, attendu);
        efface_mauvaises_largeurs(chemin_);
        return constate(attendu);
    }

    void annonce(const char* nom, const QByteArray& avant, const QByteArray& attendu) {
        note(QByteArray("avant ") + nom + ' ' + sha1(avant) + ' ' + sha1(attendu));
    }

    bool constate(const QByteArray& attendu) {
        const QByteArray apres = lit(chemin_);
        note("apres " + sha1(apres));
        if (apres == attendu) return true;
        note("erreur le fichier n'est pas celui attendu");
        return false;
    }

    QString chemin_;
    std::mt19937 alea_;
    QString volume_;       // the removable disk; empty: no backup nor restore
    QStringList sortes_;   // the kinds run in turn; empty: drawn
    size_t rang_ = 0;
    QString annee_;        // the year folder's name
    QString application_;  // the application folder
    QString ini_;          // the product INI file of the restore
    QString titre_;        // the application's title
};

} // namespace

int main(int argc, char** argv) {
    depuis_le_debut.start();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool ok = args.size() >= 4 && args.size() <= 7;
    const unsigned graine = ok ? args[3].toUInt(&ok) : 0;
    long long operations = 0;
    if (ok && args.size() >= 5) operations = args[4].toLongLong(&ok);
    const QString volume = args.size() >= 6 ? QFileInfo(args[5]).absoluteFilePath() : QString();
    const QStringList sortes = args.size() >= 7 ? args[6].split(',', Qt::SkipEmptyParts) : QStringList();
    for (const QString& k : sortes)
        ok = ok && std::any_of(std::begin(kSortes), std::end(kSortes), [&](const Sorte& x) { return k == QLatin1String(x.nom); });
    if (!ok || !QFileInfo(args[1]).isFile() || (!volume.isEmpty() && !QFileInfo(volume).isDir())) {
        std::fprintf(stderr, "usage: orvel_sauveur SECTIONS JOURNAL GRAINE [OPERATIONS [VOLUME [SORTES]]]\n");
        return 2;
    }
    journal = ::open(QFile::encodeName(args[2]).constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (journal < 0) {
        std::fprintf(stderr, "orvel_sauveur: journal %s impossible\n", qPrintable(args[2]));
        return 2;
    }
    // The pauses between the steps cost nothing and no box waits for an answer.
    clk::Fake faux;
    faux.setDate(QDateTime(QDate(2024, 6, 3), QTime(9, 0)));
    horloge = &faux;
    msg::Scripted messages;
    messages.setFallback(msg::Answer::Yes);
    Sauveur sauveur(QFileInfo(args[1]).absoluteFilePath(), graine, volume, sortes);
    note("debut");
    for (long long i = 0; operations == 0 || i < operations; ++i)
        if (!sauveur.une_operation()) return 3;
    return 0;
}
