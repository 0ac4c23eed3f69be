// Tests of the byte buffer: editing, sharing, byte-order marks, base64 and hexadecimal text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/Zu_Buffer.h"
#include "foundation/Zu_CodePage.h"
#include "foundation/Zu_XString.h"
#include "Zu_SharedBufferCheck.h"

namespace {

// Bytes written as a string literal ("\x01\x02"); len below 0 means up to the zero.
Zu_Buffer Bytes(const char* bytes, int len = -1)
{
    if (len < 0)
        len = int(std::strlen(bytes));
    return Zu_Buffer(reinterpret_cast<const unsigned char*>(bytes), len);
}

const unsigned char* U(const char* s) { return reinterpret_cast<const unsigned char*>(s); }

TEST(BufferConstruct, EmptyWhenLengthBelowOne)
{
    EXPECT_TRUE(Zu_Buffer(U("abc"), 0).IsNull());
    EXPECT_TRUE(Zu_Buffer(U("abc"), -1).IsNull());
    EXPECT_TRUE(Zu_Buffer::_ZuNullBuffer.IsEmpty());

    Zu_Buffer b(U("a\0b"), 3);  // zero bytes are data like any other
    EXPECT_EQ("61 00 62", Hex(b));
    ExpectTerminated(b);

    Zu_Buffer zeros(nullptr, 4);  // sized without a source: no stale bytes
    EXPECT_EQ("00 00 00 00", Hex(zeros));
}

TEST(BufferAccess, OutOfRangeReadsZeroAndWritesNothing)
{
    Zu_Buffer b = Bytes("\x01\x02\x03");
    EXPECT_EQ(0x03, b.GetAt(2));
    EXPECT_EQ(0, b.GetAt(3));
    EXPECT_EQ(0, b.GetAt(-1));
    b.SetAt(3, 0x99);
    b.SetAt(-1, 0x99);
    EXPECT_EQ("01 02 03", Hex(b));
    b.SetAt(0, 0xFF);
    EXPECT_EQ("FF 02 03", Hex(b));
    EXPECT_EQ(0, Zu_Buffer().GetAt(0));
}

// Each writer must leave a copy that shared the block untouched.
TEST(BufferCopyOnWrite, WritersUnshareFirst)
{
    struct Writer { const char* name; void (*write)(Zu_Buffer&); const char* after; };
    const Writer writers[] = {
        {"SetAt", [](Zu_Buffer& b) { b.SetAt(1, 0x7F); }, "01 7F 03"},
        {"Set", [](Zu_Buffer& b) { b.Set(U("\x09"), 1); }, "09"},
        {"Append", [](Zu_Buffer& b) { b.Append(U("\x04"), 1); }, "01 02 03 04"},
        {"Insert", [](Zu_Buffer& b) { b.Insert(1, U("\x09"), 1); }, "01 09 02 03"},
        {"Delete", [](Zu_Buffer& b) { b.Delete(0, 1); }, "02 03"},
        {"SetBOM", [](Zu_Buffer& b) { b.SetBOM(1200); }, "FF FE 01 02 03"},
        {"DecodeHex", [](Zu_Buffer& b) { b.DecodeHexString("AA", -1); }, "AA"},
        {"DecodeBase64", [](Zu_Buffer& b) { b.DecodeBase64("TWFu", -1); }, "4D 61 6E"},
    };
    for (const Writer& w : writers) {
        Zu_Buffer original = Bytes("\x01\x02\x03");
        Zu_Buffer copy(original);
        ASSERT_EQ(2, original.GetRefCount());
        w.write(copy);
        EXPECT_EQ("01 02 03", Hex(original)) << w.name;
        EXPECT_EQ(w.after, Hex(copy)) << w.name;
        EXPECT_EQ(1, original.GetRefCount()) << w.name;
        EXPECT_NE(original.GetDataPtr(), copy.GetDataPtr()) << w.name;
        ExpectTerminated(copy);
    }
}

TEST(BufferEdit, SetAppendInsert)
{
    Zu_Buffer b;
    b.Append(U("\x01\x02"), 2);
    EXPECT_EQ("01 02", Hex(b));
    b.Append(U("\x03"), 0);
    b.Append(nullptr, -5);
    EXPECT_EQ("01 02", Hex(b));

    b.Insert(-3, U("\x09"), 1);  // a negative position is the front
    EXPECT_EQ("09 01 02", Hex(b));
    b.Insert(99, U("\x0A"), 1);  // past the end is the end
    EXPECT_EQ("09 01 02 0A", Hex(b));
    b.Insert(2, nullptr, 2);     // no source: zero bytes make the room
    EXPECT_EQ("09 01 00 00 02 0A", Hex(b));
    ExpectTerminated(b);

    b.Set(U("\x05"), 0);
    EXPECT_TRUE(b.IsNull());
}

// A source inside the buffer's own bytes is read before the block can move or be freed.
TEST(BufferEdit, SourceInsideOwnBytes)
{
    Zu_Buffer b = Bytes("abcd");  // capacity 6: appending itself must move the block
    b.Append(b.GetBytes(), b.GetLength());
    EXPECT_EQ("61 62 63 64 61 62 63 64", Hex(b));

    b.Insert(0, b.GetBytes() + 4, 4);
    EXPECT_EQ("61 62 63 64 61 62 63 64 61 62 63 64", Hex(b));

    b.Set(b.GetBytes() + 10, 2);
    EXPECT_EQ("63 64", Hex(b));

    Zu_Buffer text = Bytes("TWFuTWFuTWFu");  // decoding its own text
    text.DecodeBase64(reinterpret_cast<const char*>(text.GetBytes()), text.GetLength());
    EXPECT_EQ("4D 61 6E 4D 61 6E 4D 61 6E", Hex(text));
    Zu_Buffer hex = Bytes("0aff");
    hex.DecodeHexString(reinterpret_cast<const char*>(hex.GetBytes()), -1);
    EXPECT_EQ("0A FF", Hex(hex));
}

struct DeleteCase { int pos; int count; int result; const char* after; };

class BufferDelete : public ::testing::TestWithParam<DeleteCase> {};

TEST_P(BufferDelete, CutsRangeToBytes)
{
    const DeleteCase& c = GetParam();
    Zu_Buffer b = Bytes("\x01\x02\x03");
    EXPECT_EQ(c.result, b.Delete(c.pos, c.count)) << c.pos << "," << c.count;
    EXPECT_EQ(c.after, Hex(b)) << c.pos << "," << c.count;
    ExpectTerminated(b);
}

INSTANTIATE_TEST_SUITE_P(Ranges, BufferDelete, ::testing::Values(
    DeleteCase{1, 99, 2, "01"},
    DeleteCase{5, 1, -2, "01 02 03"},       // past the end: the cut count, nothing changed
    DeleteCase{-4, 1, 1, "02 03"},          // a negative position is 0
    DeleteCase{1, 0, 0, "01 02 03"},
    DeleteCase{1, -3, -3, "01 02 03"},
    DeleteCase{0, 3, 3, ""},
    DeleteCase{1, 1, 1, "01 03"}));

TEST(BufferDelete, EmptyBufferGivesZero)
{
    Zu_Buffer b;
    EXPECT_EQ(0, b.Delete(0, 5));
    EXPECT_EQ(0, b.Delete(-1, -1));
}

struct BomCase { const char* bytes; int len; unsigned int found; };

class BufferCheckBOM : public ::testing::TestWithParam<BomCase> {};

TEST_P(BufferCheckBOM, KnowsBothMarks)
{
    const BomCase& c = GetParam();
    EXPECT_EQ(c.found, Bytes(c.bytes, c.len).CheckBOM()) << Hex(Bytes(c.bytes, c.len));
}

INSTANTIATE_TEST_SUITE_P(Marks, BufferCheckBOM, ::testing::Values(
    BomCase{"\xEF\xBB\xBF\x41", 4, 65001},
    BomCase{"\xEF\xBB\xBF", 3, 65001},
    BomCase{"\xFF\xFE", 2, 1200},
    BomCase{"\xEF\xBB", 2, 0},
    BomCase{"\xFE\xFF", 2, 0},   // big-endian UTF-16 is not known
    BomCase{"\xFF", 1, 0},
    BomCase{"", 0, 0}));

struct SetBomCase { const char* bytes; int len; unsigned int codePage; const char* after; };

class BufferSetBOM : public ::testing::TestWithParam<SetBomCase> {};

TEST_P(BufferSetBOM, LeavesOneMarkOrNone)
{
    const SetBomCase& c = GetParam();
    Zu_Buffer b = Bytes(c.bytes, c.len);
    b.SetBOM(c.codePage);
    EXPECT_EQ(c.after, Hex(b)) << Hex(Bytes(c.bytes, c.len)) << " -> " << c.codePage;
    ExpectTerminated(b);
}

INSTANTIATE_TEST_SUITE_P(Marks, BufferSetBOM, ::testing::Values(
    SetBomCase{"\xEF\xBB\xBF\x41", 4, 1200, "FF FE 41"},
    SetBomCase{"\xEF\xBB\xBF\x41", 4, 65001, "EF BB BF 41"},
    SetBomCase{"\xFF\xFE\x41\x00", 4, 65001, "EF BB BF 41 00"},
    SetBomCase{"\xFF\xFE\x41\x00", 4, 0, "41 00"},
    SetBomCase{"\xEF\xBB\xBF\x41", 4, 1252, "41"},
    SetBomCase{"\x41", 1, 0, "41"},
    SetBomCase{"", 0, 65001, "EF BB BF"},
    SetBomCase{"", 0, 1200, "FF FE"},
    SetBomCase{"", 0, 0, ""}));

TEST(BufferSetBOM, ExistingMarkKeepsTheBlock)
{
    Zu_Buffer b = Bytes("\xEF\xBB\xBF\x41");
    Zu_Buffer copy(b);
    b.SetBOM(65001);
    EXPECT_EQ(copy.GetDataPtr(), b.GetDataPtr());  // nothing to change, so nothing unshared
}

struct ToStringCase { const char* bytes; int len; unsigned int codePage; const char* utf8; };

class BufferToString : public ::testing::TestWithParam<ToStringCase> {
protected:
    // The locale code page is pinned so that code page 0 reads the same everywhere.
    void SetUp() override { m_saved = ZuSetLocaleCP(1252); }
    void TearDown() override { ZuSetLocaleCP(m_saved); }
    uint32_t m_saved = 0;
};

TEST_P(BufferToString, ReadsMarkOrCodePage)
{
    const ToStringCase& c = GetParam();
    Zu_Buffer b = Bytes(c.bytes, c.len);
    Zu_XString text = b.ToString(c.codePage);
    EXPECT_EQ(c.utf8, Hex(text)) << Hex(b) << " as " << int(c.codePage);
    ExpectTerminated(text);
}

INSTANTIATE_TEST_SUITE_P(Marks, BufferToString, ::testing::Values(
    // automatic
    ToStringCase{"\xFF\xFE\x41\x00\x42\x00", 6, Zu_Buffer::kAutoCodePage, "41 42"},
    ToStringCase{"\x41\x00\x42\x00", 4, Zu_Buffer::kAutoCodePage, "41 00 42 00"},  // not UTF-16
    ToStringCase{"\xE9\x00", 2, Zu_Buffer::kAutoCodePage, "C3 A9"},                  // looks UTF-16
    ToStringCase{"\xEF\xBB\xBF\x41", 4, Zu_Buffer::kAutoCodePage, "41"},
    ToStringCase{"\xEF\xBB\xBF", 3, Zu_Buffer::kAutoCodePage, ""},
    ToStringCase{"\xE9\x41", 2, Zu_Buffer::kAutoCodePage, "E9 41"},                  // bytes as they are
    ToStringCase{"\xFF\xFE\x3D\xD8\x00\xDE", 6, Zu_Buffer::kAutoCodePage,
                 "ED A0 BD ED B8 80"},                                              // a pair, unit by unit
    ToStringCase{"\xFF\xFE\x41\x00\x00\x00\x42\x00", 8, Zu_Buffer::kAutoCodePage, "41"},  // ends at zero
    // locale (1252 here)
    ToStringCase{"\xE9\x41", 2, 0, "C3 A9 41"},
    ToStringCase{"\xE9\x00", 2, 0, "C3 A9"},
    ToStringCase{"\xFF\xFE\x41\x00", 4, 0, "41"},
    // fixed code pages
    ToStringCase{"\xEF\xBB\xBF\x41", 4, 65001, "41"},
    ToStringCase{"\xFF\xFE\x41", 3, 65001, "FF FE 41"},                               // mark kept
    ToStringCase{"\xEF\xBB\xBF\x41", 4, 1200, "EB AF AF E4 86 BF"},                  // BBEF 41BF
    ToStringCase{"\xFF\xFE\x41\x00", 4, 1200, "41"},
    ToStringCase{"\x41\x00\x42", 3, 1200, "41"},                                      // odd byte dropped
    ToStringCase{"\xEF\xBB\xBF\x41", 4, 1252, "C3 AF C2 BB C2 BF 41"},               // mark converted
    ToStringCase{"\xB0\xA1", 2, 949, "EA B0 80"},
    ToStringCase{"", 0, Zu_Buffer::kAutoCodePage, ""},
    ToStringCase{"", 0, 1252, ""}));

TEST(BufferAppendStr, WritesTextInCodePage)
{
    Zu_XString text("A\xC3\xA9", -1);  // A, e acute
    Zu_Buffer b;
    b.AppendStr(text, 65001);
    EXPECT_EQ("41 C3 A9", Hex(b));
    b.AppendStr(text, 1200);
    EXPECT_EQ("41 C3 A9 41 00 E9 00", Hex(b));
    b.AppendStr(text, 1252);
    EXPECT_EQ("41 C3 A9 41 00 E9 00 41 E9", Hex(b));
    b.AppendStr(Zu_XString(), 1200);
    b.AppendStr(text, 12345);  // unknown code page: nothing
    EXPECT_EQ("41 C3 A9 41 00 E9 00 41 E9", Hex(b));

    Zu_Buffer pair;
    pair.AppendStr(Zu_XString("\xED\xA0\xBD\xED\xB8\x80", -1), 1200);
    EXPECT_EQ("3D D8 00 DE", Hex(pair));
    EXPECT_EQ("ED A0 BD ED B8 80", Hex(pair.ToString(1200)));
}

struct Base64Case { const char* bytes; int len; const char* text; };

class BufferBase64 : public ::testing::TestWithParam<Base64Case> {};

// RFC 4648 test vectors plus every byte value, both ways.
TEST_P(BufferBase64, EncodesAndDecodesBack)
{
    const Base64Case& c = GetParam();
    Zu_Buffer b = Bytes(c.bytes, c.len);
    Zu_XString text = b.EncodeBase64();
    EXPECT_STREQ(c.text, text) << Hex(b);
    EXPECT_EQ(int(std::strlen(c.text)), text.GetLength());
    Zu_Buffer back;
    back.DecodeBase64(text, -1);
    EXPECT_EQ(Hex(b), Hex(back)) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Rfc4648, BufferBase64, ::testing::Values(
    Base64Case{"f", 1, "Zg=="},
    Base64Case{"fo", 2, "Zm8="},
    Base64Case{"foo", 3, "Zm9v"},
    Base64Case{"foob", 4, "Zm9vYg=="},
    Base64Case{"fooba", 5, "Zm9vYmE="},
    Base64Case{"foobar", 6, "Zm9vYmFy"},
    Base64Case{"Ma", 2, "TWE="},
    Base64Case{"\x00\x10\x83\x10\x51\x87\x20\x92\x8B\x30\xD3\x8F\x41\x14\x93\x51\x55\x97"
               "\x61\x96\x9B\x71\xD7\x9F\x82\x18\xA3\x92\x59\xA7\xA2\x9A\xAB\xB2\xDB\xAF"
               "\xC3\x1C\xB3\xD3\x5D\xB7\xE3\x9E\xBB\xF3\xDF\xBF", 48,
               "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"},
    Base64Case{"\xFF\xFE\x00", 3, "//4A"}));

TEST(BufferBase64, EmptyBufferGivesNullString)
{
    EXPECT_TRUE(Zu_Buffer().EncodeBase64().IsNull());
    EXPECT_TRUE(Zu_Buffer::_ZuNullBuffer.EncodeHexString().IsNull());
}

// A text (n bytes, below 0: up to its zero) and the bytes its decoding gives, as Hex shows them.
struct DecodeCase { const char* text; int n; const char* bytes; };

// The decoding replaces what the buffer held.
void ExpectDecodes(const Zu_Buffer& (Zu_Buffer::*decode)(const char*, int), const DecodeCase& c)
{
    Zu_Buffer b = Bytes("old");
    (b.*decode)(c.text, c.n);
    EXPECT_EQ(c.bytes, Hex(b)) << (c.text ? c.text : "(null)") << " n=" << c.n;
    ExpectTerminated(b);
}

class BufferDecodeBase64 : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(BufferDecodeBase64, IgnoresWhatIsNotAlphabet)
{
    ExpectDecodes(&Zu_Buffer::DecodeBase64, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Texts, BufferDecodeBase64, ::testing::Values(
    DecodeCase{"TW\r\nFu", -1, "4D 61 6E"},        // line breaks inside are skipped
    DecodeCase{"  \t\nTWFu", -1, "4D 61 6E"},
    DecodeCase{"TWE", -1, "4D 61"},                // unpadded
    DecodeCase{"TWE=", -1, "4D 61"},
    DecodeCase{"TQ==", -1, "4D"},
    DecodeCase{"T", -1, ""},                       // a lone last character gives nothing
    DecodeCase{"TWFuT", -1, "4D 61 6E"},
    DecodeCase{"T*W#F!u", -1, "4D 61 6E"},         // invalid bytes are ignored, not fatal
    DecodeCase{"TW=Fu", -1, "4D 61 6E"},           // so is a '=' in the middle
    DecodeCase{"TWFuTWFu", 4, "4D 61 6E"},         // n bounds the text
    DecodeCase{"TWFu\0TWFu", 9, "4D 61 6E"},       // and so does its zero byte
    DecodeCase{"====", -1, ""},
    DecodeCase{"TWFu", 0, ""},
    DecodeCase{nullptr, -1, ""},
    DecodeCase{nullptr, 4, ""}));

class BufferDecodeHex : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(BufferDecodeHex, StopsAtFirstBadPair)
{
    ExpectDecodes(&Zu_Buffer::DecodeHexString, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Texts, BufferDecodeHex, ::testing::Values(
    DecodeCase{"0aff", -1, "0A FF"},
    DecodeCase{"0AF", -1, "0A"},                 // a last single digit is dropped
    DecodeCase{"0AxxFF", -1, "0A"},
    DecodeCase{"0A FF", -1, "0A"},               // a blank inside ends the decoding too
    DecodeCase{" \r\n\t0a", -1, "0A"},
    DecodeCase{"0123456789abcdefABCDEF", -1, "01 23 45 67 89 AB CD EF AB CD EF"},
    DecodeCase{"0aff", 3, "0A"},
    DecodeCase{"   ", 3, ""},
    DecodeCase{"g0", -1, ""},
    DecodeCase{"0aff", 0, ""},
    DecodeCase{nullptr, -1, ""},
    DecodeCase{nullptr, 2, ""}));

TEST(BufferHex, EncodesUpperCaseHighNibbleFirst)
{
    EXPECT_STREQ("0AFF", Bytes("\x0A\xFF").EncodeHexString());
    Zu_Buffer all;
    for (int i = 0; i < 256; ++i) {
        unsigned char byte = static_cast<unsigned char>(i);
        all.Append(&byte, 1);
    }
    Zu_XString text = all.EncodeHexString();
    ASSERT_EQ(512, text.GetLength());
    EXPECT_EQ(0, std::strncmp("000102", text, 6));
    EXPECT_STREQ("FDFEFF", (const char*)text + 506);
    Zu_Buffer back;
    back.DecodeHexString(text, text.GetLength());
    EXPECT_EQ(Hex(all), Hex(back));
}

// The text of a huge buffer would pass the int32 range: the encoders give the null string
// instead of a wrapped size. The block is reserved, never touched.
TEST(BufferOverflow, HugeBufferEncodesToNull)
{
    Zu_Buffer big;
    if (!big.AllocDataBuffer(1700000000))
        GTEST_SKIP() << "no room for the buffer";
    EXPECT_TRUE(big.EncodeBase64().IsNull());
    EXPECT_TRUE(big.EncodeHexString().IsNull());
    // Growing past the int32 range changes nothing.
    const unsigned char extra[1] = {1};
    big.Append(extra, 500000000);
    big.Insert(0, extra, 500000000);
    EXPECT_EQ(1700000000, big.GetLength());
}

}  // namespace
