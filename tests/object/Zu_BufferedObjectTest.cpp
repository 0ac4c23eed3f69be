// Tests of the script class "Buffer": each method's bytes, result and status from a table,
// positions and sizes beyond the bytes, buffers given to themselves, the properties, the
// constructor and the class object of the registry.
#include "object/Zu_BufferedObject.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/Zu_Status.h"
#include "object/Zu_LibInit.h"
#include "object/Zu_ObjectPtr.h"
#include "value/Zu_Variant.h"

namespace {

// Writes each byte as two uppercase hex digits with one space between them, so bytes 1 and 0x2C
// give "01 2C" and an empty buffer gives "". FromHex reads the same form, which lets the tables
// state buffers as text.
std::string Hex(const Zu_Buffer& b)
{
    std::string text;
    // Just fits the space, two digits and the terminator.
    char byte[4];
    for (int i = 0; i < b.GetLength(); ++i) {
        std::snprintf(byte, sizeof byte, i ? " %02X" : "%02X", b.GetBytes()[i]);
        text += byte;
    }
    return text;
}

// Reads the form that Hex writes: two digits per byte and one separator. Text that is not hex
// makes std::stoi throw.
Zu_Buffer FromHex(const std::string& hex)
{
    std::vector<unsigned char> bytes;
    // Steps over two digits and a space: "01 02" has size 5, so i takes 0 and 3 and two bytes
    // result. An empty string gives no byte.
    for (size_t i = 0; i + 1 < hex.size(); i += 3)
        bytes.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return Zu_Buffer(bytes.data(), int(bytes.size()));
}

// "TYPE text" of a result value.
std::string Describe(const Zu_Variant& v)
{
    Zu_XString text;
    v.ToString(text);
    const char* p = static_cast<const char*>(text);
    // The space and text are added only when there is text, so an empty string value reads
    // "STRING" alone. The getUTF16 row with size 1 relies on this.
    return std::string(v.GetTypeString()) + (p && *p ? std::string(" ") + p : std::string());
}

// The returned pointer is borrowed: it stays valid only while hold keeps its reference.
Zu_BufferedObject* NewBuffer(Zu_ObjectPtr& hold, const std::string& hex = "")
{
    Zu_BufferedObject* b = new Zu_BufferedObject();
    hold.Assign(b);
    b->GetBuffer() = FromHex(hex);
    return b;
}

// One row: the call, the state before it, and all that must be seen after it. Rows for failing
// calls repeat the starting bytes, which states that the buffer is unchanged.
struct MethodCase {
    const char* method;
    std::string start;  // the bytes before, in hex
    std::vector<Zu_Variant> args;
    int32_t status;
    std::string bytes;   // after
    std::string result;  // "STRING untouched" when not written
};

// GoogleTest finds this by argument-dependent lookup and uses it to name the row in its messages.
// It must stay in the namespace of MethodCase.
void PrintTo(const MethodCase& c, std::ostream* os) { *os << c.method << " on " << c.start; }

// The three instantiations below feed their rows to the single test body of this fixture.
class BufferMethods : public ::testing::TestWithParam<MethodCase> {};

TEST_P(BufferMethods, ChangeTheBytesAndGiveTheResult)
{
    const MethodCase& c = GetParam();
    Zu_ObjectPtr hold;
    Zu_BufferedObject* b = NewBuffer(hold, c.start);
    // A marker value: a call that fails must leave it, and a method that gives a result must
    // replace it.
    Zu_Variant result(Zu_XString("untouched"));
    std::vector<Zu_Variant> args = c.args;
    // No arguments are passed as a null pointer with count 0, since data() of an empty vector may
    // be null or not.
    EXPECT_EQ(c.status, b->CallMethod(Zu_XString(c.method), args.empty() ? nullptr : args.data(),
                                      int(args.size()), result));
    EXPECT_EQ(c.bytes, Hex(b->GetBuffer()));
    EXPECT_EQ(c.result, Describe(result));
}

// Must equal what Describe gives for the marker set in the test body above; the two change
// together.
const std::string kUntouched = "STRING untouched";
Zu_Variant S(const char* text) { return Zu_Variant(Zu_XString(text)); }
Zu_Variant I(int32_t n) { return Zu_Variant(n); }
Zu_Variant D(double d)
{
    Zu_Variant v;
    v.AssignDouble(d);
    return v;
}

// The result is the new total length, not the number of bytes added: an integer after AA gives 5.
// Numbers are stored lowest byte first, so 258 (0x0102) becomes 02 01 00 00, and appendByte keeps
// the low eight bits, so 300 (0x12C) becomes 2C. The text C3 A9 is one character, U+00E9: one byte
// in code page 1252, two in UTF-16 or UTF-8. A code page may be given by number or name. A missing
// argument and one of the wrong type have different statuses.
INSTANTIATE_TEST_SUITE_P(
    Appending, BufferMethods,
    ::testing::Values(
        MethodCase{"appendInteger", "", {I(258)}, 0, "02 01 00 00", "INT32 4"},
        MethodCase{"appendInteger", "AA", {I(-2)}, 0, "AA FE FF FF FF", "INT32 5"},
        MethodCase{"appendByte", "", {I(300)}, 0, "2C", "INT32 1"},
        MethodCase{"appendReal", "", {D(1.0)}, 0, "00 00 00 00 00 00 F0 3F", "INT32 8"},
        MethodCase{"appendText", "", {S("hi")}, 0, "68 69", "INT32 2"},
        MethodCase{"appendText", "", {S("\xC3\xA9"), I(1200)}, 0, "E9 00", "INT32 2"},
        MethodCase{"appendText", "", {S("\xC3\xA9"), S("utf-8")}, 0, "C3 A9", "INT32 2"},
        MethodCase{"appendText", "FF FE", {S("\xC3\xA9")}, 0, "FF FE E9 00", "INT32 4"},  // by the mark
        MethodCase{"appendText", "", {S("\xC3\xA9"), I(1252)}, 0, "E9", "INT32 1"},
        MethodCase{"appendUTF16", "", {S("A")}, 0, "41 00", "INT32 2"},
        MethodCase{"appendUTF8", "", {S("\xC3\xA9")}, 0, "C3 A9", "INT32 2"},
        MethodCase{"appendText", "01", {}, ZU_E_ARGREQUIRED, "01", kUntouched},
        MethodCase{"appendBuffer", "01", {I(1)}, ZU_E_TYPEMISMATCH, "01", kUntouched},
        MethodCase{"insertBuffer", "01", {I(0)}, ZU_E_ARGREQUIRED, "01", kUntouched}));

// delete takes a position and an optional count: 1 and 2 remove 02 03 from the five bytes. With
// the count absent, negative or too large, everything from the position goes, while a position
// past the end removes nothing and still succeeds. setBOM replaces a mark already there instead of
// adding a second. For an unknown code page it reports false as its result, with status 0 and the
// bytes untouched.
INSTANTIATE_TEST_SUITE_P(
    Editing, BufferMethods,
    ::testing::Values(
        MethodCase{"delete", "01 02 03 04 05", {I(2)}, 0, "01 02", "INT32 2"},
        MethodCase{"delete", "01 02 03 04 05", {I(1), I(10)}, 0, "01", "INT32 1"},
        MethodCase{"delete", "01 02 03 04 05", {I(1), I(-1)}, 0, "01", "INT32 1"},
        MethodCase{"delete", "01 02 03 04 05", {I(1), I(2)}, 0, "01 04 05", "INT32 3"},
        MethodCase{"delete", "01 02", {I(7)}, 0, "01 02", "INT32 2"},
        MethodCase{"isEmpty", "00", {}, 0, "00", "BOOLEAN false"},
        MethodCase{"isEmpty", "", {}, 0, "", "BOOLEAN true"},
        MethodCase{"clear", "01 02", {}, 0, "", "EMPTY undefined"},
        MethodCase{"getBOM", "EF BB BF 41", {}, ZU_E_ARGREQUIRED, "EF BB BF 41", kUntouched},
        MethodCase{"getBOM", "EF BB BF 41", {I(0)}, 0, "EF BB BF 41", "INT32 65001"},
        MethodCase{"setBOM", "41", {S("nosuchcp")}, 0, "41", "BOOLEAN false"},
        MethodCase{"setBOM", "41", {I(1200)}, 0, "FF FE 41", "BOOLEAN true"},
        MethodCase{"setBOM", "FF FE 41", {S("utf-8")}, 0, "EF BB BF 41", "BOOLEAN true"}));

// getByte past the end succeeds with 0, but getInteger fails unless four bytes remain: position 1
// of 4 leaves three. Text reads skip the mark without moving the end: position 1 with size 3 ends
// before byte 4, so only 41 is left after EF BB BF. A mark of another encoding makes getUTF8 and
// getUTF16 fail, whereas getText follows it. A size of -1 reads to the end; a negative position
// fails.
INSTANTIATE_TEST_SUITE_P(
    Reading, BufferMethods,
    ::testing::Values(
        MethodCase{"getByte", "01 02", {I(1)}, 0, "01 02", "INT32 2"},
        MethodCase{"getByte", "01 02", {I(5)}, 0, "01 02", "INT32 0"},
        MethodCase{"getInteger", "02 01 00 00", {I(0)}, 0, "02 01 00 00", "INT32 258"},
        MethodCase{"getInteger", "02 01 00 00", {I(1)}, ZU_E_FAIL, "02 01 00 00", kUntouched},
        MethodCase{"getInteger", "", {I(0)}, ZU_E_FAIL, "", kUntouched},
        MethodCase{"getInteger", "02 01 00 00", {I(-1)}, ZU_E_FAIL, "02 01 00 00", kUntouched},
        MethodCase{"getReal", "00 00 00 00 00 00 F0 3F", {I(0)}, 0, "00 00 00 00 00 00 F0 3F", "DOUBLE 1"},
        MethodCase{"getReal", "", {I(0)}, ZU_E_FAIL, "", kUntouched},
        MethodCase{"getUTF8", "EF BB BF 41 42", {I(0)}, 0, "EF BB BF 41 42", "STRING AB"},
        MethodCase{"getUTF8", "EF BB BF 41 42", {I(3)}, 0, "EF BB BF 41 42", "STRING AB"},
        MethodCase{"getUTF8", "EF BB BF 41 42", {I(1), I(3)}, 0, "EF BB BF 41 42", "STRING A"},
        MethodCase{"getUTF16", "EF BB BF 41 42", {I(0)}, ZU_E_FAIL, "EF BB BF 41 42", kUntouched},
        MethodCase{"getUTF16", "FF FE 41 00 42 00", {I(0)}, 0, "FF FE 41 00 42 00", "STRING AB"},
        MethodCase{"getUTF16", "FF FE 41 00", {I(0), I(1)}, 0, "FF FE 41 00", "STRING"},
        MethodCase{"getUTF8", "FF FE 41 00", {I(0)}, ZU_E_FAIL, "FF FE 41 00", kUntouched},
        MethodCase{"getUTF8", "41 42", {I(3)}, ZU_E_FAIL, "41 42", kUntouched},
        MethodCase{"getText", "FF FE 41 00", {I(0)}, 0, "FF FE 41 00", "STRING A"},
        MethodCase{"getText", "41 42 43", {I(0), I(2), I(65001)}, 0, "41 42 43", "STRING AB"},
        MethodCase{"getText", "41 E9", {I(1), I(-1), S("windows-1252")}, 0, "41 E9", "STRING \xC3\xA9"},
        MethodCase{"getText", "41 42", {I(-1)}, ZU_E_FAIL, "41 42", kUntouched}));

TEST(Buffer, SubBuffersAndBuffersGivenToThemselves)
{
    Zu_ObjectPtr hold;
    Zu_BufferedObject* b = NewBuffer(hold, "01 02 03 04");
    Zu_Variant result;
    Zu_Variant args[3] = {I(1), I(2), I(0)};
    // Only the first two arguments count here; the third is filled for the insertBuffer call
    // below.
    ASSERT_EQ(0, b->CallMethod(Zu_XString("getSubBuffer"), args, 2, result));
    // sub is borrowed from result, which holds the sole reference, so it must not be used once the
    // next call overwrites result.
    Zu_BufferedObject* sub = Zu_BufferedObject::FromValue(result);
    ASSERT_NE(nullptr, sub);
    EXPECT_EQ("02 03", Hex(sub->GetBuffer()));
    EXPECT_EQ(1, sub->GetRefCount());  // the result's reference
    EXPECT_EQ(nullptr, sub->GetClassObjectBase());
    EXPECT_STREQ("Zu_BufferedObject", sub->GetTypeName());
    Zu_XString text;
    sub->ConvToString(text);
    EXPECT_STREQ("[object Zu_BufferedObject]", text);
    // A size beyond what follows the position is cut to it.
    args[0] = I(3);
    args[1] = I(4);
    ASSERT_EQ(0, b->CallMethod(Zu_XString("getSubBuffer"), args, 2, result));
    EXPECT_EQ("04", Hex(Zu_BufferedObject::FromValue(result)->GetBuffer()));
    // With four bytes in the buffer, position 5 is an error, unlike a size that is too large.
    args[0] = I(5);
    EXPECT_EQ(ZU_E_FAIL, b->CallMethod(Zu_XString("getSubBuffer"), args, 1, result));

    // Appending and inserting a buffer into itself.
    Zu_Variant self(b);
    // Source and destination are one buffer that grows during the call; exactly the four bytes
    // present before it must be added.
    ASSERT_EQ(0, b->CallMethod(Zu_XString("appendBuffer"), &self, 1, result));
    EXPECT_EQ("01 02 03 04 01 02 03 04", Hex(b->GetBuffer()));
    // Position 1, source, count 2: the first two bytes, 01 02, go in after the first 01. They must
    // be those from before the insertion, although the same buffer is being shifted.
    args[0] = I(1);
    args[1] = self;
    args[2] = I(2);
    ASSERT_EQ(0, b->CallMethod(Zu_XString("insertBuffer"), args, 3, result));
    EXPECT_EQ("01 01 02 02 03 04 01 02 03 04", Hex(b->GetBuffer()));
    EXPECT_EQ(10, result.ToInt32());
    // appendBuffer takes at most the other's length; a negative count takes all of it.
    Zu_ObjectPtr holdOther;
    Zu_Variant other(NewBuffer(holdOther, "AA BB"));
    Zu_Variant two[2] = {other, I(9)};
    ASSERT_EQ(0, b->CallMethod(Zu_XString("appendBuffer"), two, 2, result));
    // Nine bytes are asked for but the source has two, so 10 grows to 12.
    EXPECT_EQ(12, result.ToInt32());
    two[1] = I(1);
    ASSERT_EQ(0, b->CallMethod(Zu_XString("appendBuffer"), two, 2, result));
    EXPECT_EQ("01 01 02 02 03 04 01 02 03 04 AA BB AA", Hex(b->GetBuffer()));
}

TEST(Buffer, PropertiesAndConstructor)
{
    Zu_ObjectPtr hold;
    Zu_BufferedObject* b = NewBuffer(hold);
    // Text set as data becomes its bytes alone, with no terminator: three characters give length
    // 3.
    EXPECT_EQ(0, b->SetProperty(Zu_XString("data"), S("abc")));
    EXPECT_EQ("61 62 63", Hex(b->GetBuffer()));
    Zu_Variant data;
    ASSERT_EQ(0, b->GetProperty(Zu_XString("data"), data));
    ASSERT_EQ(ZU_VT_BLOB, data.GetType());
    EXPECT_EQ(b->GetBuffer().GetBytes(), data.m_val.blobVal.GetBytes());  // the same block
    Zu_Variant length;
    ASSERT_EQ(0, b->GetProperty(Zu_XString("length"), length));
    EXPECT_EQ(3, length.ToInt32());
    // Goes through the property's own row rather than its name, and the read-only status must come
    // back from there too.
    EXPECT_EQ(ZU_E_READONLY, b->InvokeSetProperty(&b->FindObjPropInfo("length")->info, I(1)));

    struct CtorCase {
        std::vector<Zu_Variant> args;
        std::string bytes;
    };
    Zu_ObjectPtr holdSource;
    Zu_BufferedObject* source = NewBuffer(holdSource, "0A 0B");
    // An unknown code page name falls back to the same result as no name. With "utf-16" the bytes
    // come without a mark. A blob or another buffer gives its bytes, and a number gives its
    // decimal text: 25 becomes the characters 32 35.
    const CtorCase cases[] = {
        {{}, ""},
        {{S("\xC3\xA9")}, "E9"},  // the locale code page (1252 until the host sets one)
        {{S("\xC3\xA9"), S("utf-16")}, "E9 00"},
        {{S("\xC3\xA9"), S("nosuchcp")}, "E9"},
        {{data}, "61 62 63"},
        {{Zu_Variant(source)}, "0A 0B"},
        {{I(25)}, "32 35"},
    };
    // Borrowed: the registry adds no reference for the caller, so the test must not release it.
    Zu_ClassObjectBase* classObject = CreateInnerClass(0);
    ASSERT_NE(nullptr, classObject);
    for (const CtorCase& c : cases) {
        // A new instance starts with no references; made takes the first and frees the instance at
        // the end of each round.
        Zu_ObjectPtr made(classObject->CreateInstanceObject());
        ASSERT_FALSE(made.IsNull());
        std::vector<Zu_Variant> args = c.args;
        // The value 7 must survive, as the constructor call writes no result.
        Zu_Variant ignored(7);
        EXPECT_EQ(0, made->CallMethod(Zu_XString("constructor"), args.empty() ? nullptr : args.data(),
                                      int(args.size()), ignored));
        EXPECT_EQ(7, ignored.ToInt32());
        EXPECT_EQ(c.bytes, Hex(static_cast<Zu_BufferedObject*>(made.GetPtr())->GetBuffer()));
    }
}

TEST(Buffer, ClassObjectOfTheRegistry)
{
    Zu_ClassObjectBase* classObject = CreateInnerClass(0);
    ASSERT_NE(nullptr, classObject);
    EXPECT_STREQ("Zu_BufferedObjectClassObject", classObject->GetTypeName());
    EXPECT_EQ(1, classObject->IsInstanceOf("ClassObjectBase"));
    EXPECT_EQ(1, classObject->GetValue2());
    Zu_Variant name;
    EXPECT_EQ(1, classObject->ConvToValue(name));
    // The value is the name of the class of the instances, not the class object's own type name
    // checked above.
    EXPECT_EQ("STRING Zu_BufferedObject", Describe(name));
    // The instance's hold is measured against this starting count.
    const int32_t count = classObject->GetRefCount();
    Zu_Object* instance = classObject->CreateInstanceObject();
    ASSERT_NE(nullptr, instance);
    EXPECT_EQ(0, instance->GetRefCount());
    Zu_ObjectPtr hold(instance);
    EXPECT_EQ(classObject, instance->GetClassObjectBase());
    EXPECT_EQ(count + 1, classObject->GetRefCount());
    EXPECT_EQ(1, instance->IsInstanceOf(Zu_BufferedObject::_TypeCode()));
    // These are exact sizes of the method and property maps, so adding or removing a row there
    // means changing the number here.
    EXPECT_EQ(21, classObject->GetInstanceObjMethodMap().GetCount());
    EXPECT_EQ(2, classObject->GetInstanceObjPropertyMap().GetCount());
}

}  // namespace
