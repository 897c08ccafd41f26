/*
 * Builds a small stay-on-top tool window with two buttons and ties them to the page object `page`.
 * The first button runs indice_Click, which gathers the legend, the title and the settings, has
 * the page generated, puts its images on the clipboard and opens it in the browser. The second
 * copies the page last generated, so it is enabled only after a generation has returned a page
 * path. The legend and title come from callbacks that lit_legende_par must have set beforehand;
 * otherwise they are empty.
 */
#include "outputs/d_outils_google_earth.h"

#include <optional>
#include <QApplication>
#include <algorithm>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include "core/variables.h"
#include "platform/waitcursor.h"
#include "platform/desktop.h"
#include "platform/messages.h"

Tdialogue_outils_GE::Tdialogue_outils_GE(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName("dialogue_outils_GE");
    setWindowTitle("Google Maps");
    setFont(QFont("Tahoma", 8));
    auto* mise_en_page = new QHBoxLayout(this);
    mise_en_page->setContentsMargins(0, 0, 0, 0);
    ToolBar_GE = new QToolBar(this);
    ToolBar_GE->setObjectName("ToolBar_GE");
    ToolBar_GE->setIconSize(QSize(24, 24));
    ToolBar_GE->setMovable(false);
    mise_en_page->addWidget(ToolBar_GE);
    // Buttons are created disabled; indice_Click later enables the save button, once there is a
    // page to copy.
    auto cree = [this](const char* nom, QStyle::StandardPixmap image, const QString& bulle) {
        auto* b = new QToolButton(ToolBar_GE);
        b->setObjectName(nom);
        b->setIcon(style()->standardIcon(image));
        b->setToolTip(bulle);
        b->setFixedSize(36, 30);
        b->setAutoRaise(true);
        b->setEnabled(false);
        ToolBar_GE->addWidget(b);
        return b;
    };
    ToolButton_fenetre_ge = cree("ToolButton_fenetre_ge", QStyle::SP_DriveNetIcon, "Google Maps");
    ToolButton_sauve_web = cree("ToolButton_sauve_web", QStyle::SP_DialogSaveButton,
                                QString::fromUtf8("Sauvegarde dernière exploitation Google Maps"));
    connect(ToolButton_fenetre_ge, &QToolButton::clicked, this, [this] { ToolButton_fenetre_geClick(); });
    connect(ToolButton_sauve_web, &QToolButton::clicked, this, [this] { ToolButton_sauve_webClick(); });
    ToolBar_GE->setContentsMargins(0, 0, 0, 0);
    if (ToolBar_GE->layout()) {
        ToolBar_GE->layout()->setContentsMargins(0, 0, 0, 0);
        ToolBar_GE->layout()->setSpacing(0);
    }
    // 73 x 33 holds both buttons; a style with wider toolbar margins gets
    // the room it needs rather than hiding the save button.
    const QSize voulue = ToolBar_GE->sizeHint();
    setFixedSize(std::max(73, voulue.width()), std::max(33, voulue.height()));
    // Must follow setFixedSize: place_sur subtracts width() to find the left edge.
    FormCreate();
}

void Tdialogue_outils_GE::FormCreate() {
    const QScreen* ecran = QGuiApplication::primaryScreen();
    place_sur(ecran ? ecran->geometry() : QRect(0, 0, 1024, 768));
}

// On a 1920-pixel screen starting at 0, a window 73 wide goes to x = 1920 - 73 - 100 = 1747. The
// screen's own x and y are added so that a screen not starting at 0 works too.
void Tdialogue_outils_GE::place_sur(const QRect& ecran) { move(ecran.x() + ecran.width() - width() - 100, ecran.y()); }

void Tdialogue_outils_GE::lit_legende_par(QObject* contexte, std::function<LegendePage()> legende,
                                          std::function<QString()> titre) {
    // A QPointer turns null by itself when the object is destroyed, so legende_courante and
    // titre_courant stop calling callbacks that may have captured it. A null context drops both
    // callbacks.
    contexte_legende_ = contexte;
    legende_ = contexte ? std::move(legende) : nullptr;
    titre_ = contexte ? std::move(titre) : nullptr;
}

LegendePage Tdialogue_outils_GE::legende_courante() const {
    return contexte_legende_ && legende_ ? legende_() : LegendePage{};
}

QString Tdialogue_outils_GE::titre_courant() const { return contexte_legende_ && titre_ ? titre_() : QString(); }

void Tdialogue_outils_GE::indice_Click() {
    // Held in an optional so that it can end at reset(), before the browser is launched and the
    // error box below appears.
    std::optional<waitcursor::Scope> sablier(std::in_place);
    const QString titre = titre_courant();
    const auto r = page.genere(repertoire_depart, legende_courante(), lit_reglages_carte_en_ligne(chemin_ini_produit()),
                               titre);
    sablier.reset();
    // The images also go to the clipboard, the legend first, for pasting
    // into a report.
    if (QClipboard* presse_papiers = QGuiApplication::clipboard()) {
        if (!r.legende.isNull()) presse_papiers->setImage(r.legende);
        if (!r.titre.isNull()) presse_papiers->setImage(r.titre);
    }
    // genere has already shown a message in the cases that leave the path empty, so nothing is
    // added here. The path may also be that of an earlier page, when the current query gave no
    // sections.
    if (r.page.isEmpty()) {
        ToolButton_sauve_web->setEnabled(false);
        return;
    }
    // The page is written whether or not a browser shows it: it can be
    // saved and opened elsewhere.
    ToolButton_sauve_web->setEnabled(true);
    if (!desktop::openUrl(QUrl::fromLocalFile(r.page)))
        msg::error(QString::fromUtf8("Impossible d'ouvrir la page %1 dans le navigateur.\n"
                                     "La page est écrite : le bouton « %2 » la copie dans un dossier de sauvegarde.")
                       .arg(QDir::toNativeSeparators(r.page), ToolButton_sauve_web->toolTip()));
}

void Tdialogue_outils_GE::ToolButton_sauve_webClick() {
    QString texte;
    if (page.sauve(repertoire_depart, texte)) msg::information(texte);
    else msg::error(texte);
}
