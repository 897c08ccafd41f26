#pragma once
// The drawing layer of every map and diagram: a canvas in the manner of the
// classic desktop one, over a QPainter on a QImage (screen pictures) or on
// any paint device (printer, PDF), without antialiasing.
// Colours are $00BBGGRR; rectangles and ellipses leave out their right and
// bottom edges; text takes a Windows font height (negative: character
// height in pixels, positive: cell height) and an escapement in tenths of a
// degree, counter-clockwise; flood fill is 4-connected and stops at a
// border colour.
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "maps/u_couleurs.h"

// A logical font as the program describes it.
struct PoliceCanevas {
    QString nom = QStringLiteral("Arial");
    std::int32_t hauteur = -13; // Windows convention
    bool gras = false;
    bool italique = false;
    bool souligne = false;
    bool barre = false;
    std::int32_t escapement = 0; // tenths of a degree, counter-clockwise
    TColor couleur = 0;
};

// The Qt font for a Windows height: a negative height is the em size in
// pixels; a positive one the ascent plus descent.
QFont qfont_windows(const PoliceCanevas& p);

class Canevas {
public:
    // Paints on image; the image must outlive the canvas.
    explicit Canevas(QImage& image);
    // Paints on any device (a printer begins its job here, with the title it
    // was given). Pixel reads and flood fill need a picture: on other
    // devices they read nothing and fill nothing.
    explicit Canevas(QPaintDevice& device);
    ~Canevas();
    Canevas(const Canevas&) = delete;
    Canevas& operator=(const Canevas&) = delete;

    // False when the device refused the painter (a printer with no output,
    // a PDF that cannot be written).
    bool actif() const { return p_.isActive(); }
    // Ends the painting; false when the device could not finish it (the
    // printer's job was not completed).
    bool termine();

    bool sur_image() const { return image_ != nullptr; }
    QImage& image() { return *image_; } // only when sur_image()
    int largeur() const { return largeur_; }
    int hauteur() const { return hauteur_; }
    // Vertical resolution of the device in dots per inch (96 for pictures).
    int dpi() const;
    // The Windows height of a font of `points` points on this device (1 pixel at least).
    std::int32_t hauteur_points(int points) const;
    // Drawing is kept inside r until sans_clip().
    void clip(const QRect& r);
    void sans_clip();
    // The painter itself, for drawings of their own (a chart). They leave
    // the painter as they found it (save and restore).
    QPainter& peintre() {
        oublie_etat_peintre();
        return p_;
    }

    // Pen and brush.
    TColor pen_couleur = 0;
    int pen_epaisseur = 1;
    TColor brush_couleur = 0xFFFFFF;
    bool brush_vide = false;      // bsClear
    bool fond_transparent = false; // text background mode
    PoliceCanevas police;

    // Outline with the pen over (x1, y1)..(x2 - 1, y2 - 1), filled with the brush.
    void rectangle(int x1, int y1, int x2, int y2);
    // Fills (x1, y1)..(x2 - 1, y2 - 1) with the brush, no outline.
    void fill_rect(int x1, int y1, int x2, int y2);
    // Ellipse in the box (x1, y1)..(x2 - 1, y2 - 1), pen outline, brush inside.
    void ellipse(int x1, int y1, int x2, int y2);
    // Chord of the ellipse in (x1, y1, x2, y2), counter-clockwise from the
    // radial through (x3, y3) to the radial through (x4, y4).
    void chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    void move_to(int x, int y) { pos_ = QPoint(x, y); }
    void line_to(int x, int y);
    void polyline(const std::vector<QPoint>& points);
    void polyline(const QPoint* points, int n);
    // Text with its top-left corner (before rotation) at (x, y).
    void text_out(int x, int y, const QString& texte);
    int text_width(const QString& texte);
    int text_height(const QString& texte);
    void pixel(int x, int y, TColor c);
    TColor pixel(int x, int y) const;
    // Fills with the brush colour every pixel 4-connected to (x, y) that is
    // not of the colour bord. False (nothing drawn) when the seed lies
    // outside the picture or on the border colour.
    bool flood_fill(int x, int y, TColor bord);

private:
    void applique_pen();
    // The pen last handed to the painter; setting a QPen costs more than most lines.
    bool pen_valide_ = false;
    bool pen_cache_texte_ = false; // the plain pen text is drawn with
    TColor pen_cache_couleur_ = 0;
    int pen_cache_epaisseur_ = 0;
    void applique_pen_texte(TColor c);
    // The Qt font and its metrics for the current logical font, rebuilt only
    // when a field that shapes the glyphs changes (not the colour nor the
    // escapement): building a QFont and resolving it costs more than drawing
    // a short number.
    const QFontMetrics& metriques();
    bool meme_fonte(const PoliceCanevas& a, const PoliceCanevas& b) const;
    std::optional<PoliceCanevas> fonte_cle_;
    std::optional<QFontMetrics> fonte_metriques_;
    QFont fonte_;
    bool fonte_posee_ = false; // fonte_ is the painter's font
    // The painter was restarted: whatever it held is gone.
    void oublie_etat_peintre();
    void applique_brush();
    std::vector<QPoint> compacte_; // a thin polyline without its repeated points
    QImage* image_ = nullptr;
    int largeur_ = 0;
    int hauteur_ = 0;
    QPainter p_;
    QPoint pos_;
};

// Rounds colours through $00BBGGRR.
inline QRgb rgb_de(TColor c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
inline TColor tcolor_de(QRgb v) {
    return static_cast<TColor>(qRed(v)) | (static_cast<TColor>(qGreen(v)) << 8) | (static_cast<TColor>(qBlue(v)) << 16);
}

// Fills with `remplissage` every pixel 4-connected to (x, y) whose colour
// (alpha aside) is not `limite`, sharing the work among that many bands of
// rows; the picture is RGB32 or ARGB32. False (nothing drawn) when the seed
// lies outside the picture or on the border colour, when the fill is of the
// border colour, or for another format.
bool remplit_region(QImage& image, int x, int y, QRgb limite, QRgb remplissage, int bandes);
// Bands worth using for a fill of a picture of that size on this machine.
int bandes_remplissage(int largeur, int hauteur);
