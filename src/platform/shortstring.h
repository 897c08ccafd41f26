#pragma once
// A length-prefixed string of at most N bytes as stored in packed records:
// one length byte then N bytes. The raw bytes are kept as they are, including
// the ones after the text, so that a record decodes and re-encodes unchanged.
// Text is bytes in the Windows-1252 code page; see cp1252.h to show it.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

template <int N>
struct ShortString {
    static_assert(N > 0 && N < 256);
    std::array<std::uint8_t, N + 1> raw{};

    static constexpr int capacity = N;
    static constexpr int size_in_record = N + 1;

    // Length as read by the program: the length byte, never past the capacity.
    int length() const { return raw[0] > N ? N : raw[0]; }
    std::string str() const { return std::string(reinterpret_cast<const char*>(raw.data() + 1), length()); }
    std::string_view view() const { return {reinterpret_cast<const char*>(raw.data() + 1), static_cast<size_t>(length())}; }
    char at(int i) const { return static_cast<char>(raw[i]); } // 1-based like the program's strings

    // Sets the text, cut to the capacity. The bytes after it are left alone
    // (a file copy carries them along); use clear() first for a fresh value.
    void assign(std::string_view s) {
        const size_t n = s.size() > N ? N : s.size();
        raw[0] = static_cast<std::uint8_t>(n);
        if (n) std::memcpy(raw.data() + 1, s.data(), n);
    }
    void clear() { raw.fill(0); }

    void decode(const std::uint8_t* p) { std::memcpy(raw.data(), p, N + 1); }
    void encode(std::uint8_t* p) const { std::memcpy(p, raw.data(), N + 1); }

    // Comparison is on the text, byte by byte (ordinal, case-sensitive).
    friend bool operator==(const ShortString& a, const ShortString& b) { return a.view() == b.view(); }
    friend auto operator<=>(const ShortString& a, const ShortString& b) {
        return compareBytes(a.view(), b.view()) <=> 0;
    }
    bool operator==(std::string_view s) const { return view() == s; }

    static int compareBytes(std::string_view a, std::string_view b) {
        const size_t n = a.size() < b.size() ? a.size() : b.size();
        const int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
        if (c != 0) return c < 0 ? -1 : 1;
        if (a.size() == b.size()) return 0;
        return a.size() < b.size() ? -1 : 1;
    }
};

// Ordinal byte comparison of two byte strings (memcmp order, a prefix first).
inline int compare_bytes(std::string_view a, std::string_view b) { return ShortString<1>::compareBytes(a, b); }
