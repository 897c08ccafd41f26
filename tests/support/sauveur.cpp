// The saver of the kill test: rewrites the sections.dat of a year folder in
// a loop, as the program does (sheet saves, re-saves, deletes, joins, width
// repairs), so that a test can SIGKILL it at any moment and check the files
// left behind.
//
//   orvel_sauveur YEAR_FOLDER JOURNAL SEED [OPERATIONS]
//
// Before each rewrite it runs the same operation on a copy of the file in
// YEAR_FOLDER/../essai to learn the content the rewrite must give, and
// appends to JOURNAL (plain write(2), which a SIGKILL cannot lose):
//   OP <n> <kind> AVANT <sha1 before> APRES <sha1 after>
//   ETAPE <n> <step>             (copie, nouveau, remplacement, remplace, reparation)
//   FIN <n> <microseconds>
// and prints "SAUVE <n>" on stdout just before the real rewrite starts and
// "DUREE <n> <kind> <microseconds>" after it. Without OPERATIONS it runs
// until killed. The busy pauses between the steps are left out.
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/u_feuilles.h"
#include "core/u_fichier_sections.h"
#include "core/u_operations_feuille.h"
#include "core/u_ordre_sections.h"
#include "core/u_sauvegarde.h"
#include "core/variables.h"
#include "platform/clock.h"

namespace {

// The busy pauses the program makes between the steps of a rewrite change
// nothing on disk; without them the kills fall on the file steps.
class HorlogeSansPause : public clk::Clock {
public:
    HorlogeSansPause() { t_.start(); }
    double seconds() override { return static_cast<double>(t_.nsecsElapsed()) / 1e9; }
    void pause(double) override {}
    QDateTime now() override { return QDateTime::currentDateTime(); }

private:
    QElapsedTimer t_;
};

int journal = -1;

void ecrit_journal(const QByteArray& ligne) {
    const QByteArray l = ligne + '\n';
    const char* p = l.constData();
    qsizetype reste = l.size();
    while (reste > 0) {
        const ssize_t n = ::write(journal, p, static_cast<size_t>(reste));
        if (n <= 0) std::abort();
        p += n;
        reste -= n;
    }
}

QByteArray lit(const QString& chemin) {
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

QByteArray empreinte(const QByteArray& octets) { return QCryptographicHash::hash(octets, QCryptographicHash::Sha1).toHex(); }

// The file steps of the real rewrite, each written to the journal as it starts.
class FichiersJournal : public FichiersSauvegarde {
public:
    explicit FichiersJournal(int n) : n_(n) {}
    QString copie_sauvegarde(const QString& chemin) override {
        etape("copie");
        return FichiersSauvegarde::copie_sauvegarde(chemin);
    }
    bool cree_destination(const QString& chemin) override {
        etape("nouveau");
        return FichiersSauvegarde::cree_destination(chemin);
    }
    bool remplace_sections() override {
        etape("remplacement"); // flush, then rename
        const bool ok = FichiersSauvegarde::remplace_sections();
        etape("remplace");
        return ok;
    }

private:
    void etape(const char* nom) { ecrit_journal("ETAPE " + QByteArray::number(n_) + " " + nom); }
    int n_;
};

struct Feuille {
    std::string voie, numero;
    size_t debut = 0, fin = 0; // records [debut, fin)
};

std::vector<Feuille> feuilles_de(const std::vector<Tsection>& s) {
    std::vector<Feuille> r;
    for (size_t i = 0; i < s.size(); ++i) {
        if (r.empty() || r.back().voie != s[i].voie.view() || r.back().numero != s[i].numero_feuille.view())
            r.push_back({std::string(s[i].voie.view()), std::string(s[i].numero_feuille.view()), i, i});
        r.back().fin = i + 1;
    }
    return r;
}

void charge_tampon(const std::vector<Tsection>& enregistrements) {
    alloue_feuille_sections(static_cast<std::int32_t>(enregistrements.size()));
    for (size_t i = 0; i < enregistrements.size(); ++i) feuille_sections[i + 1] = enregistrements[i];
}

// One operation, chosen and prepared from the file content; run() applies it
// to a sections.dat (the copy, then the real file).
struct Operation {
    QByteArray genre;
    std::vector<Tsection> tampon; // the sheet buffer of a save or a delete
    std::string voie, numero;     // the sheet of a join
    bool run(const QString& chemin, FichiersSauvegarde* fichiers) const {
        if (genre == "reparation") return efface_mauvaises_largeurs(chemin) > 0;
        if (genre == "jonction") return colle_feuille_precedente(chemin, voie, numero, nullptr, fichiers);
        charge_tampon(tampon);
        OptionsSauvegarde o;
        o.chemin_sections = chemin;
        o.fichiers = fichiers;
        if (genre == "effacement") return efface_feuille(chemin, o);
        return SAUVEGARDE(QStringLiteral("Enregistrer"), o);
    }
};

bool choisit(const std::vector<Tsection>& s, std::mt19937& g, Operation& op) {
    const auto feuilles = feuilles_de(s);
    if (feuilles.empty()) return false;
    const Feuille& f = feuilles[g() % feuilles.size()];
    const unsigned tirage = g() % 100;
    if (tirage < 30) {
        // Re-save of a sheet with some classes changed; now and then a
        // width no survey gives, for the repair to find.
        op.genre = "resauvegarde";
        op.tampon.assign(s.begin() + static_cast<std::ptrdiff_t>(f.debut), s.begin() + static_cast<std::ptrdiff_t>(f.fin));
        for (int k = 0; k < 3; ++k) op.tampon[g() % op.tampon.size()].set_code(1 + static_cast<int>(g() % 30), static_cast<char>('0' + g() % 10));
        if (g() % 3 == 0) op.tampon[g() % op.tampon.size()].largeur = 250.0 + g() % 100;
        return true;
    }
    if (tirage < 55) {
        // A new sheet after the last sheet of the road, joined to it.
        size_t derniere = 0;
        int numero_max = 0;
        for (size_t i = 0; i < feuilles.size(); ++i)
            if (feuilles[i].voie == f.voie) {
                derniere = i;
                numero_max = std::max(numero_max, std::stoi(feuilles[i].numero));
            }
        if (numero_max >= 99) return false;
        const Tsection& prec = s[feuilles[derniere].fin - 1];
        char numero[12];
        std::snprintf(numero, sizeof numero, "%02d", numero_max + 1);
        op.genre = "nouvelle";
        const int n = 5 + static_cast<int>(g() % 60);
        const double debut = static_cast<double>(prec.pk_fin);
        for (int i = 0; i < n; ++i) {
            Tsection r = prec.copie_champs();
            r.numero_feuille.assign(numero);
            r.pk_debut = static_cast<float>(debut + i * 0.1);
            r.pk_fin = static_cast<float>(debut + (i + 1) * 0.1);
            r.longueur = 0.1;
            r.largeur = 5 + g() % 3;
            r.pr = static_cast<std::int16_t>(prec.pr + 1);
            r.abscisse_pr = static_cast<std::int16_t>(i * 100);
            r.point_pr = 0;
            r.x_debut = prec.x_fin + i * 100;
            r.x_fin = prec.x_fin + (i + 1) * 100;
            r.y_debut = r.y_fin = prec.y_fin;
            op.tampon.push_back(r);
        }
        return true;
    }
    if (tirage < 70) {
        // A delete, as long as the year stays near its size.
        if (s.size() < 15000 || f.fin - f.debut > 400) return false;
        op.genre = "effacement";
        op.tampon.assign(s.begin() + static_cast<std::ptrdiff_t>(f.debut), s.begin() + static_cast<std::ptrdiff_t>(f.fin));
        return true;
    }
    if (tirage < 88) {
        op.genre = "jonction";
        if (f.debut == 0 || s[f.debut - 1].voie.view() != f.voie) return false;
        if (!refus_collage(s[f.debut - 1], s[f.debut], s[f.fin - 1].sens).isEmpty()) return false;
        op.voie = f.voie;
        op.numero = f.numero;
        return true;
    }
    op.genre = "reparation";
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    HorlogeSansPause horloge;
    clk::install(&horloge);
    if (argc < 4) {
        std::fprintf(stderr, "usage: orvel_sauveur YEAR_FOLDER JOURNAL SEED [OPERATIONS]\n");
        return 2;
    }
    const QString annee = QString::fromLocal8Bit(argv[1]);
    const QString chemin = annee + "/sections.dat";
    const QString essai = annee + "/../essai";
    QDir().mkpath(essai);
    const QString chemin_essai = essai + "/sections.dat";
    journal = ::open(argv[2], O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (journal < 0) return 2;
    std::mt19937 g(static_cast<unsigned>(std::stoul(argv[3])));
    const long long operations = argc > 4 ? std::stoll(argv[4]) : -1;

    for (long long n = 0; operations < 0 || n < operations;) {
        const QByteArray avant = lit(chemin);
        const std::vector<Tsection> s = decode_sections(avant);
        Operation op;
        if (!choisit(s, g, op)) continue;

        // The content the rewrite must give, from the same operation on a copy.
        {
            QFile c(chemin_essai);
            if (!c.open(QIODevice::WriteOnly | QIODevice::Truncate) || c.write(avant) != avant.size()) return 3;
        }
        op.run(chemin_essai, nullptr);
        const QByteArray apres = lit(chemin_essai);
        if (apres == avant) continue; // refused, or nothing to change

        const QByteArray numero = QByteArray::number(n);
        ecrit_journal("OP " + numero + " " + op.genre + " AVANT " + empreinte(avant) + " APRES " + empreinte(apres));
        std::printf("SAUVE %lld\n", n);
        std::fflush(stdout);
        QElapsedTimer t;
        t.start();
        FichiersJournal fichiers(static_cast<int>(n));
        if (op.genre == "reparation") ecrit_journal("ETAPE " + numero + " reparation");
        const bool ok = op.run(chemin, &fichiers);
        const qint64 us = t.nsecsElapsed() / 1000;
        if (!ok) {
            std::fprintf(stderr, "operation %lld (%s) failed on the real file\n", n, op.genre.constData());
            return 4;
        }
        ecrit_journal("FIN " + numero + " " + QByteArray::number(us));
        std::printf("DUREE %lld %s %lld\n", n, op.genre.constData(), static_cast<long long>(us));
        std::fflush(stdout);
        ++n;
    }
    return 0;
}
