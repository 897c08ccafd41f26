/*
 * Checks that Windows-1252 text converts both ways without loss, and that characters the code page
 * lacks turn into a question mark.
 */
#include <gtest/gtest.h>

#include "platform/cp1252.h"

TEST(Cp1252, MapsTheSpecialRangeBothWays) {
    struct Case { unsigned char byte; char16_t ch; };
    // Between 0x80 and 0x9F the code page departs from Latin-1, so 0x80 gives U+20AC. Byte 0x81
    // has no assigned character and passes as U+0081; the full round trip depends on that.
    const Case cases[] = {{0x80, 0x20AC}, {0x8C, 0x0152}, {0x92, 0x2019}, {0x9C, 0x0153}, {0x9F, 0x0178},
                          {0xB2, 0x00B2}, {0xBD, 0x00BD}, {0xE9, 0x00E9}, {0x41, 'A'}, {0x81, 0x0081}};
    for (const Case& c : cases) {
        const std::string b(1, static_cast<char>(c.byte));
        EXPECT_EQ(cp1252::decode(b), QString(QChar(c.ch))) << int(c.byte);
        EXPECT_EQ(cp1252::encode(QString(QChar(c.ch))), b) << int(c.byte);
    }
}

TEST(Cp1252, EveryByteRoundTrips) {
    std::string all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
    EXPECT_EQ(cp1252::encode(cp1252::decode(all)), all);
}

TEST(Cp1252, UnmappableCharactersBecomeQuestionMarks) {
    EXPECT_EQ(cp1252::encode(QString::fromUtf8("a→b")), "a?b");
    EXPECT_FALSE(cp1252::canEncode(QString::fromUtf8("→")));
    EXPECT_TRUE(cp1252::canEncode(QString::fromUtf8("Département ½ m²")));
}
