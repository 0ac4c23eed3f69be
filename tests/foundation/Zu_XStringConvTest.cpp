// Tests of the conversion, quoting, escape, base64 and regular-expression members of Zu_XString.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "foundation/Zu_Buffer.h"
#include "foundation/Zu_Locale.h"
#include "foundation/Zu_Regex.h"
#include "foundation/Zu_XString.h"
#include "object/Zu_TypedArray.h"

namespace {

// The length comes from GetLength, not from a terminator, so a stray zero byte inside a result
// makes a comparison fail instead of being hidden.
std::string Bytes(const Zu_XString& s)
{
    return std::string(static_cast<const char*>(s), size_t(s.GetLength()));
}

// Passes the length explicitly, so a text may hold zero bytes or end in the middle of a UTF-8
// sequence, which the tests for cut and malformed input rely on.
Zu_XString Make(const std::string& bytes)
{
    return Zu_XString(bytes.data(), int(bytes.size()));
}

constexpr double kInf = std::numeric_limits<double>::infinity();

}  // namespace

// ---- numbers ----

namespace {
// A nonzero prefix accepts a number followed by other text: "12abc" gives 12 with prefix 1 and 0
// with prefix 0.
struct IntCase { const char* text; int base; int prefix; int32_t value; };
}  // namespace

class XStringToInt32 : public ::testing::TestWithParam<IntCase> {};

// The readings are tried in order. "42.9" is no whole integer, so it is read as a double and cut
// toward zero to 42; "true" fails both numeric readings and gives 1; text that fails all three
// gives 0.
TEST_P(XStringToInt32, ReadsIntegerThenDoubleThenTrue)
{
    const IntCase& c = GetParam();
    EXPECT_EQ(c.value, Zu_XString(c.text).ToInt32(c.base, c.prefix)) << c.text;
}

// For "1e10" the integer reading stops at the "e", the double reading gives 10000000000, and its
// low 32 bits are 10000000000 - 2 * 4294967296 = 1410065408. "99999999999" is a complete integer
// text, so it saturates and never reaches the double reading.
INSTANTIATE_TEST_SUITE_P(Cases, XStringToInt32, ::testing::Values(
    IntCase{"42", 10, 0, 42}, IntCase{"42  ", 10, 0, 42}, IntCase{"42.9", 10, 0, 42},
    IntCase{"-3.7", 10, 0, -3}, IntCase{"12abc", 10, 0, 0}, IntCase{"true", 10, 0, 1},
    IntCase{"12abc", 10, 1, 12}, IntCase{"", 10, 0, 0}, IntCase{"ff", 16, 0, 255},
    IntCase{"1e10", 10, 0, 1410065408},              // truncated through 64 bits, low 32 kept
    IntCase{"99999999999", 10, 0, INT32_MAX},        // a 32-bit strtol saturates
    IntCase{"1e300", 10, 0, 0},                      // no 64-bit value: 0, not undefined
    IntCase{"inf", 10, 0, 0}, IntCase{"nan", 10, 1, 0},
    IntCase{"0x1A", 10, 0, 0},                       // decimal reading: no hex floats
    IntCase{"0x1A", 0, 0, 26}, IntCase{" -0x1A", 0, 0, -26},
    IntCase{"010", 0, 0, 10}, IntCase{"-010", 0, 0, -10}, IntCase{"08", 0, 0, 8}));  // not octal

TEST(XStringToUInt32, UnsignedForms)
{
    // A minus sign wraps around modulo 2^32, so -1 becomes the largest value. The next case
    // reaches the same number by saturation, since 4294967296 is one too large for 32 bits.
    EXPECT_EQ(4294967295u, Zu_XString("-1").ToUInt32(10, 0));
    EXPECT_EQ(4294967295u, Zu_XString("4294967296").ToUInt32(10, 0));
    EXPECT_EQ(3000000000u, Zu_XString("3000000000").ToUInt32(10, 0));
    // The fallback to the double reading, and then to "true", works as in the signed conversion.
    EXPECT_EQ(7u, Zu_XString("7.5").ToUInt32(10, 0));
    EXPECT_EQ(1u, Zu_XString("true").ToUInt32(10, 0));
}

namespace {
struct DoubleCase { const char* text; int base; int prefix; double value; };
}  // namespace

class XStringToDouble : public ::testing::TestWithParam<DoubleCase> {};

TEST_P(XStringToDouble, ReadsNumberOrWordForm)
{
    const DoubleCase& c = GetParam();
    double got = Zu_XString(c.text).ToDouble(c.base, c.prefix);
    // NaN is unequal to itself, so a case that expects it cannot go through EXPECT_EQ.
    if (std::isnan(c.value))
        EXPECT_TRUE(std::isnan(got)) << c.text;
    else
        EXPECT_EQ(c.value, got) << c.text;
}

// In base 0 a leading 0x selects the integer reading, and any other text is read as a decimal
// double, which is why "017" is 17 and not 15. Text that fails gives NaN, while the empty text
// counts as 0.
INSTANTIATE_TEST_SUITE_P(Cases, XStringToDouble, ::testing::Values(
    DoubleCase{"0x1A", 0, 0, 26.0}, DoubleCase{"089", 0, 0, 89.0},
    DoubleCase{"017", 0, 0, 17.0}, DoubleCase{"00.5", 0, 0, 0.5},   // leading zeros are decimal
    DoubleCase{"08", 0, 0, 8.0}, DoubleCase{"Infinity", 0, 0, kInf},
    DoubleCase{"-Infinity", 0, 0, -kInf}, DoubleCase{"abc", 0, 0, NAN},
    DoubleCase{"ff", 16, 0, 255.0}, DoubleCase{"2.5 ", 0, 0, 2.5}, DoubleCase{"2.5x", 0, 0, NAN},
    DoubleCase{"2.5x", 0, 1, 2.5}, DoubleCase{"true", 0, 0, 1.0}, DoubleCase{"false", 0, 0, 0.0},
    DoubleCase{"inf", 0, 0, NAN},                 // only the exact word forms
    DoubleCase{"0x1Ax", 0, 0, NAN},               // an integer reading has no word forms
    DoubleCase{"", 0, 0, 0.0}));

TEST(XStringConvTo, WholeTextOrFailure)
{
    EXPECT_EQ(2.5, Zu_XString("2.5 ").ConvToDouble(0));
    EXPECT_TRUE(std::isnan(Zu_XString("true").ConvToDouble(0)));
    EXPECT_TRUE(std::isnan(Zu_XString("2.5x").ConvToDouble(0)));
    // An empty string is a valid zero, not a failure, so it must not give NaN.
    EXPECT_EQ(0.0, Zu_XString().ConvToDouble(0));
    EXPECT_EQ(26.0, Zu_XString("0x1A").ConvToDouble(0));
    // Base 0 reads leading zeros as decimal digits.
    EXPECT_EQ(0.5, Zu_XString("00.5").ConvToDouble(0));
    EXPECT_EQ(7.0, Zu_XString("007").ConvToDouble(0));
    EXPECT_EQ(10.0, Zu_XString("010").ConvToDouble(0));
    EXPECT_EQ(10, Zu_XString("010").ConvToInt32(0));
    EXPECT_EQ(16, Zu_XString("0x10").ConvToInt32(0));
    EXPECT_EQ(10u, Zu_XString("010").ToUInt32(0, 0));
    EXPECT_EQ(42, Zu_XString(" 42 ").ConvToInt32(10));
    // The integer form reports failure as 0, so a caller cannot tell "42x" from a real zero by the
    // result alone.
    EXPECT_EQ(0, Zu_XString("42x").ConvToInt32(10));
    EXPECT_EQ(0, Zu_XString("4.2").ConvToInt32(10));
}

// The locale formatters switch the thread's numeric category; reading numbers must not follow it.
TEST(XStringConvTo, ReadsDotWhateverTheNumericLocale)
{
    Zu_XString previous = zu_setlocale(4, "de_DE");
    // Looks at the decimal point actually in force, because the test proves nothing unless the
    // switch to a comma took effect.
    if (std::strcmp(zu_localeconv()->decimal_point, ",") != 0) {
        // GTEST_SKIP returns from the test at once, so the previous locale has to be restored
        // before it.
        zu_setlocale(4, previous);
        GTEST_SKIP() << "de_DE locale not installed";
    }
    EXPECT_EQ(1.5, Zu_XString("1.5").ConvToDouble(0));
    EXPECT_TRUE(std::isnan(Zu_XString("1,5").ConvToDouble(0)));
    // The checks above are EXPECT and not ASSERT, so this restore is reached even when one fails
    // and later tests do not inherit the comma locale.
    zu_setlocale(4, previous);
}

namespace {
struct IntDoubleCase { const char* text; double value; int boolean; };
}  // namespace

class XStringToIntDouble : public ::testing::TestWithParam<IntDoubleCase> {};

// ToIntDouble keeps NaN and the infinities but otherwise reduces the value to 32 bits, and truth
// does not simply follow from its result: "abc" gives NaN yet is true, while "Infinity" is false.
// "0.4" and "4294967296" are both false, the first cut to 0 and the second with all its low 32
// bits zero.
TEST_P(XStringToIntDouble, TruncatesAndDecidesTruth)
{
    const IntDoubleCase& c = GetParam();
    Zu_XString s(c.text);
    double got = s.ToIntDouble();
    if (std::isnan(c.value))
        EXPECT_TRUE(std::isnan(got)) << c.text;
    else
        EXPECT_EQ(c.value, got) << c.text;
    EXPECT_EQ(c.boolean, s.ToBoolean()) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Cases, XStringToIntDouble, ::testing::Values(
    IntDoubleCase{"3.7", 3.0, 1}, IntDoubleCase{"1e10", 1410065408.0, 1},
    IntDoubleCase{"-Infinity", -kInf, 0}, IntDoubleCase{"Infinity", kInf, 0},
    IntDoubleCase{"false", 0.0, 0}, IntDoubleCase{"0", 0.0, 0}, IntDoubleCase{"0.4", 0.0, 0},
    IntDoubleCase{"", 0.0, 0}, IntDoubleCase{"abc", NAN, 1}, IntDoubleCase{"1", 1.0, 1},
    IntDoubleCase{"-2", -2.0, 1}, IntDoubleCase{"true", 1.0, 1}, IntDoubleCase{"0x10", 16.0, 1},
    IntDoubleCase{"0x1G", NAN, 1}, IntDoubleCase{"4294967296", 0.0, 0},
    IntDoubleCase{"010", 10.0, 1}, IntDoubleCase{"00.5", 0.0, 0}));

// Spaces may stand before and after a single sign, then a digit must follow. A tab is not skipped,
// and a leading point is refused even though ".5" would be a number.
TEST(XStringCompatible, NumberStartTest)
{
    struct { const char* text; int result; } cases[] = {
        {" - 5", 1}, {"5", 1}, {"+5", 1}, {".5", 0}, {"+-5", 0}, {"", 0}, {"\t5", 0}, {"a", 0},
    };
    for (const auto& c : cases) {
        Zu_XString s(c.text);
        EXPECT_EQ(c.result, s.IsCompatibleToInteger()) << c.text;
        EXPECT_EQ(c.result, s.IsCompatibleToDouble()) << c.text;
        EXPECT_EQ(c.result, s.IsCompatibleToDecimal()) << c.text;
    }
    EXPECT_EQ(1, Zu_XString("2024").IsCompatibleToDateTime());
    // The date test is stricter than the numeric ones: it allows no leading space.
    EXPECT_EQ(0, Zu_XString(" 2024").IsCompatibleToDateTime());
    EXPECT_EQ(0, Zu_XString().IsCompatibleToDateTime());
}

TEST(XStringFrom, ValueTexts)
{
    EXPECT_EQ("true", Bytes(Zu_XString::FromBoolean(2)));
    EXPECT_EQ("false", Bytes(Zu_XString::FromBoolean(0)));
    EXPECT_EQ("-17", Bytes(Zu_XString::FromInteger(-17)));
    EXPECT_EQ("0.5", Bytes(Zu_XString::FromDouble(0.5)));
    Zu_XString s;
    // Format both returns the text and leaves it in the string it is called on, so the two are
    // checked separately.
    EXPECT_STREQ("7-x", s.Format("%d-%s", 7, "x"));
    EXPECT_EQ("7-x", Bytes(s));
}

// ---- quoting ----

TEST(XStringQuote, QuoteForms)
{
    // SingleQuoteStr doubles an inner quote and has no backslash escapes. QuoteStr below does the
    // opposite: it puts a backslash before the chosen quote and before a backslash, and leaves the
    // other quote alone.
    EXPECT_EQ("'it''s'", Bytes(Zu_XString("it's").SingleQuoteStr('\'')));
    EXPECT_EQ("\"a\"\"b\"", Bytes(Zu_XString("a\"b").SingleQuoteStr('x')));  // any other: "
    EXPECT_EQ("\"a\\\"b\\\\\"", Bytes(Zu_XString("a\"b\\").QuoteStr('"')));
    EXPECT_EQ("'a\\'\"'", Bytes(Zu_XString("a'\"").QuoteStr('\'')));
    EXPECT_EQ("''", Bytes(Zu_XString().SingleQuoteStr('\'')));
}

namespace {
// A failed reading and a text that is really empty both come out as a null string, so null is
// checked beside the bytes.
struct UnquoteCase { std::string text; std::string result; bool null; };
}  // namespace

class XStringUnQuote : public ::testing::TestWithParam<UnquoteCase> {};

TEST_P(XStringUnQuote, ReadsEscapesInsideQuotes)
{
    const UnquoteCase& c = GetParam();
    Zu_XString r = Make(c.text).UnQuoteStr();
    EXPECT_EQ(c.result, Bytes(r)) << c.text;
    EXPECT_EQ(c.null, r.IsNull()) << c.text;
}

// Octal 101 is 65, the letter A. Octal 777 is 511, whose low 8 bits are 0xFF, and the fourth 7 is
// plain text. The expected literals are split, as in "\x0B" "A", because the compiler would
// otherwise take the A as another hex digit.
INSTANTIATE_TEST_SUITE_P(Cases, XStringUnQuote, ::testing::Values(
    UnquoteCase{"'a\\tb'", "a\tb", false},
    UnquoteCase{"'abc", "", true},                  // no closing quote
    UnquoteCase{"''", "", true},
    UnquoteCase{"'", "", true},
    UnquoteCase{"abc", "abc", false},               // not quoted: unchanged
    UnquoteCase{"'\\v\\101'", "\x0B" "A", false},
    UnquoteCase{"'\\x4z'", "x4z", false},           // \x without two digits drops the backslash
    UnquoteCase{"'\\x41F'", "AF", false},
    UnquoteCase{"\"a'b\"", "a'b", false},           // the other quote is copied
    UnquoteCase{"'a'b'", "a'b", false},             // an earlier quote byte is copied
    UnquoteCase{"'a\\'", "", true},                 // the closing quote was escaped
    UnquoteCase{"'a\\\nb'", "ab", false},           // line continuation
    UnquoteCase{"'a\\\r\nb'", "ab", false},
    UnquoteCase{"'a\\qb'", "aqb", false},
    UnquoteCase{"'a\\0b'", "a", false},             // a zero ends the text
    UnquoteCase{"'\\0'", "", true},
    UnquoteCase{"'\\'", "", true},
    UnquoteCase{"'\\7777'", "\xFF" "7", false}));   // three octal digits, kept to 8 bits

class XStringUnQuoteUnicode : public ::testing::TestWithParam<UnquoteCase> {};

TEST_P(XStringUnQuoteUnicode, ReadsUnitEscapesAsUtf8)
{
    const UnquoteCase& c = GetParam();
    Zu_XString r = Make(c.text).UnQuoteStr(true);
    EXPECT_EQ(c.result, Bytes(r)) << c.text;
    EXPECT_EQ(c.null, r.IsNull()) << c.text;
    EXPECT_EQ("u0041", Bytes(Make("'\\u0041'").UnQuoteStr()));  // without: an unknown escape
}

// The pair D83D DE00 joins to 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which takes four UTF-8
// bytes. A half without its partner in the right order becomes U+FFFD by itself, and the text
// after it is still read normally.
INSTANTIATE_TEST_SUITE_P(Cases, XStringUnQuoteUnicode, ::testing::Values(
    UnquoteCase{"'\\u0041\\u00e9\\u20AC'", "A\xC3\xA9\xE2\x82\xAC", false},
    UnquoteCase{"'\\uD83D\\uDE00!'", "\xF0\x9F\x98\x80!", false},      // a pair: one character
    UnquoteCase{"'\\uD83Dx'", "\xEF\xBF\xBDx", false},                 // lone high: U+FFFD
    UnquoteCase{"'\\uDE00\\uD83D'", "\xEF\xBF\xBD\xEF\xBF\xBD", false},  // reversed: two
    UnquoteCase{"'\\uD83D\\u0041'", "\xEF\xBF\xBD" "A", false},           // no low after it
    UnquoteCase{"'\\u004'", "u004", false},                               // three digits
    UnquoteCase{"'\\u004g'", "u004g", false},
    UnquoteCase{"'\\u0041", "", true},                                  // no closing quote
    UnquoteCase{"'a\\u0000b'", "a", false},                              // a zero ends the text
    UnquoteCase{"'\\\\u0041'", "\\u0041", false}));                       // an escaped backslash

// ---- XML ----

TEST(XStringXml, EncodeGivesEntitiesOrShares)
{
    // A space is encoded too, as a numeric reference, along with the markup characters.
    EXPECT_EQ("a&lt;b&#32;&amp;&#32;c", Bytes(Zu_XString("a<b & c").EncodeXml()));
    EXPECT_EQ("&#9;&#10;&#13;&quot;&apos;&gt;", Bytes(Zu_XString("\t\n\r\"'>").EncodeXml()));
    Zu_XString plain("abc");
    // Equal data pointers show that a text with nothing to encode shares its buffer with the
    // result instead of being copied.
    EXPECT_EQ(plain.GetDataPtr(), plain.EncodeXml().GetDataPtr());
    EXPECT_TRUE(Zu_XString().EncodeXml().IsNull());
}

namespace {
// An ok of 0 does not mean that decoding failed: "&#xE9;" is decoded correctly and still gives 0,
// since it is a numeric reference. A bare "&" is copied and also gives 0.
struct XmlDecodeCase { std::string text; std::string result; int ok; };
}  // namespace

class XStringXmlDecode : public ::testing::TestWithParam<XmlDecodeCase> {};

TEST_P(XStringXmlDecode, DecodesAndTellsWhetherAllWereNamed)
{
    const XmlDecodeCase& c = GetParam();
    // Starts with other text, so a call that left the string untouched would be noticed, also for
    // the empty input.
    Zu_XString s("old");
    EXPECT_EQ(c.ok, s.DecodeXml(c.text.data(), int(c.text.size()))) << c.text;
    EXPECT_EQ(c.result, Bytes(s)) << c.text;
}

// For 0x1F600 the low 16 bits are 0xF600, written as EF 98 80. The overlong decimal number
// saturates first and then keeps 0xFFFF, written as EF BF BF.
INSTANTIATE_TEST_SUITE_P(Cases, XStringXmlDecode, ::testing::Values(
    XmlDecodeCase{"&LT;b&#x41;&#66;c", "<bABc", 0},
    XmlDecodeCase{"a&amp;b", "a&b", 1},
    XmlDecodeCase{"a & b", "a & b", 0},
    XmlDecodeCase{"&quot;&apos;&gt;", "\"'>", 1},
    XmlDecodeCase{"&#xE9;&#8364;", "\xC3\xA9\xE2\x82\xAC", 0},
    XmlDecodeCase{"&#x1F600;", "\xEF\x98\x80", 0},              // kept to 16 bits
    XmlDecodeCase{"a&#0;b", "a", 0},                             // a reference to 0 ends the text
    XmlDecodeCase{"&#", "&#", 0},                                // no ";" behind: copied
    XmlDecodeCase{"&#99999999999999999999;x", "\xEF\xBF\xBFx", 0},  // saturated, then 16 bits
    XmlDecodeCase{"&am", "&am", 0},
    XmlDecodeCase{"", "", 1}));

TEST(XStringXml, DecodeFromOwnTextAndRoundTrip)
{
    Zu_XString s("x&lt;y");
    // The source here is the string's own buffer, so DecodeXml must not overwrite or release it
    // before it has finished reading.
    EXPECT_EQ(1, s.DecodeXml(s.GetDataPtr(), s.GetLength()));
    EXPECT_EQ("x<y", Bytes(s));

    Zu_XString text("<a href=\"x\" t='1'>\t&\r\n</a>");
    EXPECT_EQ(Bytes(text), Bytes(text.EncodeXml().DecodeXml()));
    Zu_XString plain("no entities");
    EXPECT_EQ(plain.GetDataPtr(), plain.DecodeXml().GetDataPtr());
}

// ---- URL ----

TEST(XStringUrl, EncodeAndEscapeForms)
{
    // With 0 the separators "#" and "/" stay as they are, which suits a whole URL; with 1 they are
    // encoded too, which suits a single component.
    EXPECT_EQ("a%20b#c/d", Bytes(Zu_XString("a b#c/d").EncodeUrl(0)));
    EXPECT_EQ("a%20b%23c%2Fd", Bytes(Zu_XString("a b#c/d").EncodeUrl(1)));
    EXPECT_EQ("%C3%A9", Bytes(Zu_XString("\xC3\xA9").EncodeUrl(0)));
    EXPECT_EQ("!'()*-._~", Bytes(Zu_XString("!'()*-._~").EncodeUrl(1)));
    // The explicit length of 4 takes in the final zero byte, which must come out as %00 and not
    // end the text.
    EXPECT_EQ("%25%22%3C%00", Bytes(Make(std::string("%\"<\0", 4)).EncodeUrl(0)));
    // EscapeUrl works on characters rather than UTF-8 bytes: the two bytes C3 A9 give one %u00E9,
    // where EncodeUrl gives %C3%A9. ASCII characters that need escaping use the two-digit form.
    EXPECT_EQ("a%20b/%u00E9", Bytes(Zu_XString("a b/\xC3\xA9").EscapeUrl()));
    EXPECT_EQ("%u20AC%21", Bytes(Zu_XString("\xE2\x82\xAC!").EscapeUrl()));
    // The lead byte C3 adds 3 << 6 = 0xC0, and the terminator read as its second byte adds 0, so
    // the result is %u00C0.
    EXPECT_EQ("%u00C0", Bytes(Make("\xC3").EscapeUrl()));  // cut at the end: read to the terminator
    Zu_XString kept("*+-./@_aZ9");
    EXPECT_EQ(kept.GetDataPtr(), kept.EscapeUrl().GetDataPtr());
}

namespace {
struct UrlDecodeCase { std::string text; std::string result; int ok; };
}  // namespace

class XStringUrlDecode : public ::testing::TestWithParam<UrlDecodeCase> {};

TEST_P(XStringUrlDecode, DecodesEscapes)
{
    const UrlDecodeCase& c = GetParam();
    // The old text must be gone even when decoding fails: "%G1" leaves an empty string, not "old".
    Zu_XString s("old");
    EXPECT_EQ(c.ok, s.DecodeUrl(c.text.data(), int(c.text.size()), 0)) << c.text;
    EXPECT_EQ(c.result, Bytes(s)) << c.text;
}

// Both %XX and %uXXXX are understood in one text, and "+" stays a plus instead of becoming a
// space. "a%00b" counts as a success although the text ends at the zero.
INSTANTIATE_TEST_SUITE_P(Cases, XStringUrlDecode, ::testing::Values(
    UrlDecodeCase{"%u00E9%41+", "\xC3\xA9" "A+", 1},
    UrlDecodeCase{"%G1", "", 0},
    UrlDecodeCase{"ab%G1cd", "ab", 0},            // what came before the bad escape, no more
    UrlDecodeCase{"ab%4", "ab", 0},
    UrlDecodeCase{"%u12", "", 0},
    UrlDecodeCase{"a%00b", "a", 1},
    UrlDecodeCase{"%e2%82%ac", "\xE2\x82\xAC", 1},
    UrlDecodeCase{"", "", 1}));

TEST(XStringUrl, RoundTrips)
{
    // The text ends in a bare "%", which survives only because each encoder escapes it; left as it
    // is, it would be a bad escape for DecodeUrl.
    Zu_XString text("a b/c?d=e&f#g\xC3\xA9\xE2\x82\xAC%");
    EXPECT_EQ(Bytes(text), Bytes(text.EncodeUrl(1).DecodeUrl(0)));
    EXPECT_EQ(Bytes(text), Bytes(text.EncodeUrl(0).DecodeUrl(0)));
    EXPECT_EQ(Bytes(text), Bytes(text.EscapeUrl().DecodeUrl(0)));
    EXPECT_TRUE(Zu_XString().DecodeUrl(0).IsNull());
}

// ---- base64 ----

TEST(XStringBase64, DecodesToBytes)
{
    Zu_Buffer b = Zu_XString("TWFu").DecodeBase64();
    // ASSERT stops the test on a wrong length, so the memcmp below cannot read past a shorter
    // buffer.
    ASSERT_EQ(3, b.GetLength());
    EXPECT_EQ(0, std::memcmp(b.GetBytes(), "Man", 3));
    EXPECT_TRUE(Zu_XString().DecodeBase64().IsEmpty());
    // One base64 character carries only 6 bits, too few for a byte, so it yields nothing.
    EXPECT_TRUE(Zu_XString("T").DecodeBase64().IsEmpty());  // a lone last character
    // With "!", "*" and the newline skipped this reads as "TWE=", where the padding leaves two
    // bytes.
    Zu_Buffer bad = Zu_XString("T!W*E=\n").DecodeBase64();   // bytes outside the alphabet skipped
    ASSERT_EQ(2, bad.GetLength());
    EXPECT_EQ(0, std::memcmp(bad.GetBytes(), "Ma", 2));
    Zu_Buffer data(reinterpret_cast<const unsigned char*>("\x00\xFF\x10zz"), 5);
    Zu_Buffer back = data.EncodeBase64().DecodeBase64();
    ASSERT_EQ(5, back.GetLength());
    EXPECT_EQ(0, std::memcmp(back.GetBytes(), "\x00\xFF\x10zz", 5));
}

// ---- regular expressions ----

TEST(XStringMatch, OffsetLengthAndGroups)
{
    Zu_XString s("abbcd");
    // Starts at a value no match can give, so the check shows that Match really wrote the length.
    int length = -1;
    Zu_IntArray groups;
    // The groups come as pairs of start and end, the end exclusive and the whole match first:
    // "bbc" is 1 to 4, "bb" is 1 to 3 and "c" is 3 to 4.
    EXPECT_EQ(1, s.Match("(b+)(c)", 0, 0, &length, &groups));
    EXPECT_EQ(3, length);
    std::vector<int> got;
    for (int i = 0; i < groups.GetCount(); ++i)
        got.push_back(*groups.GetAtPtr(i));
    EXPECT_EQ((std::vector<int>{1, 4, 1, 3, 3, 4}), got);

    Zu_IntArray whole;
    // The offsets count from the beginning of the string even when the search starts later: the
    // second "b" is at 2, not at 0.
    EXPECT_EQ(2, s.Match("b", 0, 2, nullptr, &whole));
    EXPECT_EQ(2, whole.GetCount());
    EXPECT_EQ(2, *whole.GetAtPtr(0));
    EXPECT_EQ(3, *whole.GetAtPtr(1));

    // No automatic capture applies only when no groups are asked for.
    Zu_IntArray kept;
    EXPECT_EQ(1, s.Match("(b)", 0x1000, 0, nullptr, &kept));
    EXPECT_EQ(4, kept.GetCount());
    EXPECT_EQ(1, s.Match("B+", 1));                    // caseless
    EXPECT_EQ(-1, s.Match("x"));
    EXPECT_EQ(-1, s.Match("x*"));                      // an empty match is never reported
    // Match gives -1 both for no match and for an error, so the error code is what tells them
    // apart.
    EXPECT_EQ(0, Zu_XString::GetRegExpErrorCode());    // no match is no error
}

// The error state is read through static members and describes the latest call, so it has to be
// read before the next regular-expression call.
TEST(XStringMatch, ErrorsAreKeptPerCall)
{
    Zu_XString s("abc");
    EXPECT_EQ(-1, s.Match("a(", 0));
    EXPECT_NE(0, Zu_XString::GetRegExpErrorCode());
    // The missing parenthesis is noticed at the end of the two-character pattern, hence offset 2.
    EXPECT_EQ(2, Zu_XString::GetRegExpErrorOffset());
    EXPECT_NE(nullptr, Zu_XString::GetRegExpErrorMsg());
    // A call that succeeds clears the code and the message left by the failed one.
    EXPECT_EQ(0, s.Match("a", 0));
    EXPECT_EQ(0, Zu_XString::GetRegExpErrorCode());
    EXPECT_EQ(nullptr, Zu_XString::GetRegExpErrorMsg());

    // Malformed subject and runaway backtracking fail with the gate's status, not "no match".
    EXPECT_EQ(-1, Make("a\xC3").Match("a", 0));
    EXPECT_EQ(ZU_REGEX_E_BADUTF8, Zu_XString::GetRegExpErrorCode());
    // The final "b" keeps "$" from matching after the run of a's, so the nested repeats try each
    // way to split 40 letters, a number that doubles with every letter, until the limit stops
    // them.
    Zu_XString slow(std::string(40, 'a').append("b").c_str());
    EXPECT_EQ(-1, slow.Match("(a+)+$", 0));
    EXPECT_EQ(ZU_REGEX_E_LIMIT, Zu_XString::GetRegExpErrorCode());
    // Stored surrogate forms are text like any other.
    EXPECT_EQ(1, Make("x\xED\xA0\xBD\xED\xB8\x80").Match("\xED\xA0\xBD", 0));
}

namespace {
// A maxCount of 0 means no limit. start is a byte offset, and the text before it is left out of
// the result.
struct RegexReplaceCase { const char* text; const char* pattern; const char* tmpl; int start; int maxCount; const char* result; };
}  // namespace

class XStringRegexReplace : public ::testing::TestWithParam<RegexReplaceCase> {};

TEST_P(XStringRegexReplace, ExpandsTheTemplate)
{
    const RegexReplaceCase& c = GetParam();
    EXPECT_EQ(c.result, Bytes(Zu_XString(c.text).Replace(c.pattern, c.tmpl, 0, c.start, c.maxCount)))
        << c.pattern << " -> " << c.tmpl;
}

// \0 stands for the whole match, and \1 or \{1} for a group. A group that does not exist, such as
// \{9}, or took no part in the match expands to nothing, and a backslash at the very end of the
// template is dropped.
INSTANTIATE_TEST_SUITE_P(Cases, XStringRegexReplace, ::testing::Values(
    RegexReplaceCase{"abcb", "b", "[\\0]", 0, 0, "a[b]c[b]"},
    RegexReplaceCase{"abcb", "b", "[\\0]", 0, 1, "a[b]cb"},
    RegexReplaceCase{"abcb", "b", "[\\0]", 2, 0, "c[b]"},           // text before start dropped
    RegexReplaceCase{"abcb", "x", "y", 2, 0, "cb"},                 // no match from 2
    RegexReplaceCase{"abcb", "b", "y", 99, 0, ""},                  // start past the end
    RegexReplaceCase{"john smith", "(\\w+) (\\w+)", "\\2, \\1", 0, 0, "smith, john"},
    RegexReplaceCase{"ab", "(a)(b)", "\\{2}\\{1}\\{9}", 0, 0, "ba"},
    RegexReplaceCase{"ab", "a", "\\{1x\\\\\\q", 0, 0, "\\{1x\\b"},  // open \{, \\, unknown \q
    RegexReplaceCase{"ab", "(x)?a", "[\\1]", 0, 0, "[]b"},          // a group taking no part
    RegexReplaceCase{"ab", "a", "z\\", 0, 0, "zb"}));

TEST(XStringRegexReplace, SharesWhenNothingChanges)
{
    Zu_XString s("abc");
    EXPECT_EQ(s.GetDataPtr(), s.Replace("x", "y", 0).GetDataPtr());
    // A pattern that does not compile also gives back the original text, so the result looks like
    // no match and only the error message shows the failure.
    EXPECT_EQ(s.GetDataPtr(), s.Replace("(", "y", 0).GetDataPtr());  // does not compile
    EXPECT_NE(nullptr, Zu_XString::GetRegExpErrorMsg());
}

TEST(XStringRegexReplace, ReplacerGivesEachMatch)
{
    // The replacer is called with the text of each match, and what it returns takes the place of
    // that match. This one puts the match between angle brackets.
    struct Upper : Zu_XStringReplace {
        Zu_XString operator()(const Zu_XString& match) const override
        {
            Zu_XString r("<");
            r += match;
            r += ">";
            return r;
        }
    } upper;
    Zu_XString s("a1b22c");
    EXPECT_EQ("a<1>b<22>c", Bytes(s.Replace("\\d+", upper, 0)));
    // The base class returns the match as it is, so replacing with it leaves the text unchanged.
    EXPECT_EQ("a1b22c", Bytes(s.Replace("\\d+", Zu_XStringReplace(), 0)));
}
