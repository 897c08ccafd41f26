#pragma once
// Helpers shared by the fuzz targets: the invariant check that stops the run
// with the broken rule, a reader that takes fields out of the fuzzer's bytes,
// and a scratch folder of the process for the readers that want files.
#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

// An invariant of the target: when it does not hold, say which and abort, so
// that libFuzzer (or the plain driver) keeps the input as a crash.
#define FUZZ_CHECK(cond)                                                                         \
    do {                                                                                         \
        if (!(cond)) {                                                                           \
            std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #cond);    \
            std::abort();                                                                        \
        }                                                                                        \
    } while (0)

namespace fuzz {

// Takes bytes from the front of the input, zero once it is used up.
class Octets {
public:
    Octets(const std::uint8_t* data, std::size_t size) : p_(data), n_(size) {}
    std::uint8_t octet() {
        if (n_ == 0) return 0;
        --n_;
        return *p_++;
    }
    std::uint16_t mot() { return static_cast<std::uint16_t>(octet() | (octet() << 8)); }
    // Up to n bytes (fewer when the input ends).
    QByteArray prend(std::size_t n) {
        if (n > n_) n = n_;
        QByteArray b(reinterpret_cast<const char*>(p_), static_cast<qsizetype>(n));
        p_ += n;
        n_ -= n;
        return b;
    }
    QByteArray reste() { return prend(n_); }
    std::size_t restant() const { return n_; }

private:
    const std::uint8_t* p_;
    std::size_t n_;
};

// Hands bytes to a line reader as a serial port delivers them: in chunks of
// 1 to plus_grand bytes, sizes drawn from tailles; lit(p, n) takes each
// chunk and checks what must hold after it.
template <class Lecteur>
void par_morceaux(const QByteArray& octets, std::mt19937& tailles, unsigned plus_grand, Lecteur&& lit) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(octets.constData());
    qsizetype reste = octets.size();
    while (reste > 0) {
        const int n = static_cast<int>(std::min<qsizetype>(reste, 1 + static_cast<qsizetype>(tailles() % plus_grand)));
        lit(p, n);
        p += n;
        reste -= n;
    }
}

// A folder of this process for the files the readers open (removed at exit).
QString dossier();
// Writes a file of the folder (name relative to it) and returns its path.
QString ecrit(const QString& nom, const QByteArray& contenu);
// Reads a file whole (empty when missing).
QByteArray lit(const QString& chemin);

} // namespace fuzz
