#pragma once
// The coordinate-system table handed to the coordinate-conversion library at
// start, and our stand-in for that library's registration calls. The program
// converts nothing through the library; it only needs the table written and
// the registration to answer.
#include <QString>
#include <QStringList>

// The 16 lines of the table, in order.
QStringList lignes_table_systemes();
// Writes the table (Windows-1252, CR LF), replacing an earlier one; false on failure.
bool ecrit_table_systemes(const QString& chemin);

// Registration calls of the conversion library. InitRegistre returns 0 once
// the table it is given can be read whole, non-zero otherwise.
void SetCleRegistre(const QString& racine);
void ChargeRegistre(const QString& nom);
int InitRegistre(const QString& nom, const QString& chemin_table);
