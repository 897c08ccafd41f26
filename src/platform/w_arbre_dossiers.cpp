#include "platform/w_arbre_dossiers.h"

#include <QDir>
#include <QEvent>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QPointer>
#include <QScrollBar>
#include <QTreeView>

namespace arbre_dossiers {
namespace {

// One per tree, its child: keeps the row of the folder in view until the
// user takes the tree in hand.
class Suivi : public QObject {
public:
    Suivi(QTreeView* arbre, QFileSystemModel* modele) : QObject(arbre), arbre_(arbre), vue_(arbre->viewport()), modele_(modele) {
        setObjectName(QStringLiteral("arbre_dossiers::Suivi"));
        // The rows of each folder come in, and are sorted, after the folder is read.
        connect(modele, &QFileSystemModel::rowsInserted, this, [this] { recentre(); });
        connect(modele, &QFileSystemModel::layoutChanged, this, [this] { recentre(); });
        connect(arbre, &QTreeView::expanded, this, [this] { lache(); });
        connect(arbre, &QTreeView::collapsed, this, [this] { lache(); });
        connect(arbre->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { lache(); });
        if (arbre->selectionModel())
            connect(arbre->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { lache(); });
        vue_->installEventFilter(this);
    }

    void vise(const QString& dossier) {
        cible_ = QDir::cleanPath(QDir(dossier).absolutePath());
        recentre();
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        // Placed while the tree had no size yet: again once it has one.
        if (o == vue_ && e->type() == QEvent::Resize) recentre();
        return QObject::eventFilter(o, e);
    }

private:
    void lache() {
        if (!dedans_) cible_.clear();
    }
    void recentre() {
        if (cible_.isEmpty() || !arbre_ || !modele_) return;
        const QModelIndex i = modele_->index(cible_);
        if (!i.isValid()) return;
        dedans_ = true;
        arbre_->setCurrentIndex(i);
        arbre_->scrollTo(i, QAbstractItemView::PositionAtCenter); // opens the folders above it
        dedans_ = false;
    }

    QPointer<QTreeView> arbre_;
    QObject* vue_;
    QPointer<QFileSystemModel> modele_;
    QString cible_;
    bool dedans_ = false;
};

} // namespace

void ouvre_sur(QTreeView* arbre, QFileSystemModel* modele, const QString& dossier) {
    if (!arbre || !modele) return;
    auto* suivi = arbre->findChild<Suivi*>(QStringLiteral("arbre_dossiers::Suivi"), Qt::FindDirectChildrenOnly);
    if (!suivi) suivi = new Suivi(arbre, modele);
    suivi->vise(dossier);
}

} // namespace arbre_dossiers
