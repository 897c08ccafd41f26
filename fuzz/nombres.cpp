// The number readers and writers of the platform layer and of the settings
// over arbitrary text: num::parseDouble, num::parseInt, entier_decimal (a
// setting), entier_saisi (a typed field), analyse_fonte (a label font
// setting), and the conversions of any value
// read (Round, Trunc, Round32, Offset32, fixed, general, scientific23). A
// text is taken only when it is a number; what is written reads back; no
// conversion is undefined.
//
// Input: a byte of settings, then the text (Latin-1); its first 8 and 4
// bytes are also taken as a raw double and two raw 32-bit numbers.
#include <QRegularExpression>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/u_feuilles.h"
#include "fuzz.h"
#include "maps/u_habillage.h"
#include "maps/u_ouverture.h"
#include "platform/numbers.h"

namespace {

void conversions(double v) {
    const std::int64_t r = num::Round(v), t = num::Trunc(v);
    if (std::isnan(v)) {
        FUZZ_CHECK(r == 0 && t == 0);
        return;
    }
    if (std::fabs(v) < 9e18) {
        FUZZ_CHECK(std::fabs(static_cast<double>(r) - v) <= 0.5);
        FUZZ_CHECK(std::fabs(static_cast<double>(t)) <= std::fabs(v) && std::fabs(static_cast<double>(t) - v) < 1);
    } else {
        FUZZ_CHECK((v > 0) == (r > 0) && (v > 0) == (t > 0));
    }
    const std::int32_t r32 = num::Round32(v);
    if (std::fabs(v) < 2e9) FUZZ_CHECK(std::fabs(static_cast<double>(r32) - v) <= 0.5);
    if (std::isfinite(v)) {
        const QString s = num::scientific23(v);
        FUZZ_CHECK(s.size() == 23);
        double w = 0;
        // Text of 15 significant digits reads back, except above the last
        // value that such text can hold (it rounds up past the double range).
        constexpr double kPlusGrand15 = 1.79769313486231e308;
        if (num::parseDouble(s, w)) FUZZ_CHECK(w == v || std::fabs(w - v) <= 1e-13 * std::fabs(v));
        else FUZZ_CHECK(std::fabs(v) > kPlusGrand15);
        const QString g = num::general(v);
        if (num::parseDouble(g, w)) FUZZ_CHECK(w == v || std::fabs(w - v) <= 1e-14 * std::fabs(v));
        else FUZZ_CHECK(std::fabs(v) > kPlusGrand15);
        if (std::fabs(v) < 1e15) {
            for (int d : {0, 1, 3}) {
                const QString f = num::fixed(v, d);
                FUZZ_CHECK(num::parseDouble(f, w));
                // 15 significant digits first, as the classic conversion does.
                FUZZ_CHECK(std::fabs(w - v) <= 0.5 * std::pow(10.0, -d) * (1 + 1e-9) + 1e-14 * std::fabs(v));
                const QString gr = num::grouped(v, d);
                FUZZ_CHECK(QString(gr).remove(' ') == f);
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Octets o(data, size);
    const std::uint8_t reglages = o.octet();
    const QByteArray octets = o.reste();
    const QString texte = (reglages & 1) ? QString::fromUtf8(octets) : QString::fromLatin1(octets);

    static const QRegularExpression reel(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    static const QRegularExpression entier(QStringLiteral("^[+-]?[0-9]+$"));
    const QString net = texte.trimmed();

    double v = 0;
    if (num::parseDouble(texte, v)) {
        FUZZ_CHECK(reel.match(net).hasMatch());
        FUZZ_CHECK(std::isfinite(v));
        conversions(v);
    }
    std::int64_t n = 0;
    if (num::parseInt(texte, n)) {
        FUZZ_CHECK(entier.match(net).hasMatch());
        std::int64_t m = 0;
        FUZZ_CHECK(num::parseInt(num::integer(n), m) && m == n);
    }
    const std::int32_t d = entier_decimal(texte);
    (void)d;
    QString refus;
    const auto saisi = entier_saisi(texte, kEntierSaisiPkMin, kEntierSaisiPkMax, &refus);
    if (saisi) {
        FUZZ_CHECK(*saisi >= kEntierSaisiPkMin && *saisi <= kEntierSaisiPkMax);
        FUZZ_CHECK(entier.match(net).hasMatch());
    } else {
        FUZZ_CHECK(!refus.isEmpty());
    }

    // A label font setting: one that reads well writes back to itself.
    bool fonte_ok = false;
    const TFonteHabillage fonte = analyse_fonte(texte, &fonte_ok);
    if (fonte_ok) {
        bool relue_ok = false;
        FUZZ_CHECK(analyse_fonte(texte_fonte(fonte), &relue_ok) == fonte && relue_ok);
        FUZZ_CHECK(fonte.hauteur != 0);
    } else {
        FUZZ_CHECK(fonte == TFonteHabillage{});
    }

    // Raw numbers as a damaged file gives them.
    const QByteArray brut = octets.leftJustified(8, '\0');
    double x = 0;
    std::memcpy(&x, brut.constData(), 8);
    conversions(x);
    float f = 0;
    std::memcpy(&f, brut.constData(), 4);
    conversions(static_cast<double>(f));
    std::int32_t a = 0, b = 0;
    std::memcpy(&a, brut.constData(), 4);
    std::memcpy(&b, brut.constData() + 4, 4);
    const std::int32_t ecart = num::Offset32(a, b);
    FUZZ_CHECK(ecart >= -((1 << 30) - 1) && ecart <= (1 << 30) - 1);
    const std::int64_t vrai = static_cast<std::int64_t>(a) - b;
    if (vrai > -((1 << 30) - 1) && vrai < (1 << 30) - 1) FUZZ_CHECK(ecart == vrai);
    return 0;
}
