// Tests of the SEED block cipher: the example vectors of its standard, both ways.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "foundation/Zu_Seed.h"

namespace {

std::string Hex(const unsigned char* p, int n)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (int i = 0; i < n; i++) {
        if (i)
            s += ' ';
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

void FromHex(const char* text, unsigned char* out)
{
    for (int i = 0; i < 16; i++) {
        unsigned v = 0;
        std::sscanf(text + 3 * i, "%2x", &v);
        out[i] = (unsigned char)v;
    }
}

struct SeedCase { const char* key; const char* plain; const char* cipher; };

const SeedCase kVectors[] = {
    {"00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F",
     "5E BA C6 E0 05 4E 16 68 19 AF F1 CC 6D 34 6C DB"},
    {"00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F", "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
     "C1 1F 22 F2 01 40 50 50 84 48 35 97 E4 37 0F 43"},
    {"47 06 48 08 51 E6 1B E8 5D 74 BF B3 FD 95 61 85", "83 A2 F8 A2 88 64 1F B9 A4 E9 A5 CC 2F 13 1C 7D",
     "EE 54 D1 3E BC AE 70 6D 22 6B C3 14 2C D4 0D 4A"},
    {"28 DB C3 BC 49 FF D8 7D CF A5 09 B1 1D 42 2B E7", "B4 1E 6B E2 EB A8 4A 14 8E 2E ED 84 59 3C 5E C7",
     "9B 9B 7B FC D1 81 3C B9 5D 0B 36 18 F4 0F 51 22"},
};

TEST(Seed, StandardVectorsBothWays)
{
    for (const SeedCase& c : kVectors) {
        unsigned char key[16], block[16];
        FromHex(c.key, key);
        FromHex(c.plain, block);
        uint32_t roundKeys[32];
        SeedRoundKey(roundKeys, key);
        SeedEncrypt(block, roundKeys);
        EXPECT_EQ(c.cipher, Hex(block, 16)) << c.key;
        SeedDecrypt(block, roundKeys);
        EXPECT_EQ(c.plain, Hex(block, 16)) << c.key;
    }
}

// The first round keys of the all-zero key (the standard's key-schedule table).
TEST(Seed, RoundKeysOfZeroKey)
{
    unsigned char key[16] = {};
    uint32_t roundKeys[32];
    SeedRoundKey(roundKeys, key);
    EXPECT_EQ(0x7C8F8C7Eu, roundKeys[0]);
    EXPECT_EQ(0xC737A22Cu, roundKeys[1]);
}

TEST(Seed, TwiceEncipheredTwiceDeciphered)
{
    unsigned char key[16], block[16], original[16];
    for (int i = 0; i < 16; i++) {
        key[i] = (unsigned char)(0xA5 ^ (i * 17));
        original[i] = block[i] = (unsigned char)(i * 31 + 7);
    }
    uint32_t roundKeys[32];
    SeedRoundKey(roundKeys, key);
    SeedEncrypt(block, roundKeys);
    unsigned char once[16];
    std::memcpy(once, block, 16);
    SeedEncrypt(block, roundKeys);
    EXPECT_NE(0, std::memcmp(block, once, 16));
    SeedDecrypt(block, roundKeys);
    EXPECT_EQ(0, std::memcmp(block, once, 16));
    SeedDecrypt(block, roundKeys);
    EXPECT_EQ(0, std::memcmp(block, original, 16));
}

}  // namespace
