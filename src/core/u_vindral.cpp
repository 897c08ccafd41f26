/*
 * Holds the coordinate-system table, writes it to a file and checks such a file when it is
 * registered. ecrit_table_systemes hands the built-in lines to textfile::writeLines; InitRegistre
 * reads a file back and compares it with those lines by form and number, not by content.
 * SetCleRegistre and ChargeRegistre do nothing, so InitRegistre depends on no earlier call to
 * them.
 */
#include "core/u_vindral.h"

#include <QFileInfo>

#include "platform/textfile.h"

QStringList lignes_table_systemes() {
    // The third ED50 shift is the published ED50 -> WGS84 value for western
    // Europe (-84, -97, -117 m), the usual set for France.
    return {
        QString::fromUtf8("Paris=2.2014025°"),
        "Pivot=WGS84",
        "ED50=European Datum 1950 (ED50),0,ED50,4,0,0,-84,-97,-117",
        "WGS84=World Geodetic System 1984 (WGS84),0,WGS84,12,0,0,0,0,0",
        QString::fromUtf8("LT2E=Lambert Zone II étendu,4,NTF,-1,6378249.2,6356515,45.5356108°,47.4145652°,2.2014025°,52g,6e5,2.2e6"),
        QString::fromUtf8("LT72=Lambert 72 Belgique,32,BD72,26,0,0,49.50°,51.10°,4.2124983°,90°,150000.01,5400088.44"),
        QString::fromUtf8("LT93=Lambert 93,4,RGF93,8,0,0,44°,49°,3°,46.30°,7e5,6.6e6"),
        QString::fromUtf8("NTF=Nouvelle Triangulation Française (NTF),0,NTF,-1,6378249.2,6356515,-168,-60,320"),
        QString::fromUtf8("RGF93=Réseau Géodésique Français 1993 (RGF93),0,RGF93,8,0,0,0,0,0"),
        "BD72=Belgique 1972 (BD72),0,BD72,26,0,0,-125.8,79.9,-100.5",
        "UTM30=UTM / WGS84 Zone 30 (UTM 30),1,WGS84,12,0,0,0,30,0",
        "UTM31=UTM / WGS84 Zone 31 (UTM 31),1,WGS84,12,0,0,0,31,0",
        "UTM32=UTM / WGS84 Zone 32 (UTM 32),1,WGS84,12,0,0,0,32,0",
        "UTM30E=UTM / ED50 Zone 30 (UTM 30),1,ED50,4,0,0,0,30,0",
        "UTM31E=UTM / ED50 Zone 31 (UTM 31),1,ED50,4,0,0,0,31,0",
        "UTM32E=UTM / ED50 Zone 32 (UTM 32),1,ED50,4,0,0,0,32,0",
    };
}

bool ecrit_table_systemes(const QString& chemin) { return textfile::writeLines(chemin, lignes_table_systemes()); }

void SetCleRegistre(const QString&) {}
void ChargeRegistre(const QString&) {}

// Returns 1 for an empty name, 2 for a table that cannot be read, 3 for a line without '=', 4 for
// a wrong number of lines and 0 otherwise.
int InitRegistre(const QString& nom, const QString& chemin_table) {
    if (nom.isEmpty()) return 1;
    bool ok = false;
    const QStringList lignes = textfile::readLines(chemin_table, &ok);
    if (!ok) return 2;
    // Every system of the table is "CODE=description,parameters".
    for (const QString& l : lignes)
        if (!l.contains('=')) return 3;
    // The expected count comes from the built-in table, so after an entry is added there, a file
    // written earlier gives 4.
    return lignes.size() == lignes_table_systemes().size() ? 0 : 4;
}
