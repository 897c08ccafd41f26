// The recording side of the recording window: its buttons and read-outs,
// the 200 ms timer, the device ports of the capture mode, the vehicle on
// the zoom map and the live diagram. The rules themselves are in
// u_enregistrement; this file only shows what they say.
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "capture/d_coupe_section.h"
#include "capture/d_tablette.h"
#include "capture/u_dessine_section.h"
#include "capture/f_saisie.h"
#include "capture/u_dm5e.h"
#include "capture/u_gps.h"
#include "capture/u_tablette.h"
#include "capture/variables.h"
#include "core/d_feuill.h"
#include "core/f_feuill.h"
#include "core/u_feuilles.h"
#include "core/u_fichier_sections.h"
#include "core/variables.h"
#include "maps/f_super.h"
#include "maps/u_dessin.h"
#include "maps/u_obj_dessin.h"
#include "maps/variables.h"
#include "platform/cp1252.h"
#include "platform/messages.h"

namespace {
constexpr int kPeriodeTimer = 200; // ms
// Shared by the band strip, the diagram label and the image drawn into it, so the three stay
// aligned when laid side by side. The last edge in kBandes, 233, has to stay within it.
constexpr int kHauteurSchema = 236;
constexpr int kLargeurBout = 20;
// The read-outs' column, as wide as the class-button panel under it.
constexpr int kLargeurColonne = 286;
// The frame must hold both images inside its 2-pixel margins: 64 - 4 leaves 60 across for two
// images of 24 and the spacing between them, and 30 - 4 leaves 26 down for 24.
constexpr int kLargeurPerception = 64, kHauteurPerception = 30, kTailleImagette = 24;
// The bands of the panel's rows left of the diagram: top and bottom of rows 1..9.
constexpr int kBandes[10] = {24, 48, 70, 93, 117, 140, 163, 186, 209, 233};

// Builds a box that only shows a value. With no focus policy, neither a click nor the Tab key can
// bring the keyboard to it. The parent owns the widget.
QLineEdit* lecture(QWidget* parent, int largeur) {
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    e->setFixedWidth(largeur);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

// Sets the Window role, which a child widget paints only when its autoFillBackground is on, so the
// caller has to switch that on once. The white text reaches the labels inside through the palette
// they inherit.
void colore_cadre(QWidget* w, const QColor& fond) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, fond);
    p.setColor(QPalette::WindowText, Qt::white);
    w->setPalette(p);
}

// A line edit paints its background from the Base role, not from Window as a frame does. The text
// colour is set on each call too, so leaving it out puts black back.
void colore(QLineEdit* e, const QColor& fond, const QColor& texte = Qt::black) {
    QPalette p = e->palette();
    p.setColor(QPalette::Base, fond);
    p.setColor(QPalette::Text, texte);
    e->setPalette(p);
}
} // namespace

// What the rules ask of the window.
class Tfenetre_saisie::Vue : public VueSaisie {
public:
    explicit Vue(Tfenetre_saisie& f) : f_(f) {}

    void affiche_pr(const QString& pr_deb, const QString& inter_deb, const QString& pr_fin) override {
        f_.Edit_pr_deb->setText(pr_deb);
        f_.Edit_inter_pr_deb->setText(inter_deb);
        f_.edit_pr_fin->setText(pr_fin);
    }
    void affiche_inter_pr_fin(const QString& t) override { f_.edit_inter_pr_fin->setText(t); }
    void affiche_pk(const QString& pkd, const QString& pkf) override {
        f_.Edit_pkd->setText(pkd);
        f_.Edit_pkf->setText(pkf);
    }
    void affiche_position(std::int32_t x, std::int32_t y, std::int32_t altitude) override {
        f_.Edit_x->setText(QString::number(x));
        f_.Edit_y->setText(QString::number(y));
        f_.Edit_altitude->setText(QString::number(altitude));
    }
    // Only the coordinates go; the altitude keeps its last value.
    void efface_position() override {
        f_.Edit_x->clear();
        f_.Edit_y->clear();
    }
    // The altitude box is shared with affiche_position, so whichever of the two ran last decides
    // what it shows.
    void affiche_gps(const QString& hdop, const QString& satellites, const QString& altitude, CouleurNote c) override {
        f_.Edit_note->setText(hdop);
        f_.Edit_nsatellites->setText(satellites);
        f_.Edit_altitude->setText(altitude);
        switch (c) {
        case CouleurNote::Blanc: colore(f_.Edit_note, Qt::white); break;
        case CouleurNote::Jaune: colore(f_.Edit_note, Qt::yellow); break;
        case CouleurNote::Rouge: colore(f_.Edit_note, Qt::red); break;
        // The text has already been replaced above; only the background keeps the colour of an
        // earlier call.
        case CouleurNote::Inchangee: break;
        }
    }
    void affiche_points_libres(int n) override { f_.Edit_ngps->setText(QString::number(n)); }
    void affiche_avis(const std::vector<AvisSaisie>& avis) override { f_.montre_avis(avis); }
    // The combo box holds decoded text while the PR list is compared on the raw bytes of the
    // record, hence both forms of the road here. The PR list is rebuilt only when the road
    // changes, so following sections along one road costs just the last line.
    void selectionne_voie(const Tsection& s) override {
        const QString voie = cp1252::decode(s.voie.view());
        const int i = f_.ComboBox_voies->findText(voie);
        if (i != f_.ComboBox_voies->currentIndex()) {
            f_.ComboBox_voies->setCurrentIndex(i);
            f_.ComboBox_pr->clear();
            for (const auto& pr : liste_noeuds_pr)
                if (pr.voie == s.voie.view()) f_.ComboBox_pr->addItem(QString::number(pr.numero_pr));
        }
        // A PR missing from the list gives -1, which leaves the box with nothing selected rather
        // than with a neighbouring PR.
        f_.ComboBox_pr->setCurrentIndex(f_.ComboBox_pr->findText(QString::number(s.pr)));
    }
    void suit_vehicule(std::int32_t xp, std::int32_t yp, std::int32_t x, std::int32_t y) override {
        f_.suit_vehicule(xp, yp, x, y);
    }
    void dessine_section() override { f_.DESSINE_SECTION(); }
    void dessine_schema_courant() override { f_.dessine_schema_courant(); }
    void fin_atteinte() override { f_.fin_atteinte(); }
    // Turns the GPS position into map units: offset from the left limit, and from the upper limit
    // downwards, as y grows the other way on the map. With limite_x 1000, limite_y 3000 and divide
    // 10, the position (1500, 2800) becomes (50, 20). A zero divide would make the division
    // impossible, so the map then stays where it is.
    void centre_carte() override {
        if (f_.zoom_ && divide != 0)
            f_.zoom_->selection_sections_visibles((x_gps - limite_x) / divide, (limite_y - y_gps) / divide);
    }
    void boutons_enregistrement(bool en_cours) override {
        if (!en_cours) return; // the reset after the end puts everything back
        f_.bouton_debute_enregistrement->hide();
        f_.bouton_quitter->hide();
        f_.bouton_feuilles->hide();
        f_.bouton_fin_enregistrement->show();
        f_.bouton_coupe_section->show();
        // These two boxes are created hidden, and this is where the manual mode brings them out.
        if (mode_manuel) {
            f_.Edit_pkd->show();
            f_.Edit_pkf->show();
        }
        if (f_.fenetre_feuille()) f_.fenetre_feuille()->hide();
    }
    bool panel_present() override { return dialogue_tablette != nullptr; }
    std::vector<BoutonPanel> boutons_panel() override {
        return dialogue_tablette ? dialogue_tablette->boutons_panel() : std::vector<BoutonPanel>{};
    }
    // With no panel, every row counts as visible, whereas boutons_panel answers with an empty
    // list. Code that asks both must not take a visible row as proof that it has buttons.
    bool rangee_visible(int r) override { return !dialogue_tablette || dialogue_tablette->rangee_visible(r); }
    void applique_panel(const Tsection& s) override {
        if (!dialogue_tablette) return;
        // The first argument runs one ahead of the row: row 1 is passed with 2, row 9 with 10.
        for (int r = 1; r <= 9; ++r) dialogue_tablette->enfonce_releve(r + 1, r, s);
    }
    void affiche_largeur(double l) override {
        if (dialogue_tablette) dialogue_tablette->affiche_largeur(l);
    }
    void relache_boutons_panel() override {
        if (dialogue_tablette) dialogue_tablette->relache_tout();
    }
    void panel_enregistrement(bool en_cours, bool nouvelle, int pr_futur) override {
        if (dialogue_tablette) dialogue_tablette->enregistrement_change(en_cours, nouvelle, pr_futur);
    }
    // Both arrows appear whatever the flags say; a flag only greys its arrow out, so the row does
    // not shift at the first or last section.
    void fleches(bool precedent, bool suivant) override {
        f_.bouton_precedent->show();
        f_.bouton_suivant->show();
        f_.bouton_precedent->setEnabled(precedent);
        f_.bouton_suivant->setEnabled(suivant);
    }
    // Starting a QTimer that is already running restarts its interval, so the next tick then comes
    // a full period after this call.
    void minuterie(bool marche) override {
        if (marche)
            f_.Timer_serie->start();
        else
            f_.Timer_serie->stop();
    }
    void mise_a_zero() override { f_.mise_a_zero(); }
    // Without a sheet window nothing is saved and the answer is false, the same as for a save that
    // failed.
    bool sauvegarde(const QString& operation) override {
        return f_.fenetre_feuille() && f_.fenetre_feuille()->SAUVEGARDE(operation);
    }
    // The number is read from the shared sheet data only once prepare_numero_suivant has accepted.
    // No sheet window and a refusal both give nullopt, so the caller cannot tell them apart.
    std::optional<QString> numero_feuille_suivant() override {
        Tfenetre_Feuille* ff = f_.fenetre_feuille();
        if (!ff || !ff->prepare_numero_suivant()) return std::nullopt;
        return cp1252::decode(donnees_feuilles.numero_feuille.view());
    }
    // When execute_dialogue is set it runs in place of exec(), and must return a QDialog result
    // code. Any result but Accepted gives nullopt; an accepted box gives the typed text as it
    // stands, even empty, so checking it against the two limits is left to the caller.
    std::optional<QString> demande_coupure(const QString& mini, const QString& maxi) override {
        Tdialogue_coupe_section d(&f_);
        d.label_Mini->setText(mini);
        d.label_maxi->setText(maxi);
        const int r = f_.execute_dialogue ? f_.execute_dialogue(d) : d.exec();
        if (r != QDialog::Accepted) return std::nullopt;
        return d.Edit_pk_coupure->text();
    }

private:
    // Borrowed, not owned: the window holds this object through vue_, so it must not be handed to
    // anything that outlives the window.
    Tfenetre_saisie& f_;
};

// Builds the widgets and connects them to the rules. The bar must already have a QHBoxLayout
// containing bouton_quitter, since the cast is unchecked, and the window must have its own layout,
// to which the zone is added at the end.
void Tfenetre_saisie::construit_enregistrement(QWidget* barre) {
    vue_ = std::make_shared<Vue>(*this);
    // The rules get a bare pointer; vue_ is what keeps the object alive, so it must not be reset
    // while they may still call it.
    enregistrement.vue(vue_.get());
    // Each stage the recording reports is passed straight on to secours.
    enregistrement.suivi = [this](EtapeEnregistrement e) { secours.suit(e); };

    auto* lb = static_cast<QHBoxLayout*>(barre->layout());
    const int avant_quitter = lb->indexOf(bouton_quitter);
    auto bouton = [&](const QString& texte, const QString& aide) {
        auto* b = new QToolButton(barre);
        b->setText(texte);
        b->setToolTip(aide);
        b->hide();
        return b;
    };
    bouton_debute_enregistrement = bouton(QStringLiteral("&Debut Enr."), QStringLiteral("Débute l'enregistrement  des sections"));
    bouton_coupe_section = bouton(QStringLiteral("&Coupe se."), QStringLiteral("Coupe la section"));
    bouton_fin_enregistrement = bouton(QStringLiteral("F&in Enreg."), QStringLiteral("Fin de l'enregistrement"));
    // All three go in at the same index, each pushing the earlier ones to the right, so the calls
    // run in reverse of the order on screen. With Quitter at 4, the bar ends as Debut 4, Coupe 5,
    // Fin 6, Quitter 7.
    lb->insertWidget(avant_quitter, bouton_fin_enregistrement);
    lb->insertWidget(avant_quitter, bouton_coupe_section);
    lb->insertWidget(avant_quitter, bouton_debute_enregistrement);

    // Under the toolbar: on the left, above the class-button panel (288 px
    // wide, from y 150), the read-outs; on the right, to the window's edge
    // and above the docked zoom map (from y 317), the bands and the diagram.
    auto* zone = new QWidget(this);
    auto* lzone = new QHBoxLayout(zone);
    lzone->setContentsMargins(2, 2, 2, 2);
    lzone->setSpacing(2);
    auto* gauche = new QWidget(zone);
    gauche->setFixedWidth(kLargeurColonne);
    // Kept because place_droite_tablette later widens this column to follow the panel.
    colonne_gauche_ = gauche;
    auto* lz = new QVBoxLayout(gauche);
    lz->setContentsMargins(0, 0, 0, 0);
    lz->setSpacing(2);
    auto* ligne_pr = new QHBoxLayout;
    ligne_pr->setSpacing(2);
    Label_perception_usager = new QLabel(gauche);
    // A label does not fill its background by default; without this the yellow set below would not
    // show.
    Label_perception_usager->setAutoFillBackground(true);
    QPalette jaune = Label_perception_usager->palette();
    jaune.setColor(QPalette::Window, Qt::yellow);
    Label_perception_usager->setPalette(jaune);
    Label_perception_usager->setFixedSize(kLargeurPerception, kHauteurPerception);
    auto* lp = new QHBoxLayout(Label_perception_usager);
    lp->setContentsMargins(2, 2, 2, 2);
    Image1 = new QLabel(Label_perception_usager);
    Image2 = new QLabel(Label_perception_usager);
    for (QLabel* i : {Image1, Image2}) {
        i->setFixedSize(kTailleImagette, kTailleImagette);
        lp->addWidget(i);
    }
    lp->addStretch();
    ligne_pr->addWidget(Label_perception_usager);
    Edit_pr_deb = lecture(gauche, 36);
    Edit_inter_pr_deb = lecture(gauche, 50);
    Edit6 = lecture(gauche, 18);
    Edit6->setText(QStringLiteral("à"));
    edit_pr_fin = lecture(gauche, 36);
    edit_inter_pr_fin = lecture(gauche, 50);
    for (QWidget* w : {static_cast<QWidget*>(Edit_pr_deb), static_cast<QWidget*>(Edit_inter_pr_deb),
                       static_cast<QWidget*>(Edit6), static_cast<QWidget*>(edit_pr_fin),
                       static_cast<QWidget*>(edit_inter_pr_fin)})
        ligne_pr->addWidget(w);
    ligne_pr->addStretch();
    lz->addLayout(ligne_pr);

    // The GPS values and the arrows, the position, the PKs of the manual mode.
    auto* ligne_gps = new QHBoxLayout;
    auto* ligne_xy = new QHBoxLayout;
    for (QHBoxLayout* l : {ligne_gps, ligne_xy}) l->setSpacing(2);
    Edit_note = lecture(gauche, 44);
    Edit_nsatellites = lecture(gauche, 28);
    Edit_altitude = lecture(gauche, 50);
    Edit_ngps = lecture(gauche, 50);
    colore(Edit_ngps, Qt::black, Qt::white);
    Edit_ngps->hide();
    bouton_precedent = new QToolButton(gauche);
    bouton_precedent->setArrowType(Qt::LeftArrow);
    bouton_precedent->setToolTip(QStringLiteral("Section précédente"));
    bouton_suivant = new QToolButton(gauche);
    bouton_suivant->setArrowType(Qt::RightArrow);
    bouton_suivant->setToolTip(QStringLiteral("Section suivante"));
    bouton_precedent->hide();
    bouton_suivant->hide();
    for (QWidget* w : {static_cast<QWidget*>(Edit_note), static_cast<QWidget*>(Edit_nsatellites),
                       static_cast<QWidget*>(Edit_altitude), static_cast<QWidget*>(Edit_ngps)})
        ligne_gps->addWidget(w);
    // The stretch sits between the values and the arrows, so the arrows stay at the right edge of
    // the column when it widens.
    ligne_gps->addStretch();
    ligne_gps->addWidget(bouton_precedent);
    ligne_gps->addWidget(bouton_suivant);
    Edit_x = lecture(gauche, 66);
    Edit_y = lecture(gauche, 74);
    Edit_pkd = lecture(gauche, 66);
    Edit_pkf = lecture(gauche, 66);
    Edit_pkd->hide();
    Edit_pkf->hide();
    for (QLineEdit* e : {Edit_x, Edit_y, Edit_pkd, Edit_pkf}) ligne_xy->addWidget(e);
    ligne_xy->addStretch();
    lz->addLayout(ligne_gps);
    lz->addLayout(ligne_xy);
    lz->addStretch();
    lzone->addWidget(gauche, 0, Qt::AlignTop | Qt::AlignLeft);

    // The bands and the diagram side by side, the diagram to the right edge.
    auto* droite = new QVBoxLayout;
    auto* ligne_schema = new QHBoxLayout;
    ligne_schema->setSpacing(0);
    Image_bout = new QLabel(zone);
    Image_bout->setFixedSize(kLargeurBout, kHauteurSchema);
    image_bout = QImage(kLargeurBout, kHauteurSchema, QImage::Format_RGB32);
    image_bout.fill(Qt::white);
    Image_bout->setPixmap(QPixmap::fromImage(image_bout));
    ligne_schema->addWidget(Image_bout);
    Image_si = new QLabel(zone);
    Image_si->setFixedHeight(kHauteurSchema);
    // An explicit minimum also overrides the one a QLabel takes from its pixmap. Without it, a
    // wide diagram once shown would keep the label from shrinking again.
    Image_si->setMinimumWidth(200);
    Image_si->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Image_si->setAutoFillBackground(true);
    ligne_schema->addWidget(Image_si, 1);
    // The recording's notices over the foot of the diagram: in sight of the
    // driver, clear of the sheet tool strip at the top right, and the strip
    // keeps its layout when they come and go.
    panel_avis = new QFrame(Image_si);
    panel_avis->setAutoFillBackground(true);
    auto* la = new QHBoxLayout(panel_avis);
    la->setContentsMargins(6, 3, 6, 3);
    Label_avis = new QLabel(panel_avis);
    Label_avis->setWordWrap(true);
    QFont police_avis = Label_avis->font();
    police_avis.setPixelSize(13);
    police_avis.setBold(true);
    Label_avis->setFont(police_avis);
    la->addWidget(Label_avis, 1);
    bouton_reprise = new QToolButton(panel_avis);
    bouton_reprise->setText(QStringLiteral("Reprendre ici"));
    bouton_reprise->setToolTip(QStringLiteral("Reprend l'enregistrement comme l'avis le dit ; "
                                              "le tronçon non vu garde les classes en cours"));
    bouton_reprise->setFont(police_avis);
    bouton_reprise->hide();
    la->addWidget(bouton_reprise, 0, Qt::AlignVCenter);
    auto* lsi = new QVBoxLayout(Image_si);
    lsi->setContentsMargins(0, 0, 0, 0);
    // The stretch above the panel holds it against the foot of the diagram, whatever the height of
    // its text.
    lsi->addStretch();
    lsi->addWidget(panel_avis);
    panel_avis->hide();
    droite->addLayout(ligne_schema);
    droite->addStretch();
    lzone->addLayout(droite, 1);
    layout()->addWidget(zone);

    Timer_serie = new QTimer(this);
    Timer_serie->setInterval(kPeriodeTimer);
    connect(Timer_serie, &QTimer::timeout, this, &Tfenetre_saisie::Timer_serieTimer);
    connect(bouton_debute_enregistrement, &QToolButton::clicked, this, &Tfenetre_saisie::bouton_debute_enregistrementClick);
    connect(bouton_coupe_section, &QToolButton::clicked, this, &Tfenetre_saisie::bouton_coupe_sectionclick);
    connect(bouton_fin_enregistrement, &QToolButton::clicked, this, &Tfenetre_saisie::bouton_fin_enregistrementClick);
    connect(bouton_precedent, &QToolButton::clicked, this, &Tfenetre_saisie::bouton_precedentClick);
    connect(bouton_suivant, &QToolButton::clicked, this, &Tfenetre_saisie::bouton_suivantClick);
    connect(bouton_reprise, &QToolButton::clicked, this, [this] { enregistrement.reprend_distance(); });
}

// One step of the rules for each timeout. What it changes on screen comes back through Vue.
void Tfenetre_saisie::Timer_serieTimer() { enregistrement.tick(); }

void Tfenetre_saisie::fin_atteinte() {
    // Posted, so that the end runs from the event loop rather than inside
    // the tick or the box that was open; a box opened meanwhile is waited for.
    QPointer<Tfenetre_saisie> moi = this;
    msg::quand_aucune_boite([moi] {
        // The window may be destroyed while a box is still open. The QPointer then reads null and
        // the end is dropped; the queued call tests it again because it runs later still.
        if (!moi) return;
        QMetaObject::invokeMethod(
            moi,
            [moi] {
                if (!moi) return;
                if (msg::boites_ouvertes() > 0) moi->fin_atteinte();
                else moi->enregistrement.termine_attendue();
            },
            Qt::QueuedConnection);
    });
}

// Merges the current notices into one panel, replacing whatever it showed: one line per notice,
// red if at least one is an alert, with the resume button if at least one offers it. A link back
// and an alert together thus give two lines on red. An empty list hides the panel.
void Tfenetre_saisie::montre_avis(const std::vector<AvisSaisie>& avis) {
    QStringList lignes;
    bool alerte = false, reprise = false;
    for (const AvisSaisie& a : avis) {
        lignes << a.texte;
        alerte = alerte || a.genre == AvisSaisie::Genre::Alerte;
        reprise = reprise || a.reprise;
    }
    bouton_reprise->setVisible(reprise);
    Label_avis->setText(lignes.join(QLatin1Char('\n')));
    // Red while a fault lasts, green when the only news is a link back.
    colore_cadre(panel_avis, alerte ? QColor(192, 0, 0) : QColor(0, 128, 0));
    panel_avis->setVisible(!avis.empty());
}

void Tfenetre_saisie::bouton_debute_enregistrementClick() { enregistrement.debute(); }
void Tfenetre_saisie::bouton_coupe_sectionclick() { enregistrement.coupe(); }
// The end asked for by the user. The one the rules reach by themselves goes through fin_atteinte
// and termine_attendue instead.
void Tfenetre_saisie::bouton_fin_enregistrementClick() { enregistrement.termine(true); }
void Tfenetre_saisie::bouton_precedentClick() {
    // In consultation the step is handed to pas_consultation as a member pointer, so both arrows
    // share one path there; outside it the rules are called directly.
    if (mode_consultation) return pas_consultation(&Tenregistrement::precedent);
    enregistrement.precedent();
}
void Tfenetre_saisie::bouton_suivantClick() {
    if (mode_consultation) return pas_consultation(&Tenregistrement::suivant);
    enregistrement.suivant();
}

void Tfenetre_saisie::ouvre_ports() { enregistrement.ouvre_ports(); }

void Tfenetre_saisie::ferme_ports() {
    // The timer stops first, so that no tick comes in once the ports are closed. The test allows a
    // call made before the timer exists.
    if (Timer_serie) Timer_serie->stop();
    enregistrement.ferme_ports();
}

namespace {
// A snapshot of the map's current view. It has to be taken again after each recentring, or the
// pixels are worked out for the old view.
RepereZoom repere(const Tfenetre_super_zoom& z) { return RepereZoom::de(z.vue(), limite_x, limite_y); }
} // namespace

// Draws the displayed section into the map's picture and returns the pixel of its start, or (0, 0)
// when there is no map or the plan has nothing to draw. It may move the map first.
QPoint Tfenetre_saisie::DESSINE_SECTION() {
    Tfenetre_super_zoom* z = zoom_;
    if (!z || !z->Image_zoom) return {};
    // The record read last: the consultation's, or the one the sheet tools
    // read in the strip's file.
    const RecordFile& consultation = enregistrement.fichier_consultation();
    const RecordFile* lu = mode_consultation ? &consultation
                           : fenetre_feuille_ ? &fenetre_feuille_->fichier_sections()
                                              : nullptr;
    // Three cases in order: in consultation with its file closed, the position remembered by the
    // window; with an open file, that file's own position; otherwise 0.
    const std::int64_t position = mode_consultation && !consultation.isOpen() ? position_consultation_
                                  : lu && lu->isOpen()                        ? lu->position()
                                                                              : 0;
    const PlanSection plan = plan_dessine_section(section_affichee, position, liste_noeuds_sections);
    if (!plan.dessine) return {};
    // A recentre redraws the map, which would call this drawing again.
    const bool deja = dans_dessin_;
    dans_dessin_ = true;
    const QPoint vehicule = repere(*z).pixel(plan.x, plan.y);
    x_section_pixel = vehicule.x();
    y_section_pixel = vehicule.y();
    // The vehicle near the edge: the view recentred on it.
    if (!repere(*z).interieur(vehicule) && divide != 0)
        z->selection_sections_visibles((plan.x - limite_x) / divide, (limite_y - plan.y) / divide);
    // Taken afresh, because the recentring above may have changed the scale or the offset. Lines
    // drawn with the earlier one would miss the map under them.
    const RepereZoom r = repere(*z);
    // The lines go into the picture itself, not over the widget, so a redraw of the map wipes
    // them. That is why suit_zoom calls this method again after one.
    QImage& image = z->Image_zoom->picture;
    if (!image.isNull()) {
        Canevas c(image);
        for (const TraitCarte& t : plan.traits) {
            c.pen_couleur = t.couleur;
            c.pen_epaisseur = t.epaisseur;
            const QPoint a = r.pixel(t.x1, t.y1), b = r.pixel(t.x2, t.y2);
            c.move_to(a.x(), a.y());
            c.line_to(b.x(), b.y());
        }
    }
    z->Image_zoom->update();
    // Restores the earlier value rather than false, so that a nested call does not lift the guard
    // of the drawing around it.
    dans_dessin_ = deja;
    return r.pixel(section_affichee.x_debut, section_affichee.y_debut);
}

// Fits the window around the class-button panel: widens the left column up to the panel's edge,
// then returns the frame for the map to its right. A hidden or absent panel counts as an empty
// rectangle.
QRect Tfenetre_saisie::place_droite_tablette() {
    const QRect ecran = screen() ? screen()->geometry() : QRect(0, 0, 1024, 768);
    const QRect tablette =
        dialogue_tablette && dialogue_tablette->isVisible() ? dialogue_tablette->frameGeometry() : QRect();
    const int gauche = gauche_droite_tablette(ecran, tablette);
    // The bands and the diagram follow the column (its margin and spacing, 4 px).
    QWidget* zone = colonne_gauche_->parentWidget();
    // Never narrower than kLargeurColonne. With the zone starting at x 10, an edge at 400 gives
    // 400 - 10 - 4 = 386, while an edge at 200 gives 186 and the column stays at 286.
    const int colonne = std::max(kLargeurColonne, gauche - zone->mapToGlobal(QPoint(0, 0)).x() - 4);
    if (colonne != colonne_gauche_->width() || colonne != colonne_gauche_->minimumWidth()) {
        colonne_gauche_->setFixedWidth(colonne);
        // The layout is applied at once, because the diagram is drawn to the width of Image_si;
        // left to the event loop, the next line would still use the old width.
        zone->layout()->activate();
        dessine_schema_courant();
    }
    return cadre_carte_saisie(ecran, gauche);
}

// Redraws the whole diagram for section_affichee at the label's present width, so it has to be
// called again after a change of either.
void Tfenetre_saisie::dessine_schema_courant() {
    if (!Image_si) return;
    // A width of 0 would give a null image, on which nothing can be drawn.
    const int largeur = std::max(1, Image_si->width());
    if (image_si.size() != QSize(largeur, kHauteurSchema)) image_si = QImage(largeur, kHauteurSchema, QImage::Format_RGB32);
    image_si.fill(Qt::white);
    {
        // The inner block ends the canvas, and with it its hold on the image, before the image is
        // turned into a pixmap.
        Canevas c(image_si);
        Tobj_dessin local;
        // The shared drawing object is used when there is one; otherwise a temporary one serves
        // for this call alone.
        Tobj_dessin& o = obj_dessin ? *obj_dessin : local;
        o.dessine_schema_courant(c, largeur, section_affichee.pk_debut, kHauteurSchema, &section_affichee, mode_consultation);
    }
    Image_si->setPixmap(QPixmap::fromImage(image_si));
}

// Moves the vehicle on the map from (xp, yp) to (x, y). suivi_carte decides from the new pixel and
// the image size whether two dots are enough or the map must be recentred and redrawn.
void Tfenetre_saisie::suit_vehicule(std::int32_t xp, std::int32_t yp, std::int32_t x, std::int32_t y) {
    Tfenetre_super_zoom* z = zoom_;
    if (!z || !z->Image_zoom) return;
    const VueZoom& v = z->vue();
    // World to pixel, in double from the first subtraction so that distant coordinates cannot
    // overflow 32 bits. With limite_x 600000, a scale of 0.5 and an offset of 20, x 600100 falls
    // on pixel 100 * 0.5 + 20 = 70. The y version subtracts the other way round, as pixels grow
    // downwards.
    auto px = [&](std::int32_t wx) { return (static_cast<double>(wx) - limite_x) * v.echelle + v.decalage_x; };
    auto py = [&](std::int32_t wy) { return (static_cast<double>(limite_y) - wy) * v.echelle + v.decalage_y; };
    switch (suivi_carte(px(x), py(y), v.largeur_image, v.hauteur_image)) {
    case SuiviCarte::Blanc:
        // The old picture is wiped before the redraw, so if a zero divide prevents that redraw,
        // the map stays white instead of showing the place just left.
        z->Image_zoom->picture.fill(Qt::white);
        [[fallthrough]];
    case SuiviCarte::Redessine:
        // The map follows the vehicle.
        if (divide != 0) z->selection_sections_visibles((x - limite_x) / divide, (limite_y - y) / divide);
        break;
    case SuiviCarte::Points: {
        QImage& image = z->Image_zoom->picture;
        if (image.isNull()) break;
        Canevas c(image);
        c.pen_epaisseur = 1;
        c.brush_vide = false;
        // A dot of the 6-pixel pen around the position.
        auto point = [&](double fx, double fy, TColor couleur) {
            const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
            c.pen_couleur = couleur;
            c.brush_couleur = couleur;
            c.ellipse(ix - 3, iy - 3, ix + 4, iy + 4);
        };
        // Both coordinates at 0 mean there is no earlier position to mark. The clamp is there
        // because that position may lie far outside the view, and converting a double too large
        // for an int is undefined.
        if (xp != 0 || yp != 0) point(std::clamp(px(xp), -32000.0, 32000.0), std::clamp(py(yp), -32000.0, 32000.0), 0x008000);
        // Drawn after the green dot, so the current position stays on top where the two overlap at
        // low speed.
        point(px(x), py(y), 0x0000FF);
        x_section_pixel = static_cast<std::int32_t>(px(x));
        y_section_pixel = static_cast<std::int32_t>(py(y));
        z->Image_zoom->update();
        break;
    }
    }
}

// Repaints the strip that links the panel's rows to the diagram, in each row's present colour.
// Without a panel it is left white.
void Tfenetre_saisie::peint_image_bout() {
    image_bout.fill(Qt::white);
    if (dialogue_tablette) {
        QPainter p(&image_bout);
        for (int r = 1; r <= 9; ++r) {
            // The last band only when its row is shown.
            if (r == 9 && !dialogue_tablette->rangee_visible(9)) continue;
            // Ten edges bound nine bands, row r lying between edges r - 1 and r: row 1 starts at
            // 24 and is 48 - 24 = 24 high, row 9 starts at 209 and is also 24 high.
            p.fillRect(QRect(0, kBandes[r - 1], image_bout.width(), kBandes[r] - kBandes[r - 1]), dialogue_tablette->couleur_rangee(r));
        }
    }
    Image_bout->setPixmap(QPixmap::fromImage(image_bout));
}

// Changes the map being followed; null is accepted and simply stops the following.
void Tfenetre_saisie::suit_zoom(Tfenetre_super_zoom* zoom) {
    // The null slot removes every connection of this signal to the window, the lambda below
    // included. Otherwise an earlier map would go on triggering drawings, and passing the same map
    // twice would draw twice per redraw.
    if (zoom_) disconnect(zoom_, &Tfenetre_super_zoom::vue_redessinee, this, nullptr);
    zoom_ = zoom;
    if (!zoom) return;
    // The section shown (consultation, manual mode) outlives the map's
    // redraws: a resize of the docked map by the window system, a zoom.
    connect(zoom, &Tfenetre_super_zoom::vue_redessinee, this, [this] {
        // The flag breaks a loop: DESSINE_SECTION may recentre the map, which signals a redraw and
        // would bring control back here.
        if (!dans_dessin_ && isVisible() && (mode_consultation || mode_manuel)) DESSINE_SECTION();
    });
}
