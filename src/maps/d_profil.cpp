/*
 * Shows the altitude profile of a sheet in a modal, borderless window. Each show runs FormShow,
 * which sizes the window to its screen, draws the sections into image, keeps the matching scales
 * in the fields and hands the picture to the label. The event filter on the title strip stands in
 * for the missing system title bar and moves the window.
 */
#include "maps/d_profil.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "maps/variables.h"

Tdialogue_profil_en_long::Tdialogue_profil_en_long(std::span<const Tsection> sections, QWidget* parent)
    // Above the docked zoom map, which stays on top.
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), sections_(sections) {
    setObjectName("dialogue_profil_en_long");
    setModal(true);
    setStyleSheet(QStringLiteral("Tdialogue_profil_en_long { border: 2px solid #C0C0C0; }"));
    auto* colonne = new QVBoxLayout(this);
    colonne->setContentsMargins(2, 2, 2, 2);
    colonne->setSpacing(0);
    Panel_titre = new QLabel(QStringLiteral("Profil en long"), this);
    Panel_titre->setObjectName("Panel_titre");
    Panel_titre->setFixedHeight(23);
    Panel_titre->setAlignment(Qt::AlignCenter);
    Panel_titre->setStyleSheet(QStringLiteral("background: #0080FF; color: white;"));
    Panel_titre->installEventFilter(this);
    colonne->addWidget(Panel_titre);
    // A child of the title strip outside any layout, so FormShow has to place it once the width is
    // known.
    BitBtn_fermer = new QPushButton(QStringLiteral("x"), Panel_titre);
    BitBtn_fermer->setObjectName("BitBtn_fermer");
    BitBtn_fermer->setToolTip(QStringLiteral("Fermer"));
    BitBtn_fermer->setFixedSize(21, 21);
    connect(BitBtn_fermer, &QPushButton::clicked, this, [this] { BitBtn_fermerClick(); });
    Image_pl = new QLabel(this);
    Image_pl->setObjectName("Image_pl");
    // Ignoring the size hint lets the layout alone set the label's size, whatever pixmap it holds.
    Image_pl->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    colonne->addWidget(Image_pl, 1);
}

void Tdialogue_profil_en_long::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormShow();
}

void Tdialogue_profil_en_long::FormShow() {
    const QScreen* ecran = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect zone = ecran ? ecran->geometry() : QRect(0, 0, 1280, 800);
    const int largeur = std::max(50, zone.width() - 10);
    // The division comes first, in whole numbers. A 1920 x 1080 screen gives a window of 1910 x
    // 648, centred 5 pixels from the left and 216 from the top.
    const int hauteur = std::max(50, (zone.height() / 5) * 3);
    setFixedSize(largeur, hauteur);
    move(zone.left() + (zone.width() - largeur) / 2, zone.top() + (zone.height() - hauteur) / 2);
    // Takes off the 2-pixel margins on both sides and, in height, the title strip: 1910 x 648
    // leaves a picture of 1906 x 621.
    const int l = largeur - 4;
    const int h = hauteur - 4 - Panel_titre->height();
    image = QImage(std::max(1, l), std::max(1, h), QImage::Format_RGB32);
    {
        Canevas c(image);
        dessine_profil(c, sections_, fonte_dialogue);
    }
    // Uses the same sections and picture size as the drawing above, so the scales kept in the
    // fields belong to this picture.
    const EchellesProfil e = echelles_profil(sections_, image.width(), image.height());
    z_mini = e.z_mini;
    z_maxi = e.z_maxi;
    km_par_pixel = e.km_par_pixel;
    m_par_pixel = e.m_par_pixel;
    Image_pl->setPixmap(QPixmap::fromImage(image));
    BitBtn_fermer->move(width() - BitBtn_fermer->width() - 2 * 2, 1);
}

bool Tdialogue_profil_en_long::eventFilter(QObject* o, QEvent* e) {
    if (o == Panel_titre) {
        if (e->type() == QEvent::MouseButtonPress) {
            deplacement = true;
            prise = static_cast<QMouseEvent*>(e)->position().toPoint();
        } else if (e->type() == QEvent::MouseMove && deplacement) {
            // Positions are relative to the strip, which moves with the window. Grabbed at (100,
            // 10) and now at (130, 15), the window shifts by (30, 5) and the grabbed point is
            // under the mouse again, so prise stays valid for the whole drag.
            move(pos() + static_cast<QMouseEvent*>(e)->position().toPoint() - prise);
        } else if (e->type() == QEvent::MouseButtonRelease) {
            deplacement = false;
        }
    }
    return QDialog::eventFilter(o, e);
}
