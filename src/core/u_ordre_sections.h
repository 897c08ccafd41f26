#pragma once
// The order the sections file keeps: roads sorted by byte value and
// contiguous, sheets of a road contiguous and following one another along
// the road, records of a sheet by increasing PK, at most 3500 records a
// sheet and 99 sheets a road numbered "01" to "99". Every writer of the file
// must leave it so; this check names the first record that breaks it.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

#include "core/u_section.h"

struct DefautOrdre {
    std::int64_t enregistrement = -1; // 0-based index of the offending record, -1 for the file as a whole
    QString raison;
};

// Empty when the file content keeps every rule.
std::vector<DefautOrdre> verifie_ordre_sections(const QByteArray& contenu);
std::vector<DefautOrdre> verifie_ordre_sections(const std::vector<Tsection>& sections);

// Decodes whole records of a file content (trailing bytes ignored).
std::vector<Tsection> decode_sections(const QByteArray& contenu);
QByteArray encode_sections(const std::vector<Tsection>& sections);
