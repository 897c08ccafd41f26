#pragma once
// The section record of sections.dat and of the sheet buffer: 131 bytes,
// packed, little-endian, encoded and decoded field by field.
#include <QString>
#include <array>
#include <cstdint>
#include <string>

#include "platform/numbers.h"
#include "platform/shortstring.h"

struct Tsection {
    static constexpr int kSize = 131;

    std::int32_t x_debut = 0;
    std::int32_t y_debut = 0;
    std::int32_t z_debut = 0;
    std::int32_t x_fin = 0;
    std::int32_t y_fin = 0;
    std::int32_t z_fin = 0;
    ShortString<10> voie;            // offset 24
    ShortString<2> numero_feuille;   // offset 35
    float pk_debut = 0;              // offset 38, km
    float pk_fin = 0;                // offset 42, km
    double longueur = 0;             // offset 46, km
    double largeur = 0;              // offset 54, m
    std::int16_t pr = 0;             // offset 62
    std::int16_t abscisse_pr = 0;    // offset 64, m
    std::uint8_t sens = 0;           // offset 66: 0 "Plus", 1 "Moins"
    std::uint8_t point_pr = 0;       // offset 67
    std::uint8_t marque_creation = 0;// offset 68
    std::int32_t fuseau_utm = 0;     // offset 69
    ShortString<3> libre_3;          // offset 73
    ShortString<6> date_releve;      // offset 77, "ddmmyy"
    ShortString<15> reserve_zeros;   // offset 84
    ShortString<30> codes;           // offset 100; codes[k] is raw byte 100 + k

    using Bytes = std::array<std::uint8_t, kSize>;

    static Tsection decode(const std::uint8_t* p);
    void encode(std::uint8_t* p) const;
    Bytes bytes() const { Bytes b{}; encode(b.data()); return b; }

    // Class character k (1..30), read from its byte whatever the length byte says.
    char code(int k) const { return static_cast<char>(codes.raw[k]); }
    void set_code(int k, char c) { codes.raw[k] = static_cast<std::uint8_t>(c); }

    // Bound of the number fields (kilometres and metres): a value past it, or
    // not finite, comes from a damaged file and is refused, since a
    // thousandfold of it must still hold in 32 bits.
    static constexpr double kLimiteNombres = 1e6;
    static bool nombre_valide(double v) { return v >= -kLimiteNombres && v <= kLimiteNombres; }
    // The record's kilometre and width fields pass nombre_valide.
    bool nombres_valides() const;
    // Sets every refused number field to 0; returns how many there were.
    int refuse_nombres_invalides();

    // A record made from scratch: every byte zero, then the filler fields
    // set as a new record carries them ('0' bytes, length bytes 0x30).
    static Tsection nouvelle();
    // Field-wise copy as the program's record assignment makes it: the
    // filler and codes length bytes become 15 and 30.
    Tsection copie_champs() const;
};

// What a reader tells the user after refusing the numbers of `enregistrements`
// records of `fichier`.
QString message_nombres_refuses(std::int64_t enregistrements, const QString& fichier);

// Byte-wise (ordinal) comparison of road names, the order of sections.dat.
inline int compare_voies(const Tsection& a, const Tsection& b) { return compare_bytes(a.voie.view(), b.voie.view()); }

// A PK (km) in whole metres. PKs are held as 32-bit floats (1.3 km is kept as
// 1.29999995), so a PK meets a distance typed or worked out in double, or a
// PK of another record, only in whole metres: compared as they are, 1.3 km
// typed falls past a section that ends at 1.3 km.
inline std::int64_t metres_pk(double km) { return num::Round(km * 1000.0); }
