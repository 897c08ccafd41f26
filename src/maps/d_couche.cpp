/*
 * Shows the layer switches of a map as check boxes and stores them back when Ok is pressed. Both
 * the filling in FormShow and the storing in bouton_okClick go through cible, which picks the set
 * of switches from type_plan. The general map's switches are the shared couches_carte_generale and
 * change in place; the zoom map's are the dialog's own copy, which reaches the zoom map only
 * through a signal.
 */
#include "maps/d_couche.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

#include "maps/variables.h"
#include "platform/waitcursor.h"

Tdialogue_controle_couches::Tdialogue_controle_couches(QWidget* parent) : QDialog(parent) {
    setObjectName("dialogue_controle_couches");
    auto* l = new QVBoxLayout(this);
    auto boite = [&](const char* nom, const QString& texte) {
        auto* c = new QCheckBox(texte, this);
        c->setObjectName(nom);
        l->addWidget(c);
        return c;
    };
    CheckBox_routes_ign = boite("CheckBox_routes_ign", QStringLiteral("Routes IGN"));
    CheckBox_texte_voie = boite("CheckBox_texte_voie", QStringLiteral("Texte Voies"));
    CheckBox_texte_commune = boite("CheckBox_texte_commune", QStringLiteral("Texte Communes"));
    CheckBox_pr_plus = boite("CheckBox_pr_plus", QStringLiteral("PR sens plus"));
    CheckBox_pr_moins = boite("CheckBox_pr_moins", QStringLiteral("PR sens moins"));
    bouton_ok = new QPushButton(QStringLiteral("&Ok"), this);
    bouton_ok->setObjectName("bouton_ok");
    bouton_ok->setDefault(true);
    l->addWidget(bouton_ok);
    connect(bouton_ok, &QPushButton::clicked, this, [this] { bouton_okClick(); });
}

namespace {

// The switches of the map the dialog works on; none for a zoom map that gave none.
struct Cible {
    std::uint8_t* routes_ign;
    std::uint8_t* texte_voie;
    std::uint8_t* texte_commune;
    std::uint8_t* pr_plus;
    std::uint8_t* pr_moins;
};

// The pointers lead into couches_carte_generale or into the optional passed as zoom, so a Cible is
// used at once and not kept: emptying that optional would leave them pointing at nothing.
std::optional<Cible> cible(std::uint8_t type_plan, std::optional<InterrupteursCouches>& zoom) {
    if (type_plan == 2 && !zoom) return std::nullopt;
    InterrupteursCouches& g = type_plan == 2 ? *zoom : couches_carte_generale;
    return Cible{&g.couche_routes_ign, &g.couche_texte_voie, &g.couche_texte_commune, &g.couche_pr_plus,
                 &g.couche_pr_moins};
}

} // namespace

// Filling the boxes at each showing replaces ticks left over from a showing closed without Ok, as
// long as there are switches to read.
void Tdialogue_controle_couches::showEvent(QShowEvent* e) {
    FormShow();
    QDialog::showEvent(e);
}

void Tdialogue_controle_couches::FormShow() {
    setWindowTitle(type_plan == 2 ? QStringLiteral("Couches Plan zoom") : QString::fromUtf8("Couches Plan général"));
    const auto c = cible(type_plan, couches_zoom_);
    if (!c) return;
    CheckBox_routes_ign->setChecked(*c->routes_ign != 0);
    CheckBox_texte_voie->setChecked(*c->texte_voie != 0);
    CheckBox_texte_commune->setChecked(*c->texte_commune != 0);
    CheckBox_pr_plus->setChecked(*c->pr_plus != 0);
    CheckBox_pr_moins->setChecked(*c->pr_moins != 0);
}

void Tdialogue_controle_couches::bouton_okClick() {
    // Kept in an optional so that it can be ended by hand before accept(); slots connected
    // directly to the signals below still run under it.
    std::optional<waitcursor::Scope> sablier(std::in_place);
    if (const auto c = cible(type_plan, couches_zoom_)) {
        *c->routes_ign = CheckBox_routes_ign->isChecked() ? 1 : 0;
        *c->texte_voie = CheckBox_texte_voie->isChecked() ? 1 : 0;
        *c->texte_commune = CheckBox_texte_commune->isChecked() ? 1 : 0;
        *c->pr_plus = CheckBox_pr_plus->isChecked() ? 1 : 0;
        *c->pr_moins = CheckBox_pr_moins->isChecked() ? 1 : 0;
        if (type_plan == 2) {
            emit couches_zoom_choisies(*couches_zoom_);
        } else {
            emit carte_generale_changee();
        }
    }
    sablier.reset();
    accept();
}
