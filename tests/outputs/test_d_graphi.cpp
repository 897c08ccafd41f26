// The "Statistiques" window on a query state set in code.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "core/u_sauvegarde.h"
#include "core/variables.h"
#include "maps/f_legend.h"
#include "maps/u_couleurs.h"
#include "maps/variables.h"
#include "outputs/d_graphi.h"
#include "outputs/u_graphi.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/w_graphique.h"

namespace {

// TColor keeps red in its low byte and blue in its third, the reverse of QRgb: 0x0000FF gives
// qRgb(255, 0, 0). qRgb sets a full alpha, so the result compares equal to pixels of the
// Format_RGB32 images used below.
QRgb rgb(TColor c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Counts exact matches only, so the blended pixels at the edge of a smoothed letter do not count.
// The zone is clipped to the image and may therefore reach outside it.
int compte(const QImage& img, const QRect& zone, QRgb couleur) {
    int n = 0;
    // QRect::bottom() and right() are the last row and column inside the rectangle, hence the
    // inclusive bounds.
    for (int y = std::max(0, zone.top()); y <= std::min(img.height() - 1, zone.bottom()); ++y)
        for (int x = std::max(0, zone.left()); x <= std::min(img.width() - 1, zone.right()); ++x)
            if (img.pixel(x, y) == couleur) ++n;
    return n;
}

// sendEvent delivers the event straight to w before returning, without looking for the widget
// under the pointer, so this also works on a window that is not shown.
void souris(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton b = Qt::LeftButton) {
    // buttons() tells what is still held once the event has happened, so a release reports none.
    const Qt::MouseButtons boutons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(b);
    QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), b, boutons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Drags the legend panel by (dx, dy) with the mouse, as a user does.
void glisse(QWidget* panneau, int dx, int dy) {
    // The press and the move differ by exactly (dx, dy). The points are local to the panel, and
    // souris converts them with mapToGlobal at each call, from where the panel stands at that
    // moment.
    souris(panneau, QEvent::MouseButtonPress, QPoint(5, 5));
    souris(panneau, QEvent::MouseMove, QPoint(5 + dx, 5 + dy));
    souris(panneau, QEvent::MouseButtonRelease, QPoint(5 + dx, 5 + dy));
}

// The query window's legend and the chart window, on characteristic 2 whose
// three classes are coloured red, green and blue.
class FenetreGraphique : public ::testing::Test {
protected:
    // The globals are set before the two windows are built, so whatever a constructor reads is
    // already in place.
    void SetUp() override {
        ::palette = kPaletteInitiale;
        table_couleurs_classes = {};
        // Column k of every row first gets palette index k + 1, so each class has a defined
        // colour. The lines below then replace the entries that the tests look at.
        for (int c = 0; c < kLignesReglages; ++c)
            for (int k = 0; k < kColonnesReglages; ++k) table_couleurs_classes.couleur[c][k] = std::uint8_t(k + 1);
        // The row is the characteristic, the column is the class counted from 0, and the value is
        // an index into palette, not a colour.
        table_couleurs_classes.couleur[2][0] = 4; // red
        table_couleurs_classes.couleur[2][1] = 2; // lime
        table_couleurs_classes.couleur[2][2] = 1; // blue
        // Row 8, column 0 colours the retained sections of a multiple query; the colour test reads
        // it back as palette[11].
        table_couleurs_classes.couleur[8][0] = 11; // purple
        annee_ouverte = "2024";
        fenetre_legende = new Tfenetre_legende;
        w = new Tdialogue_graphique;
    }
    void TearDown() override {
        // The query globals outlive the fixture, so they go back to "no query" (mode -1, totals at
        // zero) for the next test in the same process.
        delete w;
        delete fenetre_legende.data();
        fenetre_legende = nullptr;
        mode_requete = -1;
        caracteristique_requete = 0;
        totaux_classes.fill(0);
        total_general = 0;
        unite_requete = 0;
    }
    // Puts a simple query on show: the query globals, then the legend window, then the chart. The
    // totals {12.5, 0, 7.25} fill slots 0 to 2 and give a general total of 19.75. There must be no
    // more totals than totaux_classes has slots.
    void simple(std::vector<double> totaux, int unite = 1) {
        mode_requete = 0;
        caracteristique_requete = 2;
        unite_requete = unite;
        totaux_classes.fill(0);
        total_general = 0;
        for (size_t i = 0; i < totaux.size(); ++i) {
            totaux_classes[i] = totaux[i];
            total_general += totaux[i];
        }
        SourceLegende s;
        s.titre = "FISSURES";
        s.situation = "Tout (Vl Vr Bidi) (Deux sens)";
        s.voie = "D12";
        s.unite = unite;
        s.libelles = {"Bon", "Moyen", "Mauvais"};
        // The legend is filled first because source() reads the title, situation, road and lines
        // back from that window. In the other order the chart would receive the previous query's
        // texts.
        fenetre_legende->complete_legende(s);
        w->complete_Graphique(source());
    }
    // Puts a multiple query on show, with the sections not retained in slot 0 and the retained
    // ones in slot 1. unite_requete is not touched, so the unit of an earlier simple() stays in
    // force.
    void multiple(double non_retenu, double retenu) {
        mode_requete = 2;
        totaux_classes.fill(0);
        totaux_classes[0] = non_retenu;
        totaux_classes[1] = retenu;
        total_general = non_retenu + retenu;
        SourceLegende s;
        s.situation = "Tout (Vl Vr Bidi) (Deux sens)";
        s.voie = "TOUT";
        // The empty third entry yields no legend line: two totals, a heading and two conditions
        // make the 5 lines that the tests expect.
        s.resume = {"   FISSURES  Moyen", "Et FAIENCAGE Bon", ""};
        fenetre_legende->complete_legende(s);
        w->complete_Graphique(source());
    }
    // Read afresh at each call, in the coordinates of the chart window, so that positions before
    // and after a drag can be compared.
    QRect panneau() const { return w->PANEL_LEGENDE->geometry(); }
    // What the legend window shows, as the program hands it to the chart.
    static SourceGraphique source() {
        SourceGraphique s;
        s.titre = fenetre_legende->windowTitle();
        s.situation = fenetre_legende->situation();
        s.voie = fenetre_legende->voie();
        s.lignes = fenetre_legende->lignes();
        return s;
    }

    Tdialogue_graphique* w = nullptr;
};

} // namespace

// Checks the window as built, before any query fills it. The four buttons are 60 wide and touch
// each other, from 392 up to 632, the right edge of the chart.
TEST_F(FenetreGraphique, ComposantsALeurPlace) {
    EXPECT_EQ(w->windowTitle(), "Statistiques");
    EXPECT_EQ(w->size(), QSize(634, 448));
    EXPECT_EQ(w->mon_Chart->geometry(), QRect(0, 112, 632, 305));
    EXPECT_EQ(w->PANEL_LEGENDE->geometry(), QRect(368, 152, 233, 185));
    EXPECT_EQ(w->bouton_options->geometry(), QRect(392, 4, 60, 33));
    EXPECT_EQ(w->bouton_taille_legende->geometry(), QRect(452, 4, 60, 33));
    EXPECT_EQ(w->Bouton_apercu->geometry(), QRect(512, 4, 60, 33));
    EXPECT_EQ(w->bouton_quitter->geometry(), QRect(572, 4, 60, 33));
    EXPECT_EQ(w->Shape3->geometry(), QRect(0, 419, 632, 2));
    EXPECT_EQ(w->Label_annee->pos(), QPoint(528, 36));
    EXPECT_EQ(w->label_voie->pos(), QPoint(488, 81));
    EXPECT_EQ(w->Label_total->pos(), QPoint(488, 424));
    EXPECT_EQ(w->label_nom_voie->text(), "Voie:");
    EXPECT_EQ(w->Label_situation->font().pixelSize(), 21);
    EXPECT_EQ(w->Label_caracteristique->font().pixelSize(), 32);
    EXPECT_EQ(w->bouton_taille_legende->toolTip(), QString::fromUtf8("Taille légende"));
    EXPECT_EQ(w->MenuItem_Fontes->text(), "&Fontes ...");
    EXPECT_EQ(w->MenuItem_couleur_fond->text(), "&Couleur de fond ...");
    // -1 stands for no query shown yet; the first simple query turns it into 0.
    EXPECT_EQ(w->mode_precedent, -1);
}

// The date in the short format in force; "ddmmyy" is day, month, year.
TEST(FenetreGraphiqueDate, DateDuJourAuFormatCourt) {
    // With 10:45 as the time, an "mm" taken for minutes would give 094526 instead of 090326. The
    // one-digit day and month also show that the zeros are kept.
    clk::Fake horloge;
    horloge.setDate(QDateTime(QDate(2026, 3, 9), QTime(10, 45)));
    const QString ancien = format_date_courte;
    format_date_courte = "ddmmyy";
    {
        // The label is read straight after construction, so each format needs its own window,
        // built once the format is set.
        Tdialogue_graphique w;
        EXPECT_EQ(w.label_date->text(), "Date du jour : 090326");
    }
    format_date_courte = "dd/MM/yyyy";
    {
        Tdialogue_graphique w;
        EXPECT_EQ(w.label_date->text(), "Date du jour : 09/03/2026");
    }
    // The checks above are EXPECT, which do not leave the test, so the former format comes back
    // even when one of them fails.
    format_date_courte = ancien;
}

TEST_F(FenetreGraphique, RequeteSimpleTextesEtLegende) {
    simple({12.5, 0, 7.25});
    EXPECT_EQ(w->Label_caracteristique->text(), "FISSURES");
    EXPECT_EQ(w->Label_annee->text(), "2024");
    EXPECT_EQ(w->Label_situation->text(), "Tout (Vl Vr Bidi) (Deux sens)");
    EXPECT_EQ(w->label_voie->text(), "D12");
    // The number takes eight characters with three decimals, which explains the two spaces before
    // 19.750.
    EXPECT_EQ(w->Label_total->text(), "TOTAL:  19.750 Km");
    EXPECT_EQ(w->Label_total->pos(), QPoint(392, 424));
    // The second class has a total of 0 and still gets its line.
    EXPECT_EQ(w->nb_lignes_legende, 3);
    EXPECT_EQ(w->ListBox_legende->lignes()[0], fenetre_legende->ListBox_legende->item(0)->text());
    EXPECT_EQ(w->ListBox_legende->width(), 220);
    EXPECT_EQ(w->largeur_legende, 220);
    // Panel: the list's width and 3 lines of 16 + 4, left 410, centred on the chart.
    EXPECT_EQ(panneau(), QRect(410, (329 - 52) / 2 + 104, 220, 52));
    // The chart is 632 wide, and 632 - 223 = 409 ends the plot just left of the panel, which
    // starts at 410.
    EXPECT_EQ(w->mon_Chart->graphique().RightGap(), 223);
    // This is the largest class total, 12.5, and not the sum of 19.75.
    EXPECT_EQ(w->mon_Chart->graphique().adm(1), 12.5);
    EXPECT_EQ(w->mode_precedent, 0);
    // The window is not shown here, so isVisible() would be false for any child. isVisibleTo(w)
    // asks whether the list would appear along with w.
    EXPECT_FALSE(w->ListBox_legende2->isVisibleTo(w));
}

TEST_F(FenetreGraphique, TotauxEgauxEtTotauxNuls) {
    // With two equal totals the maximum must still be found. The zero totals that follow must
    // bring it down to 0 rather than leave the 42 of the previous query.
    multiple(42, 42);
    EXPECT_EQ(w->mon_Chart->graphique().adm(1), 42.0);
    simple({0, 0, 0});
    EXPECT_EQ(w->mon_Chart->graphique().adm(1), 0.0);
    EXPECT_EQ(w->Label_total->text(), "TOTAL:   0.000 Km");
    // No bar in the chart: none of the class colours shows in the plot.
    const QImage img = w->mon_Chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The legend panel is a sibling of the chart, not its child, so its coloured text is not part
    // of the grabbed picture and cannot upset the count.
    for (TColor c : {::palette[4], ::palette[2], ::palette[1]}) EXPECT_EQ(compte(img, img.rect(), rgb(c)), 0);
}

TEST_F(FenetreGraphique, DeuxRequetesSimplesGardentLaLegendeDeplacee) {
    simple({5, 3, 1});
    const QRect avant = panneau();
    glisse(w->PANEL_LEGENDE, -200, -40);
    const QRect deplace = panneau();
    EXPECT_EQ(deplace.topLeft(), avant.topLeft() + QPoint(-200, -40));
    // The second query is of the same kind as the first, so the panel must stay where the user
    // dropped it.
    simple({1, 2, 3});
    EXPECT_EQ(panneau().topLeft(), deplace.topLeft());
    // A multiple query after a simple one puts it back, left 245 and centred.
    multiple(10, 4);
    EXPECT_EQ(w->nb_lignes_legende, 5);
    EXPECT_EQ(panneau().height(), 5 * 16 + 4);
    // The height is 84, so the top is 245 / 2 = 122, plus 104, that is 226.
    EXPECT_EQ(panneau().topLeft(), QPoint(245, (329 - panneau().height()) / 2 + 104));
    EXPECT_EQ(w->mon_Chart->graphique().RightGap(), 384);
}

TEST_F(FenetreGraphique, GlisserAuDelaDesBords) {
    simple({5, 3, 1});
    glisse(w->PANEL_LEGENDE, 900, 700);
    // The panel stops 8 short of the window's right edge and 27 short of its bottom. For this 220
    // by 52 panel that is (406, 369), however far the mouse goes.
    EXPECT_EQ(panneau().topLeft(), QPoint(634 - panneau().width() - 8, 448 - panneau().height() - 27));
    glisse(w->PANEL_LEGENDE, -2000, -2000);
    EXPECT_EQ(panneau().topLeft(), QPoint(0, 0));
    // The drag flag must drop on release even when the panel was stopped at an edge.
    EXPECT_FALSE(w->deplacement_legende);
}

TEST_F(FenetreGraphique, DemiTailleEtRetour) {
    simple({5, 3, 1});
    // pointSize() returns -1 for a font sized in pixels, so the comparisons below rely on the
    // list's font being sized in points.
    const int ligne = w->ListBox_legende->font().pointSize();
    w->bouton_taille_legende->click();
    EXPECT_TRUE(w->bouton_taille_legende->isChecked());
    EXPECT_EQ(w->ListBox_legende->width(), 110);
    EXPECT_EQ(w->ListBox_legende->hauteurItem(), 8);
    // Only the lines are halved: 3 * 8 = 24, and the extra 4 stays whole, which gives 28.
    EXPECT_EQ(panneau().size(), QSize(110, 3 * 8 + 4));
    EXPECT_LT(w->ListBox_legende->font().pointSize(), ligne);
    w->bouton_taille_legende->click();
    EXPECT_EQ(w->ListBox_legende->width(), 220);
    EXPECT_EQ(w->ListBox_legende->hauteurItem(), 16);
    EXPECT_EQ(panneau().size(), QSize(220, 3 * 16 + 4));
    EXPECT_EQ(w->ListBox_legende->font().pointSize(), ligne);
    // Half size survives the next fill.
    w->bouton_taille_legende->click();
    multiple(1, 2);
    // The width is halved by integer division, so 387 becomes 193.
    EXPECT_EQ(w->ListBox_legende->width(), 387 / 2);
}

TEST_F(FenetreGraphique, ClicGaucheSurLeGraphiqueRameneLaLegende) {
    simple({5, 3, 1});
    w->show();
    w->activateWindow();
    // The event filter goes in when the window becomes active, so nothing below would mean
    // anything without a real activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    EXPECT_TRUE(w->filtre_installe());
    w->mon_Chart->raise();
    // Qt keeps sibling widgets in stacking order in children(), and raise() moves a widget to the
    // end, so a higher index means nearer the front.
    auto rang = [this](QWidget* c) { return w->children().indexOf(c); };
    // The chart must really cover the legend first, or the left click would have nothing to bring
    // back.
    ASSERT_GT(rang(w->mon_Chart), rang(w->PANEL_LEGENDE));
    // A right click does not.
    QTest::mouseClick(w->mon_Chart, Qt::RightButton, {}, QPoint(50, 50));
    EXPECT_GT(rang(w->mon_Chart), rang(w->PANEL_LEGENDE));
    QTest::mouseClick(w->mon_Chart, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_TRUE(w->mon_Chart->hasFocus());
    EXPECT_GT(rang(w->PANEL_LEGENDE), rang(w->mon_Chart));
    // Sent by hand so that the removal of the filter does not depend on the window system moving
    // the activation elsewhere.
    QEvent desactive(QEvent::WindowDeactivate);
    QApplication::sendEvent(w, &desactive);
    EXPECT_FALSE(w->filtre_installe());
    w->hide();
}

TEST_F(FenetreGraphique, LignesDeLaRequeteMultiple) {
    // Sets the unit to 1, which gives the Km in the total, and makes the next query a change from
    // simple to multiple.
    simple({1, 1, 1});
    multiple(1234.5, 17.125);
    // Both numbers end in the same column: ten spaces before 1234.500, twelve before 17.125.
    const QStringList attendu = {
        QStringLiteral("   Non retenu :          1234.500  "),
        QStringLiteral("   Retenu     :            17.125  "),
        QStringLiteral("----------------- Description -----------------"),
        QStringLiteral("   FISSURES  Moyen"),
        QStringLiteral("Et FAIENCAGE Bon"),
    };
    EXPECT_EQ(w->ListBox_legende->lignes(), attendu);
    EXPECT_EQ(w->Label_caracteristique->text(), QString::fromUtf8("Requête Multiple"));
    // 1251.625 fills the eight characters by itself, so no space follows the colon.
    EXPECT_EQ(w->Label_total->text(), "TOTAL:1251.625 Km");
    EXPECT_EQ(w->ListBox_legende->width(), 387);
}

// Each bar shows in its class colour, and the legend line of that class is
// written in the same colour (the first line of a multiple query in grey).
TEST_F(FenetreGraphique, CouleursDesBarresEtDesLignes) {
    simple({6, 3, 1.5});
    w->show();
    QImage chart = w->mon_Chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage liste = w->ListBox_legende->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const TColor couleurs[] = {::palette[4], ::palette[2], ::palette[1]};
    // These are counts of coloured pixels, not heights. As the bars share one width, the ratios
    // are the same.
    int hauteurs[3];
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        hauteurs[i] = compte(chart, chart.rect(), rgb(couleurs[i]));
        EXPECT_GT(hauteurs[i], 0);
        // Line i of the list is the strip 16 pixels high that starts at 16 * i. Each strip must
        // hold its own class colour and neither of the other two.
        EXPECT_GT(compte(liste, QRect(0, 16 * i, liste.width(), 16), rgb(couleurs[i])), 0);
        for (int j = 0; j < 3; ++j)
            if (j != i) {
                EXPECT_EQ(compte(liste, QRect(0, 16 * i, liste.width(), 16), rgb(couleurs[j])), 0);
            }
    }
    // Areas follow the totals 6 : 3 : 1.5 (bars of one width).
    EXPECT_NEAR(double(hauteurs[1]) / hauteurs[0], 0.5, 0.02);
    EXPECT_NEAR(double(hauteurs[2]) / hauteurs[0], 0.25, 0.02);

    multiple(8, 2);
    chart = w->mon_Chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
    liste = w->ListBox_legende->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The sections not retained have a silver bar but a darker grey legend line (0x80), so the two
    // are looked for separately.
    const QRgb argent = qRgb(0xC0, 0xC0, 0xC0);
    const QRgb retenu = rgb(::palette[11]);
    const int a = compte(chart, chart.rect(), argent);
    const int r = compte(chart, chart.rect(), retenu);
    EXPECT_GT(a, 0);
    EXPECT_NEAR(double(r) / a, 0.25, 0.02);
    EXPECT_GT(compte(liste, QRect(0, 0, liste.width(), 16), qRgb(0x80, 0x80, 0x80)), 0);
    EXPECT_EQ(compte(liste, QRect(0, 0, liste.width(), 16), retenu), 0);
    // The retained total, the heading and both conditions share the colour of the retained bar.
    for (int i = 1; i < 5; ++i) EXPECT_GT(compte(liste, QRect(0, 16 * i, liste.width(), 16), retenu), 0) << i;
    w->hide();
}

TEST_F(FenetreGraphique, FonteEtCouleurDUnLibelle) {
    simple({5, 3, 1});
    w->show();
    QTest::mouseClick(w->Label_situation, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(w->label_clique, w->Label_situation);
    // The menu is already open when the click returns, so the label opens it without waiting for a
    // choice; otherwise the test would block here.
    EXPECT_TRUE(w->PopupMenu_options->isVisible());
    w->PopupMenu_options->hide();

    msg::Scripted m;
    QFont choisie("Arial");
    choisie.setPixelSize(30);
    choisie.setItalic(true);
    auto meme_fonte = [](const QFont& a, const QFont& b) {
        return a.family() == b.family() && a.pixelSize() == b.pixelSize() && a.italic() == b.italic() &&
               a.bold() == b.bold();
    };
    // The answers are queued in advance: the first font request gets choisie, the second is
    // cancelled, and the colour request gets green.
    m.font(choisie).font(std::nullopt).color(QColor(0, 128, 0));
    w->MenuItem_Fontes->trigger();
    ASSERT_EQ(m.fontsAsked.size(), 1u);
    EXPECT_EQ(m.fontsAsked[0].font.pixelSize(), 21); // preset with the label's font
    EXPECT_TRUE(meme_fonte(w->Label_situation->font(), choisie));
    // A widget takes from its parent the font attributes that were not set explicitly. choisie
    // does not set its weight, so without care the label would turn bold like the window.
    EXPECT_FALSE(w->Label_situation->font().bold()); // not the window's bold
    w->MenuItem_Fontes->trigger(); // cancelled: the font stays
    EXPECT_TRUE(meme_fonte(w->Label_situation->font(), choisie));

    // Calls the handler directly to make label_date the target; the colour action works on the
    // label clicked last.
    w->LabelMouseDown(w->label_date);
    w->PopupMenu_options->hide();
    w->MenuItem_couleur_fond->trigger();
    ASSERT_EQ(m.colorsAsked.size(), 1u);
    EXPECT_EQ(m.colorsAsked[0].color, QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(w->label_date->palette().color(QPalette::Window), QColor(0, 128, 0));
    const QImage img = w->label_date->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The bottom right corner lies clear of the text, so it shows whether the background is really
    // painted and not just recorded in the palette.
    EXPECT_EQ(img.pixel(img.width() - 1, img.height() - 1), qRgb(0, 128, 0));
    w->hide();
}

TEST_F(FenetreGraphique, UniteDuTotalEnMetresCarres) {
    simple({120.5, 30, 0}, 2);
    EXPECT_EQ(w->Label_total->text(), QString::fromUtf8("TOTAL: 150.500 M²"));
    // Going back to unit 1 shows that the suffix follows each query and does not stick at M².
    simple({1, 0, 0}, 1);
    EXPECT_EQ(w->Label_total->text(), "TOTAL:   1.000 Km");
}

TEST_F(FenetreGraphique, BarreOutilsEtApercu) {
    simple({5, 3, 1});
    w->bouton_options->click();
    EXPECT_TRUE(w->mon_Chart->graphique().ToolBar());
    w->bouton_options->click();
    EXPECT_FALSE(w->mon_Chart->graphique().ToolBar());
    w->bouton_options->click();
    simple({5, 3, 2}); // same kind: the toolbar stays
    EXPECT_TRUE(w->bouton_options->isChecked());
    EXPECT_TRUE(w->mon_Chart->graphique().ToolBar());
    multiple(1, 1); // the kind changed: the button comes up
    EXPECT_FALSE(w->bouton_options->isChecked());

    // Nobody listens to the preview yet: its button is disabled when shown.
    w->show();
    EXPECT_FALSE(w->Bouton_apercu->isEnabled());
    w->hide();
    // The spy connects to the signal and so counts as a listener. The button's state is worked out
    // when the window is shown, hence the hide and second show.
    QSignalSpy apercu(w, &Tdialogue_graphique::apercu_demande);
    w->show();
    EXPECT_TRUE(w->Bouton_apercu->isEnabled());
    w->Bouton_apercu->click();
    EXPECT_EQ(apercu.count(), 1);
    w->hide();
}
