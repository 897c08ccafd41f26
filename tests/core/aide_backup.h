#pragma once
// A small application folder for the backup tests: all ten files of the
// copied list, with contents of varied sizes (a map layer named in lower
// case, as folders coming from Windows often are).
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

inline const QString kTitreTest = QStringLiteral("Routes du Gard");

inline QByteArray octets_test(int n, int graine) {
    QByteArray b;
    b.reserve(n);
    quint32 x = static_cast<quint32>(graine) * 2654435761u + 1;
    for (int i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        // Records that repeat in part, as sections and segments do.
        b.append(static_cast<char>(i % 131 < 40 ? (x >> 16) & 0xFF : i % 131));
    }
    return b;
}

inline bool ecrit_application_test(const QString& dossier, const QString& annee = QStringLiteral("2024")) {
    if (!QDir().mkpath(dossier + "/" + annee)) return false;
    const struct {
        QString nom;
        QByteArray octets;
    } fichiers[] = {
        {"configur.ini", "[" + kTitreTest.toLatin1() + "]\r\ntitre=" + kTitreTest.toLatin1() +
                             "\r\nannee_saisie=" + annee.toLatin1() + "\r\n[COULEURS_2009]\r\n0=8,1,7\r\n"},
        {"departem.bmp", "BM" + octets_test(1200, 1)},
        {"logo.bmp", "BM" + octets_test(400, 2)},
        {annee + "/fron_ign.kvt", octets_test(18 * 40, 3)},
        {annee + "/cart_ign.kvt", octets_test(18 * 3000, 4)},
        {annee + "/sections.dat", octets_test(131 * 700, 5)},
        {annee + "/fichvoie.dat", "D981\r\nD999\r\nRN106\r\n"},
        {annee + "/h_voie.dat", octets_test(266 * 5, 6)},
        {annee + "/h_commun.dat", octets_test(266 * 7, 7)},
        {annee + "/h_lieux.dat", octets_test(266 * 2, 8)},
    };
    for (const auto& f : fichiers) {
        QFile out(dossier + "/" + f.nom);
        if (!out.open(QIODevice::WriteOnly) || out.write(f.octets) != f.octets.size()) return false;
    }
    return true;
}
