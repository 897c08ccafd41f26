#pragma once
// Number rounding and number text with the classic desktop conventions:
// Round is half-to-even, Trunc and Div cut toward zero, fixed-decimal text
// rounds halves away from zero on the decimal value. The process locale is
// never used.
#include <QString>
#include <algorithm>
#include <cstdint>
#include <limits>

namespace num {

// Both saturate, since a value read from a file or a device may be anything:
// NaN gives 0, +inf and values past the 64-bit range give INT64_MAX, -inf and
// values below it INT64_MIN.
std::int64_t Round(double v);        // half to even
std::int64_t Trunc(double v);        // toward zero
// A 64-bit whole number brought into the 32-bit range (limits when outside).
inline std::int32_t Clamp32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}
// Round then Clamp32: a pixel, a metre count or a coordinate held in 32 bits.
inline std::int32_t Round32(double v) { return Clamp32(Round(v)); }
// a - b for coordinates held in 32 bits: computed in 64 bits and kept within
// +-(2^30 - 1), so that the difference of two such results still fits in 32 bits.
// Inline: the loaders call it four times a record.
inline std::int32_t Offset32(std::int32_t a, std::int32_t b) {
    constexpr std::int64_t kBound = (std::int64_t{1} << 30) - 1;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{a} - b, -kBound, kBound));
}
// True for a finite value within [-limit, limit].
inline bool within(double v, double limit) { return v >= -limit && v <= limit; }
inline std::int64_t Div(std::int64_t a, std::int64_t b) { return a / b; } // toward zero, as C++
inline std::int64_t Mod(std::int64_t a, std::int64_t b) { return a % b; }

// Separators of number text. The defaults are "." and a blank; an export
// made for a spreadsheet that wants "," changes them for its own duration
// only, with ScopedSeparators.
struct Separators {
    QChar decimal = '.';
    QChar thousands = ' ';
};
Separators& separators();

class ScopedSeparators {
public:
    explicit ScopedSeparators(QChar decimal, QChar thousands = ' ');
    ~ScopedSeparators();
    ScopedSeparators(const ScopedSeparators&) = delete;
    ScopedSeparators& operator=(const ScopedSeparators&) = delete;
private:
    Separators saved_;
};

// Fixed-decimal text without thousands separators ("12.50", "-0.3").
QString fixed(double v, int decimals);
// Same with thousands separators ("1 234.50").
QString grouped(double v, int decimals);
// Shortest general text as the classic FloatToStr gives it (15 significant
// digits, no trailing zeros, "." separator): 2.5 -> "2.5", 3 -> "3".
QString general(double v);
// Whole number text of an integer ("-12").
inline QString integer(std::int64_t v) { return QString::number(v); }

// Strict parsing of a number text with "." (or the current decimal
// separator); no locale. Returns false when the text is not a number.
bool parseDouble(const QString& text, double& out);
bool parseInt(const QString& text, std::int64_t& out);

// The classic default real text of 23 characters: a blank or "-", one
// digit, ".", 14 digits, "E", the exponent's sign and 4 digits
// (1.5 -> " 1.50000000000000E+0000"). NaN and infinities come out as the
// classic "Nan", "+Inf" and "-Inf", right-aligned in the same width.
QString scientific23(double v);

} // namespace num
