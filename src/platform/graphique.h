#pragma once
// A small bar chart: the data a host writes into it (one series of values,
// a colour per point, the value axis), a few display settings, and the
// painting of the whole chart into any rectangle of any painter (screen,
// image, printer, PDF). Plain code: the widget that shows it lives in
// w_graphique.h.
//
// Data are written between an open and a close of a data block; they show
// from the close on. Writes that do not fit the block that is open are
// ignored, so nothing is ever written past the data.
#include <QColor>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class QPainter;

class Graphique {
public:
    // Kinds of data block.
    static constexpr int kBlocValeurs = 1;   // a = number of series, b = number of points
    static constexpr int kBlocCouleurs = 3;  // a = number of colours, b unused
    // Chart type drawn: vertical bars, one per point in its colour.
    static constexpr int kTypeBarres = 5;
    // Axis parameters: lowest value, highest value, smallest step between marks.
    static constexpr int kAxeMin = 0;
    static constexpr int kAxeMax = 1;
    static constexpr int kAxePas = 2;
    // Bounds of what a host may open: a dozen bars is the usual use.
    static constexpr int kMaxSeries = 16;
    static constexpr int kMaxPoints = 4096;

    Graphique();

    // Opens a data block; false (and nothing changes) when a block is already
    // open, the kind is unknown or the counts are negative or too large.
    bool OpenDataEx(int kind, int a, int b);
    // Closes the block of that kind; its data show from now on. False when
    // no block of that kind is open.
    bool CloseData(int kind);
    bool bloc_ouvert() const { return bloc_ != 0; }

    void setThisSerie(int serie);
    int ThisSerie() const { return serie_; }
    // Value of point `point` of the current series (value block only).
    void setValue(int point, double valeur);
    // Colour of point `point`, $00BBGGRR (colour block only).
    void setColor(int point, std::uint32_t couleur);
    // Axis parameter 0, 1 or 2 (value block only).
    void setAdm(int indice, double valeur);

    // Settings, applied at once.
    void setDecimals(int d);
    int Decimals() const { return decimales_; }
    void setChartType(int t);
    int ChartType() const { return type_graphique_; }
    // Flag words kept for the host; they change nothing in the drawing.
    void setType_(std::int32_t t) { type_flags_ = t; }
    std::int32_t Type_() const { return type_flags_; }
    void setCustTool(std::int32_t t) { cust_tool_ = t; }
    std::int32_t CustTool() const { return cust_tool_; }
    // Gaps between the control's edges and the plot, in the control's pixels.
    void setLeftGap(int g);
    void setRightGap(int g);
    void setTopGap(int g);
    void setBottomGap(int g);
    int LeftGap() const { return gauche_; }
    int RightGap() const { return droite_; }
    int TopGap() const { return haut_; }
    int BottomGap() const { return bas_; }
    // The widget's command strip; the model only keeps the flag.
    void setToolBar(bool visible);
    bool ToolBar() const { return barre_outils_; }
    // Values written above the bars (a command of the strip).
    void setValeursVisibles(bool v);
    bool valeursVisibles() const { return valeurs_visibles_; }

    // The control's own size in pixels: gaps are measured in it, and a paint
    // into a rectangle of another size scales them.
    void setTaille(QSize t);
    QSize taille() const { return taille_; }

    // What shows (data of the last closed blocks).
    int nbPoints() const { return static_cast<int>(valeurs_.size()); }
    double valeur(int point) const;
    QColor couleur(int point) const;
    double adm(int indice) const;

    // Paints the whole chart scaled into `r` (whole-number device
    // coordinates, any size a page may have).
    void paint(QPainter& p, const QRect& r) const;

    // The plot area inside `r` for the current gaps.
    QRect zone_trace(const QRect& r) const;

    // Called after each change that alters the picture.
    std::function<void()> changement;

private:
    void change();

    int bloc_ = 0;          // kind of the open block, 0 when none
    int series_ouvertes_ = 0;
    int points_ouverts_ = 0;
    int serie_ = 0;
    std::vector<double> valeurs_en_cours_;
    std::vector<std::uint32_t> couleurs_en_cours_;
    std::vector<bool> couleurs_ecrites_;
    double adm_en_cours_[3] = {0, 0, 0};

    std::vector<double> valeurs_;
    std::vector<std::uint32_t> couleurs_;
    std::vector<bool> couleur_donnee_;
    double adm_[3] = {0, 0, 0};

    int decimales_ = 0;
    int type_graphique_ = kTypeBarres;
    std::int32_t type_flags_ = 0;
    std::int32_t cust_tool_ = 0;
    int gauche_ = 60;
    int droite_ = 10;
    int haut_ = 20;
    int bas_ = 24;
    bool barre_outils_ = false;
    bool valeurs_visibles_ = true;
    QSize taille_{632, 305};
};
