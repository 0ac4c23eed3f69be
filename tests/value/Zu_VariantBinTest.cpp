// Zu_VariantBinTest: the exact bytes of each kind, reading them back, and short or broken
// records at every length.
#include "value/Zu_Variant.h"
#include "foundation/Zu_Buffer.h"
#include "value/Zu_DateTime.h"
#include "value/Zu_Decimal.h"
#include "value/Zu_VariantArray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Starts from an empty buffer, so the offset returned by Save must equal the record's own length.
// The check uses EXPECT, so a mismatch is reported and the caller still gets the bytes to compare.
Bytes Saved(const Zu_Variant& v)
{
    Zu_Buffer out;
    int length = v.Save(out);
    EXPECT_EQ(out.GetLength(), length);
    return Bytes(out.GetBytes(), out.GetBytes() + out.GetLength());
}

// The string is built from the reported length, not up to the first zero byte. StringWithZero
// depends on this: "a\0b" has to come back as three characters.
std::string Text(const Zu_Variant& v)
{
    Zu_XString out;
    v.ToString(out);
    return std::string(static_cast<const char*>(out), size_t(out.GetLength()));
}

struct BinCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table must not capture anything. The second
    // variant gives the ByRef case something to point at that outlives the call; the other cases
    // ignore it.
    void (*make)(Zu_Variant& v, Zu_Variant& target);
    Bytes bytes;
    // Type expected after Load, which can differ from the type that was saved. A NaN double is
    // written as an EMPTY record, and a reference as the record of its target.
    uint8_t loadedType;  // 0xFF: Load refuses the record
    std::string loadedText;
};

// GoogleTest finds this by argument lookup and prints the case name in failure messages instead of
// a raw dump of the struct.
void PrintTo(const BinCase& c, std::ostream* os) { *os << c.name; }

// GoogleTest accepts only letters, digits and underscores here and needs each name to be unique
// within the suite, so a new BinCase must follow that too.
std::string CaseName(const ::testing::TestParamInfo<BinCase>& info)
{
    return info.param.name;
}

class VariantBinaryForm : public ::testing::TestWithParam<BinCase> {};

// Saves the same value twice, first into an empty buffer and then behind three lead bytes. The
// target is declared before v, so it is still alive when v is destroyed.
TEST_P(VariantBinaryForm, WritesTheBytes)
{
    const BinCase& c = GetParam();
    Zu_Variant target, v;
    c.make(v, target);
    EXPECT_EQ(c.bytes, Saved(v));
    // Appending keeps what the buffer held and returns the offset behind the record.
    Zu_Buffer out;
    const unsigned char lead[] = {0xAA, 0xBB, 0xCC};
    out.Set(lead, 3);
    // Save returns an absolute offset and not the record length: the six-byte Int record ends at 3
    // + 6 = 9.
    EXPECT_EQ(int(3 + c.bytes.size()), v.Save(out));
    // The last lead byte is the one a record written too early would overwrite first.
    EXPECT_EQ(0xCC, out.GetAt(2));
}

// Load must give back the value, report the bytes it used and leave the variant able to write an
// identical record. Refused kinds stop after the checks on the reset state.
TEST_P(VariantBinaryForm, ReadsTheBytesBack)
{
    const BinCase& c = GetParam();
    Bytes exact(c.bytes);  // exact size: a read past the end is caught
    Zu_Variant v;
    // Gives the variant an attribute and an owned flag beforehand. Otherwise the two zero checks
    // after Load would pass even if Load left both alone.
    v.SetAttribute(ZU_ATTR_READONLY | ZU_DECLTYPE_OBJECT);
    v.SetOwnedChild(1);
    int used = v.Load(exact.data(), int(exact.size()));
    // Checked before the branch on loadedType, because a refused record has to clear the attribute
    // and the flag just as an accepted one does.
    EXPECT_EQ(0, v.GetAttribute());
    EXPECT_EQ(0, v.GetOwnedChild());
    if (c.loadedType == 0xFF) {
        EXPECT_EQ(-1, used);
        EXPECT_EQ(ZU_VT_EMPTY, v.GetType());
        return;
    }
    EXPECT_EQ(int(exact.size()), used);
    EXPECT_EQ(c.loadedType, v.GetType());
    EXPECT_EQ(c.loadedText, Text(v));
    // What was read writes the same bytes again.
    EXPECT_EQ(c.bytes, Saved(v));
}

// Cuts each record at every length from 0 to one byte below its full size. For Int that is 0 to 5
// bytes, which covers a cut type word as well as a cut payload.
TEST_P(VariantBinaryForm, RefusesEveryShortRecord)
{
    const BinCase& c = GetParam();
    for (size_t n = 0; n < c.bytes.size(); ++n) {
        // A fresh vector of exactly n bytes lets a memory checker notice a read beyond the cut,
        // which a pointer into the full record would hide.
        Bytes prefix(c.bytes.begin(), c.bytes.begin() + long(n));
        Zu_Variant v;
        // Starts from a non-empty value so that the EMPTY check proves a failed Load drops the old
        // content.
        v.Set(int32_t(7));
        EXPECT_EQ(-1, v.Load(prefix.data(), int(n))) << "length " << n;
        EXPECT_EQ(ZU_VT_EMPTY, v.GetType()) << "length " << n;
    }
}

// Variadic because the preprocessor splits arguments at commas that stand in braces, as in b[] =
// {1, 0xFF}; __VA_ARGS__ joins the pieces again. The cast to void silences the unused parameter.
#define MAKE(...) [](Zu_Variant& v, Zu_Variant& target) { (void)target; __VA_ARGS__; }
constexpr uint8_t kRefused = 0xFF;

// A record is a two-byte type word followed by a big-endian payload: two bytes for a boolean, four
// for an integer, eight for a double or a date-time. Text, blobs and decimals carry a length and
// then their bytes. One day, 86400000.0, is the double 41 94 99 70 00 00 00 00. An object writes
// its type word alone and so returns as a typed null, while non-finite numbers and absent decimals
// or dates are written as EMPTY.
INSTANTIATE_TEST_SUITE_P(
    Kinds, VariantBinaryForm,
    ::testing::Values(
        BinCase{"Empty", MAKE(v.Reset()), {0x00, 0x00}, ZU_VT_EMPTY, "undefined"},
        BinCase{"Null", MAKE(v.AssignNull()), {0x00, 0x01}, ZU_VT_NULL, "null"},
        BinCase{"True", MAKE(v.SetBoolean(1)), {0x00, 0x02, 0x00, 0x01}, ZU_VT_BOOLEAN, "true"},
        // only the low 16 bits of the value are carried
        BinCase{"BooleanHighBits", MAKE(v.SetBoolean(0x10002)), {0x00, 0x02, 0x00, 0x02}, ZU_VT_BOOLEAN, "true"},
        BinCase{"Int", MAKE(v.Set(int32_t(-2))), {0x00, 0x03, 0xFF, 0xFF, 0xFF, 0xFE}, ZU_VT_INT32, "-2"},
        BinCase{"IntMin", MAKE(v.Set(INT32_MIN)), {0x00, 0x03, 0x80, 0x00, 0x00, 0x00}, ZU_VT_INT32, "-2147483648"},
        BinCase{"Double", MAKE(v.Set(1.0)), {0x00, 0x04, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0}, ZU_VT_DOUBLE, "1"},
        BinCase{"NegativeDouble", MAKE(v.Set(-2.5)), {0x00, 0x04, 0xC0, 0x04, 0, 0, 0, 0, 0, 0}, ZU_VT_DOUBLE, "-2.5"},
        BinCase{"NaN", MAKE(v.Set(std::nan(""))), {0x00, 0x00}, ZU_VT_EMPTY, "undefined"},
        BinCase{"Infinity", MAKE(v.Set(-std::numeric_limits<double>::infinity())), {0x00, 0x00}, ZU_VT_EMPTY, "undefined"},
        BinCase{"String", MAKE(v = Zu_Variant("abc", -1)), {0x00, 0x15, 0x00, 0x03, 'a', 'b', 'c'}, ZU_VT_STRING, "abc"},
        BinCase{"EmptyString", MAKE(v = Zu_Variant("", 0)), {0x00, 0x15, 0x00, 0x00}, ZU_VT_STRING, ""},
        BinCase{"StringWithZero", MAKE(v = Zu_Variant("a\0b", 3)), {0x00, 0x15, 0x00, 0x03, 'a', 0, 'b'}, ZU_VT_STRING, std::string("a\0b", 3)},
        BinCase{"Blob", MAKE(const unsigned char b[] = {1, 0xFF}; v.SetBinary(b, 2)), {0x00, 0x1A, 0x00, 0x02, 0x01, 0xFF}, ZU_VT_BLOB, "[object Binary]"},
        BinCase{"EmptyBlob", MAKE(v.SetBinary(nullptr, 0)), {0x00, 0x1A, 0x00, 0x00}, ZU_VT_BLOB, "[object Binary]"},
        BinCase{"Object", MAKE(v.SetObjectValue(new Zu_Object(), 0)), {0x00, 0x26}, ZU_VT_OBJECT, "null"},
        BinCase{"TypedNull", MAKE(v.SetDeclaredType(ZU_DECLTYPE_OBJECT); v.SetNULL()), {0x00, 0x26}, ZU_VT_OBJECT, "null"},
        BinCase{"Array", MAKE(Zu_VariantArray a; a.Add(Zu_Variant(int32_t(1))); v.Set(a)), {0x00, 0x27}, kRefused, ""},
        BinCase{"Decimal", MAKE(v.SetDecimalValue("-12.5")), {0x00, 0x28, 0x00, 0x05, '-', '1', '2', '.', '5'}, ZU_VT_DECIMAL, "-12.5"},
        BinCase{"DecimalNaN", MAKE(v.SetDecimalValue("x")), {0x00, 0x00}, ZU_VT_EMPTY, "undefined"},
        BinCase{"DecimalInfinity", MAKE(v.SetDecimalValue("Infinity")), {0x00, 0x00}, ZU_VT_EMPTY, "undefined"},
        BinCase{"NoDecimal", MAKE(v.Set(static_cast<const Zu_Decimal*>(nullptr))), {0x00, 0x00}, ZU_VT_EMPTY, "undefined"},
        BinCase{"DateTime", MAKE(v.SetDateTime(86400000.0)), {0x00, 0x29, 0x41, 0x94, 0x99, 0x70, 0, 0, 0, 0}, ZU_VT_DATE, "19700102000000000"},
        BinCase{"NoDateTime", MAKE(v.SetDate(static_cast<const Zu_DateTime*>(nullptr))), {0x00, 0x00}, ZU_VT_EMPTY, "undefined"},
        BinCase{"ByRef", MAKE(target.Set(int32_t(-2)); v.SetReference(&target)), {0x00, 0x03, 0xFF, 0xFF, 0xFF, 0xFE}, ZU_VT_INT32, "-2"},
        BinCase{"Method", MAKE(v.SetObjMethodValue(Zu_Object::_InvokeFuncInfo{})), {0x00, 0x0C}, kRefused, ""}),
    CaseName);

#undef MAKE

struct LoadCase {
    const char* name;
    Bytes bytes;
    // Bytes Load reports as consumed, or -1 for a refusal. It may be less than the input:
    // TrailingBytesUntouched uses 2 of 4.
    int used;
    uint8_t type;
    const char* text;
};

// Hand-made records check the reader apart from the writer. In a length field a set top bit means
// four bytes, with the length in the other 31 bits: 80 00 00 02 is length 2, so LongFieldDecimal
// takes 2 + 4 + 2 = 8 bytes. HugeBlobLength decodes to 2147483641, and adding the six header bytes
// gives exactly the largest int32.
TEST(VariantBinaryLoad, RecordsSaveNeverWrites)
{
    const LoadCase cases[] = {
        // the text is shorter than its length
        {"ShortText", {0x00, 0x15, 0x00, 0x05, 'a', 'b'}, -1, ZU_VT_EMPTY, "undefined"},
        {"EmptyDecimal", {0x00, 0x28, 0x00, 0x00}, 4, ZU_VT_EMPTY, "undefined"},
        {"LongFieldDecimal", {0x00, 0x28, 0x80, 0x00, 0x00, 0x02, '-', '1'}, 8, ZU_VT_DECIMAL, "-1"},
        {"LongFieldString", {0x00, 0x15, 0x80, 0x00, 0x00, 0x01, 'z'}, 7, ZU_VT_STRING, "z"},
        // a 31-bit length must not wrap the end test
        {"HugeLength", {0x00, 0x15, 0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b'}, -1, ZU_VT_EMPTY, "undefined"},
        {"HugeBlobLength", {0x00, 0x1A, 0xFF, 0xFF, 0xFF, 0xF9, 'a', 'b'}, -1, ZU_VT_EMPTY, "undefined"},
        // the long field needs all four bytes
        {"CutLongField", {0x00, 0x15, 0x80, 0x00, 0x00}, -1, ZU_VT_EMPTY, "undefined"},
        // the high byte of the type word is not read
        {"HighTypeByte", {0x7F, 0x03, 0x00, 0x00, 0x00, 0x09}, 6, ZU_VT_INT32, "9"},
        {"NonFiniteDouble", {0x00, 0x04, 0x7F, 0xF0, 0, 0, 0, 0, 0, 0}, 10, ZU_VT_EMPTY, "undefined"},
        {"ByRefWord", {0x00, 0x0F}, 2, ZU_VT_EMPTY, "undefined"},
        {"Property", {0x00, 0x0B}, -1, ZU_VT_EMPTY, "undefined"},
        {"NoSuchType", {0x00, 0x05, 0x00, 0x00}, -1, ZU_VT_EMPTY, "undefined"},
        {"TrailingBytesUntouched", {0x00, 0x01, 0x00, 0x03}, 2, ZU_VT_NULL, "null"},
    };
    for (const LoadCase& c : cases) {
        Bytes exact(c.bytes);
        Zu_Variant v;
        // The old text must disappear in every row, including those where Load returns -1.
        v = Zu_Variant("old", -1);
        EXPECT_EQ(c.used, v.Load(exact.data(), int(exact.size()))) << c.name;
        EXPECT_EQ(c.type, v.GetType()) << c.name;
        EXPECT_EQ(c.text, Text(v)) << c.name;
    }
    Zu_Variant v;
    // A null pointer is refused even with a positive length, and below a negative length is
    // refused even though the bytes form a valid NULL record.
    EXPECT_EQ(-1, v.Load(nullptr, 10));
    const unsigned char two[] = {0x00, 0x01};
    EXPECT_EQ(-1, v.Load(two, -5));
}

// The record holds only the type word and the milliseconds, not the kind. A time of 01:02:03.004,
// which is 3723004 ms, therefore returns as a date-time with the same number.
TEST(VariantBinaryLoad, DateReadsBackAsDateTime)
{
    Zu_Variant saved;
    saved.SetTime(3723004.0);
    Bytes bytes = Saved(saved);
    Zu_Variant v;
    ASSERT_EQ(10, v.Load(bytes.data(), int(bytes.size())));
    ASSERT_EQ(ZU_VT_DATE, v.GetType());
    // The cast is valid only because the ASSERT above has established the DATE type.
    const Zu_DateTime* date = static_cast<const Zu_DateTime*>(v.m_val.objVal);
    EXPECT_EQ(ZU_DT_DATETIME, date->GetKind());
    EXPECT_EQ(3723004.0, date->ToDouble());
}

TEST(VariantBinaryForm, LongTextTakesTheFourByteField)
{
    std::string text(40000, 'q');
    // A different last character makes a copy that drops or shifts the end of the text show up in
    // the comparison.
    text[39999] = 'e';
    Zu_Variant v(text.c_str(), int(text.size()));
    Bytes bytes = Saved(v);
    ASSERT_EQ(6u + 40000u, bytes.size());
    // 40000 is 0x9C40 and exceeds 32767, so the length takes four bytes with the top bit set: 80
    // 00 9C 40.
    EXPECT_EQ((Bytes{0x00, 0x15, 0x80, 0x00, 0x9C, 0x40}), Bytes(bytes.begin(), bytes.begin() + 6));
    Zu_Variant back;
    ASSERT_EQ(int(bytes.size()), back.Load(bytes.data(), int(bytes.size())));
    EXPECT_EQ(text, Text(back));
    EXPECT_EQ(-1, back.Load(bytes.data(), int(bytes.size()) - 1));

    // 32767 bytes is the longest text with the 2-byte field
    Zu_Variant edge(std::string(32767, 'x').c_str(), 32767);
    Bytes edgeBytes = Saved(edge);
    // 32767 is 0x7FFF, whose top bit is still clear, so two bytes are enough.
    EXPECT_EQ((Bytes{0x00, 0x15, 0x7F, 0xFF}), Bytes(edgeBytes.begin(), edgeBytes.begin() + 4));
}

TEST(VariantBinaryForm, DecimalTextOf32768BytesOrMoreTakesTheFourByteField)
{
    // A 2-byte field with its top bit set would read as the first half of a 4-byte one.
    Zu_Variant v;
    // The value is 15 times ten to the power -32767. Written out with "0." and 32767 digits behind
    // the point it needs 32769 characters, just past the two-byte limit; the ASSERT below guards
    // that assumption.
    v.SetDecimalValue("1.5e-32766");
    Zu_XString text = static_cast<const Zu_Decimal*>(v.m_val.objVal)->ToString();
    ASSERT_GE(text.GetLength(), 32768);
    Bytes bytes = Saved(v);
    ASSERT_EQ(size_t(6 + text.GetLength()), bytes.size());
    // The byte behind the type word starts the length field, and its top bit marks the four-byte
    // form.
    EXPECT_EQ(0x80, bytes[2] & 0x80);
    Zu_Variant back;
    ASSERT_EQ(int(bytes.size()), back.Load(bytes.data(), int(bytes.size())));
    EXPECT_EQ(Text(v), Text(back));
}

// The bytes to be written come from the same buffer that Save appends to. Growing that buffer must
// not disturb the source while it is being copied.
TEST(VariantBinaryForm, BlobSavedIntoItsOwnBuffer)
{
    Zu_Buffer out;
    const unsigned char b[] = {9, 8, 7};
    out.Set(b, 3);
    Zu_Variant v;
    v.SetBinary(out);
    // Three bytes already present, four of type word and length, three of blob.
    EXPECT_EQ(3 + 4 + 3, v.Save(out));
    EXPECT_EQ((Bytes{9, 8, 7, 0x00, 0x1A, 0x00, 0x03, 9, 8, 7}), Bytes(out.GetBytes(), out.GetBytes() + out.GetLength()));
    EXPECT_EQ(3, v.m_val.blobVal.GetLength());  // the variant's bytes are untouched
}

// Save returns running offsets while Load returns the size of one record. Here the records take 6,
// 7, 8 and 4 bytes, so Save ends at 25, and adding up the Load results must arrive at the same
// place.
TEST(VariantBinaryForm, StreamOfRecordsReadsInOrder)
{
    Zu_Variant values[4];
    values[0].Set(int32_t(1));
    values[1] = Zu_Variant("two", -1);
    values[2].SetDecimalValue("3.25");
    values[3].SetBoolean(0);
    Zu_Buffer out;
    int end = 0;
    for (const Zu_Variant& value : values)
        end = value.Save(out);
    ASSERT_EQ(out.GetLength(), end);
    Bytes exact(out.GetBytes(), out.GetBytes() + out.GetLength());
    const char* texts[] = {"1", "two", "3.25", "false"};
    int offset = 0;
    for (const char* expected : texts) {
        Zu_Variant v;
        int used = v.Load(exact.data() + offset, int(exact.size()) - offset);
        // ASSERT stops the loop on a refusal, since adding -1 would move the offset backwards and
        // every later record would be misread.
        ASSERT_GT(used, 0) << expected;
        EXPECT_EQ(expected, Text(v));
        offset += used;
    }
    EXPECT_EQ(int(exact.size()), offset);
}

}  // namespace
