#pragma once
// The legend window: the classes of the last query in their colours, with
// their totals.
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QListWidget;

// What the query dialogs say about the query the legend describes.
struct SourceLegende {
    QString titre;         // characteristic name (simple query)
    QString situation;     // chosen situation item, with the direction when shown
    QString voie;          // chosen road item
    int unite = 1;         // 1 km, 2 m2, 3 units (simple query)
    QStringList libelles;  // class labels shown in the simple dialog
    QStringList resume;    // summary lines of the multiple dialog
};

class Tfenetre_legende : public QWidget {
    Q_OBJECT
public:
    explicit Tfenetre_legende(QWidget* parent = nullptr);

    void complete_legende(const SourceLegende& source);
    // What the legend shows, for the windows that describe the same query.
    QString situation() const;
    QStringList lignes() const;
    QString voie() const;
    QString totaux() const;
    // Places the legend in the map area `zone` (screen coordinates), clear of
    // the buttons of the windows shown; it keeps clear of them while the
    // program's windows come and go, unless the user puts it over one.
    void place(const QRect& zone);

    // The list's font and width, for a picture of the legend drawn elsewhere.
    QFont police_lignes() const;
    int largeur_lignes() const;

    QLabel* label_situation = nullptr;
    QLabel* Label_annee = nullptr;
    QLabel* label_nom_voie = nullptr;
    QLabel* Label_voie = nullptr;
    QListWidget* ListBox_legende = nullptr;
    QLabel* label_totaux = nullptr;

    static constexpr int kHauteurLigne = 16;
    // Left edges of the headings, the road name, the list and the totals.
    static constexpr int kGaucheTitres = 8;
    static constexpr int kGaucheVoie = 116;
    static constexpr int kGaucheListe = 10;
    static constexpr int kGaucheTotaux = 12;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void evite_boutons();
    // The legend's frame on the screen, and a move that puts it at p.
    QRect cadre() const;
    void deplace_cadre(const QPoint& p);
    QRect zone_;
    bool verification_prevue_ = false;
};

inline QPointer<Tfenetre_legende> fenetre_legende;
