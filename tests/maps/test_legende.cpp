// Legend texts, layout and line colours; the class list and summary of the
// multiple dialog; the dialogs' own rules.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "core/u_libelles.h"
#include "maps/d_multip.h"
#include "maps/d_simple.h"
#include "maps/f_legend.h"
#include "maps/u_couleurs.h"
#include "maps/u_legende.h"
#include "maps/u_selection.h"
#include "maps/variables.h"
#include "platform/messages.h"
#include "support/test_support.h"

// The label is cut or padded to 18 characters, then the total follows right-aligned in 8 with
// three decimals: 1234.5678 fills them as "1234.568" and so touches the cut label. A zero total is
// a bare 0 in 4 characters.
TEST(Legende, LineTexts) {
    struct Cas { const char* libelle; double total; const char* attendu; };
    for (const Cas& c : {Cas{"Bon", 0, "Bon                  0"},
                         Cas{"Bon", 12.5, "Bon                 12.500"},
                         Cas{"Un libelle bien trop long", 1234.5678, "Un libelle bien tr1234.568"},
                         Cas{"", 0.0005, "                     0.001"}})
        EXPECT_EQ(ligne_legende_simple(QString::fromUtf8(c.libelle), c.total), QString::fromUtf8(c.attendu)) << c.libelle;
}

// The first entry gets a line even when empty. The 2.25 belongs to the empty entry 2 and must not
// appear; using the line number as index would give it to "D".
TEST(Legende, EmptyLabelsAfterTheFirstAreSkipped) {
    totaux_classes.fill(0);
    totaux_classes[0] = 1;
    totaux_classes[2] = 2.25;
    const QStringList l = lignes_legende_simple({"", "B", "", "D", "", ""});
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(l[0], QString(18, ' ') + "   1.000");
    EXPECT_EQ(l[1], "B" + QString(17, ' ') + "   0");
    EXPECT_EQ(l[2], "D" + QString(17, ' ') + "   0"); // goes with entry 3, not entry 2
}

TEST(Legende, TotalsTexts) {
    totaux_classes.fill(0);
    totaux_classes[1] = 1234.5;
    total_general = 98765.4321;
    EXPECT_EQ(totaux_legende_simple(), "        98 765.432");
    EXPECT_EQ(totaux_legende_multiple(), "1 234.500 sur 98 765.432");
    EXPECT_EQ(libelle_unite_legende(1), "Longueur Km");
    EXPECT_EQ(libelle_unite_legende(2), "Surfcace M2");
    EXPECT_EQ(libelle_unite_legende(3), QString::fromUtf8("Unités"));
}

// The height is 3 lines of 16 plus 116, so 164; the list takes the same 48 pixels of lines plus 4.
TEST(Legende, LayoutForThreeLines) {
    const MiseEnPageLegende m = mise_en_page_legende(3, 16, 360);
    EXPECT_EQ(m.hauteur_fenetre, 164);
    EXPECT_EQ(m.haut_totaux, 109);
    EXPECT_EQ(m.hauteur_liste, 52);
    EXPECT_EQ(m.largeur_liste, 330);
    EXPECT_EQ(m.largeur_totaux, 326);
}

// Each text gives its left edge, its width and the room kept to its right; the window takes the
// largest sum when that exceeds the wanted width. So 12 + 230 + 22 gives 264, 12 + 196 + 22 = 230
// changes nothing, and 10 + 201 + 20 = 231 adds one pixel.
TEST(Legende, WidthGrowsOnlyForTextsThatWouldBeCut) {
    struct Cas { int voulue; std::vector<TexteLegende> textes; int attendue; };
    const Cas cas[] = {
        {230, {}, 230},
        {230, {{12, 150, 22}, {10, 180, 20}}, 230},           // everything fits
        {230, {{12, 230, 22}}, 264},                          // a long totals line
        {360, {{116, 300, 8}, {12, 200, 22}}, 424},           // a long road name
        {230, {{10, 197, 20}, {12, 196, 22}}, 230},           // exactly at the edge
        {230, {{10, 201, 20}}, 231},
    };
    for (const Cas& c : cas) EXPECT_EQ(largeur_legende(c.voulue, c.textes), c.attendue) << c.voulue;
}

// A 4-pixel gap is kept to the top and right edges: 1265 - 230 - 4 = 1031 and 53 + 4 = 57. When
// height is short the gap shrinks, 53 + 150 - 148 = 55, and a legend larger than the area starts
// at its top left corner.
TEST(Legende, PlacedInTheTopRightCornerOfTheMap) {
    struct Cas { QRect zone; QSize taille; QPoint attendue; };
    const Cas cas[] = {
        {QRect(0, 53, 1265, 747), QSize(230, 148), QPoint(1031, 57)},
        {QRect(100, 200, 400, 300), QSize(360, 164), QPoint(136, 204)},
        {QRect(100, 200, 300, 100), QSize(360, 164), QPoint(100, 200)}, // larger than the map area
        {QRect(0, 53, 1265, 150), QSize(230, 148), QPoint(1031, 55)},   // barely fits in height
    };
    for (const Cas& c : cas) EXPECT_EQ(position_legende(c.zone, c.taille), c.attendue) << c.zone.width();
}

// The top right corner is preferred, then the bottom right at y = 53 + 700 - 164 - 4 = 585, then
// the bottom left, which in the fourth case wins over a top left corner that is free as well.
TEST(Legende, PlacedWhereItCoversNoButton) {
    const QRect zone(0, 53, 1024, 700);
    const QSize taille(230, 164);
    // The zoom map's tools down its right edge, the listing's "CSV" and
    // "Quitter" at its top right, buttons along the bottom.
    const QRect outils_zoom(817, 150, 36, 230);
    const QRect csv_quitter(760, 60, 90, 30);
    const QRect bas_droite(900, 700, 60, 30);
    const QRect bas_gauche(60, 700, 60, 30);
    const QRect haut_gauche(60, 60, 60, 30);
    // A case without an expected point accepts whatever place is found, as long as it covers no
    // button and stays inside the zone.
    struct Cas { const char* quoi; std::vector<QRect> boutons; std::optional<QPoint> attendue; };
    const Cas cas[] = {
        {"rien dessous", {QRect(10, 10, 30, 30)}, QPoint(790, 57)},
        {"outils du zoom", {outils_zoom}, QPoint(790, 585)},
        {"listing", {csv_quitter}, QPoint(790, 585)},
        {"zoom et bas droite", {outils_zoom, bas_droite}, QPoint(4, 585)},
        {"tous les coins", {outils_zoom, bas_droite, bas_gauche, haut_gauche}, std::nullopt},
    };
    for (const Cas& c : cas) {
        const QPoint p = position_legende(zone, taille, c.boutons);
        if (c.attendue) {
            EXPECT_EQ(p, *c.attendue) << c.quoi;
        }
        EXPECT_FALSE(legende_couvre(QRect(p, taille), c.boutons)) << c.quoi;
        EXPECT_TRUE(zone.contains(QRect(p, taille))) << c.quoi;
    }
    // Nowhere free: where it covers the least.
    const QRect partout(0, 53, 1024, 700);
    const QRect petit(1000, 60, 10, 10);
    // The large rectangle ends at y = 653, so a low position overlaps it less than a high one, and
    // the small one near the top right can be left clear.
    const QPoint p = position_legende(zone, taille, {QRect(0, 53, 1024, 600), petit});
    EXPECT_FALSE(QRect(p, taille).intersects(petit));
    // When every place is covered alike, the preferred top right corner is kept.
    EXPECT_EQ(position_legende(zone, taille, {partout}), QPoint(790, 57));
}

TEST(Legende, MovesOffTheButtonsOfAWindowShownAfterIt) {
    Tfenetre_legende legende;
    const QRect zone(0, 53, 780, 500);
    legende.place(zone);
    legende.show();
    const QRect avant = legende.frameGeometry();
    // A window shown later with a button right under the legend.
    QWidget zoom;
    auto* outil = new QPushButton("Zoom +", &zoom);
    // Places the window so that its button lies across the legend's middle column, 10 pixels below
    // the legend's top edge.
    zoom.setGeometry(avant.center().x() - 100, avant.top(), 200, 200);
    outil->setGeometry(90, 10, 36, 30);
    zoom.show();
    QCoreApplication::processEvents();
    const QRect bouton(outil->mapToGlobal(QPoint(0, 0)), outil->size());
    // Without this overlap the next check would pass even if the legend never moved.
    ASSERT_TRUE(avant.intersects(bouton));
    EXPECT_FALSE(legende.frameGeometry().intersects(bouton));
    EXPECT_TRUE(zone.contains(legende.frameGeometry()));
    // Put back over it by the user, it stays there.
    legende.move(avant.topLeft());
    QCoreApplication::processEvents();
    // Buttons are avoided when a window appears; a later move onto them is not undone.
    EXPECT_EQ(legende.frameGeometry().topLeft(), avant.topLeft());
}

TEST(Legende, TotalsAndHeadingsAreNeverCut) {
    mode_requete = 0;
    totaux_classes.fill(0);
    totaux_classes[0] = 8.486;
    totaux_classes[1] = 1.604;
    total_general = 123456789.125;
    struct Cas { const char* voie; int unite; };
    for (const Cas& c : {Cas{"TOUT", 1}, Cas{"TOUT", 2}, Cas{"RD6110BIS", 1}}) {
        Tfenetre_legende f;
        SourceLegende s;
        s.titre = "Arrachement";
        s.situation = QString::fromUtf8("Tout (Vl Vr Bidi) (Deux sens)");
        s.voie = QString::fromUtf8(c.voie);
        s.unite = c.unite;
        s.libelles = {"Plumage", "Pelade", "", "", "", ""};
        f.complete_legende(s);
        EXPECT_GE(f.width(), 230);
        for (QLabel* l : {f.label_totaux, f.label_situation, f.Label_voie}) {
            // The needed width is measured with the label's own font, so the check does not depend
            // on which fonts are installed.
            const int besoin = QFontMetrics(l->font()).horizontalAdvance(l->text());
            EXPECT_LE(besoin, l->width()) << l->text().toStdString();
            EXPECT_LE(l->geometry().right(), f.width()) << l->text().toStdString();
        }
        EXPECT_TRUE(f.label_totaux->text().startsWith(c.unite == 2 ? "Surfcace M2   " : "Longueur Km   "));
        // Two of the six labels are filled, hence two lines: 2 x 16 + 116 = 148.
        EXPECT_EQ(f.height(), 2 * 16 + 116);
    }
}

// A multiple query takes its lines from the summary, leaves out the blank one and is 360 pixels
// wide here: three lines give 3 x 16 + 116 = 164 in height.
TEST(Legende, WindowFollowsTheQuery) {
    mode_requete = 2;
    totaux_classes.fill(0);
    total_general = 0;
    Tfenetre_legende f;
    SourceLegende s;
    s.resume = {"  A", "", "B", "C"};
    f.complete_legende(s);
    EXPECT_EQ(f.ListBox_legende->count(), 3);
    EXPECT_EQ(f.height(), 164);
    EXPECT_EQ(f.width(), 360);
    EXPECT_EQ(f.windowTitle(), QString::fromUtf8("Requête Multiple"));
}

TEST(Legende, LineColours) {
    for (int c = 0; c < kLignesTableCouleurs; ++c)
        for (int k = 0; k < kColonnesTableCouleurs; ++k) table_couleurs_classes.couleur[c][k] = static_cast<std::uint8_t>((c + k) % 29);
    table_couleurs_classes.couleur[8][0] = 100; // past the palette
    palette = kPaletteInitiale;
    mode_requete = 0;
    caracteristique_requete = 3;
    // A simple query finds the colour by characteristic and line: row 3, column 2 holds 3 + 2 = 5,
    // hence palette[5].
    EXPECT_EQ(ecrit_item_liste(2), palette[5]);
    mode_requete = 2;
    // An entry past the end, such as the 100 set above, falls back to the last palette colour
    // instead of reading outside the array.
    EXPECT_EQ(ecrit_item_liste(4), palette[kTaillePalette - 1]);
    mode_requete = -1;
    EXPECT_FALSE(ecrit_item_liste(0).has_value());
}

namespace {

// Puts the shared global label tables into a known state. Class k of characteristic c becomes item
// (c - 1) x 4 + (k - 1): the empty class 4 of characteristic 4 is item 15, and characteristic 6,
// counted in units, covers items 20 to 23.
void jeu_libelles() {
    for (auto& r : libelles_classes) for (auto& l : r) l.clear();
    for (auto& n : noms_caracteristiques) n.clear();
    caracteristiques_unitaires.fill(0);
    for (int c = 0; c <= 9; ++c) {
        noms_caracteristiques[c] = QString("Carac %1").arg(c).leftJustified(26, ' ');
        for (int k = 1; k <= 4; ++k) libelles_classes[c][k] = QString("C%1 classe %2").arg(c).arg(k);
    }
    libelles_classes[4][4].clear();
    caracteristiques_unitaires[6] = 1;
    largeur_base = 3.0f;
    noms_caracteristiques[10] = QString("Largeur").leftJustified(26, ' ');
    libelles_largeurs();
}

} // namespace

TEST(SelectionMultiple, ItemTexts) {
    jeu_libelles();
    const QStringList items = mise_a_jour_liste(1, 9);
    ASSERT_EQ(items.size(), 36);
    EXPECT_EQ(items[4], "C2 classe 1" + QString(11, ' ') + noms_caracteristiques[2]);
    EXPECT_EQ(items[4].mid(22, 26), noms_caracteristiques[2]);
    // The name stands beside the first class of the characteristic; this second class has a ditto
    // mark in its place.
    EXPECT_EQ(items[5], "C2 classe 2" + QString(11, ' ') + "\"");
    EXPECT_EQ(items[15], "");            // empty label
    for (int k = 0; k < 4; ++k) EXPECT_EQ(items[20 + k], "") << k; // counted in units
}

TEST(SelectionMultiple, SummaryWithOu) {
    jeu_libelles();
    const QStringList items = mise_a_jour_liste(1, 9);
    // Three classes of characteristic 2 and one of characteristic 5.
    const ResumeSelection r = resume_selection(items, {17, 4, 6, 5}, false);
    // The chosen indexes 17, 4, 6, 5 come back sorted as 4, 5, 6, 17, closed by kFinSelection.
    EXPECT_EQ(r.selection[0], 4);
    EXPECT_EQ(r.selection[3], 17);
    EXPECT_EQ(r.selection[4], kFinSelection);
    ASSERT_EQ(r.lignes.size(), 4);
    // The class label is the item's first 20 characters, blanks included.
    auto classe = [](const char* l) { return QString(l).leftJustified(20, ' '); };
    EXPECT_EQ(r.lignes[0], "   " + noms_caracteristiques[2] + " " + classe("C2 classe 1"));
    // 27 blanks and "ou " make 30 characters, as do the first line's 3 blanks, 26-character name
    // and one blank, so the class labels line up. Where the characteristic changes, the flag
    // chooses between "Ou" and "Et".
    EXPECT_EQ(r.lignes[1], QString(27, ' ') + "ou " + classe("C2 classe 2"));
    EXPECT_EQ(r.lignes[2], QString(27, ' ') + "ou " + classe("C2 classe 3"));
    EXPECT_EQ(r.lignes[3], "Ou " + noms_caracteristiques[5] + " " + classe("C5 classe 2"));
    const ResumeSelection et = resume_selection(items, {17, 4}, true);
    EXPECT_EQ(et.lignes[1].left(3), "Et ");
    // More than ten chosen: the first ten in index order.
    const ResumeSelection onze = resume_selection(items, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, true);
    EXPECT_EQ(onze.selection[9], 9);
    // After ten choices the end mark takes an eleventh place, so the array must have room for it;
    // item 10 is dropped.
    EXPECT_EQ(onze.selection[10], kFinSelection);
}

TEST(DialogueMultiple, RefusesAnEleventhClass) {
    jeu_libelles();
    msg::Scripted script;
    Tdialogue_requetes_simples simple;
    Tdialogue_requetes_multiples d(&simple);
    auto* l = d.Liste_caracteristiques_classes;
    int choisis = 0;
    for (int i = 0; i < l->count() && choisis < 11; ++i) {
        if (l->item(i)->text().isEmpty()) continue;
        // Selecting an item from code does not run the click handler, so it is called by hand; the
        // handler itself takes back a selection it refuses.
        l->item(i)->setSelected(true);
        d.Liste_caracteristiques_classesClick(i);
        ++choisis;
    }
    EXPECT_EQ(l->selectedItems().size(), 10);
    ASSERT_EQ(script.shown.size(), 1u);
    EXPECT_EQ(script.shown[0].text, QString::fromUtf8("Selection limitée à 10 "));
    EXPECT_EQ(script.shown[0].icon, msg::Icon::Error);
    // An empty item cannot be chosen.
    l->item(15)->setSelected(true);
    d.Liste_caracteristiques_classesClick(15);
    EXPECT_FALSE(l->item(15)->isSelected());
    d.bouton_resumeClick();
    EXPECT_EQ(selection_multiple[9], 9);
    EXPECT_EQ(selection_multiple[10], kFinSelection);
    // Clears the list and the stored selection together; the end mark in first place means nothing
    // is chosen.
    d.bouton_mise_a_zeroClick();
    EXPECT_TRUE(l->selectedItems().isEmpty());
    EXPECT_EQ(selection_multiple[0], kFinSelection);
}

TEST(DialogueSimple, UnitsFollowTheCharacteristicAndWidthBaseMoves) {
    jeu_libelles();
    Tdialogue_requetes_simples d;
    d.Liste_caracteristiques->setCurrentRow(6); // counted in units
    EXPECT_TRUE(d.RadioButton_unite->isChecked());
    EXPECT_FALSE(d.RadioButton_km->isEnabled());
    d.Liste_caracteristiques->setCurrentRow(2);
    EXPECT_TRUE(d.RadioButton_km->isChecked());
    EXPECT_FALSE(d.RadioButton_unite->isEnabled());
    EXPECT_TRUE(d.RadioButton_m2->isEnabled());
    d.Liste_caracteristiques->setCurrentRow(10);
    // isHidden is asked because the dialog is never shown, and isVisible would then be false for
    // any child.
    EXPECT_FALSE(d.Panel_ajuste_listes->isHidden());
    d.adapte_classes(10, 1);
    // Two steps take the base width from 3 to 4, and the label at index 4, that of the fifth
    // class, then begins with 4.00.
    d.adapte_classes(10, 1);
    EXPECT_FLOAT_EQ(largeur_base, 4.0f);
    EXPECT_EQ(d.libelles_classes_affiches()[4], libelle_largeur(5, 4.0));
    EXPECT_TRUE(d.libelles_classes_affiches()[4].startsWith("4.00"));
    EXPECT_EQ(d.liste_situations->count(), 4);
    EXPECT_EQ(d.LISTE_voies->itemText(0), "TOUT");
}
