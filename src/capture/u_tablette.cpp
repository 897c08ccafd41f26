/*
 * Applies the class-button panel's rules to the recording and computes its layout. The free
 * functions turn settings, screen rectangles and the preset into plain values, while
 * ReglesTablette acts on the shared sheet and on the recording's section_affichee. A press is
 * first checked for refusal, then may cut the current section at the vehicle, then writes its code
 * or number, and mostly ends by redrawing. Point events and PRs are stored as records of zero
 * length, so after a cut both the sheet row and section_affichee must be given the same start.
 */
#include "capture/u_tablette.h"

#include <algorithm>
#include <cmath>

#include "capture/u_enregistrement.h"
#include "capture/variables.h"
#include "core/u_section.h"
#include "core/u_fichier_sections.h"
#include "core/variables.h"
#include "platform/clock.h"
#include "platform/ini.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "platform/son.h"

namespace {

const QString kSectionConfig = QStringLiteral("CONFIG_SAISIE");
// The reads of the row keys take the buffer of the program's own reads.
constexpr int kTamponConfig = 129;

// Slot 0, the width row, is stored under key "10" and slots 1 to 9 under their own number;
// ecrit_config_saisie maps the keys back the same way.
QString cle(int i) { return QString::number(i == 0 ? 10 : i); }

Tsection& R(int i) { return section_feuille(i); }

} // namespace

RangeesVisibles lit_config_saisie(const QString& fichier) {
    RangeesVisibles v{};
    for (int i = 0; i < 10; ++i)
        v[static_cast<size_t>(i)] =
            ini::readString(fichier, kSectionConfig, cle(i), QStringLiteral("1"), kTamponConfig) != QStringLiteral("0");
    return v;
}

bool ecrit_config_saisie(const QString& fichier, const RangeesVisibles& visibles) {
    bool ok = true;
    for (int i = 1; i <= 10; ++i) {
        const size_t k = i == 10 ? 0 : static_cast<size_t>(i);
        // The write stands left of && so that one failed key does not keep the following keys from
        // being written.
        ok = ini::writeString(fichier, kSectionConfig, QString::number(i), visibles[k] ? QStringLiteral("1") : QStringLiteral("0")) && ok;
    }
    return ok;
}

int pr_futur_borne(int pr) { return std::clamp(pr, 0, kPrFuturMaxi); }

int pr_futur_suivant(int pr, int sens) { return pr_futur_borne(sens == 1 ? pr - 1 : pr + 1); }

bool bouton_pr_revient(double heure_pr, double maintenant) { return maintenant - heure_pr > kDelaiBoutonPr; }

CadreTablette cadre_tablette(double echelle, QPoint place, const QRect& ecran) {
    CadreTablette c;
    // A scale that is NaN, infinite, zero or negative falls back to 1, so the divisions and
    // roundings below work on usable numbers.
    c.echelle_x = std::isfinite(echelle) && echelle > 0 ? echelle : 1.0;
    // Never so wide that nothing is left of the live diagram and the map.
    const double largeur_maxi = ecran.width() - kPlaceDroiteTablette - 2;
    // On a screen 1024 px wide the limit is 1024 - 320 - 2 = 702 px, so a requested scale of 3
    // (864 px) becomes 702 / 288 = 2.4375. The floor of 1.0 keeps the panel at its own width on a
    // screen too narrow for both.
    if (kTailleTablette.width() * c.echelle_x > largeur_maxi)
        c.echelle_x = std::max(1.0, largeur_maxi / kTailleTablette.width());
    const int haut_mini = std::min(place.y(), ecran.top() + kPlaceTablette.y());
    // Computed as top plus height because QRect::bottom() is one pixel less; the right edge below
    // is taken the same way.
    const int bas = ecran.top() + ecran.height();
    const double place_verticale = std::max(1, bas - haut_mini);
    // With a screen height of 768, top 0 and place.y() 150, the room is 618 px, so the vertical
    // scale stops at 618 / 615, about 1.005, even when echelle_x is 2.4375.
    c.echelle_y = std::min(c.echelle_x, place_verticale / kTailleTablette.height());
    const int largeur = static_cast<int>(std::lround(kTailleTablette.width() * c.echelle_x));
    // The second bound keeps rounding from giving a height larger than the room just measured.
    const int hauteur = std::min(static_cast<int>(std::lround(kTailleTablette.height() * c.echelle_y)),
                                 static_cast<int>(place_verticale));
    int x = place.x(), y = place.y();
    if (y + hauteur > bas) y = std::max(haut_mini, bas - hauteur);
    const int droite = ecran.left() + ecran.width();
    if (x + largeur > droite) x = std::max(ecran.left(), droite - largeur);
    c.cadre = QRect(x, y, largeur, hauteur);
    return c;
}

int gauche_droite_tablette(const QRect& ecran, const QRect& tablette) {
    const int gauche = ecran.left() + kGaucheDroiteTablette;
    // Without a panel, or with one whose left edge is already at or past the usual edge, nothing
    // is pushed.
    if (tablette.isEmpty() || tablette.left() >= gauche) return gauche;
    const int droite_tablette = tablette.left() + tablette.width() + 2;
    const int maxi = ecran.left() + ecran.width() - kPlaceDroiteTablette;
    // A 702 px panel at the left of a 1024 px screen gives 0 + 702 + 2 = 704, which is also 1024 -
    // 320: cadre_tablette's width limit and this one meet exactly. On a very narrow screen the
    // usual edge wins over maxi.
    return std::max(gauche, std::min(droite_tablette, maxi));
}

QRect cadre_carte_saisie(const QRect& ecran, int gauche) {
    const int haut = ecran.top() + kHautCarteSaisie;
    // A screen smaller than the margins still gives a frame of at least 1 by 1, never a negative
    // size.
    return QRect(gauche, haut, std::max(1, ecran.left() + ecran.width() - gauche),
                 std::max(1, ecran.top() + ecran.height() - haut - kBasCarteSaisie));
}

DispositionTablette disposition_tablette(const QString& preset) {
    const bool q7 = preset == kDepartementQ7;
    const bool q7tp = preset == kDepartementQ7TP;
    // Number of buttons per row, indexed by row number; entry 0 is a filler here and in kCouleurs.
    static constexpr int kNiveaux[10] = {0, 2, 2, 2, 3, 4, 2, 2, 2, 3};
    static constexpr unsigned kCouleurs[10] = {0,        0x80FF80, 0x80FF80, 0x80FF80, 0x0F87FF,
                                               0x7DBEFF, 0x7DBEFF, 0xAAFFFF, 0xAAFFFF, 0xFFFF00};
    DispositionTablette d;
    for (int r = 1; r <= 9; ++r) {
        RangeeDisposition rd;
        rd.rangee = r;
        rd.nom = noms_caracteristiques[static_cast<size_t>(r)].trimmed();
        rd.couleur = kCouleurs[r];
        const int n = kNiveaux[r];
        for (int k = 1; k <= n; ++k) {
            BoutonDisposition b;
            // Row 5, button 3 is named "l05c3".
            b.nom = QStringLiteral("l%1c%2").arg(r, 2, 10, QLatin1Char('0')).arg(k);
            b.texte = libelles_classes[static_cast<size_t>(r)][static_cast<size_t>(k)].trimmed();
            b.niveau = k;
            // Two buttons share the row right of its name; three are narrower.
            if (n == 3) {
                // Three buttons start at 111, 170 and 229, one pixel apart.
                b.largeur = 58;
                b.gauche = 111 + (k - 1) * 59;
            } else {
                b.gauche = (k % 2 == 1) ? 111 : 200;
                b.haut = k > 2 ? 50 : 0;
            }
            b.ponctuel = r == 4 || (r == 5 && k > 2);
            // The last two buttons of row 5 start hidden, since they lie below the default row
            // height; only the Q7TP case below shows them and makes the row taller.
            b.visible = !(r == 5 && k > 2);
            rd.boutons.push_back(b);
        }
        switch (r) {
        case 1:
            if (q7tp) rd.couleur = 0x0F87FF;
            break;
        case 3:
            // boutons counts from 0, so index 1 is the button of level 2.
            if (rd.boutons[1].texte.isEmpty()) rd.boutons[1].visible = false;
            break;
        case 4:
            if (q7 || q7tp) rd.couleur = 0x80FF80;
            // Without a third label, the two remaining buttons take the wider two-column places
            // instead of the three-column ones.
            if (rd.boutons[2].texte.isEmpty()) {
                rd.boutons[2].visible = false;
                for (int k = 0; k < 2; ++k) {
                    rd.boutons[static_cast<size_t>(k)].largeur = 85;
                    rd.boutons[static_cast<size_t>(k)].gauche = k == 0 ? 111 : 200;
                }
            }
            break;
        case 5:
            if (q7tp) {
                rd.couleur = 0xFFFF00;
                // Two lines of 50 px, enough for the buttons placed at haut 50.
                rd.hauteur = 100;
                for (auto& b : rd.boutons) b.visible = true;
            }
            break;
        case 6:
            if (q7) rd.couleur = 0x0F87FF;
            if (q7tp) rd.couleur = 0xAAFFFF;
            break;
        case 8:
            if (q7) rd.couleur = 0x0F87FF;
            break;
        case 9:
            rd.visible = !rd.nom.isEmpty();
            break;
        default: break;
        }
        d.rangees.push_back(rd);
    }
    d.nom_largeur = noms_caracteristiques[kCaracteristiqueLargeur].trimmed();
    d.largeur_visible = !d.nom_largeur.isEmpty();
    return d;
}

// ---- presses -----------------------------------------------------------------

bool ReglesTablette::odometre_egare() {
    if (!mode_odometre_seul || !feuille_chargee) return false;
    // The raw reading: this check watches the odometer itself, wild readings included.
    double brute = 0;
    // Text that is not a number lets the press through, as there is nothing to compare.
    if (!num::parseDouble(distance_courante.trimmed(), brute)) return false;
    // The section start is in kilometres and the reading in metres. For a start at 12 km, a
    // reading of 17000 still passes and 17001 is refused; the gap counts in both directions.
    const double debut = static_cast<double>(e_.section_affichee.pk_debut) * 1000.0;
    if (std::fabs(brute - debut) <= 5000.0) return false;
    son::bip();
    msg::error(QStringLiteral("Verifier odomètre, marche arrière ?"));
    return true;
}

bool ReglesTablette::hors_enregistrement() {
    // A recording whose end the rules reached takes no more presses.
    if (e_.en_cours() && !e_.fin_attendue()) return false;
    son::bip();
    return true;
}

bool ReglesTablette::place_pour_deux() {
    // Both cuts must fit, or neither is made: a half-made insertion would
    // take the length of the record before it.
    if (nb_sections + 2 <= kMaxSectionsSaisie) return true;
    son::bip();
    msg::warning(QStringLiteral("Feuille pleine (%1 sections) : pas de place pour ce point").arg(kMaxSectionsSaisie));
    return false;
}

namespace {
bool mode_embarque() { return mode_gps_odometre || mode_gps_seul || mode_odometre_seul; }
double metres_depuis_debut(const Tenregistrement& e) {
    return (static_cast<double>(e.distance_km) - static_cast<double>(e.section_affichee.pk_debut)) * 1000.0;
}
// The vehicle stands where the current section starts (a 20 m cut, or a
// point, was made there): the record of no length goes in with one cut, a
// first cut would leave a second one before it.
bool au_debut_de_section(const Tenregistrement& e) {
    return metres_pk(e.distance_km) == metres_pk(e.section_affichee.pk_debut);
}
} // namespace

bool ReglesTablette::classe(int code_index, int niveau, bool enfonce) {
    // Either check has already beeped when it returns true, so the caller gets only false. The
    // odometer is tested first, and then the state of the recording is not looked at.
    if (odometre_egare() || hors_enregistrement()) return false;
    Tsection& s = e_.section_affichee;
    if (mode_embarque() && feuille_chargee) {
        // The accepted distance, as the cuts of the recording take it.
        // Single-precision kilometres: a metre read as 1.00000005 m is still one metre.
        if (metres_depuis_debut(e_) > 1.0 + 1e-4 && s.longueur > 0) e_.coupe();
        // Only a release is written here, as '0', and after the cut, so it goes to whatever
        // section_affichee holds once the cut is done. A button going down has its level left
        // unwritten at this point.
        if (!enfonce) e_.section_affichee.set_code(code_index, '0');
    } else if (mode_manuel && feuille_chargee) {
        s.set_code(code_index, enfonce ? static_cast<char>('0' + niveau) : '0');
        // The buttons as they are now belong to this section: an arrow
        // pressed before the next tick must not write them into the next one.
        e_.controle();
    }
    e_.vue_courante().dessine_schema_courant();
    return true;
}

bool ReglesTablette::ponctuel(int code_index, int niveau, bool enfonce, bool& relache) {
    relache = false;
    // The range is tested before the table is indexed; code_index - 1 is the row number, so index
    // 5 looks up row 4.
    if (code_index < 2 || code_index > 10 || !caracteristiques_unitaires[static_cast<size_t>(code_index - 1)])
        return classe(code_index, niveau, enfonce);
    if (odometre_egare() || hors_enregistrement()) return false;
    const char code = static_cast<char>('0' + niveau);
    if (mode_manuel) {
        Tsection& s = e_.section_affichee;
        // In manual mode a point can only be put on a section that has no length; on a longer one
        // the code is reset to '0' and the button released.
        if (s.pk_fin - s.pk_debut > 0) {
            msg::error(QStringLiteral("Impossible de metre un ponctuel sur une section >0 m"));
            s.set_code(code_index, '0');
            // Left down, the button would be written back by the next tick.
            relache = true;
        } else {
            s.set_code(code_index, enfonce ? code : '0');
            e_.controle();
        }
        e_.vue_courante().dessine_schema_courant();
        return true;
    }
    // Set before the room check, so the button springs back even when the sheet is full. A refusal
    // by the two checks above leaves it false.
    relache = true;
    const int cur = section_courante;
    // When the vehicle is within a metre of the section start and the record before it has no
    // length, the code is added to that record. Two different point events at one spot can thus
    // share one record instead of making two. Testing cur > 1 first keeps R(cur - 1) off row 0.
    if (e_.section_affichee.longueur > 0 && std::fabs(metres_depuis_debut(e_)) <= 1.0 + 1e-4 && cur > 1 &&
        R(cur - 1).longueur == 0) {
        R(cur - 1).set_code(code_index, code);
    } else if (e_.section_affichee.longueur > 0) {
        if (!place_pour_deux()) return false;
        // The first cut ends the running section at the vehicle and the second, after the code is
        // set, ends the point's own record.
        if (!au_debut_de_section(e_)) e_.coupe();
        e_.section_affichee.set_code(code_index, code);
        const int avant = section_courante;
        e_.coupe();
        // A cut may leave section_courante where it was. It is then moved on by hand, within
        // nb_sections, so that section_courante - 1 names the record that just received the code.
        if (section_courante == avant && section_courante < nb_sections) ++section_courante;
        const int k = section_courante - 1;
        if (k >= 1) {
            Tsection& p = R(k);
            // The point's end is brought back to its start and the next section starts there too,
            // which leaves no gap. A record running from 12.340 to 12.345 becomes 12.340 to
            // 12.340, and the next one starts at 12.340 in both the sheet and section_affichee.
            p.pk_fin = p.pk_debut;
            p.longueur = 0;
            R(section_courante).pk_debut = p.pk_debut;
            e_.section_affichee.pk_debut = p.pk_debut;
        }
    } else {
        // A current section without length already serves as the point, so no cut is needed.
        e_.section_affichee.set_code(code_index, code);
    }
    e_.vue_courante().dessine_schema_courant();
    return true;
}

bool ReglesTablette::pr(int numero, double& heure_pr) {
    if (hors_enregistrement()) return false;
    // A list stepped past its ends shows no number: refused before any cut.
    if (numero < 0 || numero > kPrFuturMaxi) {
        son::bip();
        return false;
    }
    if (!place_pour_deux()) return false;
    // Taken after the refusals, which leave the caller's time as it was.
    heure_pr = clk::seconds();
    if (!au_debut_de_section(e_)) e_.coupe();
    const int avant = section_courante;
    e_.coupe();
    if (section_courante == avant && section_courante < nb_sections) ++section_courante;
    const int k = section_courante - 1;
    if (k < 1) return false;
    Tsection& p = R(k);
    p.pk_fin = p.pk_debut;
    R(k + 1).pk_debut = p.pk_debut;
    p.longueur = 0;
    p.abscisse_pr = 0;
    // The record itself marks the PR: distance 0 from it, with point_pr set. The section after it
    // gets the same number and distance 0, but not this mark.
    p.point_pr = 1;
    p.pr = static_cast<std::int16_t>(numero);
    Tsection& s = e_.section_affichee;
    s.pk_debut = p.pk_debut;
    s.pr = static_cast<std::int16_t>(numero);
    s.abscisse_pr = 0;
    const int fin = std::min<int>(kCapaciteFeuille, static_cast<int>(feuille_sections.size()) - 1);
    // The number is carried into every row from the PR record on, so rows filled later already
    // hold it until another PR overwrites them. The bound stays within both the sheet's capacity
    // and the last index of feuille_sections.
    for (int i = k; i <= fin; ++i) R(i).pr = static_cast<std::int16_t>(numero);
    // Padded to three characters: 7 is shown with two spaces before it.
    const QString texte = QString::number(numero).rightJustified(3, QLatin1Char(' '));
    e_.vue_courante().affiche_pr(texte, QStringLiteral("0"), texte);
    e_.vue_courante().affiche_inter_pr_fin(QStringLiteral("0"));
    return true;
}

bool ReglesTablette::largeur(int tag) {
    if (hors_enregistrement()) return false;
    // The single-precision 0.1 widened to double is about 0.1000000015. Ten steps down from 1.0
    // therefore end near -0.000000015, which the tolerance below turns into 0 instead of a
    // refusal.
    const double dixieme = static_cast<double>(0.1f);
    double pas = 0;
    switch (tag) {
    case 1: pas = 1; break;
    case 2: pas = -1; break;
    case 3: pas = dixieme; break;
    case 4: pas = -dixieme; break;
    default: return false;
    }
    double v = e_.section_affichee.largeur + pas;
    // Tenths in binary drift a little: a value a hair past a bound is the bound.
    if (v < 0 && v > -1e-6) v = 0;
    if (v > 100 && v < 100 + 1e-6) v = 100;
    // A step past a bound is refused whole, not shortened: from 0.5, a step of -1 beeps and leaves
    // 0.5.
    if (v < 0 || v > 100) {
        son::bip();
        return false;
    }
    e_.section_affichee.largeur = v;
    return true;
}
