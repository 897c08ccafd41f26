#include "maps/u_carte.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCursor>
#include <QGuiApplication>
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "core/u_fonpro.h"
#include "core/u_section.h"
#include "core/variables.h"
#include "maps/u_habillage.h"
#include "maps/u_plan_dessin.h"
#include "maps/variables.h"
#include "platform/binio.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/waitcursor.h"

using namespace binio;

Tsegment_ign Tsegment_ign::decode(const std::uint8_t* p) {
    Tsegment_ign s;
    s.x1 = getI32(p + 0);
    s.y1 = getI32(p + 4);
    s.x2 = getI32(p + 8);
    s.y2 = getI32(p + 12);
    s.attribut = getI16(p + 16);
    return s;
}

void Tsegment_ign::encode(std::uint8_t* p) const {
    putI32(p + 0, x1);
    putI32(p + 4, y1);
    putI32(p + 8, x2);
    putI32(p + 12, y2);
    putI16(p + 16, attribut);
}

namespace {

// Opens a data file of the year for reading. A file that does not exist is
// created empty, so the year keeps a complete set of files; a file that
// exists but cannot be opened is left alone (never truncated) and reads as
// empty.
bool ouvre_lecture(QFile& f) {
    if (!QFileInfo::exists(f.fileName())) {
        QFile cree(f.fileName());
        if (cree.open(QIODevice::WriteOnly)) cree.close();
    }
    return f.open(QIODevice::ReadOnly);
}

QString fichier_annee(const QString& nom) { return paths::findNoCase(dossier_annee(), nom); }

// Reads whole records of recordSize bytes in blocks of `bloc` records and
// hands each block to fn(bytes, count). Trailing bytes of an incomplete
// record are left out. Returns the count of whole records in the file.
template <class Fn>
std::int64_t lit_par_blocs(QFile& f, int recordSize, int bloc, Fn&& fn) {
    const std::int64_t total = f.size() / recordSize;
    std::vector<std::uint8_t> buffer(static_cast<size_t>(recordSize) * bloc);
    std::int64_t restant = total;
    while (restant > 0) {
        const std::int64_t n = restant < bloc ? restant : bloc;
        const qint64 attendu = n * recordSize;
        qint64 lu = 0;
        while (lu < attendu) {
            const qint64 r = f.read(reinterpret_cast<char*>(buffer.data()) + lu, attendu - lu);
            if (r <= 0) break;
            lu += r;
        }
        const std::int64_t entiers = lu / recordSize;
        if (entiers > 0) fn(buffer.data(), entiers);
        // A short read means the file changed under us or failed: keep what was read.
        if (lu < attendu) break;
        restant -= n;
    }
    return total;
}

std::string texte_voie(const Tsection& s) { return std::string(s.voie.view()); }

} // namespace

void lit_couches(ListesCarte& l) {
    waitcursor::Scope sablier; // the load runs long on big years
    l.couches_lues = true;
    static const char* const noms[3] = {nullptr, "fron_ign.kvt", "cart_ign.kvt"};
    for (int couche = 1; couche <= 2; ++couche) {
        auto& liste = l.segments[couche];
        liste.clear();
        QFile f(fichier_annee(noms[couche]));
        if (!ouvre_lecture(f)) continue;
        const std::int32_t lx = limite_x;
        const std::int32_t ly = limite_y;
        // Each node built straight from its bytes: a million segments is the normal case.
        liste.reserve(static_cast<size_t>(f.size() / Tsegment_ign::kSize));
        lit_par_blocs(f, Tsegment_ign::kSize, kBlocSegments, [&](const std::uint8_t* p, std::int64_t n) {
            for (std::int64_t i = 0; i < n; ++i, p += Tsegment_ign::kSize)
                liste.push_back(Tnoeud_segment{num::Offset32(getI32(p + 0), lx), num::Offset32(ly, getI32(p + 4)),
                                               num::Offset32(getI32(p + 8), lx), num::Offset32(ly, getI32(p + 12)),
                                               getI16(p + 16)});
        });
    }
}

namespace {

// The build of the section, road-run and PR lists, one record at a time.
class ConstructeurGps {
public:
    explicit ConstructeurGps(ListesCarte& listes) : l_(listes) {
        const bool petite_echelle = divide == 2;
        long_ = petite_echelle ? kTraitLongDivide2 : kTraitLong;
        court_ = petite_echelle ? kTraitCourtDivide2 : kTraitCourt;
    }

    // g: the bearing of the record's ends (gisement_noeud), worked out beforehand.
    void ajoute(const Tsection& r, double g) {
        ++compteur_;
        const bool premier = !precedent_;
        const bool autre_voie = premier || r.voie != precedent_->voie;
        const bool autre_feuille = premier || autre_voie || r.numero_feuille != precedent_->numero_feuille;

        Tnoeud_section nd;
        nd.x1 = num::Offset32(r.x_debut, limite_x);
        nd.y1 = num::Offset32(limite_y, r.y_debut);
        nd.x2 = num::Offset32(r.x_fin, limite_x);
        nd.y2 = num::Offset32(limite_y, r.y_fin);
        nd.numero_enregistrement = compteur_;
        nd.numero_section = compteur_;
        nd.z1 = r.z_debut;
        nd.z2 = r.z_fin;
        nd.fuseau_utm = r.fuseau_utm;
        nd.sens = r.sens;
        nd.pk_debut = r.pk_debut;
        nd.pk_fin = r.pk_fin;
        nd.couleur = 13;
        nd.epaisseur = 2;
        nd.voie_lente = r.code(1) == '1' ? 1 : 0;
        nd.bidirectionnelle = r.code(1) == '3' ? 1 : 0;

        if (autre_voie) ++compteur_voies_;
        nd.numero_voie = static_cast<std::uint8_t>(compteur_voies_);

        // A short section drawn along an axis has no reliable direction of its
        // own (often coincident ends); it takes the last real bearing of its road.
        if (!autre_voie && r.longueur < 0.02 && (g == 0 || g == 100 || g == 200 || g == 300))
            g = gisement_valide_;
        else
            gisement_valide_ = g;
        nd.gisement = static_cast<float>(g);

        if (!premier) {
            Tnoeud_section& p = l_.sections.back();
            p.surface = autre_feuille ? precedent_->largeur * precedent_->longueur
                                      : (precedent_->largeur + r.largeur) / 2 * precedent_->longueur;
        }

        // The road before this one is finished: its closing post comes from
        // its own records, before anything of the new road is counted.
        if (autre_voie && !premier) ferme_voie(compteur_ - 1);
        if (autre_voie || (!premier && r.sens != precedent_->sens)) cumul_ = 0;
        if (autre_voie) {
            dernier_ordinaire_.reset();
            dernier_numero_pr_.reset();
        }

        l_.sections.push_back(nd);

        if (autre_feuille) {
            Tnoeud_voie v;
            v.nom_voie = texte_voie(r);
            v.premier_enregistrement = compteur_;
            l_.voies.push_back(std::move(v));
        }

        if (r.abscisse_pr == 0 && r.point_pr != 1) {
            couche_pr_record& pr = l_.pr.emplace_back();
            pr.x = nd.x1;
            pr.y = nd.y1;
            traits(pr, nd.gisement);
            pr.z = nd.z1;
            pr.numero_pr = r.pr;
            pr.sens = r.sens;
            pr.fuseau_utm = r.fuseau_utm;
            pr.voie = texte_voie(r);
            pr.pk = r.pk_debut;
            pr.numero_enregistrement = compteur_ - 1;
            pr.voie_lente = nd.voie_lente;
            pr.bidirectionnelle = nd.bidirectionnelle;
            if (r.sens == 1) {
                pr.metres_cumules = static_cast<std::int32_t>(num::Round(static_cast<double>(cumul_) * 1000.0));
                cumul_ = 0;
            }
            dernier_numero_pr_ = r.pr;
        }

        cumul_ += static_cast<float>(r.longueur);
        precedent_ = Precedent{r.voie, r.numero_feuille, r.longueur, r.largeur, r.pr, r.sens, r.point_pr};
        if (r.point_pr != 1) dernier_ordinaire_ = Ordinaire{r.voie, r.pk_debut, r.fuseau_utm, r.sens, compteur_};
    }

    // After the last record: the last node's surface and the closing post of the last road.
    void termine() {
        if (!precedent_) return;
        l_.sections.back().surface = precedent_->largeur * precedent_->longueur;
        ferme_voie(compteur_);
    }

    std::int32_t compteur() const { return compteur_; }

private:
    // What the next records need of the last ones: a whole record copied
    // twice for each of a quarter of a million would cost more than its decode.
    struct Precedent {
        ShortString<10> voie;
        ShortString<2> numero_feuille;
        double longueur, largeur;
        std::int16_t pr;
        std::uint8_t sens, point_pr;
    };
    struct Ordinaire {
        ShortString<10> voie;
        float pk_debut;
        std::int32_t fuseau_utm;
        std::uint8_t sens;
        std::int32_t index;
    };

    void traits(couche_pr_record& pr, double g) const {
        const double a = g - 100;
        std::int32_t dx = 0, dy = 0;
        geo_.point_polaire(long_, a, dx, dy);
        pr.x_trait_long = pr.x + dx;
        pr.y_trait_long = pr.y + dy;
        dx = dy = 0;
        geo_.point_polaire(kTraitInterieur, a, dx, dy);
        pr.x_trait_interieur = pr.x - dx;
        pr.y_trait_interieur = pr.y - dy;
        dx = dy = 0;
        geo_.point_polaire(court_, a, dx, dy);
        pr.x_trait_court = pr.x + dx;
        pr.y_trait_court = pr.y + dy;
    }

    // A road that ends on a PR point gets a post at the end of its last
    // section, unless a post of that number was just made. index_fin is the
    // record that ends the road.
    void ferme_voie(std::int32_t index_fin) {
        if (!precedent_ || precedent_->point_pr != 1 || !dernier_ordinaire_) return;
        if (dernier_numero_pr_ && precedent_->pr == *dernier_numero_pr_) return;
        const Ordinaire& o = *dernier_ordinaire_;
        const Tnoeud_section& no = l_.sections[static_cast<size_t>(dernier_ordinaire_->index)];
        couche_pr_record& pr = l_.pr.emplace_back();
        pr.x = no.x2;
        pr.y = no.y2;
        traits(pr, no.gisement);
        pr.z = no.z2;
        pr.fuseau_utm = o.fuseau_utm;
        pr.numero_pr = precedent_->pr;
        pr.sens = o.sens;
        pr.voie = std::string(o.voie.view());
        pr.pk = o.pk_debut;
        pr.numero_enregistrement = index_fin;
        pr.voie_lente = no.voie_lente;
        pr.bidirectionnelle = no.bidirectionnelle;
        if (o.sens == 1) {
            pr.metres_cumules = static_cast<std::int32_t>(num::Round(static_cast<double>(cumul_) * 1000.0));
            cumul_ = 0;
        }
    }

    ListesCarte& l_;
    mutable t_fonctions_procedures geo_; // bearings in grads; the class holds no data
    std::int32_t compteur_ = -1;
    int compteur_voies_ = -1;
    int long_ = kTraitLong;
    int court_ = kTraitCourt;
    std::optional<Precedent> precedent_;
    std::optional<Ordinaire> dernier_ordinaire_;
    std::optional<std::int16_t> dernier_numero_pr_; // of the road being read
    float cumul_ = 0;
    double gisement_valide_ = 0;
};

} // namespace

namespace {

// Bearing of each record's ends in map units, as the section nodes hold them.
std::vector<double> gisements_noeuds(const std::uint8_t* octets, std::int64_t nb) {
    std::vector<double> g;
    g.resize(static_cast<std::size_t>(nb));
    const std::int32_t lx = limite_x;
    const std::int32_t ly = limite_y;
    auto tranche = [&](std::int64_t debut, std::int64_t fin) {
        t_fonctions_procedures geo;
        const std::uint8_t* p = octets + debut * Tsection::kSize;
        for (std::int64_t i = debut; i < fin; ++i, p += Tsection::kSize)
            g[static_cast<std::size_t>(i)] =
                geo.gisement(num::Offset32(getI32(p + 0), lx), num::Offset32(ly, getI32(p + 4)),
                             num::Offset32(getI32(p + 12), lx), num::Offset32(ly, getI32(p + 16)));
    };
    // Threads pay off only on a big year.
    constexpr std::int64_t kParTache = 32768;
    const std::int64_t taches = std::clamp<std::int64_t>(nb / kParTache, 1, coeurs_disponibles());
    en_parallele(static_cast<std::size_t>(taches), [&](std::size_t t) {
        const auto k = static_cast<std::int64_t>(t);
        tranche(nb * k / taches, nb * (k + 1) / taches);
    });
    return g;
}

} // namespace

void lit_sections(ListesCarte& l, const Jauge& jauge) {
    l.sections_lues = true;
    l.sections.clear();
    l.voies.clear();
    l.pr.clear();

    QFile f(fichier_annee("sections.dat"));
    const bool ouvert = ouvre_lecture(f);

    // The road list goes with the sections file; only a missing one is made.
    const QString fichvoie = fichier_annee("fichvoie.dat");
    if (!QFileInfo::exists(fichvoie)) {
        QFile cree(fichvoie);
        if (cree.open(QIODevice::WriteOnly)) cree.close();
    }
    if (!ouvert) {
        if (jauge) jauge(0, 0);
        return;
    }

    const std::int64_t taille = f.size();
    const std::int64_t nb = taille / Tsection::kSize;
    if (jauge) jauge(nb / 100, nb);
    if (taille % Tsection::kSize != 0) {
        l.avis += QStringLiteral("Le fichier sections.dat se termine par %1 octets qui ne forment pas un "
                                   "enregistrement entier : seuls les %2 enregistrements complets sont lus, "
                                   "le fichier n'est pas modifié.")
                        .arg(taille % Tsection::kSize)
                        .arg(nb);
    }
    l.sections.reserve(static_cast<size_t>(nb));

    // The whole file in one read; the bearings (an arctangent each, most of
    // the load's work) are worked out on every core before the records are
    // taken in order.
    const std::int64_t attendus = nb * Tsection::kSize;
    const auto octets = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(attendus));
    std::int64_t lus = 0;
    while (lus < attendus) {
        const qint64 r = f.read(reinterpret_cast<char*>(octets.get()) + lus, attendus - lus);
        if (r <= 0) break; // the file changed under us or failed: keep what was read
        lus += r;
    }
    const std::int64_t entiers = lus / Tsection::kSize;
    const std::vector<double> gisements = gisements_noeuds(octets.get(), entiers);

    ConstructeurGps c(l);
    std::int64_t refuses = 0;
    for (std::int64_t debut = 0; debut < entiers; debut += kBlocSections) {
        const std::int64_t fin = std::min<std::int64_t>(entiers, debut + kBlocSections);
        const std::uint8_t* p = octets.get() + debut * Tsection::kSize;
        for (std::int64_t i = debut; i < fin; ++i, p += Tsection::kSize) {
            Tsection s = Tsection::decode(p);
            if (s.refuse_nombres_invalides() > 0) ++refuses;
            c.ajoute(s, gisements[static_cast<std::size_t>(i)]);
        }
        if (jauge) jauge(c.compteur() + 1, nb);
    }
    c.termine();
    if (refuses > 0) l.avis += message_nombres_refuses(refuses, QDir::toNativeSeparators(f.fileName()));
}

void lit_textes(ListesCarte& l, int premier, int dernier) {
    premier = std::max(premier, kHabillageCommune);
    dernier = std::min(dernier, kHabillageVoie);
    for (int type = premier; type <= dernier; ++type) {
        auto& liste = l.textes[static_cast<size_t>(type)];
        liste.clear();
        l.textes_lus[static_cast<size_t>(type)] = true;
        QFile f(fichier_annee(nom_fichier_habillage(type)));
        if (!ouvre_lecture(f) || f.size() == 0) continue;
        liste.reserve(static_cast<size_t>(f.size() / Thabillage::kSize));
        lit_par_blocs(f, Thabillage::kSize, kBlocTextes, [&](const std::uint8_t* p, std::int64_t n) {
            for (std::int64_t i = 0; i < n; ++i, p += Thabillage::kSize) {
                const Thabillage h = Thabillage::decode(p);
                Tnoeud_texte& t = liste.emplace_back();
                t.x = h.x;
                t.y = h.y;
                t.angle = h.angle;
                const std::string_view texte = h.texte.view();
                t.texte = std::string(texte.substr(0, kLongueurTexteNoeud));
            }
        });
    }
}

void installe_listes(ListesCarte l) {
    if (l.couches_lues) liste_noeuds_segments.swap(l.segments);
    if (l.sections_lues) {
        liste_noeuds_sections.swap(l.sections);
        liste_noeuds_voies.swap(l.voies);
        liste_noeuds_pr.swap(l.pr);
    }
    for (size_t type = 0; type < l.textes.size(); ++type)
        if (l.textes_lus[type]) liste_noeuds_textes[type].swap(l.textes[type]);
    if (l.couches_lues || l.sections_lues) ++version_listes_carte;
    const QStringList avis = std::move(l.avis);
    l = ListesCarte{};
    for (const QString& m : avis) msg::warning(m);
}

void MEMORISE_DESSIN_IGN() {
    ListesCarte l;
    lit_couches(l);
    installe_listes(std::move(l));
}

void MEMORISE_DESSIN_GPS(const Jauge& jauge) {
    ListesCarte l;
    lit_sections(l, jauge);
    installe_listes(std::move(l));
}

void MEMORISE_DESSIN_TEXTE(int premier, int dernier) {
    ListesCarte l;
    lit_textes(l, premier, dernier);
    installe_listes(std::move(l));
}
