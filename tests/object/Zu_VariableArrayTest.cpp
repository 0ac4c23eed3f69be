// Tests of the named-variable array: the exact bytes of its binary form, reading them back,
// cut and corrupt forms, and the handle.
#include "object/Zu_VariableArray.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "value/Zu_Variant.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Of(const Zu_Buffer& buffer)
{
    return Bytes(buffer.GetBytes(), buffer.GetBytes() + buffer.GetLength());
}

std::string Str(const Zu_XString& s)
{
    return std::string(static_cast<const char*>(s), size_t(s.GetLength()));
}

// "name=text" per item in position order, each value by its text.
std::string Items(const Zu_VariableArrayBase& array)
{
    std::string text;
    for (int32_t i = 0; i < array.GetCount(); ++i) {
        const Zu_Variable* item = array.GetAt(i);
        text += (i ? " " : "") + Str(item->m_name) + "=" + Str(item->m_value.GetString());
    }
    return text;
}

struct FormCase {
    const char* name;
    void (*fill)(Zu_VariableArrayBase& array);
    int header;
    int type;
    Bytes bytes;
    const char* loaded;  // the items read back
};

void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }

void Add(Zu_VariableArrayBase& array, const char* name, const Zu_Variant& value)
{
    array.AddItem(name)->m_value = value;
}

class VariableArrayForm : public ::testing::TestWithParam<FormCase> {};

TEST_P(VariableArrayForm, WritesTheBytesAndReadsThemBack)
{
    const FormCase& c = GetParam();
    Zu_VariableArrayBase array;
    c.fill(array);
    Zu_Buffer out;
    EXPECT_EQ(int(c.bytes.size()), array.Save(out, c.header, c.type));
    EXPECT_EQ(c.bytes, Of(out));

    Zu_VariableArrayBase loaded;
    Add(loaded, "stale", Zu_Variant(1));  // Load empties first
    EXPECT_EQ(int(c.bytes.size()), loaded.Load(c.bytes.data(), int(c.bytes.size()), c.header));
    EXPECT_EQ(c.loaded, Items(loaded));
}

INSTANTIATE_TEST_SUITE_P(
    Forms, VariableArrayForm,
    ::testing::Values(
        FormCase{"EmptyBody", [](Zu_VariableArrayBase&) {}, 0, 7, {0x00, 0x00}, ""},
        FormCase{"EmptyWithHeader", [](Zu_VariableArrayBase&) {}, 1, 7,
                 {0xFE, 0x10, 0x00, 0x07, 0x00, 0x02, 0x00, 0x00}, ""},
        FormCase{"OneInt", [](Zu_VariableArrayBase& a) { Add(a, "a", Zu_Variant(5)); }, 0, 0,
                 {0x00, 0x01, 0x00, 0x01, 0x61, 0x00, 0x03, 0x00, 0x00, 0x00, 0x05}, "a=5"},
        FormCase{"OneIntWithHeader", [](Zu_VariableArrayBase& a) { Add(a, "a", Zu_Variant(5)); }, 1,
                 0x10007,  // the type's low 16 bits
                 {0xFE, 0x10, 0x00, 0x07, 0x00, 0x0B, 0x00, 0x01, 0x00, 0x01, 0x61, 0x00, 0x03, 0x00,
                  0x00, 0x00, 0x05},
                 "a=5"},
        // An empty name: a zero name length without a value, not read back.
        FormCase{"EmptyName",
                 [](Zu_VariableArrayBase& a) {
                     Add(a, "", Zu_Variant(5));
                     Add(a, "b", Zu_Variant(Zu_XString("x")));
                 },
                 0, 0, {0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x62, 0x00, 0x15, 0x00, 0x01, 0x78}, "b=x"},
        FormCase{"PositionOrder",
                 [](Zu_VariableArrayBase& a) {
                     Add(a, "z", Zu_Variant());
                     Add(a, "y", Zu_Variant(-1));
                 },
                 0, 0,
                 {0x00, 0x02, 0x00, 0x01, 0x7A, 0x00, 0x00, 0x00, 0x01, 0x79, 0x00, 0x03, 0xFF, 0xFF,
                  0xFF, 0xFF},
                 "z=undefined y=-1"}));

// A body of 0x8000 bytes takes the four-byte length with bit 31 set.
TEST(VariableArray, LongBodyTakesTheFourByteLength)
{
    Zu_VariableArrayBase array;
    // count 2 + name length 2 + "s" 1 + value type 2 + length 2 + text: 0x8000 bytes in all.
    const std::string text(0x8000 - 9, 'q');
    Add(array, "s", Zu_Variant(Zu_XString(text.c_str())));
    Zu_Buffer out;
    ASSERT_EQ(8 + 0x8000, array.Save(out, 1, 0));
    Bytes head(out.GetBytes(), out.GetBytes() + 8);
    EXPECT_EQ((Bytes{0xFE, 0x10, 0x00, 0x00, 0x80, 0x00, 0x80, 0x00}), head);

    Zu_VariableArrayBase loaded;
    EXPECT_EQ(8 + 0x8000, loaded.Load(out.GetBytes(), out.GetLength(), 1));
    ASSERT_NE(nullptr, loaded.FindValue("s"));
    EXPECT_EQ(text, Str(loaded.FindValue("s")->m_value.GetString()));
}

TEST(VariableArray, SaveAppendsAndRefusesWhatTheFormCannotCarry)
{
    Zu_VariableArrayBase array;
    Add(array, "a", Zu_Variant(5));
    Zu_Buffer out;
    EXPECT_EQ(11, array.Save(out, 0, 0));
    EXPECT_EQ(22, array.Save(out, 0, 0));  // two whole forms, one after the other
    Bytes bytes = Of(out);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 11), Bytes(bytes.begin() + 11, bytes.end()));

    // A name beyond 32767 bytes has no length field: refused, out unchanged.
    const std::string longName(0x8000, 'n');
    Add(array, longName.c_str(), Zu_Variant(1));
    EXPECT_EQ(-1, array.Save(out, 1, 0));
    EXPECT_EQ(22, out.GetLength());
}

struct LoadCase {
    const char* name;
    Bytes bytes;
    int header;
    int result;
    const char* loaded;
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class VariableArrayLoad : public ::testing::TestWithParam<LoadCase> {};

TEST_P(VariableArrayLoad, ReadsWithinTheData)
{
    const LoadCase& c = GetParam();
    // An exact-size copy, so that a read beyond the data is caught by the address checker.
    Bytes data = c.bytes;
    Zu_VariableArrayBase array;
    Add(array, "stale", Zu_Variant(1));
    EXPECT_EQ(c.result, array.Load(data.empty() ? nullptr : data.data(), int(data.size()), c.header));
    EXPECT_EQ(c.loaded, Items(array));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VariableArrayLoad,
    ::testing::Values(
        LoadCase{"NoData", {}, 0, 0, ""},
        LoadCase{"WrongMagic", {0xFE, 0x11, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00}, 1, 0, ""},
        LoadCase{"ShortHeader", {0xFE, 0x10, 0x00, 0x00, 0x00}, 1, 0, ""},
        LoadCase{"CutFourByteLength", {0xFE, 0x10, 0x00, 0x00, 0x80, 0x00, 0x00}, 1, 0, ""},
        LoadCase{"LengthBeyondData", {0xFE, 0x10, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00}, 1, 0, ""},
        LoadCase{"HugeLengthBeyondData", {0xFE, 0x10, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}, 1,
                 0, ""},
        LoadCase{"FourByteLength", {0xFE, 0x10, 0x00, 0x00, 0x80, 0x00, 0x00, 0x02, 0x00, 0x00}, 1, 10, ""},
        LoadCase{"CutCount", {0x00}, 0, -1, ""},
        LoadCase{"CutNameLength", {0x00, 0x01, 0x00}, 0, -1, ""},
        LoadCase{"CutName", {0x00, 0x01, 0x00, 0x03, 0x61, 0x62}, 0, -1, ""},
        LoadCase{"CutValue", {0x00, 0x01, 0x00, 0x01, 0x61, 0x00, 0x03, 0x00}, 0, -1, ""},
        LoadCase{"ItemsBeforeAFailureStay",
                 {0x00, 0x02, 0x00, 0x01, 0x61, 0x00, 0x00, 0x00, 0x01, 0x62, 0x00, 0x27}, 0, -1, "a=undefined"},
        LoadCase{"DuplicateKeepsTheFirst",
                 {0x00, 0x02, 0x00, 0x01, 0x61, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x61,
                  0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0xAA},
                 0, 20, "a=1"},
        // The body ends where the header says: a record beyond it is cut, not read from what
        // follows.
        LoadCase{"BodyBoundedByItsHeader",
                 {0xFE, 0x10, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01, 0x00, 0x01, 0x61, 0x00, 0x00}, 1, -1,
                 ""},
        LoadCase{"TrailingBytesAfterTheBody",
                 {0xFE, 0x10, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x12, 0x34}, 1, 8, ""},
        // A name that starts with a zero byte is an empty name: read, not added.
        LoadCase{"ZeroLedName",
                 {0x00, 0x01, 0x00, 0x02, 0x00, 0x61, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01}, 0, 12, ""}));

// ---- the object and the handle ----

class Destroyed : public Zu_Object {
public:
    explicit Destroyed(int* destroyed) : m_destroyed(destroyed) {}
    void OnDestroy() override { ++*m_destroyed; }

private:
    int* m_destroyed;
};

TEST(VariableArray, HandleMakesItsObjectOnFirstNeed)
{
    Zu_VariableArray vars;
    EXPECT_EQ(nullptr, vars.Lookup("a"));
    EXPECT_EQ(nullptr, vars.GetValueAt(0));
    EXPECT_EQ(&Zu_Variable::_ZuNullVariable, &vars.GetMemberValueAt(0));
    EXPECT_EQ(0, vars.GetCount());
    vars.OnDestroy();  // nothing without an object

    EXPECT_EQ(0, vars.SetValue("a", Zu_Variant(1)));
    EXPECT_EQ(1, vars.SetValue("b", Zu_Variant(2)));
    EXPECT_EQ(0, vars.SetValue("a", Zu_Variant(3)));
    Zu_VariableArrayObject* object = vars.GetObject();
    ASSERT_NE(nullptr, object);
    EXPECT_EQ(1, object->GetRefCount());
    EXPECT_STREQ("VariableArray", object->GetTypeName());
    EXPECT_EQ(1, object->IsInstanceOf("ArrayBase"));
    EXPECT_EQ(2, object->GetItemCount());
    EXPECT_EQ("a=3 b=2", Items(object->GetBody()));
    EXPECT_EQ(nullptr, vars.GetValueAt(2));
    EXPECT_EQ(nullptr, vars.GetValueAt(-1));
    EXPECT_EQ("b", Str(vars.GetMemberValueAt(1).m_name));

    // SetValue writes through: the stored attribute byte stays.
    vars.Lookup("a")->m_value.SetAttribute(0x04);
    vars.SetValue("a", Zu_Variant(Zu_XString("t")));
    EXPECT_EQ(0x04, vars.Lookup("a")->m_value.GetAttribute());
    EXPECT_EQ(ZU_VT_STRING, vars.Lookup("a")->m_value.GetType());

    // Copies share the object; the destroy hook empties it for all.
    Zu_VariableArray copy = vars;
    EXPECT_EQ(object, copy.GetObject());
    EXPECT_EQ(2, object->GetRefCount());
    vars.OnDestroy();
    EXPECT_EQ(0, copy.GetCount());

    // FromObject copies another array's items; from itself or null it is left empty.
    Zu_VariableArray other;
    other.SetValue("x", Zu_Variant(9));
    object->FromObject(other.GetObject());
    EXPECT_EQ("x=9", Items(object->GetBody()));
    object->FromObject(object);
    EXPECT_EQ(0, object->GetItemCount());
}

TEST(VariableArray, StoringTheHeldObjectAgainKeepsIt)
{
    int destroyed = 0;
    Zu_Object* child = new Destroyed(&destroyed);
    Zu_ObjectPtr hold(child);
    Zu_VariableArray vars;
    Zu_Variant value(child);
    vars.SetValue("c", value);
    vars.Lookup("c")->m_value.SetOwnedChild(1);
    EXPECT_EQ(3, child->GetRefCount());
    value.Reset();
    hold.Release();  // the array holds the only reference

    Zu_Variant again;
    again.SetReference(&vars.Lookup("c")->m_value);  // the stored value itself
    vars.SetValue("c", again);
    EXPECT_EQ(1, child->GetRefCount());
    Zu_Variant same(child);
    vars.SetValue("c", same);
    EXPECT_EQ(0, destroyed);
    EXPECT_EQ(2, child->GetRefCount());
    EXPECT_EQ(1, vars.Lookup("c")->m_value.GetOwnedChild());
}

}  // namespace
