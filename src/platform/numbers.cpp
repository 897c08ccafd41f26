/*
 * Converts doubles to whole numbers, and numbers to text and back. fixed() and grouped() first get
 * plain digits with a "." from fixedDigits(), then assemble() adds the sign and the separators in
 * force. general() and parseDouble() use just the decimal separator, while parseInt() and
 * scientific23() use neither. The separators are one shared object, which ScopedSeparators changes
 * and puts back at the end of its scope.
 */
#include "platform/numbers.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace num {

namespace {

// Converts a whole-valued double; 2^63 is the first value past the range.
std::int64_t saturate(double w) {
    // NaN compares false with both limits and would reach the cast, which is undefined for it.
    if (std::isnan(w)) return 0;
    constexpr double kLimit = 9223372036854775808.0; // 2^63, exact in a double
    if (w >= kLimit) return std::numeric_limits<std::int64_t>::max();
    // -2^63 itself fits in the type, hence a strict comparison here and >= for the upper limit.
    if (w < -kLimit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(w);
}

} // namespace

std::int64_t Round(double v) { return saturate(std::nearbyint(v)); }
std::int64_t Trunc(double v) { return saturate(std::trunc(v)); }

Separators& separators() {
    static Separators s;
    return s;
}

// The old pair is copied before either field changes; nested scopes must end in reverse order.
ScopedSeparators::ScopedSeparators(QChar decimal, QChar thousands) : saved_(separators()) {
    separators().decimal = decimal;
    separators().thousands = thousands;
}
ScopedSeparators::~ScopedSeparators() { separators() = saved_; }

namespace {

// Digits of |v| rounded to `decimals` places, halves away from zero on the
// value's decimal text (15 significant digits, as the classic text
// conversion of a double gives them), so that 2.675 gives 2.68.
std::string fixedDigits(double v, int decimals, bool& negative) {
    negative = std::signbit(v) && v != 0;
    const double a = std::fabs(v);
    if (!std::isfinite(a)) return std::isnan(a) ? "NAN" : "INF";
    char buf[64];
    // to_chars never looks at the process locale.
    auto r = std::to_chars(buf, buf + sizeof buf - 1, a, std::chars_format::scientific, 14);
    *r.ptr = '\0'; // d.dddddddddddddde±XX: 15 significant digits
    // The digits without the point. For 2.675 with 2 decimals they are "267500000000000" and exp
    // is 0, so 3 digits are kept, the fourth is a 5 and "267" becomes "268", shown as 2.68.
    std::string mant;
    mant.push_back(buf[0]);
    mant.append(buf + 2, 14);
    const int exp = std::atoi(std::strchr(buf, 'e') + 1);
    // Value = 0.mant × 10^(exp+1). Integer digits: exp+1.
    int intDigits = exp + 1;
    // Shift into a digit string with enough leading zeros.
    std::string digits;
    // Below 1, zeros are put in front so that one integer digit exists: 0.05 has exp -2, gets two
    // zeros and reads "00500..." with the point after the first.
    if (intDigits <= 0) {
        digits = std::string(static_cast<size_t>(1 - intDigits), '0') + mant;
        intDigits = 1;
    } else {
        digits = mant;
        if (static_cast<int>(digits.size()) < intDigits + decimals)
            digits.append(static_cast<size_t>(intDigits + decimals) - digits.size(), '0');
    }
    // A small value with many decimals is padded too, so digits holds at least the number kept and
    // resize() below can only cut.
    if (static_cast<int>(digits.size()) < intDigits + decimals)
        digits.append(static_cast<size_t>(intDigits + decimals) - digits.size(), '0');
    const size_t keep = static_cast<size_t>(intDigits + decimals);
    const bool roundUp = digits.size() > keep && digits[keep] >= '5';
    digits.resize(keep);
    if (roundUp) {
        // The carry runs through nines: 9.999 with 2 decimals keeps "999", which turns to "000"
        // and then "1000" with two integer digits, giving 10.00.
        int i = static_cast<int>(keep) - 1;
        while (i >= 0 && digits[static_cast<size_t>(i)] == '9') digits[static_cast<size_t>(i--)] = '0';
        if (i < 0) { digits.insert(digits.begin(), '1'); ++intDigits; }
        else ++digits[static_cast<size_t>(i)];
    }
    // Trim leading zeros of the integer part but keep one.
    int lead = 0;
    while (lead < intDigits - 1 && digits[static_cast<size_t>(lead)] == '0') ++lead;
    digits.erase(0, static_cast<size_t>(lead));
    intDigits -= lead;
    std::string out = digits.substr(0, static_cast<size_t>(intDigits));
    if (decimals > 0) {
        out.push_back('.');
        out.append(digits.substr(static_cast<size_t>(intDigits)));
    }
    // A value that rounds to zero loses its sign.
    if (out.find_first_not_of("0.") == std::string::npos) negative = false;
    return out;
}

QString assemble(const std::string& plain, bool negative, bool group) {
    const Separators& s = separators();
    QString intPart, fracPart;
    const size_t dot = plain.find('.');
    intPart = QString::fromLatin1(plain.substr(0, dot));
    if (dot != std::string::npos) fracPart = QString::fromLatin1(plain.substr(dot + 1));
    if (group && intPart.size() > 3 && intPart.at(0).isDigit()) {
        QString g;
        const int n = static_cast<int>(intPart.size());
        for (int i = 0; i < n; ++i) {
            // A separator goes where the digits left are a multiple of three: in 1234567 that is
            // at i = 1 and i = 4, giving "1 234 567".
            if (i > 0 && (n - i) % 3 == 0) g.append(s.thousands);
            g.append(intPart.at(i));
        }
        intPart = g;
    }
    QString out = negative ? "-" + intPart : intPart;
    if (dot != std::string::npos) { out.append(s.decimal); out.append(fracPart); }
    return out;
}

} // namespace

QString fixed(double v, int decimals) {
    bool neg = false;
    const std::string d = fixedDigits(v, decimals, neg);
    return assemble(d, neg, false);
}

QString grouped(double v, int decimals) {
    bool neg = false;
    const std::string d = fixedDigits(v, decimals, neg);
    return assemble(d, neg, true);
}

QString general(double v) {
    if (std::isnan(v)) return "NAN";
    if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
    char buf[64];
    // The exponent form comes out for exponents below -4 or from 15 up: 1e15 gives "1e+15", then
    // "1E+15".
    auto r = std::to_chars(buf, buf + sizeof buf - 1, v, std::chars_format::general, 15);
    *r.ptr = '\0';
    std::string s = buf;
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const size_t e = s.find('E');
    if (e != std::string::npos) {
        // Exponent form "1.5E+20" as the classic conversion writes it.
        std::string mant = s.substr(0, e), ex = s.substr(e + 1);
        if (mant.find('.') != std::string::npos) {
            while (!mant.empty() && mant.back() == '0') mant.pop_back();
            if (!mant.empty() && mant.back() == '.') mant.pop_back();
        }
        const char sign = ex[0];
        ex = ex.substr(1);
        while (ex.size() > 2 && ex[0] == '0') ex.erase(0, 1);
        s = mant + "E" + sign + ex;
    }
    QString out = QString::fromLatin1(s);
    out.replace('.', separators().decimal);
    return out;
}

bool parseDouble(const QString& text, double& out) {
    QString t = text.trimmed();
    // With "," in force "2,5" reads as 2.5 and "2.5" is still accepted; a blank between digits is
    // not removed and fails below.
    if (separators().decimal != '.') t.replace(separators().decimal, '.');
    if (t.isEmpty()) return false;
    const std::string s = t.toStdString();
    // This also keeps out "inf" and "nan", which from_chars would accept.
    for (char c : s)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return false;
    const char* b = s.c_str();
    // One sign at most: from_chars takes the "-" of "+-7" after the "+".
    if (*b == '+') ++b;
    if (b != s.c_str() && (*b == '-' || *b == '+')) return false;
    double v = 0;
    auto r = std::from_chars(b, s.c_str() + s.size(), v);
    // ec reports a value out of range such as 1e999, and ptr shows text left over, as in "1-2";
    // out is untouched on failure.
    if (r.ec != std::errc() || r.ptr != s.c_str() + s.size()) return false;
    out = v;
    return true;
}

// No separator is handled: "2.5" stops at the point and is refused, as is a value past 64 bits.
bool parseInt(const QString& text, std::int64_t& out) {
    const std::string s = text.trimmed().toStdString();
    if (s.empty()) return false;
    const char* b = s.c_str();
    if (*b == '+') ++b;
    if (b != s.c_str() && (*b == '-' || *b == '+')) return false;
    std::int64_t v = 0;
    auto r = std::from_chars(b, s.c_str() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.c_str() + s.size()) return false;
    out = v;
    return true;
}

QString scientific23(double v) {
    constexpr int kLargeur = 23;
    if (std::isnan(v)) return QStringLiteral("Nan").rightJustified(kLargeur);
    if (std::isinf(v)) return QString::fromLatin1(v > 0 ? "+Inf" : "-Inf").rightJustified(kLargeur);
    // 15 significant digits rounded to nearest by to_chars, then the
    // exponent rewritten with its sign and four digits.
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf - 1, std::fabs(v), std::chars_format::scientific, 14);
    *r.ptr = '\0';
    // buf is "d.dddddddddddddde±x[x[x]]".
    const char* e = std::strchr(buf, 'e');
    // Layout: sign at 0, the 16 characters "d.dddddddddddddd" at 1 to 16, E at 17, the exponent's
    // sign at 18, its four digits at 19 to 22, then the terminator.
    char texte[24];
    texte[0] = std::signbit(v) && v != 0 ? '-' : ' ';
    std::memcpy(texte + 1, buf, 16);
    texte[17] = 'E';
    texte[18] = e[1];
    // Read past the sign, which is already copied; 1.5e-7 gives 7 and ends in "E-0007".
    const int exposant = std::atoi(e + 2);
    texte[19] = static_cast<char>('0' + exposant / 1000 % 10);
    texte[20] = static_cast<char>('0' + exposant / 100 % 10);
    texte[21] = static_cast<char>('0' + exposant / 10 % 10);
    texte[22] = static_cast<char>('0' + exposant % 10);
    texte[23] = '\0';
    return QString::fromLatin1(texte, 23);
}

} // namespace num
