#pragma once
// "Configuration Communication Série": the port settings of the odometer and
// of the GPS receiver, each written to Orvel.ini as soon as it changes, the
// test of one port and the scan of COM1..COM20.
#include <QDialog>
#include <QString>

class QComboBox;
class QPlainTextEdit;
class QPushButton;

class TDialogue_ports_serie : public QDialog {
    Q_OBJECT
public:
    // iniFile empty: the program's Orvel.ini.
    explicit TDialogue_ports_serie(QWidget* parent = nullptr, const QString& iniFile = {});

    // Opens the dialog modally (the main window's "Configuration ports SERIE ...").
    static void ouvrir(QWidget* parent);

    QComboBox* Combo_dm5E_port = nullptr;
    QComboBox* Combo_dm5E_vitesse = nullptr;
    QComboBox* Combo_dm5E_parite = nullptr;
    QComboBox* Combo_dm5E_bits_donnees = nullptr;
    QComboBox* Combo_dm5E_bits_arret = nullptr;
    QComboBox* Combo_gps_port = nullptr;
    QComboBox* Combo_gps_vitesse = nullptr;
    QComboBox* Combo_gps_parite = nullptr;
    QComboBox* Combo_gps_bits_donnees = nullptr;
    QComboBox* Combo_gps_bits_arret = nullptr;
    QPushButton* Bouton_test_dm5E = nullptr;
    QPushButton* Bouton_test_gps = nullptr;
    QPushButton* bouton_tests = nullptr;
    QPlainTextEdit* Memo_config_possibles = nullptr;
    QPlainTextEdit* Memo_phrase = nullptr;

    void FormCreate();
    void Combo_serie_Change(int tag);
    void TEST_COM(int tag);
    void bouton_testsClick();

    // Wait between two polls of a port under test (tests set 0).
    double pause_sondage;

private:
    QComboBox* liste(int tag) const;
    QString ini_;
    bool chargement_ = false;
};
