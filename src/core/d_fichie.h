#pragma once
// "Ouvrir application": the registered applications, the survey years of the
// one selected. The dialog shows the lists and tells the choice; the program
// opens the year.
#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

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

signals:
    // OK on a year: the application's folder as registered, its title, the
    // year and the application's row in the list.
    void annee_choisie(const QString& repertoire, const QString& titre, const QString& annee, int indice);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void ajuste_liste_annees(const QStringList& annees);

    QString titre_liste_;
    QString repertoire_;
    bool active_ = false;
};
