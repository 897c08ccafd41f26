#pragma once
// The two small dialogs of the removable-disk backup: the volume to write to
// or read from, and the application found on it. The copy itself is done by
// t_outil_backup (core/u_backup.h).
#include <QDialog>
#include <QPixmap>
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
    QPixmap image_disque_amovible;
    QPixmap image_disque_fixe;

    // Lists the removable volumes.
    void FormActivate();
    // Lists every volume with ordinary files but the root file system.
    void BitBtn_cle_invisibleClick();
    // Root of the chosen volume, empty when none is listed.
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

// Gives the tool its dialogs (parented to `parent`) and the main window's
// progress panel and list of copied files.
void prepare_outil_backup(t_outil_backup& outil, QWidget* parent, QWidget* panneau, QPlainTextEdit* memo);
