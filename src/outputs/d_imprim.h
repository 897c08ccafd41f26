#pragma once
// The print renderer and its status window "Impression en cours": it draws
// a window control by control (labels, shapes, lists, the chart), a picture
// of the preview and the map onto a target, a printer or a picture of the
// preview, at a scale from source pixels to target pixels.
#include <QDialog>
#include <QImage>
#include <cstdint>

#include "outputs/u_imprim.h"
#include "outputs/u_imprim_carte.h"

class Canevas;
class QLabel;
class QPushButton;
class ListeLegende;
class TChartfx;

class Tdialogue_imprime : public QDialog {
    Q_OBJECT
public:
    explicit Tdialogue_imprime(QWidget* parent = nullptr);

    QPushButton* bouton_abandon = nullptr;

    // 0 the printer, 1 the preview's statistics picture, 2 its map picture.
    std::uint8_t cible = 0;
    Canevas* canevas_cible = nullptr;
    std::int32_t largeur_cible = 0;
    RectCible rectangle_cible;
    QWidget* fenetre_imprimee = nullptr;
    double echelle_impression = 1.0;
    // The target's colour count (the printer's, 256 for a picture).
    std::int32_t nb_couleurs = 256;
    std::int32_t nb_couleurs_imprimante = 1 << 24;

    // The client area of `fenetre` and its shown controls at offset (X, Y) so
    // that largeur_source window pixels fill the target's width.
    void imprime_fenetre(std::int32_t X, std::int32_t Y, std::int32_t largeur_source, QWidget* fenetre, bool cadre);
    RectCible ScaleToPrinter(std::int32_t X, std::int32_t Y, const QRect& R) const;
    void Print_label(QLabel* label);
    void Print_list(ListeLegende* liste);
    void Print_Shape(QWidget* forme);
    void Print_Chart(TChartfx* graphique);
    // Sets the target font to the largest point size at which texte fits R.
    void ajuste_texte(const QString& texte, const RectCible& R);
    // A picture of the preview at (X, Y) preview pixels from the page's
    // corner, on a page largeur_page wide. With a title, the yellow box and
    // the title's text fitted to its width.
    // `taille` is the picture's size on the preview (it is stretched there).
    void print_image(std::int32_t X, std::int32_t Y, QSize taille, const QImage& image, std::int32_t largeur_page,
                     const QString* titre = nullptr);
    bool print_carte(std::int32_t X, std::int32_t Y, std::int32_t largeur_page, const ElementCarteImprime& el,
                     const VueZoomImprimee* vue);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void pen_cadre();
    void dessine_controle(QWidget* fenetre, QWidget* w, std::int32_t X, std::int32_t Y);
};
