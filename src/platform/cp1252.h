#pragma once
// The Windows-1252 code page, in which every text file and short string of
// the program's data is written.
#include <QString>
#include <string>
#include <string_view>

namespace cp1252 {

// Bytes to text. The five bytes the code page leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) map to the C1 controls of the same value, so that any
// byte string round-trips.
QString decode(std::string_view bytes);
// Text to bytes; a character outside the code page becomes '?'.
std::string encode(const QString& text);
// True when every character of the text has a byte in the code page.
bool canEncode(const QString& text);

} // namespace cp1252
