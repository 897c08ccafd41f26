// The label editor on hand-made label files: what is written back, what is
// dropped, what is refused, the font, the road choice, and the painted labels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <csignal>
#include <sys/resource.h>

#include "core/u_section.h"
#include "core/variables.h"
#include "maps/d_habill.h"
#include "maps/u_couleurs.h"
#include "maps/u_dessin.h"
#include "maps/u_requete.h"
#include "maps/u_habille_texte.h"
#include "maps/variables.h"
#include "platform/cp1252.h"
#include "platform/ini.h"
#include "platform/messages.h"
#include "support/test_support.h"

using testsupport::Scratch;

namespace {

// Corner of the map in metres. Pixels grow to the right with x and downwards as y falls, so the
// tests write points as kLimX + something and kLimY - something.
constexpr std::int32_t kLimX = 700000;
constexpr std::int32_t kLimY = 2200000;

// Builds one 266-byte record by hand: x and y on four bytes each, the angle on two, low byte
// first, then a length byte, the text and the filler. The text must not exceed 255 bytes, or the
// length byte wraps and the record grows past its size. An angle of -450 gives the bytes 3E FE.
QByteArray record(std::int32_t x, std::int32_t y, std::int16_t angle, const QByteArray& texte, unsigned char remplissage) {
    QByteArray r;
    auto i32 = [&r](std::int32_t v) {
        for (int k = 0; k < 4; ++k) r.append(static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * k)) & 0xFF));
    };
    i32(x);
    i32(y);
    r.append(static_cast<char>(angle & 0xFF));
    r.append(static_cast<char>((angle >> 8) & 0xFF));
    r.append(static_cast<char>(texte.size()));
    r.append(texte);
    while (r.size() < 266) r.append(static_cast<char>(remplissage));
    return r;
}

// Four labels: a 40-character text at 45 degrees, a short one, one far
// off the view, one with an accent; each with filler bytes of its own.
std::vector<QByteArray> enregistrements_main() {
    // At 0.2 pixel a metre the third label lies 180000 pixels off the corner. The accented letter
    // is the single byte E2, as in the file's code page, not a UTF-8 pair.
    return {
        record(kLimX + 1000, kLimY - 1000, 450, "Route departementale quarante caracteres", 0xAA),
        record(kLimX + 1500, kLimY - 500, 0, "D12", 0x55),
        record(kLimX + 900000, kLimY - 900000, 900, "Hors vue", 0x00),
        record(kLimX + 2000, kLimY - 1500, 0, "Ch\342teau", 0x20),
    };
}
QByteArray joint(const std::vector<QByteArray>& r) {
    QByteArray b;
    for (const QByteArray& x : r) b += x;
    return b;
}

// An opened year with the label file, and the editor on a bare picture
// whose view the test moves.
struct Banc {
    Scratch dir;
    QWidget surface;
    VueZoom vue;
    int redessins = 0;
    // Starts at a point that no centring in these tests asks for, so a call that never came is not
    // mistaken for one.
    QPoint centre{-1, -1};
    Tdialogue_habille_texte* d = nullptr;

    // The directory, year, divisor and limits are globals, set again by each Banc. Two of them
    // must not be in use at once, as the later one would redirect the earlier one's files.
    explicit Banc(const QByteArray& fichier, const QString& fonte = {}, double zoom = 1.0) {
        QDir(dir.path()).mkpath("2024");
        repertoire_application = dir.path() + "/";
        annee_ouverte = "2024";
        divide = 10;
        limite_x = kLimX;
        limite_y = kLimY;
        dir.write("2024/h_voie.dat", fichier);
        dir.write("2024/fichvoie.dat", "D1\r\nD2\r\n");
        // Emptied before the font key is added below; the other order would wipe the key.
        dir.write("configur.ini", QByteArray());
        if (!fonte.isEmpty()) ini::writeString(dir.file("configur.ini"), "habillage voie", "fonte", fonte);
        surface.resize(800, 600);
        surface.show();
        vue.largeur_image = 800;
        vue.hauteur_image = 600;
        vue.diviseur = 10;
        vue.limite_x = kLimX;
        vue.limite_y = kLimY;
        vue.zoom = zoom;
        // The scale stays at 0.2 pixel a metre whatever zoom is passed, so a test can vary the
        // font factor without moving the labels.
        vue.echelle = 0.2;
        vue.decalage_x = 0;
        vue.decalage_y = 0;
    }
    // The editor goes first, while the surface and the view that its callbacks use still exist;
    // members are destroyed only after this body.
    ~Banc() { delete d; }
    // The callbacks capture this, so the Banc must stay in place for as long as the editor lives.
    // The view is handed out by value at each call, which is how a later pan or zoom reaches the
    // editor.
    SupportCarteEtiquettes support() {
        SupportCarteEtiquettes s;
        s.surface = &surface;
        s.vue = [this] { return vue; };
        s.redessine = [this] { ++redessins; };
        s.centre = [this](std::int32_t gx, std::int32_t gy) { centre = QPoint(gx, gy); };
        s.cache_bulle = [] {};
        return s;
    }
    // The labels are read before the form is shown, and a refused file stops there. The editor is
    // kept in d even then, for the destructor to free. Call it once per Banc, since a second call
    // would lose the first editor.
    bool ouvre() {
        d = new Tdialogue_habille_texte(kHabillageVoie, support());
        if (!d->lit_etiquettes()) return false;
        d->FormShow();
        return true;
    }
    QByteArray fichier() const { return testsupport::readAll(dir.file("2024/h_voie.dat")); }
    // Moves the picture, then has the editor place its labels again from the new offsets; without
    // that call they would stay at their old pixels.
    void pan(int dx, int dy) {
        vue.decalage_x += dx;
        vue.decalage_y += dy;
        d->Repositionne(false);
    }
    // The scale and the zoom change by the same factor, as the first places the labels and the
    // second sizes their font. The argument true tells this apart from a plain pan.
    void zoom(double facteur) {
        vue.echelle *= facteur;
        vue.zoom *= facteur;
        d->Repositionne(true);
    }
};

// Typing, one key per character (QTest's key clicks take ASCII only).
void tape(QWidget* w, const QString& texte) {
    for (const QChar ch : texte) {
        // The key code is 0 and the character travels in the event's text, which lets accents and
        // the euro sign through. sendEvent delivers at once, so the effect is there on return.
        QKeyEvent appui(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &appui);
        QKeyEvent lache(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &lache);
    }
}

// The global position is worked out from where the widget is at that moment, so the same local
// point gives another global one once the widget has moved.
void souris(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButton bouton, Qt::MouseButtons boutons) {
    QMouseEvent e(type, QPointF(local), QPointF(w->mapToGlobal(local)), bouton, boutons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
void clic(QWidget* w) {
    const QPoint c = w->rect().center();
    souris(w, QEvent::MouseButtonPress, c, Qt::LeftButton, Qt::LeftButton);
    // On a release the button is named as the cause but is no longer among those held down.
    souris(w, QEvent::MouseButtonRelease, c, Qt::LeftButton, Qt::NoButton);
}
void glisse(QWidget* w, QPoint d) {
    const QPoint c = w->rect().center();
    souris(w, QEvent::MouseButtonPress, c, Qt::LeftButton, Qt::LeftButton);
    // A move has no button of its own; the left one appears only among the buttons held, which is
    // what makes it a drag.
    souris(w, QEvent::MouseMove, c + d, Qt::NoButton, Qt::LeftButton);
    // The control has moved under the mouse: the release is where it now is.
    souris(w, QEvent::MouseButtonRelease, c, Qt::LeftButton, Qt::NoButton);
}

} // namespace

// Choosing labels, panning and zooming are not edits. The records must come back whole, with their
// filler bytes and the part of the long text that the edit box does not show.
TEST(EditeurEtiquettes, RienTouche_FichierReluOctetParOctet) {
    const QByteArray origine = joint(enregistrements_main());
    Banc b(origine);
    ASSERT_TRUE(b.ouvre());
    ASSERT_EQ(b.d->nombre_labels(), 4);
    EXPECT_EQ(b.d->Edit_n_label->text(), "4/1400");
    EXPECT_FALSE(b.d->label(3)->isVisible()); // off the view, still held
    // Choosing each visible label in turn also makes the editor leave the previous one, which must
    // not write anything into it.
    for (int i = 1; i <= 4; ++i)
        if (b.d->label(i)->isVisible()) clic(b.d->label(i));
    // The click shows the 40-character text cut to 25 and its angle.
    clic(b.d->label(1));
    EXPECT_EQ(b.d->Edit_texte->text(), "Route departementale quar");
    EXPECT_EQ(b.d->ComboBox_orientatio->currentText(), "450");
    b.pan(37, -11);
    b.zoom(0.5);
    // The scale is now 0.2 * 0.5 * 0.25 = 0.025, or 40 metres a pixel. Coordinates worked back
    // from pixels would be rounded here, and the file would differ.
    b.zoom(0.25);
    // Collects the messages from here on, so the empty list below means that saving said nothing.
    msg::Scripted s;
    ASSERT_TRUE(b.d->enregistre());
    EXPECT_EQ(b.fichier(), origine);
    EXPECT_TRUE(s.shown.empty());
}

TEST(EditeurEtiquettes, TextesVidesBlancsEtDetruitsDisparaissent) {
    const auto recs = enregistrements_main();
    struct Cas {
        const char* nom;
        std::function<void(Banc&)> action;
    };
    const std::vector<Cas> cas = {
        {"texte efface", [](Banc& b) {
             clic(b.d->label(2));
             b.d->Edit_texte->selectAll();
             QTest::keyClick(b.d->Edit_texte, Qt::Key_Delete);
         }},
        {"un seul blanc", [](Banc& b) {
             // A lone blank counts as no text at all, though a blank after other characters is
             // kept.
             clic(b.d->label(2));
             b.d->Edit_texte->selectAll();
             QTest::keyClicks(b.d->Edit_texte, " ");
         }},
        {"Détruit texte", [](Banc& b) {
             clic(b.d->label(2));
             b.d->bouton_efface->click();
         }},
        {"Détruit texte puis déplacement de la vue", [](Banc& b) {
             clic(b.d->label(2));
             b.d->bouton_efface->click();
             // Placing the labels again works out which ones are visible, and must not bring a
             // deleted one back.
             b.pan(-20, 15);
             EXPECT_FALSE(b.d->label(2)->isVisible());
         }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Banc b(joint(recs));
        ASSERT_TRUE(b.ouvre());
        c.action(b);
        msg::Scripted s;
        ASSERT_TRUE(b.d->enregistre());
        // Only the second record goes. The third is hidden too, being off the view, but stays in
        // the file: being hidden is not what drops a label.
        EXPECT_EQ(b.fichier(), recs[0] + recs[2] + recs[3]);
    }
}

TEST(EditeurEtiquettes, LeGlisserNeChangeQueXEtY) {
    const auto recs = enregistrements_main();
    Banc b(joint(recs));
    ASSERT_TRUE(b.ouvre());
    un_label* l = b.d->label(2);
    const QPoint avant = l->pos();
    glisse(l, QPoint(30, 20));
    // The control follows the mouse by exactly the drag, whatever its own size and margins.
    EXPECT_EQ(l->pos(), avant + QPoint(30, 20));
    msg::Scripted s;
    ASSERT_TRUE(b.d->enregistre());
    // Origin pixel (300, 100) moved to (330, 120) at 0.2 pixel a metre.
    QByteArray attendu = recs[1];
    // The first ten bytes are x, y and the angle. The angle was 0 and still is, so only the
    // position differs: 30 / 0.2 = 150 metres right and 20 / 0.2 = 100 metres down. The length,
    // the text and the 0x55 filler stay as they were.
    attendu.replace(0, 10, record(kLimX + 1650, kLimY - 600, 0, "", 0).left(10));
    EXPECT_EQ(b.fichier(), recs[0] + attendu + recs[2] + recs[3]);
    // The map centres on the dropped label at its next redraw.
    EXPECT_EQ(b.centre, QPoint(1650 / 10, 600 / 10));
}

TEST(EditeurEtiquettes, NouveauTexteAjouteUnEnregistrement) {
    const auto recs = enregistrements_main();
    Banc b(joint(recs));
    // The offsets are set before opening and are not zero, so the new label's position has to take
    // them into account.
    b.vue.decalage_x = 50;
    b.vue.decalage_y = -40;
    ASSERT_TRUE(b.ouvre());
    b.d->bouton_nouveau->click();
    EXPECT_EQ(b.d->Edit_n_label->text(), "5/1400");
    EXPECT_TRUE(b.d->Panel_texte->isVisibleTo(b.d));
    tape(b.d->Edit_texte, QString::fromUtf8("Rue é"));
    b.d->ComboBox_orientatio->setCurrentIndex(2);
    // Setting the index in code does not emit activated, which Qt keeps for a choice by the user,
    // so the signal is sent by hand. Entry 2 of the list stands for the angle 100.
    emit b.d->ComboBox_orientatio->activated(2);
    msg::Scripted s;
    ASSERT_TRUE(b.d->enregistre());
    // Pixel (250, 10): x = (250 - 50) / 0.2, y = (-40 - 10) / 0.2.
    Thabillage h;
    h.x = kLimX + 1000;
    h.y = kLimY - 250;
    h.angle = 100;
    // The typed accent is stored as the one byte E9.
    h.texte.assign("Rue \351");
    const auto o = h.bytes();
    // The new record comes after the four old ones, which keep their bytes.
    EXPECT_EQ(b.fichier(), joint(recs) + QByteArray(reinterpret_cast<const char*>(o.data()), 266));
}

// The bar with a label chosen fits a screen 1024 pixels wide, its quit
// button and counter on it, and the map under it does not move. Escape,
// from the bar or from the map, leaves the label; a new label left empty
// goes and the file is written back as it was.
TEST(EditeurEtiquettes, LaBarreTientEn1024EtEchapQuitteLeLabel) {
    const QByteArray origine = joint(enregistrements_main());
    Banc b(origine);
    ASSERT_TRUE(b.ouvre());
    // Taken before a label is chosen: the panel that then appears must fit into this height.
    const int hauteur = b.d->height();
    clic(b.d->label(2));
    ASSERT_TRUE(b.d->Panel_texte->isVisibleTo(b.d));
    EXPECT_LE(b.d->minimumSizeHint().width(), 1024);
    b.d->setGeometry(0, 0, 1024, hauteur);
    // Applies the layout now; otherwise the positions read below could still be those from before
    // the resize.
    b.d->layout()->activate();
    EXPECT_EQ(b.d->height(), hauteur);
    for (QWidget* w : {static_cast<QWidget*>(b.d->bouton_quitter), static_cast<QWidget*>(b.d->Edit_n_label),
                       static_cast<QWidget*>(b.d->bouton_efface), static_cast<QWidget*>(b.d->Edit_texte)}) {
        // The widgets may sit inside a panel, so their corner is mapped to the bar's own
        // coordinates before the comparison.
        const QRect r(w->mapTo(b.d, QPoint(0, 0)), w->size());
        EXPECT_TRUE(QRect(0, 0, 1024, hauteur).contains(r)) << w->objectName().toStdString();
        // Fitting on the bar is not enough: a widget squeezed below its minimum width would be
        // inside the frame but cut off.
        EXPECT_GE(w->width(), w->minimumSizeHint().width()) << w->objectName().toStdString();
    }

    // Escape is tried with each of the two windows active, since the focus, and so the widget that
    // gets the key, differs.
    struct Cas {
        const char* nom;
        QWidget* fenetre;
    } cas[] = {{"bar", b.d}, {"map", &b.surface}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        clic(b.d->label(2));
        ASSERT_TRUE(b.d->Panel_texte->isVisibleTo(b.d));
        c.fenetre->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(c.fenetre));
        // The key goes to the widget that has the focus, as a real one would, and to the window
        // itself when none has it. This needs the window to be active first, hence the wait above.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : c.fenetre, Qt::Key_Escape);
        EXPECT_FALSE(b.d->Panel_texte->isVisibleTo(b.d));
        EXPECT_EQ(b.d->label_courant(), 0);
        EXPECT_TRUE(b.d->label(2)->isVisible()); // a label read from the file stays
        // Typing now changes no label.
        tape(b.d->Edit_texte, "x");
        // Labels are numbered from 1 and this list from 0, so [1] is label 2.
        EXPECT_EQ(b.d->etiquettes()[1].texte, "D12");

        b.d->bouton_nouveau->click();
        // The new label takes the last number. That number is used again after Escape, so a
        // dropped label is hidden but its control remains.
        const int nouvelle = b.d->nombre_labels();
        ASSERT_TRUE(b.d->label(nouvelle)->isVisible());
        c.fenetre->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(c.fenetre));
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : c.fenetre, Qt::Key_Escape);
        EXPECT_FALSE(b.d->Panel_texte->isVisibleTo(b.d));
        EXPECT_FALSE(b.d->label(nouvelle)->isVisible());
    }
    msg::Scripted s;
    ASSERT_TRUE(b.d->enregistre());
    EXPECT_EQ(b.fichier(), origine);
}

// Keys typed after a label was chosen go to its text: Tab never carries
// them onto a button or a list of the bar, so a Space cannot delete the
// label, add one, open a box or pick a road, an angle or a coefficient.
TEST(EditeurEtiquettes, AuClavierSeulLeTexteRecoitLesTouches) {
    const QByteArray origine = joint(enregistrements_main());
    Banc b(origine);
    ASSERT_TRUE(b.ouvre());
    clic(b.d->label(2));
    b.d->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(b.d));
    // Choosing a label gives its text the focus once the bar is active; the keys sent below rely
    // on it.
    ASSERT_EQ(QApplication::focusWidget(), b.d->Edit_texte);
    msg::Scripted s;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // If Tab had moved the focus to a button, this Space would press it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(b.d->label(2)->isVisible());
    EXPECT_TRUE(b.d->Panel_texte->isVisibleTo(b.d));
    EXPECT_EQ(b.d->Edit_n_label->text(), "4/1400");
    EXPECT_TRUE(s.shown.empty()) << s.texts().join("|").toStdString();

    // The whole chain, both ways: the focus stays on the text.
    for (const Qt::Key touche : {Qt::Key_Tab, Qt::Key_Backtab}) {
        // Twelve presses in each direction, with the focus read again before each one, so a stop
        // anywhere along the chain would show.
        for (int n = 1; n <= 12; ++n) {
            QTest::keyClick(QApplication::focusWidget(), touche);
            EXPECT_EQ(QApplication::focusWidget(), b.d->Edit_texte)
                << n << " " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "-");
        }
    }
    // No key, with or without a label chosen, reaches a button or a list.
    for (QWidget* w : b.d->findChildren<QWidget*>()) {
        // Skips the text itself and whatever Tab cannot reach. A button, list or edit box that
        // gets past this line would take keys meant for the label.
        if (w == b.d->Edit_texte || !(w->focusPolicy() & Qt::TabFocus)) continue;
        if (qobject_cast<QPushButton*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w))
            ADD_FAILURE() << w->objectName().toStdString() << " takes the focus by Tab";
    }
    // Choosing a road redraws the map, so a count of 0 shows that no key reached the road list.
    EXPECT_EQ(b.redessins, 0);
    ASSERT_TRUE(b.d->enregistre());
    // The Space typed went into the text, nowhere else.
    QByteArray attendu = enregistrements_main()[1];
    // The length byte goes from 3 to 4 and the blank takes the place of the first filler byte, so
    // the record stays at 266 bytes. The literal is in two pieces because \x04 followed directly
    // by D12 would be read as one longer hexadecimal escape.
    attendu.replace(10, 5, QByteArray("\x04" "D12 ", 5));
    const auto recs = enregistrements_main();
    EXPECT_EQ(b.fichier(), recs[0] + attendu + recs[2] + recs[3]);
}

// The counter tells the labels on the map: a new label dropped by Escape
// and a label deleted leave it, and free their room under the limit.
TEST(EditeurEtiquettes, LeCompteurSuitLesLabels) {
    // The count runs 4, 5 with the new label, 4 once it is left empty, 3 after the deletion, and 4
    // again with the new label that has a text.
    Banc b(joint(enregistrements_main()));
    ASSERT_TRUE(b.ouvre());
    b.d->bouton_nouveau->click();
    EXPECT_EQ(b.d->Edit_n_label->text(), "5/1400");
    b.d->quitte_choix();
    EXPECT_EQ(b.d->Edit_n_label->text(), "4/1400");
    clic(b.d->label(2));
    b.d->bouton_efface->click();
    EXPECT_EQ(b.d->Edit_n_label->text(), "3/1400");
    b.d->bouton_nouveau->click();
    tape(b.d->Edit_texte, "N");
    b.d->quitte_choix(); // a new label with a text stays
    EXPECT_EQ(b.d->Edit_n_label->text(), "4/1400");
}

TEST(EditeurEtiquettes, AfficherUnLabelNeLeChangePas) {
    // Showing a label whose angle is not in the list, then another label,
    // writes nothing new: only the user's choice and typing count.
    auto recs = enregistrements_main();
    recs[1] = record(kLimX + 1500, kLimY - 500, -450, "D12", 0x55);
    Banc b(joint(recs));
    ASSERT_TRUE(b.ouvre());
    clic(b.d->label(2));
    // The list has no entry for -450 and shows 0 in its place. That 0 is for display only and must
    // not replace the angle when the label is left.
    EXPECT_EQ(b.d->ComboBox_orientatio->currentText(), "0");
    clic(b.d->label(4));
    clic(b.d->label(2));
    msg::Scripted s;
    ASSERT_TRUE(b.d->enregistre());
    EXPECT_EQ(b.fichier(), joint(recs));
}

TEST(EditeurEtiquettes, LeTexteRefuseLesCaracteresHorsPageDeCode) {
    Banc b(joint(enregistrements_main()));
    ASSERT_TRUE(b.ouvre());
    clic(b.d->label(2));
    b.d->Edit_texte->clear();
    tape(b.d->Edit_texte, QString::fromUtf8("A日€B"));
    // The euro sign belongs to Windows-1252 and stays; the Japanese character does not, and is
    // dropped without stopping the ones typed after it.
    EXPECT_EQ(b.d->Edit_texte->text(), QString::fromUtf8("A€B"));
    // Forty more characters on top of the three already there: the text stops at its limit and the
    // rest is ignored.
    QTest::keyClicks(b.d->Edit_texte, QString(40, u'x'));
    EXPECT_EQ(b.d->Edit_texte->text().size(), kLongueurTexteEtiquette);
}

// The limit applies to opening and to adding. A file with one label too many is refused whole, not
// cut to 1400, so that a later save cannot lose the extra one.
TEST(EditeurEtiquettes, Limite1400) {
    std::vector<QByteArray> recs;
    for (int i = 0; i < 1401; ++i) recs.push_back(record(kLimX + i, kLimY - i, 0, "T" + QByteArray::number(i), 0x11));
    {
        const QByteArray origine = joint(recs);
        Banc b(origine);
        msg::Scripted s;
        EXPECT_FALSE(b.ouvre());
        // One message only, and it must name both the file and the count found.
        ASSERT_EQ(s.shown.size(), 1u);
        EXPECT_TRUE(s.shown[0].text.contains("h_voie.dat")) << s.shown[0].text.toStdString();
        EXPECT_TRUE(s.shown[0].text.contains("1401")) << s.shown[0].text.toStdString();
        EXPECT_EQ(b.fichier(), origine);
    }
    {
        recs.pop_back();
        const QByteArray origine = joint(recs);
        Banc b(origine);
        ASSERT_TRUE(b.ouvre());
        EXPECT_EQ(b.d->Edit_n_label->text(), "1400/1400");
        msg::Scripted s;
        b.d->bouton_nouveau->click();
        EXPECT_TRUE(s.saw(QString::fromUtf8("Limité à 1400 etiquettes")));
        EXPECT_EQ(b.d->nombre_labels(), 1400);
        ASSERT_TRUE(b.d->enregistre());
        EXPECT_EQ(b.fichier(), origine);
        // A label deleted makes room for a new one; the file still holds 1400.
        s.shown.clear();
        clic(b.d->label(1));
        b.d->bouton_efface->click();
        EXPECT_EQ(b.d->Edit_n_label->text(), "1399/1400");
        b.d->bouton_nouveau->click();
        EXPECT_TRUE(s.shown.empty()) << s.texts().join("|").toStdString();
        EXPECT_EQ(b.d->Edit_n_label->text(), "1400/1400");
        tape(b.d->Edit_texte, "Nouveau");
        // With the label just typed there are 1400 again, so this click is refused and adds
        // nothing.
        b.d->bouton_nouveau->click();
        EXPECT_TRUE(s.saw(QString::fromUtf8("Limité à 1400 etiquettes")));
        ASSERT_TRUE(b.d->enregistre());
        // 1399 labels read from the file and the new one; the deleted label takes no room.
        EXPECT_EQ(b.fichier().size(), 1400 * 266);
    }
}

TEST(EditeurEtiquettes, UnFichierTronqueEstRefuse) {
    // Four records and 100 bytes make 1164 bytes, which is not a multiple of 266.
    const QByteArray origine = joint(enregistrements_main()) + QByteArray(100, 'x');
    Banc b(origine);
    msg::Scripted s;
    EXPECT_FALSE(b.ouvre());
    EXPECT_TRUE(s.saw("h_voie.dat"));
    EXPECT_EQ(b.fichier(), origine);
}

TEST(EditeurEtiquettes, UneEcritureRateeGardeLAncienFichierEtLaBarre) {
    const QByteArray origine = joint(enregistrements_main());
    Banc b(origine);
    ASSERT_TRUE(b.ouvre());
    clic(b.d->label(2));
    b.d->bouton_efface->click();
    // A file-size limit makes the write fail for root too.
    rlimit ancienne{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &ancienne), 0);
    // Going over the limit raises SIGXFSZ, which ends the process by default. Once it is ignored,
    // the write returns an error that the editor can report.
    const auto ancien_signal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit petite = ancienne;
    // The three labels left need 798 bytes, well over 300. Only the soft limit is lowered, so it
    // can be raised again without privileges.
    petite.rlim_cur = 300;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &petite), 0);
    msg::Scripted s;
    // Queued before the quit handler runs, as its question is answered from this script.
    s.answer(msg::Answer::Yes);
    b.d->show();
    b.d->bouton_quitterClick();
    // The limit covers every file that the process writes, so it is lifted, and the signal
    // restored, before the checks.
    setrlimit(RLIMIT_FSIZE, &ancienne);
    std::signal(SIGXFSZ, ancien_signal);
    EXPECT_EQ(b.fichier(), origine);
    EXPECT_TRUE(s.saw(QString::fromUtf8("a échoué"))) << s.texts().join("|").toStdString();
    EXPECT_TRUE(b.d->isVisible());
    // Unlike the counter on the bar, this number still includes the deleted label: a failed save
    // leaves the editor as it was.
    EXPECT_EQ(b.d->nombre_labels(), 4);
    ASSERT_NE(b.d->label(1), nullptr);
}

TEST(EditeurEtiquettes, UneEcritureRateeDesReglagesEstDite) {
    // One label (266 bytes) fits under the limit; the settings file does not.
    const QByteArray origine = enregistrements_main()[1];
    Banc b(origine);
    QByteArray reglages = "[commentaire]\r\n";
    while (reglages.size() < 3000) reglages += "; ligne de remplissage des reglages\r\n";
    // Replaces the empty settings file written by the constructor, before the editor opens.
    b.dir.write("configur.ini", reglages);
    ASSERT_TRUE(b.ouvre());
    rlimit ancienne{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &ancienne), 0);
    const auto ancien_signal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit petite = ancienne;
    // 1000 lies between the 266 bytes of the label file and the 3000 or more of the settings, so
    // the first write succeeds and the second fails.
    petite.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &petite), 0);
    msg::Scripted s;
    s.answer(msg::Answer::Yes);
    b.d->bouton_quitterClick();
    setrlimit(RLIMIT_FSIZE, &ancienne);
    std::signal(SIGXFSZ, ancien_signal);
    EXPECT_TRUE(s.saw("configur.ini")) << s.texts().join("|").toStdString();
    EXPECT_EQ(testsupport::readAll(b.dir.file("configur.ini")), reglages);
    // Labels saved but settings lost still counts as a failure: the bar stays open, and the old
    // settings file is whole.
    EXPECT_TRUE(b.d->isVisible());
    EXPECT_EQ(b.fichier(), origine);
}

TEST(EditeurEtiquettes, ProgressionDeLaSauvegarde) {
    // One text for every ten labels and a last one at the end: 10 / 35 gives 29%, 20 / 35 gives
    // 57%, 30 / 35 gives 86%. With 20 labels the second ten already reach 100%, so it comes twice;
    // with 9 there is only the last.
    EXPECT_EQ(textes_progression(35), QStringList({"29%", "57%", "86%", "100%"}));
    EXPECT_EQ(textes_progression(9), QStringList({"100%"}));
    EXPECT_EQ(textes_progression(20), QStringList({"50%", "100%", "100%"}));
    // The counter of the bar while 35 labels are saved.
    std::vector<QByteArray> recs;
    for (int i = 0; i < 35; ++i) recs.push_back(record(kLimX + 10 * i, kLimY - 10 * i, 0, "L" + QByteArray::number(i), 0));
    Banc b(joint(recs));
    ASSERT_TRUE(b.ouvre());
    EXPECT_EQ(b.d->Edit_n_label->text(), "35/1400");
    QStringList montres;
    // Connected after the opening, so the initial 35/1400 is not recorded. textChanged fires only
    // when the text differs from the one before.
    QObject::connect(b.d->Edit_n_label, &QLineEdit::textChanged, [&](const QString& t) { montres << t; });
    msg::Scripted s;
    ASSERT_TRUE(b.d->enregistre());
    EXPECT_EQ(montres, QStringList({"29%", "57%", "86%", "100%"}));
}

TEST(EditeurEtiquettes, FonteMultiplieeParLeZoomEtEnregistreeALUn) {
    Banc b(joint(enregistrements_main()), "Arial,12,1,0,0,0,255", 4.0);
    ASSERT_TRUE(b.ouvre());
    // The stored height 12 is shown as 12 * 4 = 48. Saving must divide by the zoom again, or the
    // font would grow each time the editor is used.
    EXPECT_EQ(b.d->fonte().hauteur, 48);
    msg::Scripted s;
    ASSERT_TRUE(b.d->enregistre());
    EXPECT_EQ(ini::readString(b.dir.file("configur.ini"), "habillage voie", "fonte", ""), "Arial,12,1,0,0,0,255");
    EXPECT_EQ(ini::readString(b.dir.file("configur.ini"), "habillage voie", "coeff_fonte", ""), "1.0");
}

TEST(EditeurEtiquettes, FonteEtCouleurDuDialogue) {
    Banc b(joint(enregistrements_main()), "Arial,-10,0,0,0,0,0", 2.0);
    ASSERT_TRUE(b.ouvre());
    msg::Scripted s;
    QFont f("Liberation Serif");
    f.setPixelSize(30);
    f.setItalic(true);
    // The answers for the font and colour choices are queued before the button's handler asks for
    // them.
    s.font(f).color(QColor(0x12, 0x34, 0x56));
    b.d->bouton_fonteClick();
    // A size in pixels becomes a negative height. At zoom 2 it is stored as -30 / 2 = -15.
    EXPECT_EQ(b.d->fonte().hauteur, -30);
    // Red sits in the low byte, so (12, 34, 56) in hexadecimal reads 563412, which is 5649426 in
    // the settings file.
    EXPECT_EQ(b.d->fonte().couleur, 0x563412u);
    ASSERT_TRUE(b.d->enregistre());
    EXPECT_EQ(ini::readString(b.dir.file("configur.ini"), "habillage voie", "fonte", ""),
              "Liberation Serif,-15,0,1,0,0,5649426");
}

TEST(EditeurEtiquettes, LeChoixDUneVoieColoreSesSections) {
    Banc b(joint(enregistrements_main()));
    // D1 with situations 1, 2, 3, 4, 0, and D2 with situation 1.
    QByteArray out;
    // This list is global, so whatever an earlier test left in it is dropped first.
    liste_noeuds_sections.clear();
    const std::vector<std::pair<const char*, char>> recs = {{"D1", '1'}, {"D1", '2'}, {"D1", '3'}, {"D1", '4'},
                                                            {"D1", '0'}, {"D2", '1'}};
    int i = 0;
    for (const auto& [voie, situation] : recs) {
        Tsection s = Tsection::nouvelle();
        s.voie.assign(voie);
        s.longueur = 0.1;
        s.largeur = 6;
        s.set_code(1, situation);
        const auto o = s.bytes();
        out.append(reinterpret_cast<const char*>(o.data()), o.size());
        Tnoeud_section n;
        // Each node points to its section by the record's rank in the file, so the two must be
        // built in the same order.
        n.numero_enregistrement = i++;
        // A colour found in none of the expected results, so a node that is not recoloured shows.
        n.couleur = 5;
        liste_noeuds_sections.push_back(n);
    }
    b.dir.write("2024/sections.dat", out);
    palette = kPaletteInitiale;
    palette_sauvee = kPaletteInitiale;
    // Gives the chosen road's situations 1 and 2 a colour of their own, 21, which the expected
    // list looks for.
    table_couleurs_classes.couleur[8][0] = 21;
    ASSERT_TRUE(b.ouvre());
    const int index = b.d->ComboBox_voies->findText("D1");
    ASSERT_GE(index, 0);
    emit b.d->ComboBox_voies->activated(index);
    EXPECT_EQ(mode_requete, 2);
    EXPECT_EQ(selection_moteur(selection_multiple)[0], 0);
    EXPECT_EQ(selection_moteur(selection_multiple)[1], 1);
    EXPECT_EQ(selection_multiple[2], kFinSelection);
    // For D1, situations 1 and 2 give 21, situations 3 and 4 give 14, and 0 gives 13. D2 has
    // situation 1 as well but is not the chosen road, so it gets 13.
    const std::vector<int> attendues = {21, 21, 14, 14, 13, 13};
    for (std::size_t k = 0; k < attendues.size(); ++k)
        EXPECT_EQ(liste_noeuds_sections[k].couleur, attendues[k]) << k;
    EXPECT_EQ(b.redessins, 1);
    // The query mode, the selections and the node list outlive the Banc, so they are emptied for
    // the tests that follow.
    mode_requete = -1;
    selection_multiple.fill(kFinSelection);
    voies_selectionnees.clear();
    liste_noeuds_sections.clear();
}

// ---- geometry and painting ----

TEST(GeometrieEtiquette, ControleAutourDuTexteTourne) {
    struct Cas {
        std::int32_t angle;
        GeometrieEtiquette attendu;
    };
    // Text 100 x 20: a margin of 20 on each side of the turned text.
    for (const Cas& c : {Cas{0, {140, 40, 20, 20}}, Cas{900, {40, 140, 20, 120}}, Cas{1800, {140, 40, 120, 20}},
                         Cas{2700, {40, 140, 20, 20}}}) {
        SCOPED_TRACE(c.angle);
        EXPECT_EQ(dimensionne(100, 20, c.angle), c.attendu);
    }
    // An angle far out of the offered range keeps the control whole.
    const GeometrieEtiquette g = dimensionne(100, 20, 32767);
    EXPECT_EQ(g.largeur, 40);
    EXPECT_EQ(g.hauteur, 40);
}

TEST(GeometrieEtiquette, PixelEtRetour) {
    VueZoom v;
    v.limite_x = kLimX;
    v.limite_y = kLimY;
    v.echelle = 0.3;
    v.decalage_x = -17;
    v.decalage_y = 23;
    v.largeur_image = 800;
    v.hauteur_image = 600;
    const GeometrieEtiquette g = dimensionne(50, 10, 0);
    for (const QPoint m : {QPoint(kLimX + 1000, kLimY - 1000), QPoint(kLimX, kLimY), QPoint(kLimX + 2000, kLimY - 1800)}) {
        const QPoint p = pixel_etiquette(m.x(), m.y(), v);
        // The control's top left corner is the label's pixel less the origin, and the way back
        // takes that corner. At 0.3 pixel a metre, 1000 metres right gives 300 - 17 = 283, and
        // (283 + 17) / 0.3 gives 1000 again.
        const QPoint retour = point_monde_etiquette(p.x() - g.x_origine, p.y() - g.y_origine, g, v);
        // Back from a whole pixel: within half a pixel of metres.
        EXPECT_LE(std::abs(retour.x() - m.x()), 2);
        EXPECT_LE(std::abs(retour.y() - m.y()), 2);
    }
    EXPECT_TRUE(etiquette_dans_vue(QPoint(0, 0), v));
    // The far edges count as inside, although the last pixel of the picture is at 799, 599.
    EXPECT_TRUE(etiquette_dans_vue(QPoint(800, 600), v));
    EXPECT_FALSE(etiquette_dans_vue(QPoint(801, 10), v));
    EXPECT_FALSE(etiquette_dans_vue(QPoint(10, -1), v));
    // A point far beyond 32 bits of pixels saturates instead of wrapping.
    v.echelle = 1e6;
    // About 2.1e15 pixels before the bound.
    EXPECT_EQ(pixel_etiquette(INT32_MAX, kLimY, v).x(), INT32_MAX);
}

TEST(GeometrieEtiquette, PeintureA0EtA900) {
    for (const std::int32_t angle : {0, 900}) {
        SCOPED_TRACE(angle);
        PoliceCanevas pc;
        pc.hauteur = -20;
        const QFont f = qfont_windows(pc);
        const QString texte = "HHHHHHHH";
        const QFontMetrics m(f);
        // Sized from the metrics of the font really in use, so the test does not depend on which
        // fonts are installed.
        const GeometrieEtiquette g = dimensionne(m.horizontalAdvance(texte), m.height(), angle);
        if (angle == 900) {
            EXPECT_GT(g.hauteur, 2 * g.largeur);
        } else {
            EXPECT_GT(g.largeur, 2 * g.hauteur);
        }
        QImage img(g.largeur, g.hauteur, QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            // The painter lives in its own block so that it has finished with the image before the
            // pixels are read.
            QPainter p(&img);
            peint_etiquette(p, g, angle, texte, f, 0x0000FF); // red
        }
        // The red text's box has its middle at the control's centre.
        int x0 = img.width(), x1 = -1, y0 = img.height(), y1 = -1;
        // Only pure red counts; the blended pixels at the edges of the letters are left out. The
        // bounds start inverted, so x1 stays at -1 if nothing was painted, which the assertion
        // after the loop catches.
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixel(x, y) == qRgb(255, 0, 0)) {
                    x0 = std::min(x0, x); x1 = std::max(x1, x);
                    y0 = std::min(y0, y); y1 = std::max(y1, y);
                }
        ASSERT_GE(x1, 0);
        // The glyph box of capitals sits a little off the cell's middle.
        EXPECT_NEAR((x0 + x1) / 2.0, g.largeur / 2.0, m.height() / 2.0);
        EXPECT_NEAR((y0 + y1) / 2.0, g.hauteur / 2.0, m.height() / 2.0);
        if (angle == 900) {
            // The row of letters now runs along the height, so the text itself was turned and not
            // only the control.
            EXPECT_GT(y1 - y0, 3 * (x1 - x0));
        }
        // A dotted black frame: black and white alternate along the top edge.
        int noirs = 0, blancs = 0;
        // Everything that is not pure black goes into blancs, so the two counts add up to the
        // width.
        for (int x = 0; x < img.width(); ++x) (img.pixel(x, 0) == qRgb(0, 0, 0) ? noirs : blancs)++;
        EXPECT_GT(noirs, img.width() / 4);
        EXPECT_GT(blancs, img.width() / 4);
        // The dots alternate, so one of two neighbouring pixels must be black. Reading the last
        // column shows that the frame's right side falls inside the control.
        EXPECT_EQ(img.pixel(img.width() - 1, img.height() / 2) == qRgb(0, 0, 0) ||
                      img.pixel(img.width() - 1, img.height() / 2 + 1) == qRgb(0, 0, 0),
                  true);
    }
}
