#pragma once
#include <QDialog>
#include <QUrl>

class QLabel;

// The about box: version and a mail link to the author.
class Tdialogue_a_propos : public QDialog {
    Q_OBJECT
public:
    explicit Tdialogue_a_propos(QWidget* parent = nullptr);

    QLabel* label_Version = nullptr;
    QLabel* label_auteur = nullptr;

    // The mail link: author's address, the program's file name as subject,
    // the version in the body; every part percent-encoded.
    static QUrl lien_courriel(const QString& adresse, const QString& programme);
    void label_auteurClick();
};

inline const char* const kVersionOrvel = "9.05.20";
