#pragma once
// The two small dialogs of the removable-disk backup: the volume to write to
// or read from, and the application found on it. The copy itself is done by
// t_outil_backup (core/u_backup.h).
#include <QDialog>
#include <QPixmap>
#include <functional>
#include <optional>

class QComboBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class t_outil_backup;

class Tdialogue_stockage_donnees : public QDialog {
    Q_OBJECT
public:
    explicit Tdialogue_stockage_donnees(QWidget* parent = nullptr);

    QComboBox* ComboBox_drive = nullptr;
    QPushButton* bouton_ok = nullptr;
    QPushButton* bouton_annuler = nullptr;
    QToolButton* BitBtn_cle_invisible = nullptr;
    // "Autre dossier ...": any folder, chosen in a folder chooser.
    QPushButton* bouton_dossier = nullptr;
    QPixmap image_disque_amovible;
    QPixmap image_disque_fixe;

    // The folder chooser (the dialog's own by default; tests put theirs):
    // the folder chosen, nullopt on cancel.
    std::function<std::optional<QString>(const QString& depart)> demande_dossier;

    // Lists the removable volumes; the first one is chosen.
    void FormActivate();
    // Lists every volume that may be a disk the user plugged in (never the
    // root, a file system of the kernel or of memory, or a system mount);
    // only a removable one is chosen for the user, else none.
    void BitBtn_cle_invisibleClick();
    // Asks for any folder and lists it, chosen.
    void bouton_dossierClick();
    // Root of the chosen volume, empty when none is chosen.
    QString volume_choisi() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void remplit(bool tous);
    bool active_ = false;
};

class Tdialogue_listing_configur : public QDialog {
    Q_OBJECT
public:
    explicit Tdialogue_listing_configur(QWidget* parent = nullptr);

    QListWidget* ListBox_configur = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    void ListBox_configurClick();
    QString configur_choisi() const;
};

// The program's folder chooser: folders only, a new one may be made in it.
// The folder chosen, nullopt on cancel.
std::optional<QString> choisit_dossier(QWidget* parent, const QString& titre, const QString& depart);

// Gives the tool its dialogs (parented to `parent`) and the main window's
// progress panel and list of copied files.
void prepare_outil_backup(t_outil_backup& outil, QWidget* parent, QWidget* panneau, QPlainTextEdit* memo);
