/*
 * Scrambles and descrambles strings with the same key, multiplier and addend and expects the text
 * back, then pins down the state sequence and the length rule with fixed inputs.
 */
#include <gtest/gtest.h>

#include "app/Scramble.h"

namespace qvn::app {
namespace {

struct Constants {
    std::uint16_t key, multiplier, addend;
};

TEST(Descramble, RoundTripsEveryByte)
{
    std::string everyByte;
    // Gives the 255 characters 0xFF down to 0x01; with one more, the length would be 0 modulo 256
    // and descramble to nothing.
    for (int b = 0; b < 255; ++b)
        everyByte += static_cast<char>(255 - b);
    // The explicit length keeps the zero bytes, at which a plain literal would end.
    const std::string samples[] = {"", "ftp.vendor.example", std::string("\0\0a\0", 4), "\xC8\x99\x80\x7F", everyByte};
    const Constants constants[] = {{0, 0, 0}, {0x1234, 0x10, 7}, {0xFFFF, 0xFFFF, 0xFFFF}, {52845, 22719, 31}};
    for (const Constants& c : constants)
        for (const std::string& plain : samples) {
            const std::string scrambled = ScrambleString(plain, c.key, c.multiplier, c.addend);
            ASSERT_EQ(scrambled.size(), plain.size());
            EXPECT_EQ(DescrambleString(scrambled, c.key, c.multiplier, c.addend), plain) << "key " << c.key;
        }
}

// Both 0x41 ^ 0x01 and 0x42 ^ 0x02 give 0x40, the '@'.
TEST(Descramble, FollowsTheStateSequence)
{
    // key 0x0100: the first byte is XORed with 0x01; the state then becomes
    // (0x0100 + 0x41) * 2 + 3 = 0x0285, so the second byte is XORed with 0x02.
    EXPECT_EQ(DescrambleString("AB", 0x0100, 2, 3), std::string("@@"));
}

TEST(Descramble, CountsOnlyLengthModulo256)
{
    const std::string scrambled(300, 'x');
    EXPECT_EQ(DescrambleString(scrambled, 1, 2, 3).size(), 300u % 256u);
    EXPECT_EQ(DescrambleString(std::string(256, 'x'), 1, 2, 3), "");
    EXPECT_EQ(DescrambleString(scrambled, 1, 2, 3), DescrambleString(scrambled.substr(0, 44), 1, 2, 3));
}

} // namespace
} // namespace qvn::app
