/*
 * Builds the serial port dialog and links its ten lists to the ini file through one numbering,
 * tags 1 to 5 for the odometer and 6 to 10 for the GPS. Opening fills the lists from the file, and
 * a later change of a list writes that one setting back. The tests work from the lists' current
 * indexes or scan the ports, and put their text in the two memos.
 */
#include "capture/d_com.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "capture/u_com.h"
#include "core/variables.h"
#include "platform/messages.h"
#include "platform/waitcursor.h"

namespace {

QComboBox* nouvelle_liste(QWidget* parent, const QStringList& items, int tag) {
    auto* c = new QComboBox(parent);
    c->addItems(items);
    c->setProperty("Tag", tag);
    return c;
}

} // namespace

TDialogue_ports_serie::TDialogue_ports_serie(QWidget* parent, const QString& iniFile)
    : QDialog(parent), pause_sondage(kPauseSondage), ini_(iniFile.isEmpty() ? chemin_ini_produit() : iniFile) {
    setWindowTitle(QStringLiteral("Configuration Communication Série"));
    setFixedSize(520, 525);

    QStringList ports;
    for (int i = 1; i <= 20; ++i) ports << QStringLiteral("C0M%1").arg(i);
    const QStringList vitesses{"4800", "9600"}, parites{"Pair", "Impair", "Aucun"}, donnees{"7", "8"}, arrets{"1", "2"};

    // Builds one device's group and fills l with its five lists. List i gets tag base + i, so the
    // GPS parity list is 6 + 2 = 8; the button's tag_test is a separate numbering, 1 or 2.
    auto groupe = [&](const QString& titre, int base, QComboBox** l, QPushButton*& test, int tag_test) {
        auto* g = new QGroupBox(titre, this);
        auto* grille = new QGridLayout(g);
        const QStringList etiquettes{"Port :", "Vitesse :", "Parité :", "Bits de données :", "Bits arrêt :"};
        const QStringList* items[] = {&ports, &vitesses, &parites, &donnees, &arrets};
        for (int i = 0; i < 5; ++i) {
            grille->addWidget(new QLabel(etiquettes[i], g), i, 0);
            l[i] = nouvelle_liste(g, *items[i], base + i);
            grille->addWidget(l[i], i, 1);
            const int tag = base + i;
            // Connected after the items are added, because adding them to an empty list already
            // selects the first one and would count as a change.
            connect(l[i], &QComboBox::currentIndexChanged, this, [this, tag](int) { Combo_serie_Change(tag); });
        }
        l[0]->setMaxVisibleItems(20);
        test = new QPushButton(QStringLiteral("Test"), g);
        test->setProperty("Tag", tag_test);
        grille->addWidget(test, 5, 1);
        connect(test, &QPushButton::clicked, this, [this, tag_test] { TEST_COM(tag_test); });
        return g;
    };

    QComboBox* odo[5];
    QComboBox* gps[5];
    auto* g_odo = groupe(QStringLiteral("ODOMETRE"), 1, odo, Bouton_test_dm5E, 1);
    auto* g_gps = groupe(QStringLiteral("GPS"), 6, gps, Bouton_test_gps, 2);
    // The arrays are local, so the members keep the pointers; liste() depends on them from here
    // on.
    Combo_dm5E_port = odo[0]; Combo_dm5E_vitesse = odo[1]; Combo_dm5E_parite = odo[2];
    Combo_dm5E_bits_donnees = odo[3]; Combo_dm5E_bits_arret = odo[4];
    Combo_gps_port = gps[0]; Combo_gps_vitesse = gps[1]; Combo_gps_parite = gps[2];
    Combo_gps_bits_donnees = gps[3]; Combo_gps_bits_arret = gps[4];

    auto* note_wgs = new QLabel(QStringLiteral("Le GPS doit être configuré en WGS84"), this);
    note_wgs->setAutoFillBackground(true);
    note_wgs->setStyleSheet(QStringLiteral("background-color: red;"));
    auto* note_utm = new QLabel(QStringLiteral("La projection est de type UTM"), this);

    auto* g_tests = new QGroupBox(QStringLiteral("Tests Ports"), this);
    auto* v_tests = new QVBoxLayout(g_tests);
    bouton_tests = new QPushButton(QStringLiteral("Lancer tests"), g_tests);
    Memo_config_possibles = new QPlainTextEdit(g_tests);
    Memo_config_possibles->setReadOnly(true);
    Memo_phrase = new QPlainTextEdit(g_tests);
    Memo_phrase->setReadOnly(true);
    Memo_phrase->setMaximumHeight(60);
    v_tests->addWidget(bouton_tests);
    v_tests->addWidget(Memo_config_possibles);
    v_tests->addWidget(Memo_phrase);
    connect(bouton_tests, &QPushButton::clicked, this, &TDialogue_ports_serie::bouton_testsClick);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* colonne_gps = new QVBoxLayout;
    colonne_gps->addWidget(g_gps);
    colonne_gps->addWidget(note_wgs);
    colonne_gps->addWidget(note_utm);
    auto* haut = new QHBoxLayout;
    haut->addWidget(g_odo, 0, Qt::AlignTop);
    haut->addLayout(colonne_gps);
    auto* tout = new QVBoxLayout(this);
    tout->addLayout(haut);
    tout->addWidget(g_tests, 1);
    tout->addWidget(ok, 0, Qt::AlignRight);

    // Comes last: it reaches the lists through liste(), which needs all ten pointers set.
    FormCreate();
}

void TDialogue_ports_serie::ouvrir(QWidget* parent) {
    TDialogue_ports_serie d(parent);
    // Centres the dialog on the area left free by task bars: with 1920 x 1040 available from 0,0,
    // the centre 959,519 less the dialog's own 259,262 places it at 700,257.
    if (const QScreen* ecran = QGuiApplication::primaryScreen())
        d.move(ecran->availableGeometry().center() - d.rect().center());
    d.exec();
}

// The order of this table must match the tags given in the constructor, since tag - 1 is the
// index; a tag outside 1 to 10 gives null.
QComboBox* TDialogue_ports_serie::liste(int tag) const {
    QComboBox* const toutes[] = {Combo_dm5E_port, Combo_dm5E_vitesse, Combo_dm5E_parite, Combo_dm5E_bits_donnees,
                                 Combo_dm5E_bits_arret, Combo_gps_port, Combo_gps_vitesse, Combo_gps_parite,
                                 Combo_gps_bits_donnees, Combo_gps_bits_arret};
    return tag >= 1 && tag <= 10 ? toutes[tag - 1] : nullptr;
}

void TDialogue_ports_serie::FormCreate() {
    // setCurrentIndex emits the change signal, so without this flag loading the settings would
    // write them straight back to the file.
    chargement_ = true;
    for (int g = 0; g < 2; ++g) {
        const Tchoix_port c = lit_choix_port(ini_, g == 1);
        const int base = g == 1 ? 6 : 1;
        // Same order as the lists of a group: index[i] goes to tag base + i, so the GPS stop bits
        // go to tag 10.
        const int index[] = {c.port, c.vitesse, c.parite, c.data, c.stop};
        for (int i = 0; i < 5; ++i) liste(base + i)->setCurrentIndex(index[i]);
    }
    chargement_ = false;
}

void TDialogue_ports_serie::Combo_serie_Change(int tag) {
    if (chargement_) return;
    // A list with no selection has index -1, which is not written.
    if (QComboBox* l = liste(tag); l && l->currentIndex() >= 0) {
        if (!ecrit_choix_port(ini_, tag, l->currentIndex()))
            msg::error("Enregistrement impossible du réglage dans " + ini_);
    }
}

void TDialogue_ports_serie::TEST_COM(int tag) {
    waitcursor::Scope attente;
    // Tag 2 is the GPS, whose lists start at 6; another tag reads the odometer's, from 1.
    const int base = tag == 2 ? 6 : 1;
    Tchoix_port c;
    // The indexes come from the screen, not from the file, so a choice whose save failed is still
    // the one tested. A list without selection passes -1.
    c.port = liste(base)->currentIndex();
    c.vitesse = liste(base + 1)->currentIndex();
    c.parite = liste(base + 2)->currentIndex();
    c.data = liste(base + 3)->currentIndex();
    c.stop = liste(base + 4)->currentIndex();
    Memo_phrase->clear();
    Memo_phrase->setPlainText(teste_port(ini_, c, pause_sondage));
}

void TDialogue_ports_serie::bouton_testsClick() {
    Tresultat_scan r;
    {
        // The inner block ends the wait cursor before the error message below can open.
        waitcursor::Scope attente;
        Memo_config_possibles->clear();
        r = scanne_ports(ini_, pause_sondage, [this](const Tresultat_scan& etat) {
            Memo_config_possibles->setPlainText(etat.lignes.join('\n'));
            Memo_phrase->setPlainText(etat.phrase);
            // The scan runs inside this click handler, so repaint() draws the lines found so far
            // at once instead of waiting for the event loop.
            Memo_config_possibles->repaint();
        });
    }
    // With 0 or 1 port opened the message appears; from 2 on the scan ends silently, its results
    // left in the memos.
    if (r.ports_ouverts < 2) msg::error(kScanInsuffisant);
}
