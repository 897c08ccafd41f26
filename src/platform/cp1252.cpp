/*
 * Converts between Windows-1252 bytes and UTF-16 text; only bytes 0x80 to 0x9F go through a table,
 * the others being equal to their character code.
 */
#include "platform/cp1252.h"

namespace {

// Characters of bytes 0x80..0x9F; undefined bytes keep their C1 control.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Gives -1 for a character without a byte. Codes 0x80 to 0x9F skip the direct test and are looked
// up: 0x81 is found as byte 0x81, but 0x80 is not found, since that byte stands for 0x20AC.
int byteOf(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == c) return 0x80 + i;
    return -1;
}

} // namespace

namespace cp1252 {

QString decode(std::string_view bytes) {
    QString out;
    out.reserve(static_cast<qsizetype>(bytes.size()));
    // The bytes are taken as unsigned: where char is signed, those from 0x80 up would be negative
    // and miss the table range.
    for (unsigned char b : bytes) {
        if (b >= 0x80 && b < 0xA0) out.append(QChar(kHigh[b - 0x80]));
        else out.append(QChar(static_cast<char16_t>(b)));
    }
    return out;
}

std::string encode(const QString& text) {
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    for (QChar c : text) {
        // This works on UTF-16 units, so a character stored as a surrogate pair comes out as two
        // question marks.
        const int b = byteOf(c.unicode());
        out.push_back(static_cast<char>(b < 0 ? '?' : b));
    }
    return out;
}

bool canEncode(const QString& text) {
    for (QChar c : text)
        if (byteOf(c.unicode()) < 0) return false;
    return true;
}

} // namespace cp1252
