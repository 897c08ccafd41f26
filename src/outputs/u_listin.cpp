/*
 * Turns road-section records into a listing with a sub-total per road and a grand total, and
 * writes listings or raw sections as semicolon-separated text. Constructeur walks the nodes once,
 * rewriting one buffered row while a stretch continues and committing it when the stretch ends,
 * with a pending tab-separated export line kept in step. ecrit_csv_listing later reads the numbers
 * back out of the finished cells and recognises total rows by their text, so a change to the row
 * format must be followed there. Cell text is held as Windows-1252 bytes.
 */
#include "outputs/u_listin.h"

#include "platform/whole_file.h"

#include <QFileInfo>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "core/u_lance.h"
#include "platform/cp1252.h"
#include "platform/numbers.h"
#include "platform/record_file.h"

const std::array<int, kColonnesListing> kLargeursListing{90, 70, 100, 71, 63, 90, 90};
const std::array<const char*, kColonnesListing> kEntetesListing{
    "Situation", "Voie", "Libell\xE9", "PR D\xE9" "but", "PR Fin  ", "Longueur(Km)", "Surface(m\xB2)"};

namespace {

std::string octets(const QString& t) { return cp1252::encode(t); }

// Fills a cell on its left with c up to the column's width in characters;
// rules ("-", "_") run 20 characters past the cell's edge.
void remplit(std::string& cellule, char c, int colonne) {
    // Eight units of column width count as one character: column 4, 63 wide, holds 7 characters,
    // and a rule there has 27. Longer text is left uncut.
    size_t largeur = static_cast<size_t>(kLargeursListing[colonne] / 8);
    if (c == '-' || c == '_') largeur += 20;
    if (cellule.size() < largeur) cellule.insert(0, largeur - cellule.size(), c);
}

double lit_nombre(const QString& texte) {
    double v = 0;
    num::parseDouble(texte, v);
    return v;
}

// The number at the start of a text, leading blanks skipped, as a
// spreadsheet cell's text is read: "  12.5xyz" is 12.5, "-----" is 0.
double lit_debut_nombre(const std::string& texte) {
    // Reading stops at the first blank or letter after the digits, so "7 525.000" gives 7 and
    // "1E3" gives 1. That is enough for ecrit_csv_listing, which only asks whether the value is
    // zero.
    size_t i = 0;
    while (i < texte.size() && texte[i] == ' ') ++i;
    size_t fin = i;
    if (fin < texte.size() && (texte[fin] == '-' || texte[fin] == '+')) ++fin;
    bool chiffres = false;
    while (fin < texte.size() && std::isdigit(static_cast<unsigned char>(texte[fin]))) { ++fin; chiffres = true; }
    if (fin < texte.size() && texte[fin] == '.') {
        ++fin;
        while (fin < texte.size() && std::isdigit(static_cast<unsigned char>(texte[fin]))) { ++fin; chiffres = true; }
    }
    if (!chiffres) return 0;
    // Not strtod: it reads "0.250" as 0 under a process locale with a decimal comma.
    return lit_nombre(QString::fromLatin1(texte.substr(i, fin - i)));
}

std::string sans_blancs(std::string t) {
    std::erase(t, ' ');
    return t;
}

std::string entier(std::int64_t v) { return std::to_string(v); }

// Working state of one run.
class Constructeur {
public:
    explicit Constructeur(const EntreesListing& e) : e_(e) {}

    ResultatListing execute();

private:
    void commit();
    void ferme_groupe(const Tsection& r);
    void bloc_voie();
    void ecrit_ligne_export();
    void efface_attente() { export_voie_ = "-1"; }
    std::string libelle_voie(std::int32_t numero) const;
    const PosteListing* poste_avant(std::int16_t pr, const std::string& voie, std::uint8_t sens, std::int32_t compte) const;
    void etape_enregistrement(const NoeudListing& n, const Tsection& r);

    // Held by reference, so the inputs must outlive the run; complete_tableau builds and executes
    // within one expression.
    const EntreesListing& e_;
    ResultatListing res_;
    // The row in progress. It reaches res_.lignes only through commit.
    LigneListing tampon_;
    Tsection precedent_, debut_groupe_;
    int couleur_precedente_ = 55;
    // The stretch's starting pk as 3-decimal text, read back for each length.
    std::string texte_pk_groupe_;
    std::int32_t compte_debut_groupe_ = 0;
    std::int32_t compte_ = 0;
    double longueur_groupe_ = 0, sous_total_ = 0, total_ = 0, surface_groupe_ = 0;
    std::string libelle_;
    // Pending export line.
    std::string export_voie_ = "-1", export_libelle_, export_pr_debut_, export_abs_debut_, export_pr_fin_,
                export_abs_fin_, export_longueur_, export_surface_;
};

void Constructeur::commit() {
    for (int c = 3; c <= 6; ++c) remplit(tampon_[c], ' ', c);
    // The last element of lignes is an open slot. commit fills it and opens the next one, unless
    // the buffer still holds the "-1" placeholder, in which case the slot is reused. The row last
    // committed is therefore normally at size() - 2, where the callers look for it.
    res_.lignes.back() = tampon_;
    if (tampon_[1] != "-1") res_.lignes.emplace_back();
}

// Adds the finished stretch to both totals, then makes r the start of the next one. It must run
// before longueur_groupe_ is recomputed for r, or the finished length would be lost.
void Constructeur::ferme_groupe(const Tsection& r) {
    sous_total_ += longueur_groupe_;
    total_ += longueur_groupe_;
    texte_pk_groupe_ = octets(num::fixed(r.pk_debut, 3));
    debut_groupe_ = r;
    compte_debut_groupe_ = compte_;
    surface_groupe_ = 0;
}

void Constructeur::bloc_voie() {
    const auto& lignes = res_.lignes;
    // The last stretch may already be in the table; comparing it with the last committed row
    // avoids listing it twice.
    if (lignes.size() < 2 || tampon_ != lignes[lignes.size() - 2]) commit();
    // Rule above the sub-total.
    for (int c = 0; c <= 4; ++c) { tampon_[c] = " "; remplit(tampon_[c], ' ', c); }
    for (int c = 4; c <= 6; ++c) { tampon_[c] = "-"; remplit(tampon_[c], '-', c); }
    commit();
    for (int c = 0; c < kColonnesListing; ++c) { tampon_[c] = " "; remplit(tampon_[c], ' ', c); }
    tampon_[4] = "Total";
    tampon_[5] = octets(num::grouped(sous_total_, 3));
    commit();
    // Reset only once the total is in its row, so the next road starts from 0.
    sous_total_ = 0;
    for (int c = 0; c < kColonnesListing; ++c) { tampon_[c] = "_"; remplit(tampon_[c], '_', c); }
    commit();
}

void Constructeur::ecrit_ligne_export() {
    if (!e_.classe_export || export_voie_ == "-1") return;
    const ClasseExport& k = *e_.classe_export;
    // The stored texts have blanks between thousands, which must go before parsing: "7 525" is
    // read as 7525 and grouped again for output.
    const double longueur = lit_nombre(QString::fromLatin1(sans_blancs(export_longueur_)));
    const double surface = lit_nombre(QString::fromLatin1(sans_blancs(export_surface_)));
    const std::string champs[] = {texte_tableur(k.nom_caracteristique), entier(k.code_caracteristique),
                                  texte_tableur(k.libelle_classe), entier(k.code_classe),
                                  texte_tableur(export_voie_), texte_tableur(export_libelle_), export_pr_debut_,
                                  export_abs_debut_, export_pr_fin_, export_abs_fin_,
                                  octets(num::grouped(longueur, 3)), octets(num::grouped(surface, 0))};
    std::string ligne;
    // Each field is followed by a tab, the last one included.
    for (const auto& c : champs) ligne += c + '\t';
    res_.lignes_export.push_back(ligne + "\r\n");
}

std::string Constructeur::libelle_voie(std::int32_t numero) const {
    std::string libelle;
    // The last entry that starts at or before the record wins, which relies on e_.voies being in
    // ascending order. With starts 1, 40 and 90, record 57 takes the second name; a record before
    // the first start gets an empty one.
    for (const auto& v : e_.voies)
        if (v.premier_enregistrement <= numero) libelle = v.nom_voie;
    return libelle;
}

const PosteListing* Constructeur::poste_avant(std::int16_t pr, const std::string& voie, std::uint8_t sens,
                                              std::int32_t compte) const {
    // Takes the first post numbered one less on the same road and direction, at or after compte.
    // The pointer refers into e_.postes, and null means there is no such post.
    for (const auto& p : e_.postes)
        if (p.numero_pr == pr - 1 && p.voie == voie && p.sens == sens && p.numero_enregistrement >= compte) return &p;
    return nullptr;
}

void Constructeur::etape_enregistrement(const NoeudListing& n, const Tsection& r) {
    // Counts the records that reach this step, from 1; ignored colours and unreadable records do
    // not advance it.
    ++compte_;
    const Tsection& p = precedent_;
    const bool meme_voie = r.voie == p.voie;
    // A stretch goes on only if this record starts exactly where the previous one ended, with the
    // same colour and the same first code.
    const bool continue_troncon = meme_voie && r.pk_debut == p.pk_fin && n.couleur == couleur_precedente_ &&
                                  r.code(1) == p.code(1);
    if (!continue_troncon && meme_voie) {
        libelle_ = libelle_voie(n.numero_enregistrement);
        // The buffer still holds the finished stretch here, so the row and its export line must go
        // out before the new start is taken.
        commit();
        ecrit_ligne_export();
        efface_attente();
        ferme_groupe(r);
    } else if (!meme_voie) {
        libelle_ = libelle_voie(n.numero_enregistrement);
        // Called before the sub-total is tested, because the road's last stretch is not in it yet.
        // The export fields are untouched by this call, so the old line can still be written after
        // it.
        ferme_groupe(r);
        ecrit_ligne_export();
        efface_attente();
        if (sous_total_ > 0) {
            bloc_voie();
        } else {
            // A road whose stretches all have length 0 still shows its last one.
            const auto& lignes = res_.lignes;
            if (tampon_[1] != "-1" && (lignes.size() < 2 || tampon_ != lignes[lignes.size() - 2])) commit();
        }
    }

    // Row of the stretch as it stands with this record.
    const Tsection& g = debut_groupe_;
    tampon_.fill({});
    std::string situation = r.code(1) == '1' ? "Lente " : r.code(1) == '2' ? "Rapide " : "Bidi ";
    situation += r.sens == 0 ? "Droite" : "Gauche";
    tampon_[0] = situation;
    tampon_[1] = export_voie_ = r.voie.str();
    tampon_[2] = export_libelle_ = libelle_;
    // Both ends are rounded to 3 decimals before subtracting, so the length agrees with the
    // rounded ends: 1.2504 to 3.4996 gives 3.500 - 1.250 = 2.250, where the raw difference would
    // show 2.249.
    longueur_groupe_ = lit_nombre(num::fixed(r.pk_fin, 3)) - lit_nombre(QString::fromLatin1(texte_pk_groupe_));
    tampon_[5] = export_longueur_ = octets(num::grouped(longueur_groupe_, 3));

    std::int32_t pr_debut = g.pr;
    std::int32_t abs_debut = g.abscisse_pr;
    const std::int32_t l = static_cast<std::int32_t>(num::Round(r.longueur * 1000));
    std::int32_t pr_fin = r.pr;
    // The end is counted from the last record's own offset, forward or backward by direction:
    // offset 200 and length 150 give 350 for sens 0 and 50 otherwise.
    std::int32_t abs_fin = r.sens == 0 ? l + r.abscisse_pr : r.abscisse_pr - l;
    if (e_.pr_positifs_sens_moins && r.sens == 1) {
        if (const PosteListing* poste = poste_avant(g.pr, g.voie.str(), g.sens, compte_debut_groupe_)) {
            // A negative offset is counted again from the post before. PR 12 at -30, with 1000
            // metres_cumules on post 11, becomes 11+970. Without such a post it stays negative and
            // shows as 12-030.
            if (g.abscisse_pr < 0) {
                pr_debut = g.pr - 1;
                abs_debut = g.abscisse_pr + poste->metres_cumules;
            }
        }
        if (const PosteListing* poste = poste_avant(r.pr, r.voie.str(), r.sens, compte_)) {
            // The same move for the end: offset 100 less a length of 250 is -150, which becomes
            // 850 from the previous post.
            if (r.abscisse_pr - l < 0) {
                pr_fin = r.pr - 1;
                abs_fin = r.abscisse_pr + poste->metres_cumules - l;
            }
        }
    }
    const std::string texte_debut = texte_abscisse(abs_debut);
    const std::string texte_fin = texte_abscisse(abs_fin);
    tampon_[3] = entier(pr_debut) + (abs_debut < 0 ? "" : "+") + texte_debut;
    tampon_[4] = entier(pr_fin) + (abs_fin < 0 ? "" : "+") + texte_fin;
    export_pr_debut_ = entier(pr_debut);
    export_abs_debut_ = texte_debut;
    export_pr_fin_ = entier(pr_fin);
    export_abs_fin_ = texte_fin;
}

ResultatListing Constructeur::execute() {
    LigneListing entete;
    for (int c = 0; c < kColonnesListing; ++c) entete[c] = kEntetesListing[c];
    // The header row, followed by the open slot that commit expects.
    res_.lignes = {entete, LigneListing{}};

    if (e_.nb_enregistrements <= 0) {
        res_.repertoire_vide = true;
        return res_;
    }

    Tsection enreg;
    if (!e_.noeuds.empty()) e_.lit_enregistrement(e_.noeuds.front().numero_enregistrement, enreg);
    // The first record is thus compared with itself and normally counts as a break on the same
    // road. The "-1" markers set below make that step harmless: commit reuses the open slot, no
    // export line is written, and ferme_groupe only sets the start of the first stretch.
    precedent_ = enreg;
    couleur_precedente_ = 55;
    tampon_[1] = "-1";
    efface_attente();

    for (const auto& n : e_.noeuds) {
        if (!e_.couleurs_ignorees.contains(n.couleur)) {
            Tsection r;
            // An unreadable record also skips the update of precedent_, so the next one is
            // compared with the last record that could be read.
            if (!e_.lit_enregistrement(n.numero_enregistrement, r)) continue;
            enreg = r;
            etape_enregistrement(n, r);
            // Added after etape_enregistrement, which sets the area to zero when a new stretch
            // begins; the other way round, the first record's area would be lost.
            surface_groupe_ += n.surface * 1000;
            tampon_[6] = export_surface_ = octets(num::grouped(surface_groupe_, 0));
            couleur_precedente_ = n.couleur;
        }
        // For an ignored colour enreg has not changed, so precedent_ remains the last listed
        // record. The gap left by the ignored section then ends the stretch.
        precedent_ = enreg;
    }

    commit();
    ecrit_ligne_export();
    // Called for its sums: the last stretch must be in sous_total_ and total_ before bloc_voie and
    // the final row print them.
    ferme_groupe(enreg);
    // Removes the open slot left by commit, so that bloc_voie writes the last stretch over itself
    // instead of adding it a second time.
    if (res_.lignes.size() > 2) res_.lignes.pop_back();
    bloc_voie();

    tampon_.fill(std::string(11, ' '));
    tampon_[4] = "Totaux";
    tampon_[5] = octets(num::grouped(total_, 3));
    // Leaves an empty row after the grand total, which ecrit_csv_listing skips as having no
    // length.
    commit();
    return res_;
}

} // namespace

std::string texte_abscisse(std::int32_t abscisse) {
    // Widened before abs, since the lowest 32-bit value has no positive counterpart. 7 gives
    // "007", -30 gives "-030", and 1250 stays as it is.
    std::string chiffres = std::to_string(std::abs(static_cast<std::int64_t>(abscisse)));
    if (chiffres.size() < 3) chiffres.insert(0, 3 - chiffres.size(), '0');
    return abscisse < 0 ? "-" + chiffres : chiffres;
}

ResultatListing complete_tableau(const EntreesListing& entrees) { return Constructeur(entrees).execute(); }

std::string entete_export_classes() {
    return "Caract\xE9ristique\tCODE\tClasse\tCODE\tVoie\tLibell\xE9\tPR_Deb\tPR_Abscisse_Deb\tPR_Fin\t"
           "PR_Abscisse_Fin\tLongueur(km)\tSurface(m\xB2)\r\n";
}

std::string champ_csv(const std::string& texte) {
    // Text without a separator, quote or line break is returned bare. Otherwise it is quoted and
    // its inner quotes doubled: a;"b becomes "a;""b".
    if (texte.find_first_of(";\"\r\n") == std::string::npos) return texte;
    std::string r = "\"";
    for (char c : texte) {
        if (c == '"') r += '"';
        r += c;
    }
    return r + '"';
}

// A spreadsheet would take text starting with one of these signs for a formula or a number.
// Wrapped as a formula that yields a string, +33 becomes ="+33" and shows as the name. For a CSV
// field this comes first and champ_csv second, so that the added quotes are doubled in turn.
std::string texte_tableur(const std::string& texte) {
    if (texte.empty() || std::string_view("=+-@").find(texte.front()) == std::string_view::npos) return texte;
    std::string r = "=\"";
    for (char c : texte) {
        if (c == '"') r += '"';
        r += c;
    }
    return r + '"';
}

QString options_import_csv(bool openoffice) {
    // Field separator ";" (59), text delimiter '"' (34), Windows-1252 (1),
    // from line 1; the VOIE and Libellé columns (2 and 3) as text, so that a
    // road named +33, 0012 or 1E3 shows as its name and not as a number.
    // The numbers carry a blank between the thousands ("7 525"), which
    // LibreOffice takes for a number only in a language whose thousands
    // separator is a no-break space: French (1036) for the "," decimals of
    // the OpenOffice form; for the "." decimals of the Excel form, Georgian
    // (1079), one of the few such languages with a "." (English would leave
    // every number from 1000 up as text). There, the lengths (column 6) are
    // first read as US English (10), which keeps them numbers even should
    // that language's decimal separator change. Then: quoted fields not
    // forced to text, only plain numbers read as numbers (no text taken for
    // a date or a percentage), two export-only tokens, spaces kept, no
    // sheet, formulas not evaluated.
    return QStringLiteral("CSV:59,34,1,1,%1,false,false,false,false,false,,false")
        .arg(openoffice ? QStringLiteral("2/2/3/2,1036") : QStringLiteral("2/2/3/2/6/10,1079"));
}

Tligne_commande ligne_tableur(const QString& programme, const QString& chemin_csv, bool openoffice) {
    const bool calc = programme_libreoffice(programme) ||
                      QFileInfo(programme).fileName().toLower().startsWith(QStringLiteral("scalc"));
    // Any other program gets the path alone, as the filter option belongs to LibreOffice.
    if (!calc) return {{}, {chemin_csv}};
    return {{QStringLiteral("--infilter=") + options_import_csv(openoffice)}, {chemin_csv}};
}

namespace {

bool ecrit_fichier(const QString& chemin, const std::string& contenu) {
    wholefile::Writer f(chemin);
    return f.write(contenu.data(), static_cast<qint64>(contenu.size())) && f.commit();
}

} // namespace

bool ecrit_csv_listing(const QString& chemin, const EntetesCsv& entetes, const std::vector<LigneListing>& lignes,
                       bool openoffice) {
    // The "," decimal separator lives exactly as long as this scope, whatever happens in it.
    std::optional<num::ScopedSeparators> separateurs;
    if (openoffice) separateurs.emplace(',', ' ');

    std::string t;
    for (const QString& l : {entetes.date, entetes.annee, entetes.caracteristique, entetes.situation})
        t += octets(l) + "\r\n";
    t += "\r\n";
    for (const QString& l : entetes.legende) t += octets(l) + "\r\n";
    t += "\r\n\r\n";
    t += "Situation;VOIE;Libell\xE9;PR DEBUT;PR FIN;Longueur(km);Surface(m\xB2)\r\n";
    // Row 0 is the table's own header, already replaced by the headings above.
    for (size_t i = 1; i < lignes.size(); ++i) {
        const LigneListing& l = lignes[i];
        // Drops the rules, the blank rows and the stretches of length 0.
        if (lit_debut_nombre(l[5]) == 0) continue;
        if (l[4].size() >= 2) {
            // Total rows carry "Total" or "Totaux" in this column, whose last letter but one is
            // 'a' or 'u'; a stretch has digits there, as in "12+345".
            const char avant_dernier = l[4][l[4].size() - 2];
            if (avant_dernier == 'a' || avant_dernier == 'u') continue;
        }
        for (int c = 0; c <= 4; ++c) t += champ_csv(l[c]) + ';';
        // Blanks and decimal commas are normalised first, so "7 525,250" parses as 7525.25 and is
        // then written with the separators now in force.
        const double longueur = lit_nombre(QString::fromLatin1(sans_blancs(l[5])).replace(',', '.'));
        const double surface = lit_nombre(QString::fromLatin1(sans_blancs(l[6])).replace(',', '.'));
        t += octets(num::grouped(longueur, 3)) + ';' + octets(num::grouped(surface, 0)) + ";\r\n";
    }
    return ecrit_fichier(chemin, t);
}

std::string entete_export_sections(const std::array<QString, 10>& noms) {
    std::string t = "VOIE;X_Debut;Y_Debut;Z_Debut;X_Fin;Y_Fin;Z_Fin;PK_Deb;PK_Fin;Longueur;Largeur;PR_Deb;"
                    "PR_Abscisse_Deb;PR_Fin;PR_Abscisse_Fin;Sens;";
    for (const QString& n : noms) t += champ_csv(texte_tableur(octets(n))) + ';';
    return t + "\r\n";
}

std::string ligne_export_section(const Tsection& s) {
    const std::int64_t l = num::Round(s.longueur * 1000);
    // The end keeps the record's own PR, so its offset can be negative: 100 with a length of 0.250
    // gives -150 when sens is not 0.
    const std::int64_t abs_fin = s.sens == 0 ? s.abscisse_pr + l : s.abscisse_pr - l;
    const std::string champs[] = {
        champ_csv(texte_tableur(s.voie.str())), entier(s.x_debut), entier(s.y_debut), entier(s.z_debut), entier(s.x_fin),
        entier(s.y_fin), entier(s.z_fin), octets(num::fixed(s.pk_debut, 3)), octets(num::fixed(s.pk_fin, 3)),
        octets(num::fixed(s.longueur, 3)), octets(num::fixed(s.largeur, 1)), entier(s.pr), entier(s.abscisse_pr),
        entier(s.pr), entier(abs_fin), entier(s.sens)};
    std::string t;
    for (const auto& c : champs) t += c + ';';
    // Codes are numbered from 1. Each is a single character, and a lone "-" also needs the
    // spreadsheet wrapping.
    for (int k = 1; k <= 10; ++k) t += champ_csv(texte_tableur(std::string(1, s.code(k)))) + ';';
    return t + "\r\n";
}

std::optional<QString> texte_progression_sections(std::int64_t i, std::int64_t n, std::int64_t& dernier) {
    if (n <= 0) return std::nullopt;
    // The percentage as its whole-number text shows it.
    std::int64_t p = 0;
    num::parseInt(num::fixed(static_cast<double>(i) / static_cast<double>(n) * 100.0, 0), p);
    // dernier belongs to the caller and carries the last percentage shown, so a text comes back
    // only when it rises. Starting from 0, record 3 of 1000 gives nothing and record 10 gives the
    // text for 1 %.
    if (p <= dernier) return std::nullopt;
    dernier = p;
    return QString::fromUtf8("Enregistrement N°: ") + num::grouped(static_cast<double>(i), 0) + " sur " +
           num::grouped(static_cast<double>(n), 0) + " (" + num::integer(p) + " %)";
}

bool exporte_sections(const QString& chemin_sections, const QString& chemin_csv,
                      const std::array<QString, 10>& noms, const std::function<void(const QString&)>& progression) {
    RecordFile f(Tsection::kSize);
    f.assign(chemin_sections);
    // The source is opened before the writer is created, so a missing sections file leaves the CSV
    // path alone.
    if (!f.resetReadOnly(Tsection::kSize)) return false;
    const std::int64_t n = f.size();
    wholefile::Writer sortie(chemin_csv);
    if (!sortie.isOpen()) return false;
    auto ecrit = [&](const std::string& t) { return sortie.write(t.data(), static_cast<qint64>(t.size())); };
    bool ok = ecrit(entete_export_sections(noms));
    std::int64_t dernier = 0;
    Tsection::Bytes octets_enreg{};
    for (std::int64_t i = 1; ok && i <= n; ++i) {
        if (progression)
            if (auto texte = texte_progression_sections(i, n, dernier)) progression(*texte);
        // A short read ends the loop as a failure, just as a failed write does through ok.
        if (f.read(octets_enreg.data(), 1) != 1) { ok = false; break; }
        ok = ecrit(ligne_export_section(Tsection::decode(octets_enreg.data())));
    }
    f.close();
    if (!ok) {
        // After a failure the output is cancelled, not committed, so a partial export is not
        // delivered as a finished one.
        sortie.cancel();
        return false;
    }
    return sortie.commit();
}
