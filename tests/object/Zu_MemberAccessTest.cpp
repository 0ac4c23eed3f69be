// Zu_MemberAccessTest: members reached by name through the member maps: lookup, typed and
// value-form properties and methods, refusals, access by relation, "@" references up the
// parents, and the call stacks of typed signatures.
#include "object/Zu_Invoke.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "foundation/Zu_Status.h"
#include "foundation/Zu_XString.h"
#include "object/Zu_ClassObject.h"
#include "object/Zu_ObjectMap.h"
#include "value/Zu_Variant.h"

namespace {

// Renders a value as text through ZuVarToString so that results of any type can be compared with a
// literal; the std::string is a copy and does not depend on the local Zu_XString.
std::string TextOf(const Zu_Variant& v)
{
    Zu_XString text;
    ZuVarToString(v, text);
    return std::string(static_cast<const char*>(text));
}

// A native class with typed and value-form members, a parent link, named variables and a class
// object.
class Widget : public Zu_Object {
    ZU_DECLARE_OBJECT_MAP()
public:
    // The class object is the one counted link a Widget holds itself; going through the setter
    // with null releases it. The raw parent and target pointers need no release.
    ~Widget() override { SetClassObjectBase(nullptr); }

    // Typed properties.
    int32_t get_width() const { return m_width; }
    void set_width(int32_t v) { m_width = v; }
    // The pointer leads into m_label, so it is good only until the next set_label or the end of
    // the widget.
    const char* get_label() const { return m_label.c_str(); }
    // A null text is stored as "(null)", which keeps it apart from an empty text: the "label" case
    // with input "" must read back as "".
    void set_label(const char* v) { m_label = v ? v : "(null)"; }
    Zu_XString get_title() const { return m_title; }
    int32_t set_title(const Zu_XString& v)
    {
        m_title = v;
        return 99;  // a typed setter's own result is not reported
    }
    double get_ratio() const { return m_ratio; }
    void set_ratio(double v) { m_ratio = v; }
    bool get_flag() const { return m_flag; }
    void set_flag(bool v) { m_flag = v; }
    // Handing out a reference lets GetProperty share the buffer's storage; the buffer test
    // compares data pointers, so returning a separately allocated copy would fail it.
    const Zu_Buffer& get_data() const { return m_data; }
    void set_data(const Zu_Buffer& v) { m_data = v; }
    Zu_Object* get_target() const { return m_target; }
    // Stores the bare pointer without AddRef, so the caller keeps the object alive for as long as
    // m_target may be read.
    void set_target(Zu_Object* v) { m_target = v; }
    const Zu_Variant& get_any() const { return m_any; }
    void set_any(const Zu_Variant& v) { m_any = v; }
    // The unsigned result is the point here: a typed getter of this type is refused, with
    // ZU_E_FAIL from GetProperty and ZU_E_NOTAVAILABLE from InvokeGetProperty.
    uint32_t get_count32() const { return 7; }

    // Value-form properties.
    int32_t get_value(Zu_Variant& out) const
    {
        out.Set(m_value);
        return 0;
    }
    int32_t set_value(const Zu_Variant& v)
    {
        // Runs for the "locked" row too when the write goes through SetProperty, which then passes
        // on the 5; InvokeSetProperty refuses that row before getting here.
        m_value = ZuVarToInt32(v);
        return 5;  // passed on by SetProperty and InvokeSetProperty
    }
    int32_t get_ro(Zu_Variant& out) const
    {
        out.Set(int32_t(1));
        return 0;
    }

    // Typed methods.
    int32_t add(int32_t a, int32_t b) { return a + b; }
    // Takes one text by reference and one by pointer to show both defaults for missing arguments:
    // a becomes the empty string and b becomes null, so a call without arguments gives "(null)".
    Zu_XString concat(const Zu_XString& a, const char* b) const
    {
        Zu_XString r = a;
        r += b ? b : "(null)";
        return r;
    }
    double scale(double d, int32_t k) { return d * k; }
    // Eight doubles of two words each make 16 call words, which the call-stack tests below use as
    // the exact count for this signature.
    double sum8(double a, double b, double c, double d, double e, double f, double g, double h)
    {
        return a + b + c + d + e + f + g + h;
    }
    void note(const Zu_Variant& v) { m_any = v; }
    // Counts its runs so that the refusal test can tell a call refused up front from one whose
    // result was merely thrown away afterwards.
    bool isOk() { return ++m_calls > 0; }
    Zu_Object* self() { return this; }
    // Says "yes" only if both conversions worked: -1.0 must arrive as the bit pattern of -1, which
    // is 4294967295 unsigned, and the second argument as true.
    const char* word(uint32_t u, bool b) { return u == 4294967295u && b ? "yes" : "no"; }

    // Value-form method.
    int32_t method_echo(const Zu_Variant* args, int count, Zu_Variant& result)
    {
        result.Set(int32_t(count));
        // Status 3 marks a call without usable arguments. CallMethod with null args and count 2
        // fails on the args test, and the caller must see exactly this 3.
        return count > 0 && args ? 0 : 3;
    }

    // Tree, variables and class object.
    Zu_Object* GetParentObject() const override { return m_parent; }
    // The parent is not counted, so two widgets may be each other's parent, as the cycle tests
    // need, without keeping one another alive. The parent must outlive every use of the link.
    void SetParentObject(const Zu_Object* parent) override { m_parent = const_cast<Zu_Object*>(parent); }
    int32_t GetVariable(const Zu_XString& name, Zu_Variant& out, int) const override
    {
        // Counts each question put to this object, found or not; ParentCycleEndsTheWalk adds these
        // up to bound the length of a walk. The counter is mutable because the method is const.
        ++m_lookups;
        auto it = m_vars.find(static_cast<const char*>(name));
        if (it == m_vars.end())
            return ZU_E_NOVARIABLE;
        out = it->second;
        return 0;
    }
    int32_t AddVariable(const Zu_XString& name, const Zu_Variant& value, int) override
    {
        // Overwrites an existing variable of the same name, so adding a duplicate succeeds with 0.
        m_vars[static_cast<const char*>(name)] = value;
        return 0;
    }
    Zu_ClassObjectBase* GetClassObjectBase() const override { return m_class; }
    void SetClassObjectBase(const Zu_ClassObjectBase* classObject) override
    {
        Zu_ClassObjectBase* next = const_cast<Zu_ClassObjectBase*>(classObject);
        // The new object is referenced before the old one is released: if both are the same
        // object, releasing first could drop its last reference and delete it while it is being
        // stored.
        if (next)
            next->AddRef();
        Zu_ClassObjectBase* old = m_class;
        // The member is changed before the old object is released, so code run by that release
        // already sees the new state.
        m_class = next;
        if (old)
            old->Release();
    }

    int32_t m_width = 0;
    std::string m_label;
    Zu_XString m_title;
    double m_ratio = 0;
    bool m_flag = false;
    Zu_Buffer m_data;
    // Not owned; see set_target.
    Zu_Object* m_target = nullptr;
    Zu_Variant m_any;
    int32_t m_value = 0;
    int32_t m_calls = 0;
    Zu_Object* m_parent = nullptr;
    mutable int m_lookups = 0;
    std::map<std::string, Zu_Variant> m_vars;
    // Owned by one reference, taken and given back in SetClassObjectBase.
    Zu_ClassObjectBase* m_class = nullptr;
};

using W = Widget;

// The rows differ in what the tests need from them. An "@" text is resolved only where
// ZU_PROP_VARREF comes with kind 101: "width" and "title" have both, "note" has the flag but kind
// 100, "label" has neither. "value", "locked" and "wo" share one setter, so their different
// results come from the row alone. "dup" is also a method name. ZU_MAP_END has to stay last.
const _MAP_OBJPROP_INFO s_widgetProps[] = {
    //                 name      id   flags                       getter          setter          type  kind default
    ZU_TYPED_PROP_ROW_EX("width", 1, ZU_PROP_VARREF,             &W::get_width,  &W::set_width,  "",   101, nullptr),
    ZU_TYPED_PROP_ROW("label",    2, 0,                          &W::get_label,  &W::set_label),
    ZU_TYPED_PROP_ROW_EX("title", 3, ZU_PROP_VARREF,             &W::get_title,  &W::set_title,  "",   101, nullptr),
    ZU_TYPED_PROP_ROW_EX("note",  4, ZU_PROP_VARREF,             &W::get_title,  &W::set_title,  "",   100, nullptr),
    ZU_TYPED_PROP_ROW("ratio",    5, 0,                          &W::get_ratio,  &W::set_ratio),
    ZU_TYPED_PROP_ROW("flag",     6, 0,                          &W::get_flag,   &W::set_flag),
    ZU_TYPED_PROP_ROW("data",     7, 0,                          &W::get_data,   &W::set_data),
    ZU_TYPED_PROP_ROW("target",   8, 0,                          &W::get_target, &W::set_target),
    ZU_TYPED_PROP_ROW("any",      9, 0,                          &W::get_any,    &W::set_any),
    ZU_TYPED_PROP_ROW("count32", 10, 0,                          &W::get_count32, nullptr),
    ZU_PROP_ROW("value",         11, 0,                          &W::get_value,  &W::set_value),
    ZU_PROP_ROW("locked",        12, ZU_PROP_READONLY,           &W::get_value,  &W::set_value),
    ZU_PROP_ROW("ro",            13, 0,                          &W::get_ro,     nullptr),
    ZU_PROP_ROW("wo",            14, 0,                          nullptr,        &W::set_value),
    ZU_PROP_ROW("dup",           15, 0,                          &W::get_ro,     nullptr),
    ZU_PROP_ROW("guarded",       16, ZU_MEMBER_PROTECTED,        &W::get_ro,     nullptr),
    ZU_PROP_ROW("secret",        17, ZU_MEMBER_PRIVATE,          &W::get_ro,     nullptr),
    ZU_MAP_END};

// "dup" repeats a property name to test which table is asked first, "nohandler" has a row but no
// function, and "prot" and "priv" reuse add so that only the access flag differs from the "add"
// row.
const _MAP_OBJMETHOD_INFO s_widgetMethods[] = {
    //                   name      id   access               method        usage
    ZU_TYPED_METHOD_ROW("add",     101,                      &W::add,      "add(a, b)"),
    ZU_TYPED_METHOD_ROW("concat",  102,                      &W::concat,   "concat(a, b)"),
    ZU_TYPED_METHOD_ROW("scale",   103,                      &W::scale,    "scale(d, k)"),
    ZU_TYPED_METHOD_ROW("sum8",    104,                      &W::sum8,     "sum8(...)"),
    ZU_TYPED_METHOD_ROW("noteIt",  105,                      &W::note,     "noteIt(v)"),
    ZU_TYPED_METHOD_ROW("isOk",    106,                      &W::isOk,     "isOk()"),
    ZU_TYPED_METHOD_ROW("self",    107,                      &W::self,     "self()"),
    ZU_TYPED_METHOD_ROW("word",    108,                      &W::word,     "word(u, b)"),
    ZU_METHOD_ROW("echo",          109, 2,                   &W::method_echo, "echo(...)"),
    ZU_METHOD_ROW("nohandler",     110, 0,                   nullptr,      "nohandler()"),
    ZU_METHOD_ROW("dup",           111, 0,                   &W::method_echo, "dup()"),
    ZU_TYPED_METHOD_ROW_EX("prot", 112, ZU_MEMBER_PROTECTED, &W::add,      "prot(a, b)"),
    ZU_TYPED_METHOD_ROW_EX("priv", 113, ZU_MEMBER_PRIVATE,   &W::add,      "priv(a, b)"),
    ZU_MAP_END};

}  // namespace

// Ties both tables to Widget with Zu_Object as the base map. The unnamed namespace is closed first
// so that the definitions are made at global scope; Widget is still visible here within the same
// source file.
ZU_IMPLEMENT_PROP_MAP(Widget, Zu_Object, s_widgetProps)
ZU_IMPLEMENT_METHOD_MAP(Widget, Zu_Object, s_widgetMethods)

namespace {

Zu_XString N(const char* name) { return Zu_XString(name, -1); }

// ---- lookup by name ----

struct LookupCase {
    const char* name;
    // Expected return value: 0x11 for a property, 0x12 for a method, -1 for an unknown name.
    int result;
    bool isProperty;  // info points at the property part (else the method part) of the row
};

class MemberLookup : public ::testing::TestWithParam<LookupCase> {};

// Looks each name up without a holder and then with one. The result must be the same both times,
// and a holder must end up with a counted reference to the object that owns the member.
TEST_P(MemberLookup, FindsPropertiesBeforeMethodsBeforeChildren)
{
    const LookupCase& c = GetParam();
    Widget w;
    w.AddRef();  // held by the test: the holder's references must not delete it
    Zu_Variant held;
    // The cast gives both list elements the type Zu_Variant*; a plain nullptr beside &held would
    // leave the loop's list without a single element type.
    for (Zu_Variant* holder : {(Zu_Variant*)nullptr, &held}) {
        Zu_Object::_InvokeFuncInfo info{};
        ASSERT_EQ(c.result, w.GetObjectByName(N(c.name), holder, info, ZU_RELATION_OUTSIDE)) << c.name;
        if (c.result == ZU_MAP_KIND_PROPERTY) {
            // Pointer equality shows that info leads to the row of the map itself and not to a
            // copy of it.
            EXPECT_EQ(&w.FindObjPropInfo(c.name)->info, info.prop) << c.name;
        } else if (c.result == ZU_MAP_KIND_METHOD) {
            EXPECT_EQ(&w.FindObjMethodInfo(c.name)->info, info.method) << c.name;
        }
        if (holder && c.result > 0) {
            EXPECT_EQ(ZU_VT_OBJECT, holder->GetType());
            EXPECT_EQ(&w, holder->m_val.objVal);
            // One reference is the test's own and the other is held's, so the lookup itself leaves
            // no extra one behind.
            EXPECT_EQ(2, w.GetRefCount());
        }
    }
    held.Reset();
    // Holds for failed lookups as well, where held was not checked inside the loop. The count
    // stays at 1 because w lives on the stack and must not be deleted by a last release.
    EXPECT_EQ(1, w.GetRefCount());
}

INSTANTIATE_TEST_SUITE_P(Names, MemberLookup, ::testing::Values(
    LookupCase{"width", 0x11, true},
    LookupCase{"dup", 0x11, true},  // a property shadows the method of the same name
    LookupCase{"add", 0x12, false},
    LookupCase{"missing", -1, false},
    LookupCase{"", -1, false}));

// ---- refusals ----

struct RefusalCase {
    const char* what;
    // Runs on a new Widget for each case; out and five are captured by reference and shared by all
    // cases.
    std::function<int32_t(Widget&)> op;
    int32_t status;
};

// The name must be in Widget's table, because the result of the search is dereferenced without a
// check.
Zu_Object::_OBJECTPROPINFO* PropInfo(Widget& w, const char* name)
{
    return &w.FindObjPropInfo(name)->info;
}
// Same precondition as PropInfo: only names that have a method row may be passed.
Zu_Object::_OBJECTMETHODINFO* MethodInfo(Widget& w, const char* name)
{
    return &w.FindObjMethodInfo(name)->info;
}

// Pins the status of each way to fail, since access by name and access by info answer differently
// for the same row. Writing "ro" gives ZU_E_FAIL through SetProperty but ZU_E_READONLY through
// InvokeSetProperty, and "locked" is written by the first and refused by the second. The last rows
// show which statuses come from the member itself.
TEST(MemberAccess, EachRefusalHasItsStatus)
{
    Zu_Variant out;
    Zu_Variant five(int32_t(5));
    const RefusalCase cases[] = {
        {"GetProperty unknown", [&](W& w) { return w.GetProperty(N("nope"), out); }, ZU_E_NOMEMBER},
        {"CallMethod unknown", [&](W& w) { return w.CallMethod(N("nope"), nullptr, 0, out); }, ZU_E_NOMEMBER},
        {"SetProperty unknown with super", [&](W& w) {
             struct Super : Widget {
                 // Returning itself is a simple way to have a super object that is not null. With
                 // it the unknown name ends in ZU_E_NOMEMBER, while the plain Zu_Object in the
                 // next row gives ZU_E_NOVARIABLE.
                 Zu_Object* GetSuperObject() const override { return const_cast<Super*>(this); }
             } s;
             (void)w;
             return s.SetProperty(N("nope"), five);
         }, ZU_E_NOMEMBER},
        {"SetProperty unknown on root", [&](W&) { Zu_Object root; return root.SetProperty(N("nope"), five); }, ZU_E_NOVARIABLE},
        {"SetProperty without setter", [&](W& w) { return w.SetProperty(N("ro"), five); }, ZU_E_FAIL},
        {"GetProperty typed unsigned", [&](W& w) { return w.GetProperty(N("count32"), out); }, ZU_E_FAIL},
        {"GetProperty without getter", [&](W& w) { return w.GetProperty(N("wo"), out); }, ZU_E_WRITEONLY},
        {"InvokeGetProperty null", [&](W& w) { return w.InvokeGetProperty(nullptr, out); }, ZU_E_NOTAVAILABLE},
        {"InvokeGetProperty no getter", [&](W& w) { return w.InvokeGetProperty(PropInfo(w, "wo"), out); }, ZU_E_WRITEONLY},
        {"InvokeGetProperty unsigned", [&](W& w) { return w.InvokeGetProperty(PropInfo(w, "count32"), out); }, ZU_E_NOTAVAILABLE},
        {"InvokeSetProperty null", [&](W& w) { return w.InvokeSetProperty(nullptr, five); }, ZU_E_NOTAVAILABLE},
        {"InvokeSetProperty no setter", [&](W& w) { return w.InvokeSetProperty(PropInfo(w, "ro"), five); }, ZU_E_READONLY},
        {"InvokeSetProperty read-only", [&](W& w) { return w.InvokeSetProperty(PropInfo(w, "locked"), five); }, ZU_E_READONLY},
        {"InvokeSetProperty typed", [&](W& w) { return w.InvokeSetProperty(PropInfo(w, "width"), five); }, ZU_E_NOTAVAILABLE},
        {"InvokeMethod null", [&](W& w) { return w.InvokeMethod(nullptr, nullptr, 0, out); }, ZU_E_NOTAVAILABLE},
        {"InvokeMethod no handler", [&](W& w) { return w.InvokeMethod(MethodInfo(w, "nohandler"), nullptr, 0, out); }, ZU_E_NOTAVAILABLE},
        {"CallMethod boolean result", [&](W& w) { return w.CallMethod(N("isOk"), nullptr, 0, out); }, ZU_E_NOTAVAILABLE},
        {"CallMethod const char* result", [&](W& w) { return w.CallMethod(N("word"), nullptr, 0, out); }, 0},
        {"SetProperty read-only calls setter", [&](W& w) { return w.SetProperty(N("locked"), five); }, 5},
        {"InvokeSetProperty value form", [&](W& w) { return w.InvokeSetProperty(PropInfo(w, "value"), five); }, 5},
        {"SetProperty typed ignores setter result", [&](W& w) { return w.SetProperty(N("title"), five); }, 0},
        {"value method passes its status", [&](W& w) { return w.CallMethod(N("echo"), nullptr, 2, out); }, 3},
    };
    for (const RefusalCase& c : cases) {
        // A new widget per case keeps m_calls at 0 at the start, so the check after the call
        // concerns this operation alone.
        Widget w;
        EXPECT_EQ(c.status, c.op(w)) << c.what;
        EXPECT_EQ(0, w.m_calls) << c.what << ": a refused boolean method must not run";
    }
}

TEST(MemberAccess, RefusedReadLeavesOutputUnchanged)
{
    Widget w;
    // A recognisable old value: a refused read that reset or half filled the output would change
    // its type or the 42.
    Zu_Variant out(int32_t(42));
    EXPECT_EQ(ZU_E_FAIL, w.GetProperty(N("count32"), out));
    EXPECT_EQ(ZU_VT_INT32, out.GetType());
    EXPECT_EQ(42, out.m_val.intVal);
}

// ---- typed properties ----

struct PropCase {
    const char* name;
    Zu_Variant input;
    uint8_t readType;  // type GetProperty gives back
    const char* readText;
};

class TypedProperty : public ::testing::TestWithParam<PropCase> {};

// Writes with one type and reads back with the property's own. Writing the double -7.9 to "width"
// stores -7, cut towards zero, and reads as an INT32. The second read goes through
// InvokeGetProperty and must give the same text.
TEST_P(TypedProperty, ConvertsOnWriteAndOnRead)
{
    const PropCase& c = GetParam();
    Widget w;
    ASSERT_EQ(0, w.SetProperty(N(c.name), c.input)) << c.name;
    Zu_Variant out;
    ASSERT_EQ(0, w.GetProperty(N(c.name), out)) << c.name;
    EXPECT_EQ(c.readType, out.GetType()) << c.name;
    EXPECT_EQ(c.readText, TextOf(out)) << c.name;
    Zu_Variant again;
    EXPECT_EQ(0, w.InvokeGetProperty(PropInfo(w, c.name), again)) << c.name;
    EXPECT_EQ(c.readText, TextOf(again)) << c.name;
}

Zu_Variant Str(const char* s) { return Zu_Variant(Zu_XString(s, -1)); }
Zu_Variant Dbl(double d)
{
    Zu_Variant v;
    v.Set(d);
    return v;
}
// Uses SetBoolean because constructing from an int32_t would give an INT32, and "title" would then
// read "1" instead of "true".
Zu_Variant Bool(int b)
{
    Zu_Variant v;
    v.SetBoolean(b);
    return v;
}

// Input that does not fit is converted and not refused: an empty value becomes 0 in "width", and a
// number given to "target" becomes a null object. For "flag" the text "false" counts as false
// while the number 3 counts as true.
INSTANTIATE_TEST_SUITE_P(Types, TypedProperty, ::testing::Values(
    PropCase{"width", Str("12"), ZU_VT_INT32, "12"},
    PropCase{"width", Dbl(-7.9), ZU_VT_INT32, "-7"},
    PropCase{"width", Zu_Variant(), ZU_VT_INT32, "0"},
    PropCase{"label", Zu_Variant(int32_t(5)), ZU_VT_STRING, "5"},
    PropCase{"label", Str(""), ZU_VT_STRING, ""},        // "" rather than null for an empty text
    PropCase{"title", Dbl(2.5), ZU_VT_STRING, "2.5"},
    PropCase{"title", Bool(1), ZU_VT_STRING, "true"},
    PropCase{"ratio", Str("0.25"), ZU_VT_DOUBLE, "0.25"},
    PropCase{"flag", Str("false"), ZU_VT_BOOLEAN, "false"},
    PropCase{"flag", Zu_Variant(int32_t(3)), ZU_VT_BOOLEAN, "true"},
    PropCase{"data", Str("not a blob"), ZU_VT_BLOB, "[object Binary]"},
    PropCase{"target", Zu_Variant(int32_t(1)), ZU_VT_NULL, "null"},
    PropCase{"any", Str("kept"), ZU_VT_STRING, "kept"}));

TEST(MemberAccess, TypedObjectAndBufferProperties)
{
    Widget w;
    Zu_Object other;
    // Holds the stack object with one reference, so that the variants sharing it below cannot
    // delete it when they let go.
    other.AddRef();
    Zu_Variant holder(&other);
    ASSERT_EQ(0, w.SetProperty(N("target"), holder));
    EXPECT_EQ(&other, w.m_target);
    Zu_Variant out;
    ASSERT_EQ(0, w.GetProperty(N("target"), out));
    EXPECT_EQ(&other, out.m_val.objVal);
    out.Reset();
    holder.Reset();
    // Only the test's reference is left although w.m_target still points at other: neither the
    // write nor the read through the property kept one.
    EXPECT_EQ(1, other.GetRefCount());

    Zu_Variant blob;
    const unsigned char bytes[] = {1, 2, 3};
    blob.SetBinary(bytes, 3);
    ASSERT_EQ(0, w.SetProperty(N("data"), blob));
    EXPECT_EQ(3, w.m_data.GetLength());
    ASSERT_EQ(0, w.GetProperty(N("data"), out));
    EXPECT_EQ(w.m_data.GetDataPtr(), out.m_val.blobVal.GetDataPtr());  // shared, not copied
}

// ---- typed methods ----

TEST(MemberAccess, TypedMethodsCalledByName)
{
    Widget w;
    w.AddRef();  // "self" hands out references to w
    Zu_Variant result;

    // The text "40" is converted to a number, so 2 + 40 gives 42, and the third argument is beyond
    // the signature and has no effect.
    Zu_Variant addArgs[] = {Zu_Variant(int32_t(2)), Str("40"), Str("ignored")};
    ASSERT_EQ(0, w.CallMethod(N("add"), addArgs, 3, result));
    EXPECT_EQ(ZU_VT_INT32, result.GetType());
    EXPECT_EQ(42, result.m_val.intVal);
    ASSERT_EQ(0, w.CallMethod(N("add"), nullptr, 0, result));  // missing arguments are 0
    EXPECT_EQ(0, result.m_val.intVal);

    // Texts are converted in the caller's slots, which are STRINGs afterwards.
    Zu_Variant concatArgs[] = {Zu_Variant(int32_t(5)), Dbl(0.5)};
    ASSERT_EQ(0, w.CallMethod(N("concat"), concatArgs, 2, result));
    EXPECT_EQ("50.5", TextOf(result));
    EXPECT_EQ(ZU_VT_STRING, concatArgs[0].GetType());
    EXPECT_EQ(ZU_VT_STRING, concatArgs[1].GetType());
    // Missing texts: the empty string and a null text.
    ASSERT_EQ(0, w.CallMethod(N("concat"), nullptr, 0, result));
    EXPECT_EQ("(null)", TextOf(result));
    // The shared empty value is never converted in place.
    ASSERT_EQ(0, w.CallMethod(N("concat"), &Zu_Variant::_ZuNullVariant, 1, result));
    // "undefined" is the text of the empty value passed as the first argument; "(null)" comes from
    // the missing second one.
    EXPECT_EQ("undefined(null)", TextOf(result));
    EXPECT_EQ(ZU_VT_EMPTY, Zu_Variant::_ZuNullVariant.GetType());

    Zu_Variant scaleArgs[] = {Str("1.5"), Bool(1)};
    ASSERT_EQ(0, w.CallMethod(N("scale"), scaleArgs, 2, result));
    EXPECT_EQ(ZU_VT_DOUBLE, result.GetType());
    // The true in the second argument becomes the integer 1, so 1.5 * 1 stays 1.5.
    EXPECT_EQ(1.5, result.m_val.dblVal);

    Zu_Variant eight[8];
    // Fills 0.5 to 7.5, which add up to 28 + 4 = 32. Halves are exact in binary, so the sum can be
    // compared for equality.
    for (int i = 0; i < 8; ++i)
        eight[i].Set(double(i) + 0.5);
    ASSERT_EQ(0, w.CallMethod(N("sum8"), eight, 8, result));  // 16 words
    EXPECT_EQ(32.0, result.m_val.dblVal);

    Zu_Variant before(int32_t(77));
    result = before;
    Zu_Variant noted = Str("seen");
    ASSERT_EQ(0, w.CallMethod(N("noteIt"), &noted, 1, result));
    EXPECT_EQ("seen", TextOf(w.m_any));
    EXPECT_EQ(77, result.m_val.intVal);  // void leaves the result untouched

    ASSERT_EQ(0, w.CallMethod(N("self"), nullptr, 0, result));
    EXPECT_EQ(&w, result.m_val.objVal);
    result.Reset();

    Zu_Variant wordArgs[] = {Dbl(-1.0), Str("x")};
    ASSERT_EQ(0, w.CallMethod(N("word"), wordArgs, 2, result));
    EXPECT_EQ("yes", TextOf(result));  // -1.0 as unsigned is 4294967295; "x" is true
}

// ---- access by relation ----

class WidgetClass : public Zu_NativeClassObjectT<WidgetClass, Widget> {
    // Needs the matching implementation macro below, outside the unnamed namespace, which also
    // names the type.
    ZU_DECLARE_CLASS_OBJECT_IDENTITY()
public:
    WidgetClass() : Zu_NativeClassObjectT("Widget") {}
};

// This is the name _TypeName() returns; it is separate from "Widget", which is passed to the base
// constructor.
const char s_typeNameWidgetClass[] = "WidgetClassObject";

}  // namespace

ZU_IMPLEMENT_CLASS_OBJECT_IDENTITY(WidgetClass, s_typeNameWidgetClass)

namespace {

struct RelationCase {
    const char* name;
    // One expected result per relation; -2 means the member exists but this relation may not reach
    // it, -1 that there is no such name.
    int results[6];  // relations -1, 0, 1, 2, 3, 4
};

// Looks up members of a widget made by its class object under each relation. Relations 0 and 1
// reach neither protected nor private members, 3 reaches protected ones only, and -1, 2 and 4
// reach both. An unknown name gives -1 under every relation, so a refusal is not confused with
// absence.
TEST(MemberAccess, LookupChecksAccessByRelation)
{
    const RelationCase cases[] = {
        {"width",   {0x11, 0x11, 0x11, 0x11, 0x11, 0x11}},
        {"guarded", {0x11, -2, -2, 0x11, 0x11, 0x11}},
        {"secret",  {0x11, -2, -2, 0x11, -2, 0x11}},
        {"prot",    {0x12, -2, -2, 0x12, 0x12, 0x12}},
        {"priv",    {0x12, -2, -2, 0x12, -2, 0x12}},
        {"unknown", {-1, -1, -1, -1, -1, -1}},
    };
    WidgetClass* cls = new WidgetClass();
    cls->AddRef();
    EXPECT_STREQ("WidgetClassObject", WidgetClass::_TypeName());
    Zu_Object* made = cls->CreateInstanceObject();
    ASSERT_NE(nullptr, made);
    made->AddRef();
    // Must keep the order of the columns in RelationCase::results, as both are read with the same
    // index.
    const int relations[] = {-1, 0, 1, 2, 3, 4};
    for (const RelationCase& c : cases) {
        for (int r = 0; r < 6; ++r) {
            Zu_Object::_InvokeFuncInfo info{};
            EXPECT_EQ(c.results[r], made->GetObjectByName(N(c.name), nullptr, info,
                                                          ZU_OBJECT_RELATION(relations[r])))
                << c.name << " relation " << relations[r];
        }
    }
    made->Release();
    // Releasing the instance destroys it, and its destructor gives back its reference to the class
    // object, leaving only the one taken above.
    EXPECT_EQ(1, cls->GetRefCount());
    cls->Release();
}

// ---- "@" references ----

struct Chain {
    Widget top, mid, leaf;
    // Links leaf to mid to top by plain addresses of the members, so a Chain must stay where it
    // was built. "width" exists only at the top and "caption" on two levels, which separates
    // finding a variable at all from finding the nearest one.
    Chain()
    {
        mid.SetParentObject(&top);
        leaf.SetParentObject(&mid);
        top.m_vars["width"] = Zu_Variant(int32_t(42));
        top.m_vars["caption"] = Str("from top");
        mid.m_vars["caption"] = Str("from mid");
    }
};

// Writes "@name" texts to the leaf and reads the property back. For "@width" the leaf and mid have
// no such variable, top answers 42, and that value is stored as the width.
TEST(MemberAccess, AtReferenceTakesTheNearestVariable)
{
    struct AtCase {
        const char* prop;
        const char* text;
        const char* expected;  // text of the property afterwards
    };
    const AtCase cases[] = {
        {"width", "@width", "42"},          // found at the top
        {"title", "@caption", "from mid"},  // the nearest wins
        {"title", "@missing", "missing"},   // nobody has it: the name without "@"
        {"label", "@caption", "@caption"},  // no reference flag: unchanged
        {"note", "@caption", "@caption"},   // declared kind 100: unchanged
        {"title", "caption", "caption"},
    };
    for (const AtCase& c : cases) {
        // Built anew for each case, since the write changes the leaf.
        Chain chain;
        ASSERT_EQ(0, chain.leaf.SetProperty(N(c.prop), Str(c.text))) << c.prop << " " << c.text;
        Zu_Variant out;
        ASSERT_EQ(0, chain.leaf.GetProperty(N(c.prop), out));
        EXPECT_EQ(c.expected, TextOf(out)) << c.prop << " " << c.text;
    }
}

TEST(MemberAccess, AtReferenceThroughByRefAndOwnVariable)
{
    Chain chain;
    // Competes with the 42 at the top of the chain; the walk has to stop at the leaf with 7.
    chain.leaf.m_vars["width"] = Zu_Variant(int32_t(7));
    Zu_Variant text = Str("@width");
    Zu_Variant ref;
    // The reference must be followed to see the "@" text, but the replacement may not be written
    // back through it, which the last check confirms.
    ref.SetReference(&text);
    ASSERT_EQ(0, chain.leaf.SetProperty(N("width"), ref));
    EXPECT_EQ(7, chain.leaf.m_width);  // the object itself is asked first
    EXPECT_EQ("@width", TextOf(text));  // the caller's value stays
}

// A walk up the parents has to end even if the links form a ring, both when it starts inside the
// ring and when it enters from outside.
TEST(MemberAccess, ParentCycleEndsTheWalk)
{
    Widget a, b, c;
    a.SetParentObject(&b);  // a -> b -> a
    b.SetParentObject(&a);
    ASSERT_EQ(0, a.SetProperty(N("title"), Str("@missing")));
    EXPECT_EQ("missing", std::string(static_cast<const char*>(a.m_title)));

    c.SetParentObject(&a);  // c -> a -> b -> a ...: the start is never met again
    ASSERT_EQ(0, c.SetProperty(N("title"), Str("@missing")));
    EXPECT_EQ("missing", std::string(static_cast<const char*>(c.m_title)));
    // The counters run over both walks: 2 for a and b in the first, 1 for c in the second, and
    // then at most ZU_MAX_PARENT_DEPTH parents, the only thing that can stop a walk that does not
    // return to its start.
    EXPECT_LE(a.m_lookups + b.m_lookups + c.m_lookups, 2 + 1 + ZU_MAX_PARENT_DEPTH);
}

// Makes "Thing" children and asks its own parents for anything else.
class Maker : public Widget {
public:
    Zu_Object* CreateChildObject(const char* typeName) override
    {
        ++m_asked;
        // The new object has a reference count of 0, so the receiver must either take a reference
        // or delete it.
        if (std::strcmp(typeName, "Thing") == 0)
            return new Zu_Object();
        // Falls back to the base method, so a Maker can be asked as part of a walk and could also
        // start one of its own; m_asked shows whether parents are asked twice because of that.
        return Zu_Object::CreateChildObject(typeName);
    }
    int m_asked = 0;
};

TEST(MemberAccess, ChildCreationClimbsParentsAndEndsOnCycles)
{
    Maker top, mid;
    Widget leaf;
    mid.SetParentObject(&top);
    leaf.SetParentObject(&mid);
    // Leaf has no creation of its own, so the request climbs to mid, which answers before top is
    // asked.
    Zu_Object* thing = leaf.CreateChildObject("Thing");  // the nearest maker makes it
    ASSERT_NE(nullptr, thing);
    EXPECT_EQ(0, thing->GetRefCount());
    delete thing;
    EXPECT_EQ(nullptr, leaf.CreateChildObject("Other"));
    // Each maker is asked once per walk: mid's fallback does not ask top a second time.
    EXPECT_EQ(2, mid.m_asked);
    // Top was asked only for "Other", because mid had already made the "Thing".
    EXPECT_EQ(1, top.m_asked);

    top.SetParentObject(&mid);  // top <-> mid
    EXPECT_EQ(nullptr, leaf.CreateChildObject("Other"));
    EXPECT_EQ(nullptr, top.CreateChildObject("Other"));
    Widget a, b;
    a.SetParentObject(&b);
    b.SetParentObject(&a);
    // No Maker is in this ring, so even "Thing" cannot be made and the walk has to end with null.
    EXPECT_EQ(nullptr, a.CreateChildObject("Thing"));
}

// ---- call stacks ----

_ZU_FUNC_ARG_INFO Sig(std::initializer_list<int32_t> types, int32_t returnType = 0)
{
    // Zeroing leaves the unused type slots at 0, a type that takes no word. At most 15 types may
    // be passed, because the loop below does not check the bound.
    _ZU_FUNC_ARG_INFO s{};
    s.argCount = int32_t(types.size());
    s.returnType = returnType;
    int i = 0;
    for (int32_t t : types)
        s.argTypes[i++] = t;
    return s;
}

TEST(CallStack, SizeCountsWordsPerType)
{
    struct SizeCase {
        _ZU_FUNC_ARG_INFO sig;
        int words;
    };
    // Type 5 takes two words and the other known types one: {5, 1, 4} needs 2 + 1 + 1 = 4, and
    // fifteen doubles need 30.
    const SizeCase cases[] = {
        {Sig({5, 1, 4}), 4},
        {Sig({}), 0},
        {Sig({99, 0, 6}), 0},  // unknown types take no word
        {Sig({1, 2, 3, 4, 7, 8, 10, 20, 31, 32, 33, 34}), 12},
        {Sig({5, 5, 5, 5, 5, 5, 5, 5}), 16},
        {Sig({5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}), 30},
    };
    for (const SizeCase& c : cases)
        EXPECT_EQ(c.words, ZuGetCallStackSize(&c.sig)) << c.sig.argCount;
    EXPECT_EQ(0, ZuGetCallStackSize(nullptr));
    _ZU_FUNC_ARG_INFO bogus = Sig({1});
    bogus.argCount = 1000;  // beyond the 15 types a signature holds
    // The count is cut to the slots that exist; of these only the first holds a known type, so the
    // result is 1.
    EXPECT_EQ(1, ZuGetCallStackSize(&bogus));
}

TEST(CallStack, LaysOutWordsAndDefaults)
{
    const _ZU_FUNC_ARG_INFO sig = Sig({5, 1, 4, 3, 8, 20, 10});
    Zu_Variant args[] = {Dbl(1.0), Str("-3")};
    ZuCallWord words[ZU_CALLSTACK_MAX_WORDS];
    // Two words for the double and one for each of the six other types make 8, even though only
    // two arguments are given.
    ASSERT_EQ(8, ZuMakeCallStack(words, ZU_CALLSTACK_MAX_WORDS, &sig, args, 2));
    EXPECT_EQ(0u, words[0]);            // 1.0 = 0x3FF0000000000000, low half first
    EXPECT_EQ(0x3FF00000u, words[1]);
    EXPECT_EQ(0xFFFFFFFDu, words[2]);   // -3 as 32 bits
    // Missing arguments passed by reference get the address of a shared empty object, so the
    // callee has something valid to refer to; the pointer types further down get 0.
    EXPECT_EQ(ZuCallWord(&Zu_XString::_ZuNullString), words[3]);
    EXPECT_EQ(0u, words[4]);            // missing text
    EXPECT_EQ(ZuCallWord(&Zu_Buffer::_ZuNullBuffer), words[5]);
    EXPECT_EQ(ZuCallWord(&Zu_Variant::_ZuNullVariant), words[6]);
    EXPECT_EQ(0u, words[7]);            // missing object

    EXPECT_EQ(0, ZuMakeCallStack(words, 16, nullptr, args, 2));
    const _ZU_FUNC_ARG_INFO none = Sig({});
    // A signature without types needs no words, so the two given arguments are ignored.
    EXPECT_EQ(0, ZuMakeCallStack(words, 16, &none, args, 2));
}

// Fifteen doubles need 30 words, more than the limit, and the call must fail before it writes the
// first of them.
TEST(CallStack, TooManyWordsWritesNothing)
{
    const _ZU_FUNC_ARG_INFO sig = Sig({5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5});
    // The extra element beyond the limit also catches a write just past the permitted end.
    ZuCallWord words[ZU_CALLSTACK_MAX_WORDS + 1];
    for (ZuCallWord& w : words)
        w = 0xABCD;
    EXPECT_EQ(-1, ZuMakeCallStack(words, ZU_CALLSTACK_MAX_WORDS, &sig, nullptr, 0));
    for (ZuCallWord w : words)
        EXPECT_EQ(0xABCDu, w);
}

TEST(CallStack, MemberCallsCheckTheWordCount)
{
    Widget w;
    const _ZU_FUNC_ARG_INFO sig = ZuSignatureOf<&W::sum8>();
    EXPECT_EQ(8, sig.argCount);
    EXPECT_EQ(ZU_VALTYPE_DOUBLE, sig.returnType);
    Zu_Variant eight[8];
    for (int i = 0; i < 8; ++i)
        eight[i].Set(double(i));
    // One word longer than the limit and filled with zeros, so the calls with a wrong count still
    // point at real memory.
    ZuCallWord words[ZU_CALLSTACK_MAX_WORDS + 1] = {};
    ASSERT_EQ(16, ZuMakeCallStack(words, ZU_CALLSTACK_MAX_WORDS, &sig, eight, 8));
    double sum = -1;
    EXPECT_EQ(0, ZuCallMemberFuncReal<&W::sum8>(&w, words, 16, sum));
    EXPECT_EQ(28.0, sum);
    // The count must match the signature exactly: one word more is refused just like one word
    // less.
    EXPECT_EQ(-1, ZuCallMemberFuncReal<&W::sum8>(&w, words, 17, sum));
    EXPECT_EQ(-1, ZuCallMemberFuncReal<&W::sum8>(&w, words, 15, sum));

    int32_t out = 0;
    const ZuCallWord addWords[] = {40, 2};
    EXPECT_EQ(0, ZuCallMemberFunc32<&W::add>(&w, addWords, 2, out));
    EXPECT_EQ(42, out);
    // addWords has only two elements, so the count has to be refused before any further word is
    // read.
    EXPECT_EQ(-1, ZuCallMemberFunc32<&W::add>(&w, addWords, 17, out));
    EXPECT_EQ(-1, ZuCallMemberFunc32<&W::add>(&w, addWords, -1, out));
    EXPECT_EQ(-1, ZuCallMemberFunc32<&W::add>(nullptr, addWords, 2, out));
}

// Takes one argument from the list for each known type and none for an unknown one. Types 99 and 0
// are passed over, so of eight types six are converted, and &text still lands in slot 5.
TEST(CallStack, InvokeArgsFromArgumentList)
{
    const _ZU_FUNC_ARG_INFO sig = Sig({1, 3, 5, 31, 99, 4, 0, 1});
    Zu_XString text("xs", -1);
    Zu_Variant out[8];
    out[4].Set(int32_t(-9));
    EXPECT_EQ(6, ZuMakeInvokeArgs(out, &sig, 7, "abc", 2.5, 4000000000u, &text, 123));
    EXPECT_EQ("7", TextOf(out[0]));
    EXPECT_EQ("abc", TextOf(out[1]));
    EXPECT_EQ("2.5", TextOf(out[2]));
    EXPECT_EQ(ZU_VT_INT32, out[3].GetType());
    // The 32 bits are kept and stored in a signed field: 4000000000 becomes -294967296 there and
    // compares equal again once it is read as unsigned.
    EXPECT_EQ(4000000000u, uint32_t(out[3].m_val.intVal));
    EXPECT_EQ(-9, out[4].m_val.intVal);  // unknown type: untouched, nothing consumed
    EXPECT_EQ("xs", TextOf(out[5]));
    EXPECT_EQ(ZU_VT_EMPTY, out[6].GetType());
    EXPECT_EQ(0, ZuMakeInvokeArgs(out, nullptr));
}

}  // namespace
