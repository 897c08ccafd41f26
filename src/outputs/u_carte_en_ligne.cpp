/*
 * Turns the opened query into a web page that draws its roads on Google Maps, with the legend and
 * title as PNG images beside it. genere drives the work: lit_voies_page reads where each road
 * starts, prepare_trace_NOTE_xy_virtuel converts the sections to latitude and longitude,
 * REQUETE_MAPS assembles the HTML, and the results go to numbered files in the temp folder. sauve
 * later copies the files of the last number. The sections, roads, milestones, palette and class
 * totals come from global data, which must describe the same query while genere runs.
 */
#include "outputs/u_carte_en_ligne.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QUrl>
#include <algorithm>
#include <cmath>

#include "core/u_coord.h"
#include "core/u_section.h"
#include "core/variables.h"
#include "maps/u_legende.h"
#include "maps/variables.h"
#include "platform/cp1252.h"
#include "platform/ini.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/record_file.h"
#include "platform/whole_file.h"

namespace {

const QString kSection = QStringLiteral("CARTE_EN_LIGNE");
constexpr int kHauteurLigneImage = 17;

QString nombre(double v) { return num::general(v); }

TCoord_geo convertit(double x, double y) {
    return position_stockee_vers_latlon(x, y, fuseau_application, hemisphere_sud);
}

QString point_js(double lat, double lng) { return "{lat:" + nombre(lat) + ",lng:" + nombre(lng) + "}"; }

// "#RRGGBB" of a palette entry.
QString couleur_html(int indice) { return couleur_palette(indice).name(QColor::HexRgb).toUpper(); }

const char* const kCommentaire = "/*  ************************************* */";

// The ids and class names here are repeated in the script and the body written by REQUETE_MAPS;
// renaming one means changing it there too. print-color-adjust keeps the milestone backgrounds
// when the page is printed.
const char* const kStyle = R"(<style>
html, body { height: 100%; margin: 0; padding: 0; overflow: hidden; }
#ma_carte { height: 100%; width: 100%; }
h1 { font-family: Arial, sans-serif; font-size: 16px; }
#titre { margin-left: 5px; margin-top: 5px; }
#legende { margin-left: 5px; margin-top: 5px; }
#version { background-color: yellow; }
#Libelle_MO { font-size: 16px; color: white; background-color: green; }
#liste_evenements { margin: 5px; }
.milieu_borne { position: absolute; width: 12px; height: 20px; background-color: white; text-align: center; border: 1px solid black; print-color-adjust: exact; -webkit-print-color-adjust: exact; }
.piquet_borne { position: absolute; width: 10px; height: 1px; background-color: brown; border: 1px solid black; print-color-adjust: exact; -webkit-print-color-adjust: exact; }
.demi_cercle_borne { position: absolute; width: 12px; height: 20px; background-color: yellow; border-radius: 50%; border: 1px solid black; print-color-adjust: exact; -webkit-print-color-adjust: exact; }
</style>)";

// Gives the source of a JavaScript function that creates one button. The id must be one that
// imprime lists if the button is to be hidden in print, and the action is the name of a function
// of the page. The texts go between double quotes without escaping, so they must hold no double
// quote or backslash.
QString bouton(const char* fonction, const char* id, const char* fond, const char* texte, const char* titre,
               const char* action) {
    return QString("function %1(carte) {\n"
                   "  const b = document.createElement(\"button\");\n"
                   "  b.id = \"%2\"; b.style.backgroundColor = \"%3\"; b.style.color = \"white\";\n"
                   "  b.style.height = \"25px\"; b.style.fontSize = \"12px\"; b.style.cursor = \"pointer\";\n"
                   "  b.textContent = \"%4\"; b.title = \"%5\";\n"
                   "  b.addEventListener(\"click\", function () { %6(); });\n"
                   "  return b;\n"
                   "}\n")
        .arg(fonction, id, fond, QString::fromUtf8(texte), QString::fromUtf8(titre), action);
}

// The road of section j: the first road node whose successor starts after j.
const Tnoeud_voie* voie_de_section(std::int64_t j) {
    if (liste_noeuds_voies.empty()) return nullptr;
    // With roads starting at 0, 40 and 95, section 60 stops at r = 1, because 95 > 60 while 40 is
    // not. The last road has no successor and takes the rest.
    for (size_t r = 0; r + 1 < liste_noeuds_voies.size(); ++r)
        if (liste_noeuds_voies[r + 1].premier_enregistrement > j) return &liste_noeuds_voies[r];
    return &liste_noeuds_voies.back();
}

QString texte_voie(const Tnoeud_voie* v) { return v ? cp1252::decode(v->nom_voie) : QString(); }

QByteArray png(const QImage& image) {
    QByteArray octets;
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    image.save(&tampon, "PNG");
    return octets;
}

QString dossier_temp(const QString& depart) { return paths::join(depart, "temp"); }

} // namespace

ReglagesCarteEnLigne lit_reglages_carte_en_ligne(const QString& ini_produit) {
    ReglagesCarteEnLigne r;
    const QStringList presentes = ini::keys(ini_produit, kSection);
    auto lit = [&](const char* cle, const QString& defaut) {
        if (!presentes.contains(QString::fromLatin1(cle), Qt::CaseInsensitive)) {
            // Written once so that the user finds the setting.
            ini::writeString(ini_produit, kSection, cle, defaut);
            return defaut;
        }
        return ini::readString(ini_produit, kSection, cle, defaut, 1024);
    };
    const QString adresse = lit("adresse_script", r.adresse_script).trimmed();
    const QUrl url(adresse, QUrl::StrictMode);
    const QString schema = url.scheme().toLower();
    // REQUETE_MAPS appends its own query string, so an address that already has one, or a
    // fragment, is refused. A refused address leaves the default in place without a message.
    if (url.isValid() && (schema == "https" || schema == "http" || schema == "file") && !url.hasQuery() &&
        !url.hasFragment())
        r.adresse_script = adresse;
    r.cle = lit("cle_api", QString()).trimmed();
    double lat = 0, lng = 0;
    // Latitude and longitude are taken together or not at all, so a wrong value cannot mix a
    // setting with a default. Being chained with &&, the longitude is not even looked up when the
    // latitude does not parse.
    if (num::parseDouble(lit("latitude_centre", nombre(r.latitude_centre)), lat) &&
        num::parseDouble(lit("longitude_centre", nombre(r.longitude_centre)), lng) && std::isfinite(lat) &&
        std::isfinite(lng) && std::fabs(lat) <= 90 && std::fabs(lng) <= 180) {
        r.latitude_centre = lat;
        r.longitude_centre = lng;
    }
    return r;
}

// For text between tags and in double-quoted attributes. A single quote passes unchanged, so the
// result must not go in a single-quoted attribute.
QString echappe_html(const QString& texte) {
    QString t;
    t.reserve(texte.size());
    for (const QChar c : texte) {
        switch (c.unicode()) {
        case '&': t += "&amp;"; break;
        case '<': t += "&lt;"; break;
        case '>': t += "&gt;"; break;
        case '"': t += "&quot;"; break;
        default: t += c;
        }
    }
    return t;
}

QString echappe_js(const QString& texte) {
    QString t;
    t.reserve(texte.size());
    for (const QChar c : texte) {
        const char16_t u = c.unicode();
        if (u == '\\') t += "\\\\";
        else if (u == '"') t += "\\\"";
        else if (u == '<') t += "\\x3C";
        else if (u < 0x20 || u == 0x7F || u == 0x2028 || u == 0x2029)
            t += QString("\\u%1").arg(static_cast<int>(u), 4, 16, QChar('0'));
        else t += c;
    }
    return t;
}

std::vector<Tnoeud_trace> prepare_trace_NOTE_xy_virtuel() {
    std::vector<Tnoeud_trace> traces;
    traces.reserve(liste_noeuds_sections.size());
    for (const Tnoeud_section& n : liste_noeuds_sections) {
        Tnoeud_trace t;
        // Section coordinates are offsets from limite_x and limite_y, with y growing downwards:
        // for limite_y 2400000 and y1 150, the position is 2399850.
        t.x1 = double(limite_x) + n.x1;
        t.y1 = double(limite_y) - n.y1;
        t.x2 = double(limite_x) + n.x2;
        t.y2 = double(limite_y) - n.y2;
        const TCoord_geo a = convertit(t.x1, t.y1), b = convertit(t.x2, t.y2);
        t.lat1 = a.latitude;
        t.lng1 = a.longitude;
        t.lat2 = b.latitude;
        t.lng2 = b.longitude;
        // One trace per section, in the same order; REQUETE_MAPS relies on equal indices to find
        // the colour.
        traces.push_back(t);
    }
    return traces;
}

// An empty list of roads is a valid result, while nullopt means a read failure, told in *erreur
// when the pointer is given. One unreadable record drops the whole list.
std::optional<std::vector<VoiePage>> lit_voies_page(QString* erreur) {
    std::vector<VoiePage> voies;
    if (liste_noeuds_voies.empty()) return voies;
    RecordFile f(Tsection::kSize);
    f.assign(chemin_sections());
    if (!f.resetReadOnly(Tsection::kSize)) {
        if (erreur) *erreur = QString::fromUtf8("Impossible de lire le fichier %1").arg(QDir::toNativeSeparators(f.path()));
        return std::nullopt;
    }
    Tsection::Bytes b{};
    for (const Tnoeud_voie& v : liste_noeuds_voies) {
        // The number comes from the road node in memory and may not match the file, so both the
        // seek and the read are checked. read must return 1, one whole record.
        if (v.premier_enregistrement < 0 || !f.seek(v.premier_enregistrement) || f.read(b.data()) != 1) {
            if (erreur)
                *erreur = QString::fromUtf8("L'enregistrement %1 n'existe pas dans %2 (%3 enregistrements)")
                              .arg(v.premier_enregistrement)
                              .arg(QDir::toNativeSeparators(f.path()))
                              .arg(f.size());
            return std::nullopt;
        }
        const Tsection s = Tsection::decode(b.data());
        // The name is kept as stored and decoded when the option list is written. The positions
        // are full coordinates, without limite_x or limite_y to add.
        voies.push_back({v.nom_voie, double(s.x_debut), double(s.y_debut)});
    }
    return voies;
}

// Assembles the page as a list of lines: style, helper functions, the body of initialisation, then
// the Google Maps script tag and the elements. The code that needs google.maps sits inside
// initialisation, since that object exists only once the library has loaded and called it back. An
// empty result means there is nothing to draw; genere tests the same lists beforehand.
QByteArray REQUETE_MAPS(int numero_page, const std::vector<Tnoeud_trace>& traces, const std::vector<VoiePage>& voies,
                        const ReglagesCarteEnLigne& reglages, const QString& titre_panel) {
    if (traces.empty() || liste_noeuds_sections.empty()) return {};
    QStringList p;
    const QString n = QString::number(numero_page);
    p << "<!DOCTYPE html>" << "<HTML>" << "<HEAD>" << "<meta charset=\"utf-8\">" << "<title>Orvel</title>" << ""
      << QString::fromLatin1(kStyle) << "" << "</HEAD>" << "<BODY>" << "<script type=\"text/javascript\">"
      << "let btn_couches=false;" << "Marqueurs=[];" << "var carte_interactive;" << "var infoWindow;" << "";

    // imprime drops the centre marker and hides the buttons, the road list and the version label
    // around window.print, then shows them again; the marker returns when the map's centre next
    // changes. The title, legend and road lines stay visible for the printout.
    p << kCommentaire
      << "function imprime() {\n"
         "  for (const m of Marqueurs) m.setMap(null);\n"
         "  Marqueurs = [];\n"
         "  const ids = [\"liste_evenements\", \"PRINT\", \"F11\", \"COUCHES\", \"Rafraichir\", \"version\"];\n"
         "  for (const id of ids) { const e = document.getElementById(id); if (e) e.style.visibility = \"hidden\"; }\n"
         "  window.print();\n"
         "  for (const id of ids) { const e = document.getElementById(id); if (e) e.style.visibility = \"visible\"; }\n"
         "}"
      << kCommentaire
      << "function F11() {\n"
         "  if (!document.fullscreenElement) document.documentElement.requestFullscreen();\n"
         "  else document.exitFullscreen();\n"
         "}"
      << kCommentaire
      << "function Couches() {\n"
         "  btn_couches = !btn_couches;\n"
         "  carte_interactive.setOptions({mapTypeControl: btn_couches});\n"
         "}"
      << kCommentaire << "function Rafraichir() { location.reload(); }" << "";
    p << kCommentaire << bouton("creer_bouton_printer", "PRINT", "black", "Imprimer...", "Imprimer la page", "imprime");
    p << kCommentaire << bouton("creer_bouton_F11", "F11", "blue", "F11", "Plein écran", "F11");
    p << kCommentaire << bouton("creer_bouton_couches", "COUCHES", "black", "Couches", "Boutons Couches", "Couches");
    p << kCommentaire
      << "function creer_bouton_nul(carte) {\n"
         "  const d = document.createElement(\"div\");\n"
         "  d.style.width = \"30px\"; d.style.cursor = \"grab\"; d.setAttribute(\"aria-disabled\", \"true\");\n"
         "  return d;\n"
         "}";
    p << kCommentaire
      << bouton("creer_bouton_rafraichir", "Rafraichir", "green", "Rafraichir", "Rafraichit la page", "Rafraichir");

    const Tnoeud_trace& premier = traces.front();
    // The name initialisation is repeated in the callback parameter of the script address. The
    // configured centre serves to create the map; setCenter then moves it to the start of the
    // first section.
    p << kCommentaire << "function initialisation() {"
      << "carte_interactive = new google.maps.Map(document.getElementById(\"ma_carte\"), {zoom: 15, "
         "mapTypeId: \"satellite\", mapTypeControl: false, mapTypeControlOptions: {position: "
         "google.maps.ControlPosition.TOP_RIGHT}, zoomControl: true, zoomControlOptions: {position: "
         "google.maps.ControlPosition.RIGHT_CENTER}, streetViewControl: true, streetViewControlOptions: {position: "
         "google.maps.ControlPosition.RIGHT_CENTER}, fullscreenControl: false, center: " +
             point_js(reglages.latitude_centre, reglages.longitude_centre) + "});"
      << "const haut = carte_interactive.controls[google.maps.ControlPosition.TOP_CENTER];"
      << "haut.push(creer_bouton_printer(carte_interactive));" << "haut.push(creer_bouton_F11(carte_interactive));"
      << "haut.push(creer_bouton_couches(carte_interactive));" << "haut.push(creer_bouton_nul(carte_interactive));"
      << "haut.push(creer_bouton_rafraichir(carte_interactive));";
    p << kCommentaire << "infoWindow = new google.maps.InfoWindow;"
      << "carte_interactive.setCenter(" + point_js(premier.lat1, premier.lng1) + ");"
      << "var ima={url:\"\",anchor:new google.maps.Point(11, 34)};" << "var markers = [];";
    // Defined inside initialisation because its prototype needs google.maps.OverlayView. Google
    // Maps calls draw when the view changes, on a new zoom for example, and place then recomputes
    // the pixels from the geographic point plus the offsets. textContent inserts the text as plain
    // text, not HTML.
    p << "function TxtOverlay(pos, txt, cls, map,decalage_v,decalage_h) {\n"
         "  this.pos = pos; this.txt_ = txt; this.cls_ = cls; this.dv_ = decalage_v; this.dh_ = decalage_h;\n"
         "  this.div_ = null; this.setMap(map);\n"
         "}\n"
         "TxtOverlay.prototype = new google.maps.OverlayView();\n"
         "TxtOverlay.prototype.place = function () {\n"
         "  const projection = this.getProjection();\n"
         "  if (!projection || !this.div_) return;\n"
         "  const px = projection.fromLatLngToDivPixel(this.pos);\n"
         "  this.div_.style.left = (px.x + this.dh_) + \"px\";\n"
         "  this.div_.style.top = (px.y + this.dv_) + \"px\";\n"
         "};\n"
         "TxtOverlay.prototype.onAdd = function () {\n"
         "  const div = document.createElement(\"DIV\");\n"
         "  div.className = this.cls_;\n"
         "  div.textContent = this.txt_;\n"
         "  this.div_ = div;\n"
         "  this.getPanes().floatPane.appendChild(div);\n"
         "  this.place();\n"
         "};\n"
         "TxtOverlay.prototype.draw = function () { this.place(); };\n"
         "TxtOverlay.prototype.onRemove = function () { if (this.div_) this.div_.remove(); this.div_ = null; };";

    // PR milestones: direction "Plus", on a slow lane or a two-way road.
    for (const couche_pr_record& pr : liste_noeuds_pr) {
        if (!(pr.voie_lente || pr.bidirectionnelle) || pr.sens != 0) continue;
        const TCoord_geo g = convertit(double(limite_x) + pr.x, double(limite_y) - pr.y);
        // Three overlays share one point and stack upwards from it: the yellow rounded shape at
        // -33 lies behind the white plate at -25, so just its top 8 pixels show, and the brown
        // post is at -12.
        p << "var latlng = new google.maps.LatLng(" + nombre(g.latitude) + "," + nombre(g.longitude) + ");"
          << "new TxtOverlay(latlng,\"\",\"demi_cercle_borne\",carte_interactive,-33,-11);"
          << "new TxtOverlay(latlng,\"" + QString::number(pr.numero_pr) + "\",\"milieu_borne\",carte_interactive,-25,-11);"
          << "new TxtOverlay(latlng,\"\",\"piquet_borne\",carte_interactive,-12,-2);";
    }

    // Road polylines: a run goes on while the colour stays and the ends meet.
    const size_t nb = std::min(traces.size(), liste_noeuds_sections.size());
    int k = 0;
    QString chemin = "[" + point_js(premier.lat1, premier.lng1) + ",";
    int couleur_run = liste_noeuds_sections[0].couleur;
    int couleur_precedente = couleur_run;
    double lat_prec = premier.lat1, lng_prec = premier.lng1;
    // Writes the points gathered so far as constants named with k, such as Route0 and
    // Suite_Route0, so that names do not clash. The hover text is the road of the run's last
    // section, so a run that crosses into another road shows the latter's name. The name is
    // escaped for HTML first, as setContent takes HTML, then for the string that holds it.
    auto ecrit_run = [&](std::int64_t derniere, bool finale) {
        const QString nom = texte_voie(voie_de_section(derniere));
        QString c = chemin;
        c.chop(1);
        p << "const Route" + QString::number(k) + "=" + c + "]";
        const QString kk = QString::number(k);
        p << "const Suite_Route" + kk + "=new google.maps.Polyline({path:Route" + kk +
                 ",geodesic:true,strokeColor:\"" + couleur_html(couleur_run) + "\"," + (finale ? "" : " ") +
                 "strokeOpacity:1.0,strokeWeight:6});" + "Suite_Route" + kk +
                 ".addListener('mouseover', function(event){infoWindow.setContent(\"" +
                 echappe_js(echappe_html(nom)) +
                 "\");infoWindow.setPosition(event.latLng);infoWindow.open(carte_interactive)});" + "Suite_Route" + kk +
                 ".setMap(carte_interactive)";
        if (!finale) p << "";
    };
    for (size_t i = 0; i < nb; ++i) {
        const Tnoeud_trace& t = traces[i];
        const int couleur = liste_noeuds_sections[i].couleur;
        // Exact comparison of doubles works here because equal stored ends go through the same
        // conversion. For colours 2, 2, 5 on joined sections, Route0 takes the first two and
        // Route1 starts at the third.
        if (i > 0 && !(couleur == couleur_precedente && t.lat1 == lat_prec && t.lng1 == lng_prec)) {
            ecrit_run(static_cast<std::int64_t>(i) - 1, false);
            ++k;
            chemin = "[" + point_js(t.lat1, t.lng1) + ",";
            couleur_run = couleur;
        }
        // The start point is written when a run opens, so a section adds just its end: three
        // joined sections make four points.
        chemin += point_js(t.lat2, t.lng2) + ",";
        couleur_precedente = couleur;
        lat_prec = t.lat2;
        lng_prec = t.lng2;
    }
    // The loop writes a run when the next one begins, so the last is still pending here. nb is at
    // least 1 thanks to the test on entry.
    ecrit_run(static_cast<std::int64_t>(nb) - 1, true);

    // Drops the first 16 characters of the title; a shorter title gives an empty text.
    const QString mo = titre_panel.mid(16);
    // The images are named without a folder, so the page finds them only when they lie next to it;
    // sauve therefore has to copy the three files together. Controls pushed to the same corner
    // stack in the order of the calls: title, legend, road list.
    p << kCommentaire << "const version = document.getElementById(\"version\");"
      << "version.textContent = \"V:\" + google.maps.version;"
      << "carte_interactive.controls[google.maps.ControlPosition.TOP_RIGHT].push(version);"
      << kCommentaire << "const mo = document.createElement(\"div\");" << "mo.id = \"Libelle_MO\";"
      << "mo.textContent = \"Divirer Oreded: " + echappe_js(mo) + "\";"
      << "carte_interactive.controls[google.maps.ControlPosition.TOP_LEFT].push(mo);"
      << kCommentaire << "const titre = document.getElementById(\"titre\");" << "const image_titre = document.createElement(\"img\");"
      << "image_titre.src = \"" + nom_titre(numero_page) + "\";" << "titre.appendChild(image_titre);"
      << "carte_interactive.controls[google.maps.ControlPosition.LEFT_TOP].push(titre);"
      << kCommentaire << "const legende = document.getElementById(\"legende\");"
      << "const image_legende = document.createElement(\"img\");"
      << "image_legende.src = \"" + nom_legende(numero_page) + "\";" << "legende.appendChild(image_legende);"
      << "carte_interactive.controls[google.maps.ControlPosition.LEFT_TOP].push(legende);"
      << kCommentaire
      << "carte_interactive.controls[google.maps.ControlPosition.LEFT_TOP].push(document.getElementById(\"liste_evenements\"));"
      << "document.getElementById(\"item_evenements\").addEventListener(\"change\", function () { replace_top(this.value); });";
    p << kCommentaire << "function replace_top(valeur) {" << "var la, ln;" << "switch (valeur) {";
    // The case labels are strings because select values are strings, and they use the same index
    // as the options written further down; the two loops must run over voies in the same order. An
    // unknown value leaves la undefined and the map where it is.
    for (size_t i = 0; i < voies.size(); ++i) {
        const TCoord_geo g = convertit(voies[i].x, voies[i].y);
        p << "case '" + QString::number(i) + "':var la=" + nombre(g.latitude) + ";var ln=" + nombre(g.longitude) +
                 ";break";
    }
    p << "}" << "if (la !== undefined) carte_interactive.setCenter({lat:la,lng:ln});" << "}";
    // Marqueurs is global so that imprime can remove the marker too. The old one is taken off
    // first, so a single diamond follows the centre.
    p << kCommentaire
      << "function marqueur_centre() {\n"
         "  for (const m of Marqueurs) m.setMap(null);\n"
         "  Marqueurs = [];\n"
         "  Marqueurs.push(new google.maps.Marker({position: carte_interactive.getCenter(), map: carte_interactive,\n"
         "    icon: {url: \"https://maps.google.com/mapfiles/kml/shapes/open-diamond.png\",\n"
         "           scaledSize: new google.maps.Size(20, 20)}}));\n"
         "}";
    p << kCommentaire << "carte_interactive.addListener(\"center_changed\", function () { marqueur_centre(); });";
    p << "};" << "</script>";

    const QUrl adresse(reglages.adresse_script, QUrl::StrictMode);
    // The callback must name the function defined above. The key is percent-encoded because it
    // comes from the settings as typed, and echappe_html then turns the & separators into
    // entities, which the browser decodes when reading the attribute.
    const QString source = adresse.toString(QUrl::FullyEncoded) + "?v=quarterly&key=" +
                           QString::fromLatin1(QUrl::toPercentEncoding(reglages.cle)) + "&callback=initialisation";
    // defer makes the library run after the document is parsed, so the elements written below
    // exist when initialisation looks them up.
    p << "<script src=\"" + echappe_html(source) + "\"" << "defer></script>" << "";
    p << "<div id=\"ma_carte\"></div>" << "<div id=\"legende\"></div>" << "<div id=\"titre\"></div>"
      << "<div id=\"version\"></div>" << "<div id=\"liste_evenements\" class=\"map-control\">"
      << "<select id=\"item_evenements\" class=\"selector-control\">";
    for (size_t i = 0; i < voies.size(); ++i)
        p << "<option value=\"" + QString::number(i) + "\">" + echappe_html(cp1252::decode(voies[i].nom)) + "</option>";
    p << "</select>" << "</div>" << "</body>" << "</html>";
    // Every line ends in CR LF, those inside the blocks of script too.
    QString texte = p.join(QLatin1Char('\n')) + QLatin1Char('\n');
    texte.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return texte.toUtf8();
}

QColor couleur_ligne_legende(int ligne) {
    const auto c = ecrit_item_liste(ligne);
    return c ? vers_qcolor(*c) : QColor(Qt::black);
}

// Gives 0 for a class outside the table or an unusable total, so the legend shows a zero
// percentage instead of a meaningless one. A class of 25 in a total of 200 gives 12.5.
double part_classe(int classe) {
    if (classe < 0 || classe >= kNbTotaux || !(total_general != 0) || !std::isfinite(total_general)) return 0;
    const double v = totaux_classes[classe] / total_general * 100;
    return std::isfinite(v) ? v : 0;
}

// Draws one row of 17 pixels per line, then a grey band with the totals: five lines give 5 * 17 +
// 22 = 107 pixels. A simple query is 50 pixels wider for the percentage beside each row; with a
// multiple query the band holds a single percentage, part_classe(1), in the colour of row 0.
QImage image_legende(const LegendePage& l) {
    const bool simple = mode_requete == 0;
    const int nb = static_cast<int>(l.lignes.size());
    const int colonne = l.largeur_liste - 10;
    const int largeur = std::max(1, l.largeur_liste + (simple ? 50 : 0));
    const int hauteur = kHauteurLigneImage * nb + 22;
    QImage image(largeur, hauteur, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter g(&image);
    g.setRenderHint(QPainter::Antialiasing, false);
    g.setRenderHint(QPainter::TextAntialiasing, false);
    QFont police = l.police;
    police.setStyleStrategy(QFont::NoAntialias);
    g.setFont(police);
    auto texte = [&](int x, int y, const QString& t, Qt::Alignment a = Qt::AlignLeft) {
        const int w = 2000;
        const QRect r = a & Qt::AlignHCenter ? QRect(x - w / 2, y, w, kHauteurLigneImage) : QRect(x, y, w, kHauteurLigneImage);
        g.drawText(r, int(a | Qt::AlignTop), t);
    };
    for (int i = 0; i < nb; ++i) {
        g.setPen(couleur_ligne_legende(i));
        texte(0, kHauteurLigneImage * i, l.lignes[i]);
        if (simple) texte(colonne, kHauteurLigneImage * i, "(" + num::grouped(part_classe(i), 2) + "%)");
    }
    const int bas = kHauteurLigneImage * nb;
    g.setPen(Qt::white);
    g.setBrush(QColor(240, 240, 240));
    g.drawRect(0, bas, largeur - 1, hauteur - bas - 1);
    g.setPen(Qt::black);
    texte(largeur / 2 - 10, bas + 2, l.totaux, Qt::AlignHCenter);
    if (!simple) {
        g.setPen(couleur_ligne_legende(0));
        texte(colonne - 20, bas + 2, "(" + num::grouped(part_classe(1), 2) + "%)", Qt::AlignHCenter);
    }
    return image;
}

// Three centred lines on a rounded grey card. Their widths are measured before the image is
// created, because its width depends on the longest one.
QImage image_titre(const LegendePage& l) {
    struct Ligne {
        int y;
        QString texte;
        QFont police;
        QColor encre;
        std::optional<QColor> fond;
    };
    QFont titre = l.police;
    titre.setPointSize(10);
    // Names come blank-padded; the padding would pull the text off centre.
    std::vector<Ligne> lignes{{5, l.titre.trimmed(), titre, Qt::white, QColor(Qt::blue)},
                              {25, l.situation.trimmed(), l.police, Qt::black, std::nullopt},
                              {45, ("VOIE: " + l.voie).trimmed(), l.police, Qt::black, std::nullopt}};
    // 200 pixels wide, wider when a line needs it: a situation or a road
    // name is never cut.
    constexpr int kMarge = 8;
    int largeur = 200;
    for (Ligne& li : lignes) {
        // Set before measuring, so that the measured width matches the font that draws.
        li.police.setStyleStrategy(QFont::NoAntialias);
        largeur = std::max(largeur, QFontMetrics(li.police).horizontalAdvance(li.texte) + 2 * kMarge);
    }
    QImage image(largeur, 70, QImage::Format_RGB32);
    QPainter g(&image);
    g.setRenderHint(QPainter::Antialiasing, false);
    g.setRenderHint(QPainter::TextAntialiasing, false);
    g.setPen(Qt::white);
    g.setBrush(Qt::black);
    g.drawRect(0, 0, largeur - 1, 69);
    g.setPen(Qt::black);
    g.setBrush(QColor(239, 239, 239));
    g.drawRoundedRect(QRect(1, 1, largeur - 3, 67), 7.5, 7.5);
    for (const Ligne& li : lignes) {
        g.setFont(li.police);
        const QFontMetrics m(li.police);
        const int w = m.horizontalAdvance(li.texte);
        const QRect r(largeur / 2 - w / 2, li.y, w, m.height());
        if (li.fond) g.fillRect(r, *li.fond);
        g.setPen(li.encre);
        g.drawText(r, int(Qt::AlignHCenter | Qt::AlignTop), li.texte);
    }
    return image;
}

QString nom_page(int n) { return "Script_ORVEL" + QString::number(n) + ".html"; }
QString nom_legende(int n) { return "legende" + QString::number(n) + ".png"; }
QString nom_titre(int n) { return "titre" + QString::number(n) + ".png"; }

// Reads the roads before writing, so a read failure leaves the folder and the page number as they
// were. A failure through echec shows its message here and returns with erreur set and no page
// path, so the caller need not report it again.
Tpage_carte_en_ligne::Resultat Tpage_carte_en_ligne::genere(const QString& dossier_depart, const LegendePage& legende,
                                                           const ReglagesCarteEnLigne& reglages,
                                                           const QString& titre_panel) {
    Resultat r;
    auto echec = [&](const QString& texte) {
        msg::error(texte);
        r.erreur = true;
        return r;
    };
    QString erreur;
    const auto voies = lit_voies_page(&erreur);
    if (!voies) return echec(erreur);
    liste_traces_ = prepare_trace_NOTE_xy_virtuel();
    const QString temp = dossier_temp(dossier_depart);
    if (!QDir().mkpath(temp))
        return echec(QString::fromUtf8("Impossible de créer le dossier %1").arg(QDir::toNativeSeparators(temp)));
    // Without sections nothing new is written, and the lines after this block return the last page
    // made earlier, if its file is still there.
    if (!liste_traces_.empty() && !liste_noeuds_sections.empty()) {
        // The new number is kept only once the page is written, so after a failed write the next
        // attempt reuses it. Rising numbers also leave the earlier pages of this object in place.
        const int n = numero_page_ + 1;
        const QString page = paths::join(temp, nom_page(n));
        if (!wholefile::write(page, REQUETE_MAPS(n, liste_traces_, *voies, reglages, titre_panel)))
            return echec(QString::fromUtf8("Impossible d'écrire le fichier %1").arg(QDir::toNativeSeparators(page)));
        numero_page_ = n;
        r.legende = image_legende(legende);
        r.titre = image_titre(legende);
        for (const auto& [nom, image] : {std::pair{nom_legende(n), r.legende}, std::pair{nom_titre(n), r.titre}}) {
            const QString chemin = paths::join(temp, nom);
            if (!wholefile::write(chemin, png(image)))
                return echec(QString::fromUtf8("Impossible d'écrire le fichier %1").arg(QDir::toNativeSeparators(chemin)));
        }
    }
    const QString page = paths::findNoCase(temp, nom_page(numero_page_));
    // Number 0 means there is no page yet. This case shows a message and returns an empty path,
    // but does not set erreur.
    if (numero_page_ == 0 || !QFileInfo(page).isFile()) {
        msg::error("Pas de données  pour Google Maps");
        return r;
    }
    r.page = page;
    return r;
}

bool Tpage_carte_en_ligne::sauve(const QString& dossier_depart, QString& texte) const {
    const QString temp = dossier_temp(dossier_depart);
    const QString sauvegarde = paths::join(temp, "save_" + QString::number(numero_page_));
    if (numero_page_ == 0) {
        texte = QString::fromUtf8("Aucune page à sauvegarder");
        return false;
    }
    if (!QDir().mkpath(sauvegarde)) {
        texte = QString::fromUtf8("Impossible de créer le dossier %1").arg(QDir::toNativeSeparators(sauvegarde));
        return false;
    }
    // The page goes last, so on a first save it is present only if both images were copied. The
    // first failure stops the loop and leaves the files already copied.
    for (const QString& nom : {nom_titre(numero_page_), nom_legende(numero_page_), nom_page(numero_page_)}) {
        const QString source = paths::findNoCase(temp, nom);
        const QString cible = paths::join(sauvegarde, nom);
        QFile f(source);
        if (!f.open(QIODevice::ReadOnly)) {
            texte = QString::fromUtf8("Impossible de lire le fichier %1").arg(QDir::toNativeSeparators(source));
            return false;
        }
        const QByteArray contenu = f.readAll();
        // readAll returns what it has got on a failure, so the error state is checked before the
        // copy is written.
        if (f.error() != QFileDevice::NoError || !wholefile::write(cible, contenu)) {
            texte = QString::fromUtf8("Impossible de copier le fichier %1 vers %2")
                        .arg(QDir::toNativeSeparators(source), QDir::toNativeSeparators(sauvegarde));
            return false;
        }
    }
    texte = "Sauvegarde WEB dans: " + QDir::toNativeSeparators(sauvegarde) + "\n----------\nDans ce sous-dossier, lancer " +
            nom_page(numero_page_) + QString::fromUtf8(", pour ré-afficher l'exploitation");
    return true;
}
