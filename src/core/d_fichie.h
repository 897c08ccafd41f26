#pragma once
// "Ouvrir application": the registered applications, the survey years of the
// one selected, and the open of the chosen year. The work itself is done by
// maps/u_ouverture; the dialog shows the lists and switches the main window.
#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;
class TFenetre_Principale;

class Tdialogue_fichiers : public QDialog {
    Q_OBJECT
public:
    explicit Tdialogue_fichiers(QWidget* parent = nullptr);

    QListWidget* Liste_applications = nullptr;
    QListWidget* Liste_annees = nullptr;
    QLabel* Label_annees = nullptr;
    QPushButton* Bouton_ok = nullptr;
    QPushButton* Button_completer_la_lste = nullptr;
    QPushButton* Bouton_annuler = nullptr;

    // Handlers, public so that tests can run them as the user would.
    void FormCreate();
    void FormActivate();
    void Liste_applicationsClick();
    void Bouton_okClick();
    void Button_completer_la_lsteClick();

    // Folder of the selected application, as registered.
    const QString& repertoire_choisi() const { return repertoire_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void ajuste_liste_annees(const QStringList& annees);

    QString titre_affiche_;
    QString titre_liste_;
    QString repertoire_;
    bool active_ = false;
};

// The main window once a year is open: title strip, query and diagram
// buttons, "Saisies" for the capture year only, export and backup items.
void montre_application_ouverte(TFenetre_Principale& f, const QString& titre_affiche);
// The main window with no usable application.
void montre_sans_application(TFenetre_Principale& f);

// "&Ouvrir ...": runs the dialog modally over the main window.
void ouvre_dialogue_fichiers(TFenetre_Principale& f);
