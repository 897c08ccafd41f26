/*
 * Rewrites what a Qt file dialog displays in its size, kind and date columns. textes_francais lays
 * a proxy over the dialog's file system model; for each cell in those columns the proxy looks the
 * file up in that model and builds the text afresh, storing nothing.
 */
#include "platform/w_fichiers.h"

#include <QFileDialog>
#include <QFileSystemModel>

#include "platform/date_texte.h"
#include "platform/numbers.h"

namespace fenetres {

namespace {

// The columns of a file system model.
enum Colonne { kNom = 0, kTaille = 1, kGenre = 2, kDate = 3 };

} // namespace

QString taille_fichier(qint64 octets) {
    constexpr double kKo = 1024.0;
    const double v = static_cast<double>(octets);
    if (v < kKo) return num::integer(octets) + QStringLiteral(" octets");
    // The unit is chosen on the unrounded size: 12800 bytes is under 1024 * 1024, so 12800 / 1024
    // gives "12.5 Ko".
    if (v < kKo * kKo) return num::fixed(v / kKo, 1) + QStringLiteral(" Ko");
    if (v < kKo * kKo * kKo) return num::fixed(v / (kKo * kKo), 1) + QStringLiteral(" Mo");
    return num::fixed(v / (kKo * kKo * kKo), 2) + QStringLiteral(" Go");
}

QVariant TextesFichiers::data(const QModelIndex& index, int role) const {
    const auto* fichiers = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || !fichiers || !index.isValid() || index.column() == kNom)
        return QIdentityProxyModel::data(index, role);
    // fileInfo only understands the source model's own indexes, hence the mapping.
    const QFileInfo info = fichiers->fileInfo(mapToSource(index));
    switch (index.column()) {
    case kTaille:
        return info.isDir() ? QString() : taille_fichier(info.size());
    case kGenre:
        if (info.isDir()) return QStringLiteral("Dossier");
        // Only what follows the last dot counts: "a.tar.gz" gives "Fichier GZ".
        return info.suffix().isEmpty() ? QStringLiteral("Fichier") : QStringLiteral("Fichier ") + info.suffix().toUpper();
    case kDate:
        return date_heure_courte(info.lastModified());
    default:
        return QIdentityProxyModel::data(index, role);
    }
}

void textes_francais(QFileDialog& d) {
    // Only a dialog drawn by Qt holds a model of the files.
    if (d.proxyModel() || !d.findChild<QFileSystemModel*>()) return;
    d.setProxyModel(new TextesFichiers(&d));
}

} // namespace fenetres
