// The plain driver of the fuzz targets, for compilers without libFuzzer (the
// gcc builds of ctest): runs every input of the corpus folders and files
// given, then a fixed number of inputs mutated from them with a fixed seed,
// so that a run is the same every time. It takes libFuzzer's options that
// matter here (-runs=N, -seed=S, -max_len=L) and ignores the others.
//
// An input that stops the target (crash, sanitizer report, broken
// invariant) is written to crash-<n> in the current folder first, so that it
// can be replayed: fuzz_<target> crash-<n>.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

using Input = std::vector<std::uint8_t>;

// The input being run, for the handler that saves it.
const Input* en_cours = nullptr;
char nom_crash[64] = "crash-input";

void sauve_en_cours() {
    if (!en_cours) return;
    const int fd = ::open(nom_crash, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    const std::uint8_t* p = en_cours->data();
    std::size_t reste = en_cours->size();
    while (reste > 0) {
        const ssize_t n = ::write(fd, p, reste);
        if (n <= 0) break;
        p += n;
        reste -= static_cast<std::size_t>(n);
    }
    ::close(fd);
    const char msg[] = "fuzz driver: the input that stopped the target is in ";
    ssize_t ignore = ::write(2, msg, sizeof msg - 1);
    ignore = ::write(2, nom_crash, std::strlen(nom_crash));
    ignore = ::write(2, "\n", 1);
    (void)ignore;
}

void sur_signal(int sig) {
    sauve_en_cours();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void lit_fichier(const std::filesystem::path& p, std::vector<Input>& entrees) {
    std::ifstream f(p, std::ios::binary);
    entrees.emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// One change among those libFuzzer makes most often.
void mute(Input& x, const std::vector<Input>& corpus, std::mt19937_64& g, std::size_t max_len) {
    auto tire = [&](std::size_t n) { return n == 0 ? std::size_t{0} : static_cast<std::size_t>(g() % n); };
    static const std::uint8_t speciaux[] = {0, 1, 0x7f, 0x80, 0xff, '$', ',', '*', '\r', '\n', '.', '-', '0', '9', 'A', 'E', '['};
    switch (g() % 9) {
    case 0: // flip a bit
        if (!x.empty()) x[tire(x.size())] ^= static_cast<std::uint8_t>(1u << (g() % 8));
        break;
    case 1: // any byte
        if (!x.empty()) x[tire(x.size())] = static_cast<std::uint8_t>(g());
        break;
    case 2: // a byte that parsers look at
        if (!x.empty()) x[tire(x.size())] = speciaux[tire(sizeof speciaux)];
        break;
    case 3: // insert bytes
        if (x.size() < max_len) {
            const std::size_t at = tire(x.size() + 1), n = 1 + tire(8);
            for (std::size_t i = 0; i < n && x.size() < max_len; ++i)
                x.insert(x.begin() + static_cast<std::ptrdiff_t>(at), speciaux[tire(sizeof speciaux)]);
        }
        break;
    case 4: // erase bytes
        if (!x.empty()) {
            const std::size_t at = tire(x.size()), n = std::min(x.size() - at, 1 + tire(16));
            x.erase(x.begin() + static_cast<std::ptrdiff_t>(at), x.begin() + static_cast<std::ptrdiff_t>(at + n));
        }
        break;
    case 5: // cut the end
        if (!x.empty()) x.resize(tire(x.size()));
        break;
    case 6: // copy a piece inside
        if (x.size() > 1) {
            const std::size_t from = tire(x.size()), n = std::min(x.size() - from, 1 + tire(32));
            Input piece(x.begin() + static_cast<std::ptrdiff_t>(from), x.begin() + static_cast<std::ptrdiff_t>(from + n));
            const std::size_t to = tire(x.size());
            for (std::size_t i = 0; i < n && to + i < x.size(); ++i) x[to + i] = piece[i];
        }
        break;
    case 7: // splice another input's tail
        if (!corpus.empty()) {
            const Input& autre = corpus[tire(corpus.size())];
            if (!autre.empty()) {
                x.resize(tire(x.size() + 1));
                const std::size_t from = tire(autre.size());
                x.insert(x.end(), autre.begin() + static_cast<std::ptrdiff_t>(from), autre.end());
                if (x.size() > max_len) x.resize(max_len);
            }
        }
        break;
    default: // a little-endian number at a spot
        if (x.size() >= 4) {
            static const std::uint32_t valeurs[] = {0, 1, 0xffffffffu, 0x7fffffffu, 0x80000000u, 0x7f800000u /* +inf */,
                                                    0x7fc00000u /* NaN */, 3500, 3501, 8000, 8001, 131, 255};
            const std::uint32_t v = valeurs[tire(std::size(valeurs))];
            const std::size_t at = tire(x.size() - 3);
            for (int i = 0; i < 4; ++i) x[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
        }
        break;
    }
}

void lance(const Input& x) {
    en_cours = &x;
    LLVMFuzzerTestOneInput(x.data(), x.size());
    en_cours = nullptr;
}

} // namespace

extern "C" void __sanitizer_set_death_callback(void (*)(void)) __attribute__((weak));

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    long long runs = 0;
    unsigned long long seed = 1;
    std::size_t max_len = 4096;
    std::vector<std::filesystem::path> chemins;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("-runs=", 0) == 0) runs = std::atoll(a.c_str() + 6);
        else if (a.rfind("-seed=", 0) == 0) seed = std::strtoull(a.c_str() + 6, nullptr, 10);
        else if (a.rfind("-max_len=", 0) == 0) max_len = static_cast<std::size_t>(std::atoll(a.c_str() + 9));
        else if (!a.empty() && a[0] == '-') continue;
        else chemins.emplace_back(a);
    }
    std::vector<Input> corpus;
    for (const auto& c : chemins) {
        if (std::filesystem::is_directory(c)) {
            std::vector<std::filesystem::path> fichiers;
            for (const auto& e : std::filesystem::recursive_directory_iterator(c))
                if (e.is_regular_file()) fichiers.push_back(e.path());
            std::sort(fichiers.begin(), fichiers.end());
            for (const auto& f : fichiers) lit_fichier(f, corpus);
        } else if (std::filesystem::is_regular_file(c)) {
            lit_fichier(c, corpus);
        } else {
            std::fprintf(stderr, "fuzz driver: %s: no such file or folder\n", c.string().c_str());
            return 2;
        }
    }
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) std::signal(sig, sur_signal);
    if (__sanitizer_set_death_callback) __sanitizer_set_death_callback([] { sauve_en_cours(); });

    for (std::size_t i = 0; i < corpus.size(); ++i) {
        std::snprintf(nom_crash, sizeof nom_crash, "crash-corpus-%zu", i);
        lance(corpus[i]);
    }
    std::mt19937_64 g(seed);
    const Input vide;
    for (long long r = 0; r < runs; ++r) {
        Input x = corpus.empty() ? vide : corpus[static_cast<std::size_t>(g() % corpus.size())];
        const int changes = 1 + static_cast<int>(g() % 4);
        for (int k = 0; k < changes; ++k) mute(x, corpus, g, max_len);
        std::snprintf(nom_crash, sizeof nom_crash, "crash-run-%lld", r);
        lance(x);
    }
    std::printf("fuzz driver: %zu corpus inputs and %lld mutated inputs ran, no failure\n", corpus.size(), runs);
    return 0;
}
