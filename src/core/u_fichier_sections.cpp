#include "core/u_fichier_sections.h"

#include "platform/paths.h"
#include "platform/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDateTime>
#include <algorithm>
#include <string>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "core/u_fonpro.h"
#include "core/variables.h"
#include "platform/binio.h"
#include "platform/messages.h"
#include "platform/waitcursor.h"

namespace {

constexpr int kOffsetLargeur = 54;


} // namespace

bool alloue_feuille_sections(std::int32_t nombre) {
    if (nombre < 0 || nombre > kCapaciteFeuille) {
        msg::warning(QStringLiteral("Feuille trop longue : %1 sections, %2 au plus.")
                         .arg(nombre)
                         .arg(kCapaciteFeuille));
        return false;
    }
    if (feuille_chargee) purge_tampon();
    // Index 0 is never used: the program counts sections from 1.
    feuille_sections.assign(kCapaciteFeuille + 1, Tsection{});
    nb_sections = nombre;
    feuille_chargee = true;
    return true;
}

void purge_tampon() {
    feuille_sections.clear();
    feuille_sections.shrink_to_fit();
    nb_sections = 0;
    feuille_chargee = false;
}

Tsection& section_feuille(std::int32_t i) {
    if (i < 1 || i > kCapaciteFeuille || static_cast<size_t>(i) >= feuille_sections.size())
        throw std::out_of_range("section de feuille hors du tampon");
    return feuille_sections[static_cast<size_t>(i)];
}

bool ouvre_fichier_sections(RecordFile& fichier_sections) {
    fichier_sections.assign(chemin_sections());
    verifie_fichier_ferme(fichier_sections, 88, "d_FEUILL");
    return fichier_sections.resetReadOnly(Tsection::kSize);
}

namespace {

// One line (raw bytes, CR LF) per run of equal road names of an open
// sections file, in file order; false on a read error.
bool liste_des_voies(RecordFile& fichier, QByteArray& texte) {
    if (!fichier.isOpen() || !fichier.seek(0)) return false;
    const std::int64_t total = fichier.size();
    constexpr std::int64_t kBloc = kCapaciteFeuille;
    std::vector<std::uint8_t> bloc(static_cast<size_t>(kBloc) * Tsection::kSize);
    std::string precedente;
    bool premiere = true;
    for (std::int64_t lus_total = 0; lus_total < total;) {
        const std::int64_t voulus = std::min(kBloc, total - lus_total);
        const std::int64_t lus = fichier.read(bloc.data(), voulus);
        if (lus <= 0) return false;
        for (std::int64_t i = 0; i < lus; ++i) {
            const Tsection s = Tsection::decode(bloc.data() + i * Tsection::kSize);
            const auto voie = s.voie.view();
            // The first road is always listed, whatever its name.
            if (premiere || voie != precedente) {
                texte.append(voie.data(), static_cast<qsizetype>(voie.size()));
                texte.append("\r\n");
                precedente.assign(voie);
                premiere = false;
            }
        }
        lus_total += lus;
    }
    return true;
}

} // namespace

bool reconstruit_fichvoie(RecordFile& fichier_sections, const QString& chemin_fichvoie) {
    // The list is built whole before anything is written.
    QByteArray texte;
    if (!liste_des_voies(fichier_sections, texte)) {
        msg::error(QStringLiteral("Erreur de lecture du fichier ") + paths::native(fichier_sections.path()));
        return false;
    }
    return wholefile::write(chemin_fichvoie, texte);
}

bool reconstruit_fichvoie(const QString& chemin_sections, const QString& chemin_fichvoie) {
    RecordFile fichier(Tsection::kSize);
    fichier.assign(chemin_sections);
    QByteArray texte;
    if (!fichier.resetReadOnly(Tsection::kSize) || !liste_des_voies(fichier, texte)) {
        msg::error(QStringLiteral("Erreur de lecture du fichier ") + paths::native(chemin_sections));
        return false;
    }
    fichier.close();
    return wholefile::write(chemin_fichvoie, texte);
}

void ferme_fichier_sections(RecordFile& fichier_sections) {
    reconstruit_fichvoie(fichier_sections, chemin_fichvoie());
    fichier_sections.close();
}

QString emplacement_sauvegarde(const QString& dossier) {
    // The five slots keep the five latest rewrites: a missing slot is used
    // first, otherwise the one written longest ago (the lowest number when
    // times are equal).
    QString choisi;
    QDateTime plus_ancienne;
    for (char c = '1'; c <= '5'; ++c) {
        const QString chemin = paths::findNoCase(dossier, QStringLiteral("temposec.ba") + QChar(c));
        const QFileInfo info(chemin);
        if (!info.exists()) return chemin;
        const QDateTime quand = info.lastModified();
        if (choisi.isEmpty() || quand < plus_ancienne) {
            choisi = chemin;
            plus_ancienne = quand;
        }
    }
    return choisi;
}

QString copie_sauvegarde_sections(const QString& chemin_sections) {
    const QFileInfo info(chemin_sections);
    // A copy killed half-way leaves its temporary file beside its slot, which
    // another slot's copy would not clear.
    for (char c = '1'; c <= '5'; ++c)
        wholefile::removeLeftovers(paths::findNoCase(info.absolutePath(), QStringLiteral("temposec.ba") + QChar(c)));
    const QString copie = emplacement_sauvegarde(info.absolutePath());
    // The newest copy among the others, to keep this one the latest even on
    // a file system whose clock step is coarse.
    QDateTime plus_recente;
    for (char c = '1'; c <= '5'; ++c) {
        const QFileInfo autre(paths::findNoCase(info.absolutePath(), QStringLiteral("temposec.ba") + QChar(c)));
        if (autre.exists() && autre.absoluteFilePath() != QFileInfo(copie).absoluteFilePath() &&
            (!plus_recente.isValid() || autre.lastModified() > plus_recente))
            plus_recente = autre.lastModified();
    }
    // The copy goes to a temporary file renamed over the slot once whole, so
    // a copy cut short (a crash, a full disk) tears neither slot nor copy.
    if (!t_fonctions_procedures().copie_fichier(chemin_sections, copie)) return {};
    if (QFileInfo(copie).size() != info.size()) return {};
    if (plus_recente.isValid() && QFileInfo(copie).lastModified() <= plus_recente) {
        QFile c(copie);
        if (c.open(QIODevice::ReadWrite)) c.setFileTime(plus_recente.addMSecs(1), QFileDevice::FileModificationTime);
    }
    return copie;
}

bool accepte_fin_partielle(const QString& chemin_sections) {
    const QFileInfo info(chemin_sections);
    const std::int64_t reste = info.size() % Tsection::kSize;
    if (reste == 0) return true;
    return msg::show(msg::Icon::Warning,
                     QStringLiteral("Le fichier %1 se termine par %2 octets qui ne forment pas un enregistrement entier.\r"
                                    "La réécriture les retirera ; la copie de sauvegarde %3 les gardera.\r\r"
                                    "Continuer ?")
                         .arg(paths::native(chemin_sections))
                         .arg(reste)
                         .arg(paths::native(emplacement_sauvegarde(info.absolutePath()))),
                     msg::Buttons::YesNo) == msg::Answer::Yes;
}

int efface_mauvaises_largeurs(const QString& chemin_sections) {
    QFile entree(chemin_sections);
    verifie_fichier_ferme(entree, 719, "f_princi");
    // The repair needs the file writable; one that is not is left alone.
    if (!QFileInfo(chemin_sections).isWritable() || !entree.open(QIODevice::ReadOnly)) return 0;
    QByteArray octets = entree.readAll();
    if (entree.error() != QFileDevice::NoError) {
        msg::error(QStringLiteral("Erreur de lecture du fichier ") + paths::native(chemin_sections));
        return -1;
    }
    entree.close();

    auto* p = reinterpret_cast<std::uint8_t*>(octets.data());
    const qsizetype nombre = octets.size() / Tsection::kSize;
    int corrigees = 0;
    for (qsizetype i = 0; i < nombre; ++i) {
        std::uint8_t* champ = p + i * Tsection::kSize + kOffsetLargeur;
        const double largeur = binio::getF64(champ);
        if (!(largeur >= 0.0 && largeur <= 100.0)) { // NaN fails both tests
            binio::putF64(champ, 0.0);
            ++corrigees;
        }
    }
    if (corrigees == 0) return 0;

    // Like every rewrite of the sections file, the repair keeps a backup copy first.
    if (copie_sauvegarde_sections(chemin_sections).isEmpty()) {
        msg::error(QStringLiteral("Copie de sauvegarde impossible : largeurs non corrigées"));
        return -1;
    }

    // A complete new file replaces the old one only once it is written whole.
    if (!wholefile::write(chemin_sections, octets)) {
        msg::error(QStringLiteral("Erreur d'écriture du fichier ") + paths::native(chemin_sections) +
                   QStringLiteral(" : largeurs non corrigées"));
        return -1;
    }
    return corrigees;
}
