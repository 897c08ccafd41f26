#include "core/u_sauvegarde.h"
#include "core/u_traces_feuille.h"

#include "platform/whole_file.h"

#include <QDate>
#include <algorithm>
#include <cstring>
#include <QDir>
#include <QFileInfo>
#include <optional>

#include "core/u_coord.h"
#include "core/u_feuilles.h"
#include "core/u_fichier_sections.h"
#include "core/u_fonpro.h"
#include "core/variables.h"
#include "platform/clock.h"
#include "platform/cp1252.h"
#include "platform/fatal.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/waitcursor.h"

namespace {

constexpr int T = Tsection::kSize;
// Busy wait between the steps of the rewrite (3e-6 of a day).
constexpr double kPauseSauvegarde = 0.2592;

class SourceMemoire : public SourceFusion {
public:
    explicit SourceMemoire(const QByteArray& o) : octets_(o) {}
    std::int64_t lit(std::uint8_t* tampon, std::int64_t n) override {
        const std::int64_t reste = std::max<std::int64_t>(0, octets_.size() - position_);
        const std::int64_t lus = std::min(n, reste);
        std::memcpy(tampon, octets_.constData() + position_, static_cast<size_t>(lus));
        position_ += lus;
        return lus;
    }
    bool positionne(std::int64_t octet) override {
        position_ = octet;
        return true;
    }
    std::int64_t taille() override { return octets_.size(); }

private:
    const QByteArray& octets_;
    std::int64_t position_ = 0;
};

class DestinationMemoire : public DestinationFusion {
public:
    bool ecrit(const std::uint8_t* o, std::int64_t n) override {
        octets.append(reinterpret_cast<const char*>(o), static_cast<qsizetype>(n));
        return true;
    }
    QByteArray octets;
};

} // namespace

ResultatFusion fusionne_feuille(SourceFusion& source, DestinationFusion& destination,
                                const std::vector<Tsection>& feuille, bool effacer) {
    ResultatFusion r;
    if (feuille.empty()) return r;
    const std::string V(feuille.front().voie.view());
    const std::string N(feuille.front().numero_feuille.view());
    const std::int64_t S = num::Round(static_cast<double>(feuille.front().pk_debut) * 1000.0);

    std::vector<std::uint8_t> octets_feuille(feuille.size() * T);
    for (size_t i = 0; i < feuille.size(); ++i) feuille[i].encode(octets_feuille.data() + i * T);
    auto ecrit_feuille = [&](const char* code) {
        if (effacer) return true;
        if (!destination.ecrit(octets_feuille.data(), static_cast<std::int64_t>(octets_feuille.size()))) {
            r.code_erreur = QString::fromLatin1(code);
            return false;
        }
        r.feuille_ecrite = true;
        return true;
    };

    const std::int64_t total = source.taille();
    std::vector<std::uint8_t> bloc(static_cast<size_t>(kBlocSauvegarde) * T);
    int etat = 0;
    std::int64_t position = 0; // records consumed from the source

    while (position * T < total) {
        const std::int64_t lus = source.lit(bloc.data(), kBlocSauvegarde * T);
        if (lus < 0) {
            r.code_erreur = QStringLiteral("20");
            return r;
        }
        const std::int64_t n = lus / T;
        // Bytes short of a whole record at the end are not a record: the
        // merge ends there (the backup copy keeps them).
        if (n == 0) break;
        ++r.blocs_lus;

        auto voie_de = [&](std::int64_t i) { return Tsection::decode(bloc.data() + i * T); };
        auto ancienne = [&](const Tsection& s) { return s.voie == std::string_view(V) && s.numero_feuille == std::string_view(N); };

        auto meme_cle = [&](std::int64_t a, std::int64_t b) {
            const Tsection x = voie_de(a), y = voie_de(b);
            return x.voie == y.voie && x.numero_feuille == y.numero_feuille;
        };

        // A sheet of the road is placed against by where it ends, its last
        // record's end as the order check reads it, so its records pass or
        // stop together; one that runs past the block is read again from its
        // first record in the next block (a sheet fits in a block).
        bool reporte = false;
        std::int64_t k = 0;
        for (; k < n; ++k) {
            const Tsection s = voie_de(k);
            const int c = compare_bytes(s.voie.view(), V);
            const bool meme_numero = s.numero_feuille == std::string_view(N);
            std::int64_t fin_feuille = k;
            if ((etat == 0 || etat == 2) && c == 0 && !meme_numero) {
                while (fin_feuille + 1 < n && meme_cle(fin_feuille + 1, k)) ++fin_feuille;
                if (fin_feuille + 1 == n && k > 0 && (position + n + 1) * T <= total) {
                    reporte = true;
                    break;
                }
            }
            const std::int64_t E = num::Round(static_cast<double>(voie_de(fin_feuille).pk_fin) * 1000.0);
            bool passe = false;
            switch (etat) {
            case 0: passe = c < 0 || (c == 0 && !meme_numero && E <= S); break;
            case 1: passe = c == 0 && meme_numero; break;
            case 2: passe = c == 0 && E <= S; break;
            default: passe = c > 0 || (c == 0 && !meme_numero); break;
            }
            if (!passe) break;
            k = fin_feuille;
        }
        const bool arret = k < n && !reporte;
        const int etat_scan = etat;

        if (k > 0 && etat_scan != 1) {
            if (!destination.ecrit(bloc.data(), k * T)) {
                r.code_erreur = QStringLiteral("5");
                return r;
            }
            position += k;
        }
        if (arret && etat_scan == 3) {
            // Only the run of the old sheet that starts here is dropped; a
            // stop on anything else means a road out of order, where the
            // merge would otherwise stop at the same record forever.
            std::int64_t j = k;
            while (j < n && ancienne(voie_de(j))) ++j;
            if (j == k) {
                r.ordre_rompu = true;
                r.position_rupture = position;
                return r;
            }
            position += j - k;
        }
        if (arret && (etat_scan == 2 || etat_scan == 3) && !r.feuille_ecrite) {
            if (!ecrit_feuille("7")) return r;
            etat = 3;
        }
        if (etat_scan == 1) {
            position += k; // the old sheet's records are dropped
            // A block wholly of the old sheet leaves more of it to drop.
            etat = (k == n && position * T < total) ? 1 : 2;
        }
        if (arret && etat_scan == 0) etat = 1;
        if (!source.positionne(position * T)) {
            r.code_erreur = QStringLiteral("20");
            return r;
        }
    }
    if (!r.feuille_ecrite && !effacer) ecrit_feuille("9");
    return r;
}

QByteArray fusionne_feuille(const QByteArray& source, const std::vector<Tsection>& feuille, bool effacer,
                            ResultatFusion* resultat) {
    SourceMemoire s(source);
    DestinationMemoire d;
    const ResultatFusion r = fusionne_feuille(s, d, feuille, effacer);
    if (resultat) *resultat = r;
    return d.octets;
}

// ---- file steps ------------------------------------------------------------

FichiersSauvegarde::~FichiersSauvegarde() = default;

bool FichiersSauvegarde::ferme_sections() {
    if (ouvert_) ouvert_->close();
    return true;
}

QString FichiersSauvegarde::copie_sauvegarde(const QString& chemin) { return copie_sauvegarde_sections(chemin); }

bool FichiersSauvegarde::cree_destination(const QString& chemin) {
    destination_ = std::make_unique<wholefile::Writer>();
    return destination_->open(chemin);
}

bool FichiersSauvegarde::ouvre_source(const QString& chemin) {
    source_.setFileName(chemin);
    return source_.open(QIODevice::ReadOnly);
}

std::int64_t FichiersSauvegarde::lit(std::uint8_t* tampon, std::int64_t octets) {
    return source_.read(reinterpret_cast<char*>(tampon), octets);
}

bool FichiersSauvegarde::positionne(std::int64_t octet) { return source_.seek(octet); }

std::int64_t FichiersSauvegarde::taille() { return source_.size(); }

bool FichiersSauvegarde::ecrit(const std::uint8_t* octets, std::int64_t nombre) {
    return destination_ && destination_->write(reinterpret_cast<const char*>(octets), nombre);
}

bool FichiersSauvegarde::ferme_source() {
    source_.close();
    return source_.error() == QFileDevice::NoError || source_.error() == QFileDevice::UnspecifiedError;
}

bool FichiersSauvegarde::remplace_sections() {
    // commit() flushes the whole file to the disk before it renames it over
    // sections.dat, so the old file stays until the new one is complete;
    // every write was checked on the way.
    return destination_ && destination_->commit();
}

void FichiersSauvegarde::abandonne() {
    if (destination_) destination_->cancel();
    destination_.reset();
}

bool FichiersSauvegarde::remplace_trace(const QString& de, const QString& vers) { return ::remplace_trace(de, vers); }

// ---- the save ----------------------------------------------------------------

QString message_erreur_disque(const QString& code) {
    return QStringLiteral("Erreur physique sur disque:") + code + QStringLiteral("\rPar sécurité programme arrêté") +
           QStringLiteral("\rDernière modification non enregistrée");
}

QString date_releve_texte(const QDate& date) { return date.toString(QStringLiteral("ddMMyy")); }

namespace {

void rouvre_sections(RecordFile* fichier_sections, const QString& chemin) {
    if (!fichier_sections) return;
    fichier_sections->assign(chemin);
    verifie_fichier_ferme(*fichier_sections, 1081, "d_FEUILL");
    fichier_sections->resetReadOnly(Tsection::kSize); // a failure surfaces at the next read
}

} // namespace

bool SAUVEGARDE(const QString& operation, const OptionsSauvegarde& o) {
    if (!feuille_chargee || nb_sections < 1 || static_cast<size_t>(nb_sections) >= feuille_sections.size()) return false;
    const bool effacer = operation == QStringLiteral("Effacer");

    if (o.suivi) o.suivi->sauvegarde_commencee();
    if (const std::int32_t fuseau = o.capture_gps ? fuseau_a_inscrire(o.fuseau) : 0)
        for (int i = 1; i <= nb_sections; ++i) feuille_sections[static_cast<size_t>(i)].fuseau_utm = fuseau;
    format_date_courte = QStringLiteral("ddmmyy");
    const std::string date = date_releve_texte(clk::now().date()).toStdString();
    for (int i = 1; i <= nb_sections; ++i) feuille_sections[static_cast<size_t>(i)].date_releve.assign(date);

    const QString chemin = !o.chemin_sections.isEmpty() ? o.chemin_sections
                           : o.fichier_ouvert && !o.fichier_ouvert->path().isEmpty() ? o.fichier_ouvert->path()
                                                                 : chemin_sections();
    // Asked before any file is touched: a refusal leaves every file as it was.
    if (!accepte_fin_partielle(chemin)) return false;
    // Copies: the trace writer and the rework below may show windows and
    // boxes, and whatever runs meanwhile may reload or free the buffer.
    const Tsection premier = feuille_sections[1];
    const Tsection dernier = feuille_sections[static_cast<size_t>(nb_sections)];
    const QString voie = cp1252::decode(premier.voie.view());
    const QString numero = cp1252::decode(premier.numero_feuille.view());

    if (o.capture_gps && o.nb_points_gps >= 2 && nb_sections >= 2) {
        const QString trace = chemin_trace(chemin, voie, numero);
        if (o.traces) {
            QDir().mkpath(QFileInfo(trace).absolutePath());
            if (!o.traces->ecrit(premier, dernier, trace)) {
                msg::error(QStringLiteral("Erreur d'écriture du fichier ") + QDir::toNativeSeparators(trace) +
                           QStringLiteral("\rFeuille non enregistrée"));
                return false;
            }
        }
        clk::pause(kPauseSauvegarde);
        if (o.suivi) o.suivi->reprise_automatique(QFileInfo(trace).fileName());
    }

    if (!feuille_chargee || nb_sections < 1 || static_cast<size_t>(nb_sections) >= feuille_sections.size()) {
        msg::error(QStringLiteral("La feuille a été déchargée pendant la reprise de la trace\rFeuille non enregistrée"));
        return false;
    }
    std::optional<waitcursor::Scope> sablier(std::in_place);
    donnees_feuilles.numero_feuille = premier.numero_feuille;
    // The rework may have re-laid the sheet: take the buffer as it is now.
    const std::vector<Tsection> feuille(feuille_sections.begin() + 1, feuille_sections.begin() + 1 + nb_sections);
    if (o.suivi) o.suivi->avant_reecriture();

    FichiersSauvegarde reels;
    FichiersSauvegarde& f = o.fichiers ? *o.fichiers : reels;
    f.garde_ouvert(o.fichier_ouvert);
    auto arret = [&](const char* code) {
        sablier.reset();
        fatal::stop(message_erreur_disque(QString::fromLatin1(code)));
    };

    if (!f.ferme_sections()) arret("21");
    clk::pause(kPauseSauvegarde);
    clk::pause(kPauseSauvegarde); // the old copy is replaced by the copy itself
    const QString copie = f.copie_sauvegarde(chemin);
    clk::pause(kPauseSauvegarde);
    if (copie.isEmpty()) {
        rouvre_sections(o.fichier_ouvert, chemin);
        sablier.reset();
        msg::error(QStringLiteral("Copie de sauvegarde de ") + QDir::toNativeSeparators(chemin) +
                   QStringLiteral(" impossible\rFeuille non enregistrée"));
        return false;
    }

    if (!f.cree_destination(chemin)) arret("1");
    if (!f.ouvre_source(copie)) arret("2");
    ResultatFusion r;
    if (o.feuille_remplacee.empty()) {
        r = fusionne_feuille(f, f, feuille, effacer);
    } else {
        // The old sheet is dropped into memory first; the sheet under its
        // new key is then merged from there into the temporary file.
        DestinationMemoire sans_ancienne;
        r = fusionne_feuille(f, sans_ancienne, o.feuille_remplacee, true);
        if (r.ok()) {
            SourceMemoire intermediaire(sans_ancienne.octets);
            r = fusionne_feuille(intermediaire, f, feuille, effacer);
        }
    }
    if (!r.code_erreur.isEmpty()) arret(r.code_erreur.toLatin1().constData());
    if (r.ordre_rompu) {
        f.abandonne();
        f.ferme_source();
        rouvre_sections(o.fichier_ouvert, chemin);
        sablier.reset();
        msg::error(QStringLiteral("Fichier des sections mal ordonné à l'enregistrement %1 : la voie y revient en arrière."
                                  "\rFeuille non enregistrée, fichier laissé tel quel")
                       .arg(r.position_rupture + 1));
        return false;
    }
    // The copy is closed before the new file takes the old one's place, so
    // that a fault reported from here on still finds sections.dat unchanged.
    if (!f.ferme_source()) arret("12");
    clk::pause(kPauseSauvegarde);
    if (!f.remplace_sections()) arret("11");
    clk::pause(kPauseSauvegarde);

    rouvre_sections(o.fichier_ouvert, chemin);
    if (o.suivi) o.suivi->sauvegarde_terminee();
    return true;
}

QString chemin_trace(const QString& chemin_sections, const QString& voie, const QString& numero, const QString& extension) {
    // Names read from a damaged file must not lead outside the traces folder.
    if (!paths::isSafeName(voie) || !paths::isSafeName(numero)) return {};
    const QString dossier = paths::findNoCase(QFileInfo(chemin_sections).absolutePath(), QStringLiteral("levesGPS"));
    return paths::findNoCase(dossier, voie + "_" + numero + "." + extension);
}

bool reecrit_sections(const QString& chemin, const std::function<bool(Tsection&)>& change, FichiersSauvegarde* fichiers,
                      RecordFile* ouvert) {
    constexpr double kPause = 0.0864; // 1e-6 of a day
    if (!accepte_fin_partielle(chemin)) return false;
    FichiersSauvegarde reels;
    FichiersSauvegarde& f = fichiers ? *fichiers : reels;
    f.garde_ouvert(ouvert);
    std::optional<waitcursor::Scope> sablier(std::in_place);
    auto arret = [&](const char* code) {
        sablier.reset();
        fatal::stop(message_erreur_disque(QString::fromLatin1(code)));
    };
    if (!f.ferme_sections()) arret("21");
    clk::pause(kPause);
    const QString copie = f.copie_sauvegarde(chemin);
    clk::pause(kPause);
    if (copie.isEmpty()) {
        if (ouvert) {
            ouvert->assign(chemin);
            ouvert->resetReadOnly(T);
        }
        sablier.reset();
        msg::error(QStringLiteral("Copie de sauvegarde de ") + QDir::toNativeSeparators(chemin) +
                   QStringLiteral(" impossible\rFichier des sections non modifié"));
        return false;
    }
    if (!f.cree_destination(chemin)) arret("1");
    if (!f.ouvre_source(copie)) arret("2");
    std::vector<std::uint8_t> bloc(static_cast<size_t>(kBlocSauvegarde) * T);
    for (;;) {
        const std::int64_t lus = f.lit(bloc.data(), kBlocSauvegarde * T);
        if (lus < 0) arret("20");
        const std::int64_t n = lus / T;
        if (n == 0) break;
        for (std::int64_t i = 0; i < n; ++i) {
            Tsection s = Tsection::decode(bloc.data() + i * T);
            if (change(s)) s.encode(bloc.data() + i * T);
        }
        if (!f.ecrit(bloc.data(), n * T)) arret("5");
        if (n < kBlocSauvegarde) break;
    }
    if (!f.ferme_source()) arret("12");
    if (!f.remplace_sections()) arret("11");
    if (ouvert) {
        ouvert->assign(chemin);
        verifie_fichier_ferme(*ouvert, 780, "d_FEUILL");
        ouvert->resetReadOnly(T);
    }
    return true;
}
