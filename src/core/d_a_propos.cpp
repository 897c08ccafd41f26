/*
 * Builds the about box and opens a mail to the author when the name is clicked. The name and
 * address come from the product's ini file, and the click handler reads the address again rather
 * than keeping the constructor's. An empty address leaves the name as plain text: no hand cursor,
 * and a click does nothing.
 */
#include "core/d_a_propos.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QUrlQuery>
#include <QVBoxLayout>

#include "core/variables.h"
#include "platform/desktop.h"
#include "platform/ini.h"

namespace {

// The author's name and address are settings of Orvel.ini.
QString auteur() { return ini::readString(chemin_ini_produit(), "A propos", "auteur", "Orvel"); }
QString adresse() { return ini::readString(chemin_ini_produit(), "A propos", "email", ""); }

class LienCliquable : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> clic;
protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // An empty std::function throws when called, so clic is tested first; it is assigned only
        // after the label is built.
        if (e->button() == Qt::LeftButton && clic) clic();
    }
};

} // namespace

Tdialogue_a_propos::Tdialogue_a_propos(QWidget* parent) : QDialog(parent) {
    setWindowTitle("A propos");
    setAutoFillBackground(true);
    QPalette blanc = palette();
    blanc.setColor(QPalette::Window, Qt::white);
    setPalette(blanc);

    auto* colonne = new QVBoxLayout(this);
    label_Version = new QLabel(QString("\tVersion: ") + kVersionOrvel, this);
    label_Version->setObjectName("label_Version");
    label_Version->setAlignment(Qt::AlignCenter);
    label_Version->setWordWrap(true);
    label_Version->setStyleSheet("color: green;");
    colonne->addWidget(label_Version);

    auto* ligne = new QHBoxLayout;
    ligne->addWidget(new QLabel(QString::fromUtf8("Email à l'auteur:"), this));
    auto* lien = new LienCliquable(auteur(), this);
    lien->setObjectName("label_auteur");
    lien->setStyleSheet("color: blue;");
    if (!adresse().isEmpty()) lien->setCursor(Qt::PointingHandCursor);
    lien->clic = [this] { label_auteurClick(); };
    label_auteur = lien;
    ligne->addWidget(lien);
    ligne->addStretch(1);
    colonne->addLayout(ligne);

    auto* boutons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(boutons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    colonne->addWidget(boutons);
    // Comes last, because sizeHint() depends on the widgets already in the layout.
    setFixedSize(sizeHint());
}

QUrl Tdialogue_a_propos::lien_courriel(const QString& adresse, const QString& programme) {
    QUrl url;
    url.setScheme("mailto");
    url.setPath(adresse);
    QUrlQuery q;
    // Encoding each value first turns characters such as '&' into "%26", which would otherwise end
    // the value and start another query item. The query is then taken fully encoded and set in
    // strict mode, so these sequences stay as they are.
    q.addQueryItem("subject", QString::fromUtf8(QUrl::toPercentEncoding(programme)));
    q.addQueryItem("body", QString::fromUtf8(QUrl::toPercentEncoding(QString::fromUtf8("Version N°: ") + kVersionOrvel)));
    url.setQuery(q.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

void Tdialogue_a_propos::label_auteurClick() {
    const QString a = adresse();
    if (a.isEmpty()) return;
    desktop::openUrl(lien_courriel(a, QFileInfo(QCoreApplication::applicationFilePath()).fileName()));
}
