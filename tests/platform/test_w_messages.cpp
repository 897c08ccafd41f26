/*
 * Opens message boxes, input dialogs and plain windows, and checks where they appear, how they are
 * flagged and what their callers get back. A modal call blocks its test, so a DialogAnswer handler
 * is set up first; it runs while the box is up, records it in a Vue through regarde() and closes
 * it, and the expectations on the record follow once the call has returned. Tests of the message
 * service swap in their own service for their duration, and those that need a parent window or a
 * stay-on-top rival build a Bureau before opening anything.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>

#include "platform/messages.h"
#include "platform/w_fenetres.h"
#include "platform/w_messages.h"
#include "support/test_support.h"

using testsupport::DialogAnswer;

namespace {

// The program's widget service for the test's lifetime.
class ServiceFenetres {
public:
    // install() hands back the service it replaces, which the destructor puts back. service_ is
    // declared before avant_, so it is built before its address is installed and still exists when
    // the old service returns.
    ServiceFenetres() : avant_(msg::install(&service_)) {}
    ~ServiceFenetres() { msg::install(avant_); }

private:
    msg::WidgetService service_;
    msg::Service* avant_;
};

// What a box looked like while it was up.
struct Vue {
    QWidget* parent = nullptr;
    bool devant = false;        // stay-on-top, for the widget and its native window
    bool modale = false;
    bool pour_le_programme = false;  // modal for the whole program, not for one window
    QRect cadre;
    QString texte;              // the message, or the prompt of a text request
    Qt::TextFormat format = Qt::AutoText;
};

// Must be called while the box is still up: the native window, the modality and the frame are read
// live. The result is a plain copy that stays usable after the box is gone, except for parent,
// which is only a pointer.
Vue regarde(QWidget* b) {
    Vue v;
    v.parent = b->parentWidget();
    // windowHandle() is null until the native window exists, so it is tested before its flags are
    // read; without one the box counts as not in front.
    v.devant = (b->windowFlags() & Qt::WindowStaysOnTopHint) && b->windowHandle() &&
               (b->windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    v.modale = b->isModal();
    // A native window with no transient parent is taken as modal for the whole program, even
    // though the widget itself may have a parent.
    v.pour_le_programme = b->windowHandle() && !b->windowHandle()->transientParent();
    v.cadre = b->frameGeometry();
    if (auto* m = qobject_cast<QMessageBox*>(b)) {
        v.texte = m->text();
        v.format = m->textFormat();
    } else if (auto* d = qobject_cast<QInputDialog*>(b)) {
        v.texte = d->labelText();
        // QInputDialog gives no access to its label's format, so the label is found by its text.
        // If none matches, format stays AutoText and a check for PlainText fails.
        for (QLabel* l : d->findChildren<QLabel*>())
            if (l->text() == v.texte) v.format = l->textFormat();
    }
    return v;
}

// A window of the program the user works in, and a stay-on-top panel beside it.
struct Bureau {
    QWidget fenetre;
    QWidget panneau{nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint};
    Bureau() {
        fenetre.setWindowTitle("Saisie");
        fenetre.setGeometry(20, 20, 400, 300);
        panneau.setGeometry(0, 0, 200, 500);
        fenetre.show();
        panneau.show();
        fenetre.activateWindow();
        // The panel was shown last, so the test waits until the work window is really active
        // before a box is opened over it.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&fenetre));
    }
};

QRect visible() { return QGuiApplication::primaryScreen()->availableGeometry(); }

} // namespace

TEST(WidgetService, EveryBoxOpensInFrontOfItsWindowAndOfStayOnTopWindowsCentred) {
    ServiceFenetres service;
    Bureau bureau;
    struct Cas {
        const char* quoi;
        std::function<void()> ouvre;
        std::function<void(QWidget*)> ferme;
    };
    // Each ouvre blocks until its ferme has dismissed the box, and checks the answer itself:
    // clicking "&Non" must give No, and rejecting a request must give no value.
    const Cas cas[] = {
        {"question", [] { EXPECT_EQ(msg::show(msg::Icon::Confirmation, "Sauvegarder feuille en cours ?", msg::Buttons::YesNo), msg::Answer::No); },
         [](QWidget* b) {
             for (QAbstractButton* k : static_cast<QMessageBox*>(b)->buttons())
                 if (k->text() == "&Non") k->click();
         }},
        {"texte", [] { EXPECT_FALSE(msg::askText("Renommer feuille", "Nom de voie").has_value()); },
         [](QWidget* b) { static_cast<QDialog*>(b)->reject(); }},
        {"police", [] { EXPECT_FALSE(msg::askFont(QFont("Arial")).has_value()); },
         [](QWidget* b) { static_cast<QDialog*>(b)->reject(); }},
        {"couleur", [] { EXPECT_FALSE(msg::askColor(Qt::red).has_value()); },
         [](QWidget* b) { static_cast<QDialog*>(b)->reject(); }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        Vue v;
        DialogAnswer reponse([&](QWidget* b) {
            v = regarde(b);
            c.ferme(b);
            return true;
        });
        c.ouvre();
        ASSERT_TRUE(reponse.answered());
        EXPECT_EQ(v.parent, &bureau.fenetre);
        EXPECT_TRUE(v.devant);
        EXPECT_TRUE(v.modale);
        EXPECT_TRUE(v.pour_le_programme);
        // One pixel of slack, because QRect::center() rounds to whole pixels for even sizes.
        EXPECT_LE(std::abs(v.cadre.center().x() - visible().center().x()), 1) << v.cadre.x();
        EXPECT_LE(std::abs(v.cadre.center().y() - visible().center().y()), 1) << v.cadre.y();
    }
}

TEST(WidgetService, ABoxRaisedFromADialogHasTheDialogAsParentAndKeepsAFixedPositionOnScreen) {
    ServiceFenetres service;
    Bureau bureau;
    QDialog feuilles(&bureau.fenetre);
    Vue v;
    // Runs inside feuilles.exec(). The error box is raised from here, so its own handler is nested
    // and must exist before show() blocks; the dialog is rejected last, which lets exec() return.
    DialogAnswer reponse([&](QWidget* d) {
        if (d != &feuilles) return false;
        DialogAnswer interieure([&](QWidget* b) {
            // The dialog underneath is still open and is not the box awaited, so it is declined.
            if (b == &feuilles) return false;
            v = regarde(b);
            static_cast<QDialog*>(b)->reject();
            return true;
        });
        msg::Message m;
        m.icon = msg::Icon::Error;
        m.text = "Point de coupure hors limites";
        m.position = QPoint(50, 50);
        msg::service().show(m);
        EXPECT_TRUE(interieure.answered());
        feuilles.reject();
        return true;
    });
    feuilles.exec();
    ASSERT_TRUE(reponse.answered());
    EXPECT_EQ(v.parent, &feuilles);
    EXPECT_TRUE(v.devant);
    // The position counts from the screen's origin, not the dialog's, and places the frame's
    // corner, not the contents'.
    EXPECT_EQ(v.cadre.topLeft(), QPoint(50, 50));
}

TEST(WidgetService, TextsAreShownAsTheyAreNeverAsMarkup) {
    ServiceFenetres service;
    const QString titre = "<b>Titre</b><br><font color=white>cachée</font>";
    Vue message;
    {
        // The enclosing block ends this handler before the one for the text request is made.
        DialogAnswer reponse([&](QWidget* b) { message = regarde(b); static_cast<QDialog*>(b)->reject(); return true; });
        msg::confirm(QString::fromUtf8("Restaurer ") + titre + "\r\rVoulez vous continuer?");
        ASSERT_TRUE(reponse.answered());
    }
    EXPECT_EQ(message.format, Qt::PlainText);
    // The tags come through character for character; only the carriage returns change, each
    // becoming a newline.
    EXPECT_EQ(message.texte, QString::fromUtf8("Restaurer ") + titre + "\n\nVoulez vous continuer?");
    Vue demande;
    {
        DialogAnswer reponse([&](QWidget* b) { demande = regarde(b); static_cast<QDialog*>(b)->reject(); return true; });
        msg::askText("Renommer", titre);
        ASSERT_TRUE(reponse.answered());
    }
    EXPECT_EQ(demande.texte, titre);
    EXPECT_EQ(demande.format, Qt::PlainText);
}

TEST(WidgetService, ABoxFreedWithItsWindowIsUnanswered) {
    ServiceFenetres service;
    // On the heap, because the handler deletes it while the box is open.
    auto* fenetre = new QWidget;
    fenetre->show();
    fenetre->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fenetre));
    DialogAnswer reponse([&](QWidget* b) {
        delete fenetre;
        // A box left behind would wait for ever: it is closed, and counted.
        QTimer::singleShot(0, [reste = QPointer<QWidget>(b)] {
            if (!reste) return;
            ADD_FAILURE() << "the box outlived its window";
            static_cast<QDialog*>(reste.data())->reject();
        });
        return true;
    });
    // Nobody said No: a caller that keeps data tells it apart; to every
    // other it is not a Yes.
    EXPECT_EQ(msg::show(msg::Icon::Confirmation, "Sauvegarder feuille en cours ?", msg::Buttons::YesNo),
              msg::Answer::Unanswered);
    EXPECT_TRUE(reponse.answered());
}

TEST(Messages, ABoxIsCentredOnTheVisiblePartOrKeptOnIt) {
    const QRect libre(0, 0, 1024, 728); // a panel along the bottom
    struct Cas { std::optional<QPoint> voulue; QSize cadre; QPoint attendue; };
    const Cas cas[] = {
        {std::nullopt, {300, 120}, {362, 304}},
        {QPoint(50, 50), {300, 120}, {50, 50}},
        {QPoint(900, 700), {300, 120}, {724, 608}},
        {QPoint(-20, -5), {300, 120}, {0, 0}},
        {std::nullopt, {1100, 800}, {0, 0}},
    };
    // Centred: (1024 - 300) / 2 = 362 and (728 - 120) / 2 = 304. A wanted point of 900, 700 would
    // run past the edges, so it is pulled back to 1024 - 300 = 724 and 728 - 120 = 608. A box
    // larger than the area starts at its top left corner, keeping its beginning visible.
    for (const Cas& c : cas) EXPECT_EQ(msg::position_boite(libre, c.cadre, c.voulue), c.attendue);
    // An area that does not start at zero adds its own origin: 100 + 300 = 400 and 40 + 250 = 290.
    EXPECT_EQ(msg::position_boite(QRect(100, 40, 800, 600), {200, 100}), QPoint(400, 290));
}

TEST(Regles, AModalWindowOpensInFrontOfStayOnTopWindowsAPlainOneDoesNot) {
    fenetres::installe_regles();
    Bureau bureau;
    QDialog coupe(&bureau.fenetre);
    bool devant = false;
    DialogAnswer reponse([&](QWidget* d) {
        devant = regarde(d).devant && regarde(d).pour_le_programme;
        static_cast<QDialog*>(d)->reject();
        return true;
    });
    coupe.exec();
    ASSERT_TRUE(reponse.answered());
    EXPECT_TRUE(devant);
    // Shown again, it still is.
    DialogAnswer encore([&](QWidget* d) {
        devant = regarde(d).devant && regarde(d).pour_le_programme;
        static_cast<QDialog*>(d)->reject();
        return true;
    });
    coupe.exec();
    EXPECT_TRUE(devant);

    // Not modal, so the rule must leave its flags alone.
    QWidget outil(nullptr, Qt::Window);
    outil.show();
    EXPECT_FALSE(outil.windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST(Regles, LabelsShowTheirTextAsItIs) {
    fenetres::installe_regles();
    QWidget fenetre;
    auto* titre = new QLabel("<b>D979</b>", &fenetre);
    fenetre.show();
    EXPECT_EQ(titre->textFormat(), Qt::PlainText);
    // A new text must not bring back the detection of markup.
    titre->setText("<i>autre</i>");
    EXPECT_EQ(titre->textFormat(), Qt::PlainText);
}

TEST(Fenetres, TheButtonsAWindowMayCoverAreThoseOfThePlainWindowsShown) {
    QWidget zoom;
    zoom.setGeometry(100, 100, 300, 200);
    auto* outil = new QPushButton("Zoom +", &zoom);
    outil->setGeometry(260, 10, 36, 30);
    auto* cache = new QPushButton("N", &zoom);
    cache->setGeometry(260, 50, 36, 30);
    cache->hide();
    QWidget legende;
    legende.setGeometry(100, 100, 50, 50);
    auto* propre = new QPushButton("?", &legende);
    propre->setGeometry(0, 0, 20, 20);
    zoom.show();
    legende.show();
    std::vector<QRect> boutons;
    QDialog listing;
    auto* quitter = new QPushButton("Quitter", &listing);
    quitter->setGeometry(0, 0, 60, 30);
    DialogAnswer reponse([&](QWidget* d) {
        // Asked while the modal listing is up, so that its shown button "Quitter" is a candidate
        // that must be left out.
        boutons = fenetres::boutons_montres(&legende);
        static_cast<QDialog*>(d)->reject();
        return true;
    });
    listing.exec();
    ASSERT_TRUE(reponse.answered());
    // Only "Zoom +" remains: "N" is hidden, "?" belongs to the window passed in, and "Quitter" to
    // a dialog. Overlap is not required, since the button starts 260 to the right of its window's
    // edge and the legend is 50 wide. Rectangles are in screen coordinates.
    EXPECT_EQ(boutons, std::vector<QRect>{QRect(outil->mapToGlobal(QPoint(0, 0)), outil->size())});
}
