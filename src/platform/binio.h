/*
 * Reads and writes integers and floats at a byte pointer, lowest byte first, whatever the byte
 * order of the machine. Signed forms reuse the unsigned ones, and floats pass through the integer
 * of the same size with their bits unchanged. Nothing here checks bounds, so the caller must
 * supply a buffer that holds the whole field; the pointer needs no alignment.
 */
#pragma once
// Little-endian field access for packed file records. Records are always
// decoded field by field from a byte buffer, never by casting the buffer.
#include <cstdint>
#include <cstring>
#include <bit>

namespace binio {

inline std::uint8_t getU8(const std::uint8_t* p) { return p[0]; }
// Bytes 0x34 0x12 give 0x34 | 0x1200 = 0x1234.
inline std::uint16_t getU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::int16_t getI16(const std::uint8_t* p) { return static_cast<std::int16_t>(getU16(p)); }
// Each byte is widened to unsigned before its shift; left as an int, a top byte of 0x80 or more
// would be shifted into the sign bit.
inline std::uint32_t getU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::int32_t getI32(const std::uint8_t* p) { return static_cast<std::int32_t>(getU32(p)); }
inline std::uint64_t getU64(const std::uint8_t* p) {
    return static_cast<std::uint64_t>(getU32(p)) | (static_cast<std::uint64_t>(getU32(p + 4)) << 32);
}
inline float getF32(const std::uint8_t* p) { return std::bit_cast<float>(getU32(p)); }
inline double getF64(const std::uint8_t* p) { return std::bit_cast<double>(getU64(p)); }

inline void putU8(std::uint8_t* p, std::uint8_t v) { p[0] = v; }
inline void putU16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void putI16(std::uint8_t* p, std::int16_t v) { putU16(p, static_cast<std::uint16_t>(v)); }
inline void putU32(std::uint8_t* p, std::uint32_t v) {
    // The shift brings byte i to the bottom and the cast drops the rest: 0x12345678 is stored as
    // 78 56 34 12.
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void putI32(std::uint8_t* p, std::int32_t v) { putU32(p, static_cast<std::uint32_t>(v)); }
inline void putU64(std::uint8_t* p, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void putF32(std::uint8_t* p, float v) { putU32(p, std::bit_cast<std::uint32_t>(v)); }
inline void putF64(std::uint8_t* p, double v) { putU64(p, std::bit_cast<std::uint64_t>(v)); }

} // namespace binio
