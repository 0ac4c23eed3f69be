// Tests of the global object: its members, the global method map reached by name, the built-in
// links it sets up, the Object and Function constructors, and scripts run against it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "ScriptLib/builtins/Zu_JFunctionObject.h"
#include "ScriptLib/builtins/Zu_JGlobalObject.h"
#include "ScriptLib/run/Zu_ScriptModule.h"
#include "ScriptLib/run/Zu_ScriptModuleContext.h"
#include "foundation/Zu_Status.h"
#include "foundation/Zu_XString.h"
#include "value/Zu_Variant.h"

namespace {

// Compares doubles by bit pattern, because a NaN is unequal even to itself and an ordinary
// comparison of it would fail. The copy through memcpy reads the bytes without breaking the
// aliasing rules.
uint64_t BitsOf(double d)
{
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}

// Follows a BYREF before converting, so a result held by reference and one held by value give the
// same text. The length is passed along, so text with a zero byte inside is not cut short.
std::string TextOf(const Zu_Variant& v)
{
    Zu_XString text;
    v.Deref().ToString(text);
    return std::string(static_cast<const char*>(text), size_t(text.GetLength()));
}

// The object held by an OBJECT value (a BYREF followed), or null.
Zu_Object* ObjectOf(const Zu_Variant& v)
{
    // The pointer goes back to the caller without an AddRef. It is good only as long as the
    // variant, or some other holder, keeps the object alive.
    const Zu_Variant& d = v.Deref();
    return d.GetType() == ZU_VT_OBJECT ? d.m_val.objVal : nullptr;
}

// Each test gets a fresh global object, with one reference held from constructor to destructor. A
// test may put another object in `global`, but must leave one there that it has called AddRef on,
// since the destructor releases whatever it finds.
class GlobalObject : public ::testing::Test {
protected:
    GlobalObject() : global(new Zu_JGlobalObject()) { global->AddRef(); }
    ~GlobalObject() override { global->Release(); }

    // The script object held by a global member, or null.
    Zu_JObjectObject* Member(Zu_JObjectObject* owner, const char* name)
    {
        // A null owner gives null instead of a crash, so lookups can be nested and the test needs
        // to check only the final pointer.
        const Zu_Variant* v = owner ? owner->FindOwnMember(name) : nullptr;
        return v ? Zu_JObjectObject::AsJObjectObject(ObjectOf(*v)) : nullptr;
    }
    // Two lookups in a row: the constructor among the global members, then its own "prototype"
    // member. A failure in either gives null.
    Zu_JObjectObject* Prototype(const char* ctor) { return Member(Member(global, ctor), "prototype"); }

    // Calls by name through the global object and returns the status, with the value left in
    // `result`. An empty list is passed as a null pointer with count 0, which makes the
    // no-argument form easy to test.
    int32_t Call(const char* name, std::initializer_list<Zu_Variant> args, Zu_Variant& result)
    {
        return global->CallMethod(Zu_XString(name), args.size() ? args.begin() : nullptr,
                                  int(args.size()), result);
    }

    Zu_JGlobalObject* global;
};

TEST_F(GlobalObject, IdentityAndNoPrototype)
{
    EXPECT_STREQ("JGlobalObject", global->GetTypeName());
    EXPECT_EQ(1, global->IsInstanceOf("JGlobalObject"));
    EXPECT_EQ(1, global->IsInstanceOf("JObjectObject"));
    EXPECT_EQ(1, global->IsInstanceOf(Zu_JObjectObject::_TypeCode()));
    // With no prototype behind it, the global object answers only for its own members.
    // OwnMembersOnlyByName shows the effect with toString.
    EXPECT_EQ(nullptr, global->GetPrototype());
}

TEST_F(GlobalObject, UndefinedNaNAndInfinityComeFirstAndAreHidden)
{
    // The positions are part of what is tested: these three take 0 to 2, and the method map test
    // counts its members from 3.
    const Zu_Variable* undefinedMember = global->PeekMemberAt(0);
    const Zu_Variable* nanMember = global->PeekMemberAt(1);
    const Zu_Variable* infMember = global->PeekMemberAt(2);
    ASSERT_TRUE(undefinedMember && nanMember && infMember);
    EXPECT_STREQ("undefined", undefinedMember->m_name);
    EXPECT_STREQ("NaN", nanMember->m_name);
    EXPECT_STREQ("Infinity", infMember->m_name);
    EXPECT_EQ(ZU_VT_EMPTY, undefinedMember->m_value.GetType());
    ASSERT_EQ(ZU_VT_DOUBLE, nanMember->m_value.GetType());
    // A quiet NaN with the sign bit clear and no further payload bits. Any other NaN would pass an
    // isnan check but fail here.
    EXPECT_EQ(0x7FF8000000000000ull, BitsOf(nanMember->m_value.m_val.dblVal));
    ASSERT_EQ(ZU_VT_DOUBLE, infMember->m_value.GetType());
    EXPECT_EQ(std::numeric_limits<double>::infinity(), infMember->m_value.m_val.dblVal);
    for (const Zu_Variable* m : {undefinedMember, nanMember, infMember}) {
        // The global functions carry 0x0B, which includes this 0x01 bit, while Math carries 0x00
        // and is the one name the enumeration below gives.
        EXPECT_EQ(0x01, m->m_value.GetAttribute()) << m->m_name;
        EXPECT_EQ(0, m->m_value.GetOwnedChild()) << m->m_name;
    }
    // Not enumerable, and neither is any global function or built-in constructor; Math is.
    Zu_XString name;
    // Enumeration starts from -1, and each call takes the position returned by the one before. The
    // value -2 means that nothing enumerable is left.
    const int mathPos = global->GetNextEnumerable(-1, name, 1);
    EXPECT_STREQ("Math", name);
    EXPECT_EQ(-2, global->GetNextEnumerable(mathPos, name, 1));
}

// Every row of the global method map: bound under its name as a native-method function object.
struct RowCase {
    const char* name;
    int32_t id;
    // Compared with the map row only; it is no limit on a call. Other tests call parseInt (2) with
    // no argument and Function (1) with four.
    int32_t argc;
    // Compared with the row's `reserved24`: 1 for the rows up to String, 0 from isAlpha on.
    int32_t flag;
};
// The order matters as much as the content, because entry i is checked against map row i and
// against member 3 + i. A function added to the map needs its entry at the same place here, or
// each entry after it fails as well.
const RowCase kRows[] = {
    {"decodeURI", 1001, 1, 1},  {"decodeURIComponent", 1002, 1, 1}, {"encodeURI", 1003, 1, 1},
    {"encodeURIComponent", 1004, 1, 1}, {"escape", 1005, 1, 1},     {"eval", 1006, 1, 1},
    {"isFinite", 1007, 1, 1},   {"isInt", 1008, 1, 1},              {"isNaN", 1009, 1, 1},
    {"parseFloat", 1010, 1, 1}, {"parseInt", 1011, 2, 1},           {"unescape", 1012, 1, 1},
    {"Array", 1021, 1, 1},
    {"Boolean", 1022, 1, 1},    {"Date", 1023, 7, 1},               {"Error", 1024, 3, 1},              {"Function", 1025, 1, 1},           {"Number", 1026, 1, 1},
    {"Object", 1027, 1, 1},     {"RegExp", 1028, 1, 1},             {"String", 1029, 1, 1},             {"isAlpha", 1040, 1, 0},
    {"isNumeric", 1041, 1, 0},  {"isAlphaNumeric", 1042, 1, 0},     {"isLower", 1043, 1, 0},
    {"isUpper", 1044, 1, 0},    {"isSpace", 1045, 1, 0},            {"wrapQuote", 1046, 1, 0},
    {"stripQuote", 1047, 1, 0},
};

TEST_F(GlobalObject, EveryGlobalFunctionIsABoundMemberInMapOrder)
{
    // The loop below uses the table's size to index the map, so a differing count has to end the
    // test here.
    ASSERT_EQ(int(std::size(kRows)), global->GetObjMethodMapCount());
    for (int i = 0; i < int(std::size(kRows)); ++i) {
        const RowCase& c = kRows[i];
        SCOPED_TRACE(c.name);
        _MAP_OBJMETHOD_INFO* row = global->GetObjMethodInfo(i);
        ASSERT_NE(nullptr, row);
        EXPECT_STREQ(c.name, row->name);
        EXPECT_EQ(c.id, row->info.id);
        EXPECT_EQ(c.argc, row->info.argCount);
        EXPECT_EQ(c.flag, row->info.reserved24);

        // Members follow undefined, NaN and Infinity in map order.
        const Zu_Variable* member = global->PeekMemberAt(3 + i);
        // For example, decodeURI (i = 0) is member 3 and unescape (i = 11) is member 14.
        ASSERT_NE(nullptr, member);
        EXPECT_STREQ(c.name, member->m_name);

        Zu_Variant holder;
        Zu_Object::_InvokeFuncInfo info{};
        // Returns 1 when the name is found and -1 when it is not. The holder receives a reference
        // to the member's slot, so the attribute and the owned mark must be read through Deref.
        ASSERT_EQ(1, global->GetObjectByName(Zu_XString(c.name), &holder, info, ZU_OBJECT_RELATION{}));
        ASSERT_TRUE(holder.IsByRef());
        // Hidden like the three values before it, but with more bits set.
        // ReplacedGlobalFunctionKeepsAttributesAndNativeCall shows that these bits survive an
        // overwrite while the owned mark does not.
        EXPECT_EQ(0x0B, holder.Deref().GetAttribute());
        EXPECT_EQ(1, holder.Deref().GetOwnedChild());
        auto* f = Zu_JFunctionObject::AsJFunctionObject(ObjectOf(holder));
        ASSERT_NE(nullptr, f);
        EXPECT_EQ(ZU_JFUNC_NATIVE_METHOD, f->GetFunctionKind());
        EXPECT_STREQ(c.name, f->GetFunctionName());
        // The function points at the map row itself, not at a copy, so pointer equality is the
        // right check.
        EXPECT_EQ(row, f->GetBoundEntry());

        // The bound function runs the row's handler on the object it is called on.
        Zu_Variant viaFunction;
        Zu_Variant viaMap;
        Zu_Variant arg(Zu_XString("Ab"));
        // The same argument goes through both routes, and the statuses are compared only with each
        // other. A handler that refuses "Ab" still passes if both routes refuse it alike.
        const int32_t st1 = f->CallMethod(global, global, nullptr, &arg, 1, viaFunction);
        const int32_t st2 = global->CallMethod(Zu_XString(c.name), &arg, 1, viaMap);
        EXPECT_EQ(st2, st1);
        if (ObjectOf(viaMap) == nullptr) {  // Object and Function make a new object each time
            EXPECT_EQ(TextOf(viaMap), TextOf(viaFunction));
        } else if (auto* made = Zu_JFunctionObject::AsJFunctionObject(ObjectOf(viaMap))) {
            made->OnDestroy();  // a new function and its prototype refer to each other
            Zu_JFunctionObject::AsJFunctionObject(ObjectOf(viaFunction))->OnDestroy();
        }
    }
}

// Global functions called by name through the global object.
struct CallCase {
    const char* name;
    const char* arg1;  // null: no argument
    const char* arg2;  // null: no second argument
    // The status the call must return. For a failing row, `type` and `text` then describe a result
    // left empty.
    int32_t status;
    uint8_t type;
    const char* text;
};
// Parsing stops at the first character that does not fit: "42px" gives 42, and "3.5e2xyz" keeps
// its exponent and gives 350. With radix 16, "ff" is 15 * 16 + 15 = 255. decodeURI takes both
// escape forms, %41 for A and %u0042 for B, while "%zz" fails with a status.
const CallCase kCalls[] = {
    {"parseInt", "42px", nullptr, 0, ZU_VT_INT32, "42"},
    {"parseInt", "ff", "16", 0, ZU_VT_INT32, "255"},
    {"parseInt", nullptr, nullptr, 0, ZU_VT_INT32, "0"},
    {"parseFloat", "3.5e2xyz", nullptr, 0, ZU_VT_DOUBLE, "350"},
    {"isNaN", "abc", nullptr, 0, ZU_VT_BOOLEAN, "true"},
    {"isNaN", "12", nullptr, 0, ZU_VT_BOOLEAN, "false"},
    {"isFinite", "12", nullptr, 0, ZU_VT_BOOLEAN, "true"},
    {"encodeURIComponent", "a b#c", nullptr, 0, ZU_VT_STRING, "a%20b%23c"},
    {"decodeURI", "%41%u0042", nullptr, 0, ZU_VT_STRING, "AB"},
    {"decodeURI", "%zz", nullptr, int32_t(0x8500012Au), ZU_VT_EMPTY, "undefined"},
    {"escape", "a b", nullptr, 0, ZU_VT_STRING, "a%20b"},
    {"Boolean", "", nullptr, 0, ZU_VT_BOOLEAN, "false"},
    {"Number", "true", nullptr, 0, ZU_VT_DOUBLE, "NaN"},
    {"String", "x", nullptr, 0, ZU_VT_STRING, "x"},
    {"isUpper", "AB", nullptr, 0, ZU_VT_BOOLEAN, "true"},
    {"wrapQuote", nullptr, nullptr, 0, ZU_VT_STRING, "\"\""},
    {"eval", "1+1", nullptr, 0, ZU_VT_EMPTY, "undefined"},
    {"noSuchFunction", "1", nullptr, ZU_E_NOMEMBER, ZU_VT_EMPTY, "undefined"},
};

TEST_F(GlobalObject, CallMethodRunsTheNativeHandlers)
{
    for (const CallCase& c : kCalls) {
        SCOPED_TRACE(std::string(c.name) + "(" + (c.arg1 ? c.arg1 : "") + ")");
        // Both slots are filled even when the case has fewer arguments. The count `n` decides what
        // the handler sees, so a missing argument and an empty string stay different cases.
        Zu_Variant args[2] = {Zu_Variant(Zu_XString(c.arg1 ? c.arg1 : "")),
                              Zu_Variant(Zu_XString(c.arg2 ? c.arg2 : ""))};
        if (c.arg2)
            args[1].SetInt32(c.arg2);  // the radix as a number
        const int n = c.arg2 ? 2 : c.arg1 ? 1 : 0;
        Zu_Variant result;
        EXPECT_EQ(c.status, global->CallMethod(Zu_XString(c.name), n ? args : nullptr, n, result));
        // Checked for failing calls too: the result starts empty and has to stay empty, which
        // prints as "undefined".
        EXPECT_EQ(c.type, result.GetType());
        EXPECT_EQ(c.text, TextOf(result));
    }
}

TEST_F(GlobalObject, OwnMembersOnlyByName)
{
    Zu_Variant out;
    Zu_Object::_InvokeFuncInfo info{};
    // toString is a member of Object.prototype, so finding it here would mean that the lookup had
    // left the global object's own members.
    EXPECT_EQ(-1, global->GetObjectByName(Zu_XString("toString"), &out, info, ZU_OBJECT_RELATION{}));
    EXPECT_EQ(-1, global->GetVariable(Zu_XString("toString"), out, 0));
    EXPECT_EQ(-1, global->GetVariable(Zu_XString("missing"), out, 0));
    // Writing an absent name creates nothing.
    EXPECT_EQ(-1, global->SetVariable(Zu_XString("missing"), Zu_Variant(int32_t(1))));
    EXPECT_EQ(nullptr, global->FindOwnMember("missing"));

    ASSERT_EQ(0, global->GetVariable(Zu_XString("NaN"), out, 0));
    EXPECT_TRUE(std::isnan(out.ToDouble()));
    // With 1 as the last argument the caller gets a reference to the member instead of its value.
    // The check on the address proves that it is the live slot and not a copy.
    ASSERT_EQ(0, global->GetVariable(Zu_XString("NaN"), out, 1));
    EXPECT_TRUE(out.IsByRef());
    EXPECT_EQ(global->FindOwnMember("NaN"), &out.Deref());
}

TEST_F(GlobalObject, ReplacedGlobalFunctionKeepsAttributesAndNativeCall)
{
    EXPECT_EQ(ZU_E_FAIL, global->DelVariable(Zu_XString("parseInt")));  // not deletable
    ASSERT_EQ(0, global->SetVariable(Zu_XString("parseInt"), Zu_Variant(int32_t(5))));
    const Zu_Variant* member = global->FindOwnMember("parseInt");
    ASSERT_NE(nullptr, member);
    EXPECT_EQ(ZU_VT_INT32, member->GetType());
    EXPECT_EQ(5, member->m_val.intVal);
    EXPECT_EQ(0x0B, member->GetAttribute());
    // The owned mark belonged to the function object that was replaced. Left on, it would claim
    // ownership of whatever value is stored next.
    EXPECT_EQ(0, member->GetOwnedChild());

    // Hosts still reach the native function through the method map.
    Zu_Variant result;
    // The call by name goes to the method map and does not look at the member, so the 5 stored
    // above does not get in its way and "7" is still parsed.
    EXPECT_EQ(0, Call("parseInt", {Zu_Variant(Zu_XString("7"))}, result));
    EXPECT_EQ("7", TextOf(result));

    // A script object stored over a global function is not taken for an owned child: it
    // outlives the global object untouched.
    auto* kept = new Zu_JObjectObject();
    // The test's own reference, which keeps the object alive after the global object that also
    // held it has gone.
    kept->AddRef();
    kept->AddVariable(Zu_XString("x"), Zu_Variant(int32_t(1)), 0);
    ASSERT_EQ(0, global->SetVariable(Zu_XString("isNaN"), Zu_Variant(kept)));
    // The old global object is released while `kept` is still stored in it, which is the moment
    // when an owned child would be torn down. A new one takes its place so that the fixture's
    // destructor has an object to release.
    global->Release();
    global = new Zu_JGlobalObject();
    global->AddRef();
    EXPECT_NE(nullptr, kept->FindOwnMember("x"));
    kept->Release();
}

TEST_F(GlobalObject, ObjectAndFunctionPrototypesAreLinked)
{
    Zu_JObjectObject* object = Member(global, "Object");
    Zu_JObjectObject* function = Member(global, "Function");
    Zu_JObjectObject* objectProto = Prototype("Object");
    Zu_JObjectObject* functionProto = Prototype("Function");
    ASSERT_TRUE(object && function && objectProto && functionProto);

    // The chain from Object runs to Function.prototype, then to Object.prototype, which links to
    // itself. Code that walks prototypes must therefore stop at an object that is its own
    // prototype, not only at null.
    EXPECT_EQ(objectProto, objectProto->GetPrototype());  // the self-link ends every chain
    EXPECT_EQ(functionProto, object->GetPrototype());
    EXPECT_EQ(functionProto, function->GetPrototype());
    EXPECT_EQ(objectProto, functionProto->GetPrototype());
    EXPECT_EQ(object, Member(objectProto, "constructor"));
    EXPECT_EQ(function, Member(functionProto, "constructor"));
    // Function.prototype is itself a function object, of the script kind, whereas the methods
    // stored in it are native ones.
    EXPECT_EQ(ZU_JFUNC_SCRIPT, functionProto->GetFunctionKind());

    // "prototype" is an owned, hidden member of its constructor.
    const Zu_Variant* protoMember = object->FindOwnMember("prototype");
    ASSERT_NE(nullptr, protoMember);
    EXPECT_EQ(0x01, protoMember->GetAttribute());
    EXPECT_EQ(1, protoMember->GetOwnedChild());

    // Object.prototype's six methods, bound and hidden; a missing name ends after it.
    for (const char* name : {"isPrototypeOf", "hasOwnProperty", "propertyIsEnumerable",
                             "toLocaleString", "toString", "valueOf"}) {
        SCOPED_TRACE(name);
        const Zu_Variant* m = objectProto->FindOwnMember(name);
        ASSERT_NE(nullptr, m);
        EXPECT_EQ(0x01, m->GetAttribute());
        auto* f = Zu_JFunctionObject::AsJFunctionObject(ObjectOf(*m));
        ASSERT_NE(nullptr, f);
        EXPECT_EQ(ZU_JFUNC_NATIVE_METHOD, f->GetFunctionKind());
    }
    Zu_Variant out;
    // A walk that did not notice the self-link would go round without end here instead of
    // returning -1.
    EXPECT_EQ(-1, objectProto->GetVariable(Zu_XString("missing"), out, 0));

    // Function.prototype's methods are bound before it becomes Function's prototype, so they
    // have no prototype link; its copy of Object.prototype's toString is replaced in place.
    for (const char* name : {"apply", "call"}) {
        const Zu_Variant* m = functionProto->FindOwnMember(name);
        ASSERT_NE(nullptr, m) << name;
        auto* f = Zu_JFunctionObject::AsJFunctionObject(ObjectOf(*m));
        ASSERT_NE(nullptr, f) << name;
        EXPECT_EQ(nullptr, f->GetPrototype()) << name;
        EXPECT_EQ(0x01, m->GetAttribute()) << name;
    }
    // Replacing in place keeps the position that the copied toString had. Removing it and adding a
    // new one would have moved it behind the later members.
    const Zu_Variable* replaced = functionProto->PeekMemberAt(4);
    ASSERT_NE(nullptr, replaced);
    EXPECT_STREQ("toString", replaced->m_name);
    EXPECT_EQ(0x01, replaced->m_value.GetAttribute());
    EXPECT_EQ(1, replaced->m_value.GetOwnedChild());
    auto* bound = Zu_JFunctionObject::AsJFunctionObject(ObjectOf(replaced->m_value));
    ASSERT_NE(nullptr, bound);
    const auto* row = static_cast<const _MAP_OBJMETHOD_INFO*>(bound->GetBoundEntry());
    ASSERT_NE(nullptr, row);
    // Row ids are unique only within one class's map: 1004 is also encodeURIComponent in the
    // global map. An id means something only together with the map it came from.
    EXPECT_EQ(1004, row->info.id);  // Function's own row, not Object.prototype's
}

TEST_F(GlobalObject, ObjectConstructorCalledAsFunction)
{
    Zu_JObjectObject* objectProto = Prototype("Object");
    Zu_Variant result;
    ASSERT_EQ(0, Call("Object", {}, result));
    auto* made = Zu_JObjectObject::AsJObjectObject(ObjectOf(result));
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(objectProto, made->GetPrototype());

    // A script object is its own Object(); null makes a new plain object.
    Zu_Variant again;
    ASSERT_EQ(0, Call("Object", {result}, again));
    // The very same object comes back, not a copy, so the pointers must match.
    EXPECT_EQ(made, ObjectOf(again));
    Zu_Variant null;
    null.AssignNull();
    ASSERT_EQ(0, Call("Object", {null}, again));
    // `result` still holds the first object, so a new one cannot have been given the same address
    // by chance.
    EXPECT_NE(made, ObjectOf(again));
    EXPECT_NE(nullptr, Zu_JObjectObject::AsJObjectObject(ObjectOf(again)));
}

TEST_F(GlobalObject, FunctionConstructorMakesAnAnonymousFunction)
{
    Zu_Variant result;
    // The last argument is the body and those before it are parameter names, so this call declares
    // a, b1_ and a again.
    ASSERT_EQ(0, Call("Function", {Zu_Variant(Zu_XString("a")), Zu_Variant(Zu_XString("b1_")),
                                   Zu_Variant(Zu_XString("a")), Zu_Variant(Zu_XString("return a"))},
                      result));
    auto* f = Zu_JFunctionObject::AsJFunctionObject(ObjectOf(result));
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(ZU_JFUNC_SCRIPT, f->GetFunctionKind());
    EXPECT_STREQ("anonymous", f->GetFunctionName());
    EXPECT_EQ(Prototype("Function"), f->GetPrototype());
    ASSERT_EQ(3, f->GetMainParams().GetCount());  // a repeated name stays in the list
    EXPECT_STREQ("b1_", f->GetMainParams().GetAt(1));
    ASSERT_NE(nullptr, f->GetMainBody());
    // The body is stored as source text and not parsed yet, so the status 0 above says nothing
    // about its syntax.
    EXPECT_EQ(0, f->GetMainBody()->IsParsed());
    EXPECT_STREQ("return a", f->GetMainBody()->GetSource());
    EXPECT_EQ(2, f->GetMainBody()->GetLocalCount());  // ... and once in the local table

    // Its prototype: copies of Object.prototype's members, constructor F, no prototype link.
    Zu_JObjectObject* proto = Member(f, "prototype");
    ASSERT_NE(nullptr, proto);
    // The members are copied instead of linked, so one added to Object.prototype later is not
    // found through this object.
    EXPECT_EQ(nullptr, proto->GetPrototype());
    EXPECT_EQ(f, Member(proto, "constructor"));
    const Zu_Variant* copied = proto->FindOwnMember("hasOwnProperty");
    ASSERT_NE(nullptr, copied);
    // The copy drops the hidden attribute: the original in Object.prototype has 0x01.
    EXPECT_EQ(0, copied->GetAttribute());
    f->OnDestroy();  // the owner breaks the function-prototype cycle

    // A parameter name is refused when it is empty, contains a minus sign or has bytes outside
    // ASCII. A leading digit is accepted, so "1a" passes although a script could not use it as an
    // identifier.
    struct {
        const char* param;
        int32_t status;
    } const kParams[] = {{"a-b", ZU_E_BADPARAMNAME}, {"", ZU_E_BADPARAMNAME},
                         {"\xC3\xA9", ZU_E_BADPARAMNAME}, {"1a", 0}};
    for (const auto& c : kParams) {
        Zu_Variant made;
        EXPECT_EQ(c.status, Call("Function", {Zu_Variant(Zu_XString(c.param)), Zu_Variant(Zu_XString(""))},
                                 made))
            << c.param;
        // Only an accepted name leaves an object in `made`, and that one needs its cycle broken by
        // hand like the others.
        if (auto* o = Zu_JObjectObject::AsJObjectObject(ObjectOf(made)))
            o->OnDestroy();
    }

    // No argument: an empty body.
    Zu_Variant empty;
    ASSERT_EQ(0, Call("Function", {}, empty));
    auto* g = Zu_JFunctionObject::AsJFunctionObject(ObjectOf(empty));
    ASSERT_NE(nullptr, g);
    EXPECT_EQ(0, g->GetMainParams().GetCount());
    g->OnDestroy();
}

TEST(GlobalObjectHandlers, ConstructorsNeedTheirMembers)
{
    // Run on an object without "Object" and "Function" members.
    auto* bare = new Zu_JObjectObject();
    bare->AddRef();
    Zu_Variant result;
    // The handlers are static and take the object they run on as first argument, so they can be
    // tried on one that lacks the constructors. Function gives up without them and leaves the
    // result empty.
    EXPECT_EQ(ZU_E_NOTAVAILABLE, Zu_JGlobalObject::method_Function(bare, nullptr, 0, result));
    EXPECT_EQ(ZU_VT_EMPTY, result.GetType());
    ASSERT_EQ(0, Zu_JGlobalObject::method_Object(bare, nullptr, 0, result));
    auto* made = Zu_JObjectObject::AsJObjectObject(ObjectOf(result));
    ASSERT_NE(nullptr, made);
    // Object carries on where Function fails: it still makes an object, just one without a
    // prototype link. The call below shows that it even accepts a null object.
    EXPECT_EQ(nullptr, made->GetPrototype());
    EXPECT_EQ(0, Zu_JGlobalObject::method_Object(nullptr, nullptr, 0, result));
    bare->Release();
}

// Scripts run through a module context whose global object this is.
struct ScriptCase {
    const char* source;
    const char* text;
};
// Each source is a single expression, and its value is the script's result. The first case gives
// 43 and not "421", which shows that parseInt hands the script a number and not text.
const ScriptCase kScripts[] = {
    {"parseInt(\"42px\") + 1", "43"},
    {"parseInt(\"ff\", 16)", "255"},
    {"isNaN(\"abc\")", "true"},
    {"isNaN(parseInt(\"12\"))", "false"},
    {"isNaN(NaN)", "true"},
    {"Infinity", "Infinity"},
    {"encodeURIComponent(\"a b\")", "a%20b"},
};

TEST_F(GlobalObject, ScriptsCallTheGlobalFunctions)
{
    for (const ScriptCase& c : kScripts) {
        SCOPED_TRACE(c.source);
        // Each script gets its own context, but all of them share the fixture's global object, so
        // a case that changed a global would affect those after it.
        auto* context = new Zu_ScriptModuleContext();
        context->AddRef();
        context->SetGlobalObject(global);
        Zu_Variant result;
        int32_t st = context->LoadScript(Zu_XString("test"), Zu_XString(c.source),
                                         Zu_ScriptModule::GetTypeNo("nemvo4.0"));
        // Stops the test if loading failed, because the next step runs the module that loading was
        // to provide.
        ASSERT_EQ(0, st);
        st = context->GetScriptModule()->ExecuteScript(context, context, nullptr, nullptr, 0, result);
        EXPECT_EQ(0, st);
        EXPECT_EQ(c.text, TextOf(result));
        context->Release();
    }
}

}  // namespace
