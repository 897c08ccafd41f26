#pragma once
// Qt's own file dialog shows the dates, sizes and kinds of the files as the
// process locale and the desktop's file types say ("18 Dec 2026", "Folder",
// "12.5 KiB"): the program shows them in French and writes its numbers its
// own way, whatever the process locale.
#include <QIdentityProxyModel>

class QFileDialog;

namespace fenetres {

// Over the model of a file dialog: the columns of the size, the kind and
// the date of a file in the program's words ("2 octets", "12.5 Ko";
// "Dossier", "Fichier CSV"; "18/12/2025 10:15:02"). Other columns and roles
// as they are.
class TextesFichiers : public QIdentityProxyModel {
    Q_OBJECT
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

// Puts TextesFichiers over a file dialog drawn by Qt (a native one is left
// as it is), unless it already has a model of its own over its files.
void textes_francais(QFileDialog& d);

// A size as the file dialog shows it: bytes below 1 Ko, then Ko, Mo, Go
// with one decimal (two for Go), "." as the decimal separator.
QString taille_fichier(qint64 octets);

} // namespace fenetres
