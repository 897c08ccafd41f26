/*
 * Exports the road sections, the PR points and the boundary segments of the opened year as MapInfo
 * MIF/MID text, with a workspace that opens them. exporte_midmif creates the folder, has
 * ecrit_fichiers build and write the files, then offers to start the mapping program through
 * lance_sig. All texts are built in memory from the records before the first write. The same class
 * column names and the same quoted labels go into the headers, the rows and the workspace, because
 * the workspace refers to columns and values by their text. The distance between PR points depends
 * on the previous PR row, so those rows must be produced in list order.
 */
#include "outputs/u_expmif.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <optional>
#include <vector>

#include "core/u_coord.h"
#include "core/u_fonpro.h"
#include "core/u_libelles.h"
#include "core/variables.h"
#include "maps/variables.h"
#include "platform/cp1252.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/whole_file.h"

namespace {

// Upper limit on a column name's length, applied by nettoie and again when a suffix is added to a
// duplicate name.
constexpr int kLongueurNomMapinfo = 31;
const char* const kFinLigne = "\r\n";

// Encodes to Windows-1252, which agrees with the WindowsLatin1 charset declared in the headers and
// the workspace.
QByteArray octets(const QString& texte) {
    const std::string s = cp1252::encode(texte);
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

// A text field as MapInfo and GDAL read it: between double quotes, an
// inner double quote doubled.
QByteArray entre_guillemets(const QByteArray& brut) {
    QByteArray t = brut;
    t.replace("\"", "\"\"");
    return "\"" + t + "\"";
}
// Takes bytes straight from a record, such as the road name, which are already Windows-1252 and so
// need no trip through QString.
QByteArray entre_guillemets(std::string_view brut) {
    return entre_guillemets(QByteArray(brut.data(), static_cast<qsizetype>(brut.size())));
}

// Number forms: sci is used for the decimal fields of the MID rows, gen for the coordinates of the
// MIF objects.
QByteArray sci(double v) { return num::scientific23(v).toLatin1(); }
QByteArray gen(double v) { return num::general(v).toLatin1(); }
QByteArray entier(std::int64_t v) { return QByteArray::number(static_cast<qlonglong>(v)); }

// Longitude and latitude of a stored position in the application's zone.
TCoord_geo geo(double est, double nord) {
    // The zone and the hemisphere are shared application state, so every point of one export must
    // be converted under the same settings.
    return position_stockee_vers_latlon(est, nord, fuseau_application, hemisphere_sud);
}

// A MIF line object takes two text lines, the end points and then the pen clause, with longitude
// before latitude.
QByteArray objet_ligne(const TCoord_geo& a, const TCoord_geo& b, const char* stylo) {
    return "Line " + gen(a.longitude) + " " + gen(a.latitude) + " " + gen(b.longitude) + " " + gen(b.latitude) +
           kFinLigne + stylo + kFinLigne;
}

// Names already taken in the sections table, which noms_colonnes_classes reserves before naming
// the class columns. A fixed column added to kind 1 of ecrit_entete_mif belongs here too, or a
// class could receive the same name.
const char* const kColonnesFixes[] = {"Voie",   "PR_Debut", "Inter_PR_Debut", "Inter_PR_Fin", "PK_Debut",
                                      "PK_Fin", "Longueur_km", "X_debut",     "Y_debut",      "Z_debut",
                                      "X_fin",  "Y_fin",    "Z_fin",          "Largeur"};

QString non_defini(int k) { return QString::fromUtf8("Non défini_") + QString::number(k); }

// Turns free text into a column name. Trailing spaces and closing brackets go first so that they
// don't become underscores: "Trafic (PL)" gives "Trafic__PL". The result is empty when the text
// held nothing else.
QString nettoie(QString n) {
    while (!n.isEmpty() && (n.back() == ' ' || n.back() == ')')) n.chop(1);
    for (QChar& c : n)
        if (!(c.isLetterOrNumber() || c == '_')) c = '_';
    // A name may not start with a digit here: "2 voies" becomes "_2_voies". The cut to the maximum
    // length comes after this, so the added character is counted.
    if (!n.isEmpty() && n.front().isDigit()) n.prepend('_');
    return n.left(kLongueurNomMapinfo);
}

// A record that cannot be written: its class characters must be digits
// or below "0".
std::optional<QString> defaut_enregistrement(const Tsection& s) {
    // code() counts from 1 while k, also shown in the message, counts from 0. Bytes below "0"
    // pass, and ligne_mid gives them the empty label; a byte above "9" has no entry in the label
    // table. The unsigned cast makes accented bytes compare as large values instead of negative
    // ones.
    for (int k = 0; k < 10; ++k) {
        const unsigned char c = static_cast<unsigned char>(s.code(k + 1));
        if (c > '9')
            return QString::fromUtf8("Code de classe « %1 » invalide (caractéristique %2) sur la voie %3 au PK %4 : "
                                     "export MapInfo abandonné.")
                .arg(cp1252::decode(std::string_view(reinterpret_cast<const char*>(&c), 1)))
                .arg(k)
                .arg(cp1252::decode(s.voie.view()))
                .arg(num::fixed(s.pk_debut, 3));
    }
    return std::nullopt;
}

QString echec_ecriture(const QString& chemin) {
    return QString::fromUtf8("Impossible d'écrire le fichier %1 : export MapInfo abandonné.")
        .arg(QDir::toNativeSeparators(chemin));
}

} // namespace

// Cycles through -9, -8, -7, -6 and back to -9: from -6, (4 % 4) - 9 = -9. Another starting value
// joins the cycle, 0 giving -7. Below -10 the remainder turns negative and the result leaves that
// range, -11 giving -10.
int curseur_suivant(int ancien) { return (ancien + 10) % 4 - 9; }

// Falls back on the numbered "Non défini" name twice: when the name is empty, and when cleaning
// leaves nothing of it, as with ")". The result is therefore not empty.
QString nom_colonne_brut(const QString& nom, int k) {
    const QString n = nettoie(nom.isEmpty() ? non_defini(k) : nom);
    return n.isEmpty() ? nettoie(non_defini(k)) : n;
}

// Gives the ten class columns their names, in class order. Comparison is made in lower case, so
// names differing only by case count as duplicates.
std::array<QString, 10> noms_colonnes_classes() {
    QSet<QString> pris;
    for (const char* f : kColonnesFixes) pris.insert(QString::fromLatin1(f).toLower());
    std::array<QString, 10> noms;
    for (int k = 0; k < 10; ++k) {
        QString n = nom_colonne_brut(noms_caracteristiques[k], k);
        if (pris.contains(n.toLower())) {
            const QString suffixe = "_" + QString::number(k);
            // The name is shortened to make room for the suffix: for class 4, a 31-character
            // duplicate keeps 29 characters and gains "_4". A class called "Largeur" at that index
            // becomes "Largeur_4", since the fixed column holds the plain name.
            n = n.left(kLongueurNomMapinfo - suffixe.size()) + suffixe;
        }
        pris.insert(n.toLower());
        noms[k] = n;
    }
    return noms;
}

// Header of one MIF file: kind 1 is the sections, 2 the PR points, anything else the boundaries.
// The order of the columns must be the order of the fields in ligne_mid, as MID rows carry no
// names.
QByteArray Tobj_exporte_midmif::ecrit_entete_mif(int kind) {
    QByteArray t;
    t += QByteArray("Version 300") + kFinLigne;
    t += QByteArray("Charset \"WindowsLatin1\"") + kFinLigne;
    t += QByteArray("Delimiter \",\"") + kFinLigne;
    t += QByteArray("CoordSys Earth Projection 1, 104") + kFinLigne;
    std::vector<std::pair<QString, QString>> colonnes;
    if (kind == 1) {
        const auto classes = noms_colonnes_classes();
        colonnes = {{"Voie", "Char(10)"},         {"PR_Debut", "Integer"},        {"Inter_PR_Debut", "Integer"},
                    {"Inter_PR_Fin", "Integer"},   {"PK_Debut", "Decimal(8, 3)"},  {"PK_Fin", "Decimal(8, 3)"},
                    {"Longueur_km", "Decimal(8, 3)"}, {"X_debut", "Decimal(13, 9)"}, {"Y_debut", "Decimal(13, 9)"},
                    {"Z_debut", "Decimal(6, 1)"},  {"X_fin", "Decimal(13, 9)"},   {"Y_fin", "Decimal(13, 9)"},
                    {"Z_fin", "Decimal(6, 1)"}};
        for (const QString& n : classes) colonnes.push_back({n, "Char(18)"});
        colonnes.push_back({"Largeur", "Decimal(5, 2)"});
    } else if (kind == 2) {
        colonnes = {{"Voie", "Char(10)"},           {"PR", "Integer"},          {"Inter_PR_precedent_m", "Integer"},
                    {"PK", "Decimal(8, 3)"},        {"X", "Decimal(13, 9)"},    {"Y", "Decimal(13, 9)"},
                    {"Z", "Decimal(6, 1)"}};
    } else {
        colonnes = {{"ID", "Integer"}};
    }
    // The count is taken from the list, so it follows any added column: for the sections, 13 fixed
    // + 10 classes + Largeur = 24.
    t += "Columns " + entier(static_cast<std::int64_t>(colonnes.size())) + kFinLigne;
    for (const auto& [nom, type] : colonnes) t += "  " + octets(nom) + " " + octets(type) + kFinLigne;
    t += QByteArray("Data") + kFinLigne + kFinLigne;
    return t;
}

// Quotes and encodes the 100 labels once instead of for each row. Digit 0 always gets an empty
// quoted text, whatever libelles_classes holds there.
void Tobj_exporte_midmif::prepare_libelles() {
    for (int k = 0; k < 10; ++k)
        for (int chiffre = 0; chiffre <= 9; ++chiffre)
            libelles_mid_[k][chiffre] = entre_guillemets(octets(chiffre ? libelles_classes[k][chiffre] : QString()));
    libelles_prets_ = true;
}

QByteArray Tobj_exporte_midmif::ecrit_ligne_mid(int kind, const Tsection& s) {
    // Labels are prepared on the first call only; a later change to libelles_classes shows up here
    // only after prepare_libelles runs again, as it does at each ecrit_fichiers.
    if (!libelles_prets_) prepare_libelles();
    return ligne_mid(kind, s, geo(s.x_debut, s.y_debut), kind == 1 ? geo(s.x_fin, s.y_fin) : TCoord_geo{});
}

// Builds one MID row from positions already converted, so ecrit_fichiers can use the same
// conversion for the object and its row. Kind 2 ignores `fin` and updates the remembered PR, so
// calling it twice for one record changes the next distance.
QByteArray Tobj_exporte_midmif::ligne_mid(int kind, const Tsection& s, const TCoord_geo& debut, const TCoord_geo& fin) {
    QByteArray t;
    t.reserve(512);
    if (kind == 1) {
        const std::int64_t l = num::Round(s.longueur * 1000);
        // The end offset in metres goes up or down with the direction: from offset 100 with a
        // length of 0.25 km, sens 0 gives 350, any other value gives -150.
        const std::int64_t inter_fin = s.sens == 0 ? s.abscisse_pr + l : s.abscisse_pr - l;
        t += entre_guillemets(s.voie.view()) + "," + entier(s.pr) + "," + entier(s.abscisse_pr) + "," +
             entier(inter_fin) + "," + sci(s.pk_debut) + "," + sci(s.pk_fin) + "," + sci(s.longueur) + "," +
             sci(debut.longitude) + "," + sci(debut.latitude) + "," + sci(s.z_debut) + "," + sci(fin.longitude) +
             "," + sci(fin.latitude) + "," + sci(s.z_fin);
        for (int k = 0; k < 10; ++k) {
            const unsigned char c = static_cast<unsigned char>(s.code(k + 1));
            t += ',';
            // Characters outside "1" to "9" use entry 0, the empty label, which also keeps the
            // index within the table.
            t += libelles_mid_[k][c >= '1' && c <= '9' ? c - '0' : 0];
        }
        t += "," + sci(s.largeur);
    } else {
        const TCoord_geo& point = debut;
        std::int64_t inter = 0;
        // Distance in metres since the previous PR of the same road, 0 for the first PR of a run:
        // PK 12.000 then 13.050 gives 1050. It is negative if the PK decreases.
        if (a_pr_precedent_ && pr_precedent_.voie == s.voie)
            inter = num::Round((static_cast<double>(s.pk_debut) - static_cast<double>(pr_precedent_.pk_debut)) * 1000);
        t += entre_guillemets(s.voie.view()) + "," + entier(s.pr) + "," + entier(inter) + "," + sci(s.pk_debut) + "," +
             sci(point.longitude) + "," + sci(point.latitude) + "," + sci(s.z_debut);
        // Remembered even when the road has just changed, so that the next PR of this road is
        // measured from here.
        pr_precedent_ = s;
        a_pr_precedent_ = true;
    }
    return t + kFinLigne;
}

// Text of the workspace: it imports the three MIF files, opens the tables, sets up the map layers,
// then colours the sections by class 1. The layer blocks follow the order of "Map From": PR
// points, boundaries, sections. File and table names are repeated as literals and must agree with
// ecrit_fichiers.
QByteArray Tobj_exporte_midmif::espace_de_travail() {
    // Computed the same way as for the header, so colonnes[1] is the name the sections table
    // really has, suffix included.
    const auto colonnes = noms_colonnes_classes();
    QList<QByteArray> l = {
        "!Workspace", "!Version 400", "!Charset WindowsLatin1",
        "Import \"Donnees_Route.mif\" Type \"MIF\" Into \"Donnees_Route.TAB\" Overwrite",
        "Import \"Donnees_PR.mif\" Type \"MIF\" Into \"Donnees_PR.TAB\" Overwrite",
        "Import \"Frontieres.mif\" Type \"MIF\" Into \"Frontieres.TAB\" Overwrite",
        "Open Table \"Donnees_Route\" As Donnees_Route Interactive",
        "Open Table \"Donnees_PR\" As Donnees_PR Interactive",
        "Open Table \"Frontieres\" As Frontieres Interactive",
        "Set Window Legend", "Width 1.5625 Units \"in\" Height 0.90625 Units \"in\"", "Open Window Legend",
        "Map From Donnees_PR,Frontieres,Donnees_Route", "Set Map Window FrontWindow() Zoom Entire",
        "Set Window FrontWindow() ScrollBars Off Autoscroll On", "Set Map", "CoordSys Earth Projection 1, 104",
        "Set Map",
        "Layer 1", "Display Global",
        "Global Pen (1,2,0) Brush (2,16777215,16777215) Symbol (54,255,48) Line (1,2,0) Font (\"Arial\",0,9,0)",
        "Nodes On", "Label Line Simple Position Above Right Font (\"Arial\",1,9,255) Pen (1,2,0)", "With PR",
        "Parallel On Auto On Overlap Off Duplicates On Offset 10", "Visibility On",
        "Layer 2", "Display Global",
        "Global Pen (1,2,0) Brush (2,16777215,16777215) Symbol (35,0,12) Line (1,3,0) Font (\"Arial\",0,9,0)",
        "Label Line Arrow Position Above Font (\"Arial\",0,9,0) Pen (1,2,0)", "With ID",
        "Parallel On Auto Off Overlap Off Duplicates Off Offset 2", "Visibility On",
        "Layer 3", "Display Global",
        "Global Pen (1,2,0) Brush (2,16777215,16777215) Symbol (35,0,12) Line (4,193,16777215) Font (\"Arial\",0,9,0)",
        "Label Line Arrow Position Above Font (\"Arial\",0,9,0) Pen (1,2,0)", "With Voie",
        "Parallel On Auto Off Overlap Off Duplicates Off Offset 2", "Visibility On",
        "Dim ma_fenetre_carte As Integer", "ma_fenetre_carte = Frontwindow()",
        "Create Redistricter Donnees_Route By " + octets(colonnes[1]) + " With Brush, Sum(Longueur_km)",
        "Layer 3", "Width 3.5 Units \"in\" Height 1.04167 Units \"in\"", "set shade 3 values",
    };
    const char* const styles[] = {
        " Brush (2,16711680,16777215) Pen (1,2,0) Line (4,193,16711680) Symbol (34,16711680,12)",
        " Brush (2,16720127,16777215) Pen (1,2,0) Line (4,193,16720127) Symbol (34,16720127,12)",
        " Brush (2,16711835,16777215) Pen (1,2,0) Line (4,193,16711835) Symbol (34,16711835,12)",
    };
    // The value lines form one list: a comma after each but the last.
    const int nb_valeurs = libelles_classes[1][3].isEmpty() ? 2 : 3;
    for (int j = 0; j < nb_valeurs; ++j)
        l.push_back(entre_guillemets(octets(libelles_classes[1][j + 1])) + styles[j] + (j + 1 < nb_valeurs ? "," : ""));
    l += QList<QByteArray>{
        "default Brush (2,16777215,16777215) Pen (1,2,0) Line (1,2,16777215) Symbol (40,16777215,12)",
        "set legend", "layer prev", "display on", "shades off", "symbols off", "lines on", "count off",
        "title " + entre_guillemets(octets(noms_caracteristiques[1])) + " Font (\"Arial\",5,9,0)",
        "subtitle auto Font (\"Arial\",0,8,0)", "ascending on", "ranges Font (\"Arial\",0,8,0)",
        "auto display off ,", "auto display on ,", "auto display on",
        "Set Window ma_fenetre_carte Max",
    };
    QByteArray t;
    for (const QByteArray& ligne : l) t += ligne + kFinLigne;
    return t;
}

// Loads the whole sections file, decodes and checks the listed records, builds the six texts, then
// writes them. Returns false after showing a message at the first failure. Both callbacks in
// `suivi` are optional.
bool Tobj_exporte_midmif::ecrit_fichiers(const QString& dossier, const SuiviMidMif& suivi) {
    auto annonce = [&](const QString& chemin) {
        if (suivi.annonce) suivi.annonce("Création " + QDir::toNativeSeparators(chemin));
    };
    auto pas = [&] {
        if (suivi.pas) suivi.pas();
    };
    const QString route_mif = paths::join(dossier, "Donnees_Route.mif");
    const QString route_mid = paths::join(dossier, "Donnees_Route.mid");
    const QString pr_mif = paths::join(dossier, "Donnees_PR.mif");
    const QString pr_mid = paths::join(dossier, "Donnees_PR.mid");
    const QString frontieres = paths::join(dossier, "Frontieres.mif");
    const QString espace = paths::join(dossier, "Orvel.wor");
    annonce(pr_mif);
    annonce(route_mif);

    // Every record is read and checked before any file is replaced.
    RecordFile fichier(Tsection::kSize); // a file of its own, closed before any file is written
    fichier.assign(chemin_sections());
    verifie_fichier_ferme(fichier, 275, "u_expmif");
    if (!fichier.resetReadOnly(Tsection::kSize)) {
        msg::error(QString::fromUtf8("Impossible de lire le fichier %1 : export MapInfo abandonné.")
                       .arg(QDir::toNativeSeparators(fichier.path())));
        return false;
    }
    const std::int64_t nb_enregistrements = fichier.size();
    std::vector<std::uint8_t> brut(static_cast<size_t>(nb_enregistrements) * Tsection::kSize);
    // size() and read() count in records, not bytes, hence the multiplication by kSize for the
    // buffer. An empty file skips the read and still passes the count check below.
    const std::int64_t lus = nb_enregistrements ? fichier.read(brut.data(), nb_enregistrements) : 0;
    fichier.close();
    if (lus != nb_enregistrements) {
        msg::error(QString::fromUtf8("Lecture incomplète du fichier %1 : export MapInfo abandonné.")
                       .arg(QDir::toNativeSeparators(chemin_sections())));
        return false;
    }
    std::vector<Tsection> sections;
    sections.reserve(liste_noeuds_sections.size());
    for (const Tnoeud_section& n : liste_noeuds_sections) {
        // The record number comes from the section list, not from this file, so it is checked
        // before it serves as an offset into the buffer.
        if (n.numero_enregistrement < 0 || n.numero_enregistrement >= nb_enregistrements) {
            msg::error(QString::fromUtf8("L'enregistrement %1 n'existe pas dans %2 (%3 enregistrements) : "
                                         "export MapInfo abandonné.")
                           .arg(n.numero_enregistrement)
                           .arg(QDir::toNativeSeparators(chemin_sections()))
                           .arg(nb_enregistrements));
            return false;
        }
        sections.push_back(Tsection::decode(brut.data() + static_cast<size_t>(n.numero_enregistrement) * Tsection::kSize));
        if (const auto defaut = defaut_enregistrement(sections.back())) {
            msg::error(*defaut);
            return false;
        }
    }
    brut = {};

    // Without this reset, the first PR of a second export could be measured from the last PR of
    // the one before. The labels are likewise rebuilt to pick up the current texts.
    a_pr_precedent_ = false;
    prepare_libelles();
    QByteArray texte_route_mif = ecrit_entete_mif(1), texte_route_mid, texte_pr_mif = ecrit_entete_mif(2), texte_pr_mid;
    int compte = 0;
    for (const Tsection& s : sections) {
        const TCoord_geo debut = geo(s.x_debut, s.y_debut);
        // point_pr separates the two tables: 0 is a section drawn as a line, anything else a PR
        // drawn as a point. Each branch adds one object and one row together, because MIF objects
        // and MID rows are paired by position.
        if (s.point_pr == 0) {
            const TCoord_geo fin = geo(s.x_fin, s.y_fin);
            texte_route_mif += objet_ligne(debut, fin, "    Pen (1,193,12632256)");
            texte_route_mid += ligne_mid(1, s, debut, fin);
        } else {
            texte_pr_mif += "Point " + gen(debut.longitude) + " " + gen(debut.latitude) + kFinLigne;
            texte_pr_mid += ligne_mid(2, s, debut, {});
        }
        if (++compte % 20 == 0) pas();
    }
    annonce(frontieres);
    QByteArray texte_frontieres = ecrit_entete_mif(3);
    compte = 0;
    for (const Tnoeud_segment& g : liste_noeuds_segments[1]) {
        // Segments are in map units with y growing downwards, so y is subtracted: limite_y 6700000
        // and y1 250 give 6699750. Converting to double first keeps the sum in double precision.
        texte_frontieres += objet_ligne(geo(double(limite_x) + g.x1, double(limite_y) - g.y1),
                                        geo(double(limite_x) + g.x2, double(limite_y) - g.y2), "    Pen (1,2,0)");
        if (++compte % 20 == 0) pas();
    }
    const std::pair<QString, QByteArray> fichiers[] = {
        {route_mif, texte_route_mif}, {route_mid, texte_route_mid}, {pr_mif, texte_pr_mif},
        {pr_mid, texte_pr_mid},       {frontieres, texte_frontieres}, {espace, espace_de_travail()},
    };
    // The first failed write ends the export with false, so exporte_midmif does not offer to start
    // the program.
    for (const auto& [chemin, contenu] : fichiers) {
        if (!wholefile::write(chemin, contenu)) {
            msg::error(echec_ecriture(chemin));
            return false;
        }
    }
    return true;
}

// The arguments depend on the program that lance_programme hands to the callback. A base name of
// "mapinfow", in any case, gets the workspace; another program gets the three MIF files directly.
// False also covers an absent fonctions_procedures.
bool Tobj_exporte_midmif::lance_sig(const QString& dossier) {
    if (!fonctions_procedures) return false;
    return fonctions_procedures->lance_programme("mapinfow", [&dossier](const QString& programme) {
        const QString nom = QFileInfo(programme).completeBaseName().toLower();
        if (nom == "mapinfow") return Tligne_commande{{}, {paths::join(dossier, "Orvel.wor")}};
        return Tligne_commande{{},
                               {paths::join(dossier, "Donnees_Route.mif"), paths::join(dossier, "Donnees_PR.mif"),
                                paths::join(dossier, "Frontieres.mif")}};
    });
}

bool Tobj_exporte_midmif::exporte_midmif(const SuiviMidMif& suivi) {
    const QString dossier = paths::join(dossier_annee(), "mapinfo");
    // mkpath also succeeds when the folder already exists, so exporting again reuses it.
    if (!QDir().mkpath(dossier)) {
        msg::error(QString::fromUtf8("Impossible de créer le dossier %1 : export MapInfo abandonné.")
                       .arg(QDir::toNativeSeparators(dossier)));
        return false;
    }
    const bool ecrit = ecrit_fichiers(dossier, suivi);
    // Called on success and on failure, before the question is asked, so the caller can close its
    // progress display in both cases. It is not called when the folder could not be created.
    if (suivi.fin) suivi.fin();
    if (!ecrit) return false;
    // The result tells whether the files were written: declining, or a failed start, still returns
    // true.
    if (msg::confirm("Lancer MAPINFO ?") && !lance_sig(dossier))
        msg::show(msg::Icon::Error, "IMPOSSIBLE de Lancer MAPINFO !!!");
    return true;
}
