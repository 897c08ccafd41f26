#pragma once
// The itinerary diagram window: the legend column with the sheet header on
// the left, the diagram of one sheet on the right, the PR and abscissa
// under the pointer, zoom in powers of two, panning by dragging, a copy to
// the clipboard and a landscape print. The drawing is Tobj_dessin's; the
// view arithmetic is VueSchema.
#include <QDialog>
#include <QImage>
#include <QPointer>
#include <functional>

#include "core/f_feuill.h"
#include "maps/u_vue_schema.h"

class QLabel;
class QPrinter;
class QToolButton;
class Tdialogue_SI;

// A picture of the window that hands the mouse to it.
class ImageSchema : public QWidget {
public:
    ImageSchema(Tdialogue_SI* fenetre, QWidget* parent, bool diagramme);
    QImage picture;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    Tdialogue_SI* fenetre_;
    bool diagramme_;
};

class Tdialogue_SI : public QDialog {
    Q_OBJECT
public:
    explicit Tdialogue_SI(QWidget* parent = nullptr);
    ~Tdialogue_SI() override;

    // The print dialog on the program's printer, over `parent`: true when
    // confirmed. Tests put a choice of a PDF file in its place.
    static std::function<bool(QPrinter&, QWidget*)>& dialogue_impression();

    // Components.
    QLabel* Panel_titre = nullptr;
    QWidget* barre_outils = nullptr;
    QToolButton* bouton_ouvrir = nullptr;
    QToolButton* bouton_copier = nullptr;
    QToolButton* bouton_apercu = nullptr;
    QToolButton* bouton_zoom_plus = nullptr;
    QToolButton* bouton_zoom_moins = nullptr;
    QWidget* barre_outils_affichage = nullptr;
    QLabel* Image_borne = nullptr;
    QLabel* Panel_pr = nullptr;
    QLabel* Panel_pra = nullptr;
    QToolButton* bouton_quitter = nullptr;
    ImageSchema* Image_grad_horiz = nullptr;
    ImageSchema* Image_si = nullptr;

    // Fields.
    QImage image_copiee;
    bool glissement = false;
    int depart_glissement = 0;
    const VueSchema& vue() const { return vue_; }
    Tfenetre_Feuille* fenetre_feuille() const { return fenetre_feuille_; }

    // Handlers.
    void FormResize();
    void bouton_ouvrirClick();
    // The sheet now in the buffer is shown at zoom 1.
    void montre_feuille();
    void Bouton_copierClick();
    void bouton_apercuClick();
    void bouton_zoom_plusClick();
    void bouton_zoom_moinsClick();
    void Image_siMouseDown(int x);
    void Image_siMouseMove(int x);
    void Image_siMouseUp(int x);

    // The legend column and the diagram side by side in a black frame.
    QImage rendu() const;
    void redessine();

signals:
    // Opening a sheet: the zoom map goes out of the way.
    void zoom_a_cacher();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    VueSchema vue_;
    bool feuille_montree_ = false;
    QPointer<Tfenetre_Feuille> fenetre_feuille_;
};
