// Tests of the script object: members and their attribute flags, insertion order, prototype
// chain lookups and bounds, reference counts, accessor and function members, for-in order and
// the Object.prototype methods.
#include "ScriptLib/builtins/Zu_JObjectObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "foundation/Zu_Status.h"
#include "object/Zu_ObjectPtr.h"
#include "object/Zu_ScriptFunction.h"

namespace {

// Owns one reference to a new object for the length of a test.
template <class T>
struct Held {
    T* obj;
    // A new object starts with a count of 0, so this AddRef makes the test its first owner and
    // Release in the destructor gives that count back. A Held must not be copied, as both copies
    // would release the same object.
    Held() : obj(new T()) { obj->AddRef(); }
    ~Held() { obj->Release(); }
    T* operator->() const { return obj; }
    // The conversion lets a Held stand where a raw pointer is expected, as in SetPrototype(p) or
    // Obj(child).
    operator T*() const { return obj; }
};

using JObject = Held<Zu_JObjectObject>;

// Counts its teardown hook, so owned-child handling can be seen.
class CountingObject : public Zu_JObjectObject {
public:
    int destroyed = 0;
    // The base hook still has to run after the counting, because it is what releases the members
    // and the prototype link.
    void OnDestroy() override
    {
        ++destroyed;
        Zu_JObjectObject::OnDestroy();
    }
};

// A function object as the script object sees one: type "JFunctionObject", a kind, and calls
// that record what they were given.
class FakeFunction : public Zu_JObjectObject {
public:
    int kind = ZU_JFUNC_SCRIPT;
    // Both call forms return this status, so a test can make the function fail and see whether the
    // caller passes the failure on.
    int32_t status = 0;
    int calls = 0;
    Zu_Object* lastContext = nullptr;
    Zu_Object* lastThis = nullptr;
    // This pointer is only compared with the caller's array, never followed. The value of the
    // first argument is kept separately in lastArg.
    const Zu_Variant* lastArgs = nullptr;
    int lastCount = -1;
    Zu_Variant lastArg;
    Zu_Variant answer{int32_t(42)};

    // The class does not derive from Zu_ScriptFunction. Answering 1 for that type code is what
    // makes the object model take it for a function, while the other codes go to the base class.
    int IsInstanceOf(ZuTypeCode code) const override
    {
        return code == Zu_ScriptFunction::_TypeCode() ? 1 : Zu_JObjectObject::IsInstanceOf(code);
    }
    int GetFunctionKind() const override { return kind; }
    int32_t CallMethod(Zu_Object* context, Zu_Object* thisObject, Zu_Object*, const Zu_Variant* args,
                       int count, Zu_Variant& result) override
    {
        Record(context, thisObject, args, count);
        // The answer is written even when status is a failure, so callers have to decide by the
        // status and not by the result.
        result.SetValue(answer);
        return status;
    }
    // This form leaves the result parameter unnamed and unwritten: the caller gets only the status
    // and the recorded arguments.
    int32_t CallMethod2(Zu_Object* context, Zu_Object* thisObject, Zu_Object*,
                        const Zu_Variant* args, int count, Zu_Variant&) override
    {
        Record(context, thisObject, args, count);
        return status;
    }
    using Zu_JObjectObject::CallMethod;

private:
    void Record(Zu_Object* context, Zu_Object* thisObject, const Zu_Variant* args, int count)
    {
        ++calls;
        lastContext = context;
        lastThis = thisObject;
        lastArgs = args;
        lastCount = count;
        // The first argument is copied because the caller's array may be gone when the test looks
        // at it. With no arguments lastArg keeps its earlier value, so lastCount has to be checked
        // along with it.
        if (args && count > 0)
            lastArg.SetValue(args[0]);
    }
};

// A function object reached only through the object model's function interface.
class ModelFunction : public Zu_ScriptFunction {
public:
    // This class derives from the model's function class and not from Zu_JObjectObject, so a cast
    // to the script object gives null and the call must go through the virtual CallMethod.
    int calls = 0;
    Zu_Object* lastThis = nullptr;
    using Zu_ScriptFunction::CallMethod;
    int32_t CallMethod(Zu_Object*, Zu_Object* thisObject, Zu_Object*, const Zu_Variant*, int,
                       Zu_Variant& result) override
    {
        ++calls;
        lastThis = thisObject;
        result.Set(int32_t(7));
        return 0;
    }
};

// A script object whose primitive value is a number (as Number objects have).
class NumberObject : public Zu_JObjectObject {
public:
    Zu_Variant value;
    // Returning 1 reports that the object has a primitive value. The radix tests use this to feed
    // any variant, numeric or not, through the number formatting.
    int ConvToValue(Zu_Variant& out) const override
    {
        out.SetValue(value);
        return 1;
    }
};

// Reports the array type name, which turns off inherited members in for-in.
class ArrayLike : public Zu_JObjectObject {
public:
    // A null name is replaced by "" first, because a std::string must not be built from a null
    // pointer.
    int IsInstanceOf(const char* name) const override
    {
        return std::string(name ? name : "") == "JArrayObject" ? 1 : Zu_JObjectObject::IsInstanceOf(name);
    }
};

Zu_Variant Int(int32_t v) { return Zu_Variant(v); }
Zu_Variant Obj(Zu_Object* o) { return Zu_Variant(o); }
Zu_Variant Str(const char* s) { return Zu_Variant(Zu_XString(s)); }

std::string Text(const Zu_Variant& v) { return std::string(v.GetString()); }

// The for-in sequence of an object: names, and positions strictly rising.
std::vector<std::string> Enumerate(const Zu_Object* object)
{
    std::vector<std::string> names;
    Zu_XString name;
    // The walk starts below the first position, and each returned position is handed back to get
    // the next one.
    int previous = -1;
    // The guard ends the loop if positions never run out, so a faulty walk shows up as a wrong
    // list and not as a hanging test.
    for (int guard = 0; guard < 10000; ++guard) {
        int pos = object->GetNextEnumerable(previous, name, 1);
        // The end is reported as -2 with the name cleared. Position -1 is the starting value, so
        // it cannot serve as the end mark.
        if (pos < 0) {
            EXPECT_EQ(-2, pos);
            EXPECT_TRUE(name.IsEmpty());
            break;
        }
        // Hidden members are skipped, so positions may jump, but they must keep rising; a repeated
        // position would list the same member again.
        EXPECT_GT(pos, previous);
        names.emplace_back(name);
        previous = pos;
    }
    return names;
}

using Names = std::vector<std::string>;

// ---- members and their attribute flags ----

TEST(JObjectMembers, AddStoresFlagsAndWritesKeepThem)
{
    JObject o;
    // flags is what the caller passes and attr the byte that has to be stored.
    struct Case { const char* name; int flags; uint8_t attr; };
    const Case cases[] = {
        {"plain", 0, 0},
        {"hidden", ZU_ATTR_DONTENUM, ZU_ATTR_DONTENUM},
        {"fixed", ZU_ATTR_DONTDELETE, ZU_ATTR_DONTDELETE},
        {"ro", ZU_ATTR_READONLY, ZU_ATTR_READONLY},
        {"fn", 0x0B, 0x0B},
        {"high", 0x1234, 0x34},  // only the low byte is the attribute
    };
    for (const Case& c : cases) {
        ASSERT_EQ(0, o->AddVariable(Zu_XString(c.name), Int(1), c.flags)) << c.name;
        // Value writes keep the attribute byte, whichever path they take.
        EXPECT_EQ(0, o->SetVariable(Zu_XString(c.name), Int(2))) << c.name;
        EXPECT_EQ(0, o->SetProperty(Zu_XString(c.name), Int(3))) << c.name;
        const Zu_Variant* stored = o->FindOwnMember(c.name);
        ASSERT_NE(nullptr, stored) << c.name;
        EXPECT_EQ(c.attr, stored->GetAttribute()) << c.name;
        EXPECT_EQ(3, stored->ToInt32()) << c.name;
    }
    // AddVariable on a present name redefines its flags in place.
    ASSERT_EQ(0, o->AddVariable(Zu_XString("plain"), Int(9), ZU_ATTR_DONTENUM));
    EXPECT_EQ(ZU_ATTR_DONTENUM, o->FindOwnMember("plain")->GetAttribute());
    // Redefining a member must leave it in first place, since the for-in order follows the table.
    EXPECT_EQ(0, o->PeekMemberAt(0)->m_name.Compare("plain"));
}

TEST(JObjectMembers, ReadOnlyIsRecordedButNotEnforced)
{
    // The read-only bit is for the script engine's references; the object's own writes succeed.
    JObject o;
    ASSERT_EQ(0, o->AddVariable(Zu_XString("k"), Int(1), ZU_ATTR_READONLY));
    EXPECT_EQ(0, o->SetVariable(Zu_XString("k"), Int(5)));
    Zu_Variant out;
    ASSERT_EQ(0, o->GetVariable(Zu_XString("k"), out, 0));
    EXPECT_EQ(5, out.ToInt32());
    EXPECT_EQ(ZU_ATTR_READONLY, o->FindOwnMember("k")->GetAttribute());
}

TEST(JObjectMembers, DeleteResults)
{
    JObject o;
    EXPECT_EQ(ZU_E_NOMEMBER, o->DelVariable(Zu_XString("x")));  // no table yet
    EXPECT_EQ(0, o->GetMemberCount());
    ASSERT_EQ(0, o->AddVariable(Zu_XString("keep"), Int(1), ZU_ATTR_DONTDELETE));
    ASSERT_EQ(0, o->AddVariable(Zu_XString("go"), Int(2), ZU_ATTR_DONTENUM | ZU_ATTR_READONLY));
    // The two failures differ: ZU_E_FAIL means the member exists but may not be deleted, and
    // ZU_E_NOMEMBER means there is none. The hidden and read-only flags on "go" do not stop a
    // delete.
    EXPECT_EQ(ZU_E_FAIL, o->DelVariable(Zu_XString("keep")));
    EXPECT_NE(nullptr, o->FindOwnMember("keep"));
    EXPECT_EQ(0, o->DelVariable(Zu_XString("go")));
    EXPECT_EQ(nullptr, o->FindOwnMember("go"));
    EXPECT_EQ(ZU_E_NOMEMBER, o->DelVariable(Zu_XString("go")));
    EXPECT_EQ(1, o->GetMemberCount());
}

TEST(JObjectMembers, NamesAreCaseSensitiveAndNullIsEmpty)
{
    JObject o;
    ASSERT_EQ(0, o->AddVariable(Zu_XString("a"), Int(1), 0));
    // A default string is a legal member name. It finds the same member as "" does and as a null
    // pointer given to FindOwnMember.
    ASSERT_EQ(0, o->AddVariable(Zu_XString(), Int(2), 0));
    Zu_Variant out;
    EXPECT_EQ(ZU_E_FAIL, o->GetVariable(Zu_XString("A"), out, 0));
    ASSERT_EQ(0, o->GetVariable(Zu_XString(""), out, 0));
    EXPECT_EQ(2, out.ToInt32());
    EXPECT_NE(nullptr, o->FindOwnMember(nullptr));
}

TEST(JObjectMembers, InsertionOrderSurvivesDeletes)
{
    JObject o;
    for (const char* n : {"a", "b", "c", "d"})
        ASSERT_EQ(0, o->AddVariable(Zu_XString(n), Str(n), 0));
    ASSERT_EQ(0, o->DelVariable(Zu_XString("b")));
    ASSERT_EQ(0, o->SetVariable(Zu_XString("a"), Int(5)));  // overwrite keeps the position
    EXPECT_EQ(Names({"a", "c", "d"}), Enumerate(o));
    ASSERT_EQ(0, o->DelVariable(Zu_XString("a")));
    ASSERT_EQ(0, o->AddVariable(Zu_XString("a"), Int(3), 0));  // back at the end
    EXPECT_EQ(Names({"c", "d", "a"}), Enumerate(o));
    // Indexes count the members that remain, without gaps: after "b" and the first "a" are gone,
    // the order c, d, a puts the new "a" at index 2. An index past the end or below 0 gives null.
    ASSERT_NE(nullptr, o->PeekMemberAt(2));
    EXPECT_EQ(0, o->PeekMemberAt(2)->m_name.Compare("a"));
    EXPECT_EQ(nullptr, o->PeekMemberAt(3));
    EXPECT_EQ(nullptr, o->PeekMemberAt(-1));
}

TEST(JObjectMembers, PeekNeverMakesTheTable)
{
    JObject o;
    EXPECT_EQ(nullptr, o->PeekMemberAt(0));
    // Reads and failed writes on an empty object have to work with no member table present, and
    // they must leave the member count at 0.
    EXPECT_EQ(nullptr, o->FindOwnMember("x"));
    Zu_Variant out;
    EXPECT_EQ(ZU_E_FAIL, o->GetVariable(Zu_XString("x"), out, 0));
    EXPECT_EQ(ZU_E_FAIL, o->SetVariable(Zu_XString("x"), Int(1)));  // known nowhere: not made
    EXPECT_EQ(0, o->GetMemberCount());
}

// ---- owned children ----

TEST(JObjectOwnedChild, HighFlagsMakeAnObjectAnOwnedChild)
{
    struct Case { int flags; uint8_t owned; };
    // The high byte of the flags decides ownership: 0xFF makes an object an owned child, 0x7F does
    // not. The low byte is stored separately, so 0xFF00 with ZU_ATTR_DONTENUM gives an owned child
    // whose attribute is just that flag.
    const Case cases[] = {{0xFF00 | ZU_ATTR_DONTENUM, 1}, {0x7F00, 0}, {0, 0}};
    for (const Case& c : cases) {
        JObject o;
        Held<CountingObject> child;
        ASSERT_EQ(0, o->AddVariable(Zu_XString("f"), Obj(child), c.flags));
        EXPECT_EQ(c.owned, o->FindOwnMember("f")->GetOwnedChild()) << c.flags;
        EXPECT_EQ(uint8_t(c.flags & 0xFF), o->FindOwnMember("f")->GetAttribute());
        ASSERT_EQ(0, o->DelVariable(Zu_XString("f")));
        // The Held still counts a reference here, so the child is not being freed. Its teardown
        // hook runs because the member owned it, and a child that is not owned only loses a
        // reference.
        EXPECT_EQ(c.owned, child->destroyed) << c.flags;
    }
    // A non-object value never becomes an owned child.
    JObject o;
    ASSERT_EQ(0, o->AddVariable(Zu_XString("n"), Int(1), 0xFF00));
    EXPECT_EQ(0, o->FindOwnMember("n")->GetOwnedChild());
}

TEST(JObjectOwnedChild, PlainStoreOverAnOwnedMemberDoesNotAdoptTheNewObject)
{
    // An owned function member overwritten by an object shared elsewhere: the old one is torn
    // down, the new one must not be when the member goes later.
    JObject o;
    Held<CountingObject> owned, shared;
    ASSERT_EQ(0, o->AddVariable(Zu_XString("m"), Obj(owned), 0xFF00));
    // A write through SetVariable gives up the old child and clears the ownership mark, instead of
    // letting the new object inherit it.
    ASSERT_EQ(0, o->SetVariable(Zu_XString("m"), Obj(shared)));
    EXPECT_EQ(1, owned->destroyed);
    EXPECT_EQ(0, o->FindOwnMember("m")->GetOwnedChild());
    // The object that was owned before now comes back as a plain value. Deleting the member must
    // therefore leave its count at the 1 from the first overwrite, and shared must stay at 0.
    ASSERT_EQ(0, o->SetProperty(Zu_XString("m"), Obj(owned)));
    ASSERT_EQ(0, o->DelVariable(Zu_XString("m")));
    EXPECT_EQ(0, shared->destroyed);
    EXPECT_EQ(1, owned->destroyed);
}

// ---- prototype chain ----

class JObjectChain : public ::testing::Test {
protected:
    // o -> p -> q
    JObject o, p, q;
    // The fixture builds the chain anew for each test. A failed ASSERT in here makes gtest skip
    // the test body, so the tests can rely on all three links and four members.
    void SetUp() override
    {
        ASSERT_EQ(0, o->SetPrototype(p));
        ASSERT_EQ(0, p->SetPrototype(q));
        ASSERT_EQ(0, o->AddVariable(Zu_XString("own"), Int(1), 0));
        ASSERT_EQ(0, p->AddVariable(Zu_XString("own"), Int(10), 0));  // shadowed by o's
        ASSERT_EQ(0, p->AddVariable(Zu_XString("mid"), Int(2), 0));
        ASSERT_EQ(0, q->AddVariable(Zu_XString("deep"), Int(3), 0));
    }
};

TEST_F(JObjectChain, GetVariableWalksTheChainOwnFirst)
{
    struct Case { const char* name; int32_t status; int32_t value; };
    // "own" exists on both o and p, with 1 and 10, and must read as 1. "none" has to pass all
    // three objects before it fails.
    const Case cases[] = {{"own", 0, 1}, {"mid", 0, 2}, {"deep", 0, 3}, {"none", ZU_E_FAIL, 0}};
    for (const Case& c : cases) {
        Zu_Variant out;
        EXPECT_EQ(c.status, o->GetVariable(Zu_XString(c.name), out, 0)) << c.name;
        if (c.status == 0) {
            EXPECT_EQ(c.value, out.ToInt32()) << c.name;
        }
    }
}

TEST_F(JObjectChain, ByRefReadsReferToTheStoredValue)
{
    Zu_Variant ref;
    // With 1 as the last argument the result refers to the stored variant itself, here the one in
    // q's table. With 0, as below, it is an independent value.
    ASSERT_EQ(0, o->GetVariable(Zu_XString("deep"), ref, 1));
    ASSERT_TRUE(ref.IsByRef());
    EXPECT_EQ(q->FindOwnMember("deep"), &ref.Deref());
    Zu_Variant copy;
    ASSERT_EQ(0, o->GetVariable(Zu_XString("mid"), copy, 0));
    EXPECT_FALSE(copy.IsByRef());
}

TEST_F(JObjectChain, SetVariableShadowsAndNeverCreatesUnknownNames)
{
    // Writing a name that only a prototype has creates an own member on o and leaves the inherited
    // value as it was.
    for (const char* name : {"mid", "deep"}) {
        ASSERT_EQ(0, o->SetVariable(Zu_XString(name), Int(99))) << name;
        EXPECT_NE(nullptr, o->FindOwnMember(name)) << name;
    }
    EXPECT_EQ(2, p->FindOwnMember("mid")->ToInt32());
    EXPECT_EQ(3, q->FindOwnMember("deep")->ToInt32());
    EXPECT_EQ(ZU_E_FAIL, o->SetVariable(Zu_XString("none"), Int(1)));
    EXPECT_EQ(nullptr, o->FindOwnMember("none"));
    // The three members are "own" from SetUp plus the shadows of "mid" and "deep"; the refused
    // write of "none" added nothing.
    EXPECT_EQ(3, o->GetMemberCount());
}

TEST_F(JObjectChain, GetObjectByNameCodes)
{
    struct Case { const char* name; int code; const Zu_Variant* target; };
    // The code tells where a name was found: 1 for an own member, 0x101 for one anywhere along the
    // chain, and -1 for none.
    const Case cases[] = {
        {"own", 1, o->FindOwnMember("own")},
        {"mid", 0x101, p->FindOwnMember("mid")},
        // Deeper members are prototype members too: a store through the reference must not
        // reach q's value as if it were o's own.
        {"deep", 0x101, q->FindOwnMember("deep")},
        {"none", -1, nullptr},
    };
    for (const Case& c : cases) {
        Zu_Object::_InvokeFuncInfo info{};
        Zu_Variant holder;
        EXPECT_EQ(c.code, o->GetObjectByName(Zu_XString(c.name), &holder, info, ZU_RELATION_OUTSIDE))
            << c.name;
        if (c.target) {
            ASSERT_TRUE(holder.IsByRef()) << c.name;
            EXPECT_EQ(c.target, &holder.Deref()) << c.name;
        }
        // The holder is optional. Without one the lookup must still return the same code, so a
        // caller can ask only whether and where a name exists.
        EXPECT_EQ(c.code, o->GetObjectByName(Zu_XString(c.name), nullptr, info, ZU_RELATION_OUTSIDE))
            << c.name;
    }
}

TEST_F(JObjectChain, PropertyReadsAndCallsIgnoreTheChain)
{
    Zu_Variant out;
    // GetProperty and CallMethod look at own members only, so "mid" on p counts as absent. The
    // status is ZU_E_NOMEMBER here, while GetVariable reports a missing name with ZU_E_FAIL.
    EXPECT_EQ(ZU_E_NOMEMBER, o->GetProperty(Zu_XString("mid"), out));
    EXPECT_EQ(0, o->GetProperty(Zu_XString("own"), out));
    EXPECT_EQ(1, out.ToInt32());
    Zu_Variant result;
    EXPECT_EQ(ZU_E_NOMEMBER, o->CallMethod(Zu_XString("mid"), nullptr, 0, result));
}

TEST(JObjectPrototype, CyclesAreRefusedAndSelfLinksEndWalks)
{
    JObject a, b, c;
    ASSERT_EQ(0, a->SetPrototype(b));
    ASSERT_EQ(0, b->SetPrototype(c));
    // The chain is a -> b -> c, so linking c to a would close a ring of three. Linking b to a is
    // refused too, since a already reaches b.
    EXPECT_EQ(ZU_E_FAIL, c->SetPrototype(a));
    EXPECT_EQ(ZU_E_FAIL, b->SetPrototype(a));
    EXPECT_EQ(c.obj, b->GetPrototype());  // unchanged
    EXPECT_EQ(nullptr, c->GetPrototype());
    // A self-link is the one loop allowed. Each walk therefore has to stop when an object is its
    // own prototype, or the lookups of "none" below would not end.
    ASSERT_EQ(0, c->SetPrototype(c));  // the self-link of Object.prototype
    EXPECT_EQ(c.obj, c->GetPrototype());

    Zu_Variant out;
    Zu_Object::_InvokeFuncInfo info{};
    EXPECT_EQ(ZU_E_FAIL, a->GetVariable(Zu_XString("none"), out, 0));
    EXPECT_EQ(ZU_E_FAIL, a->SetVariable(Zu_XString("none"), Int(1)));
    EXPECT_EQ(-1, a->GetObjectByName(Zu_XString("none"), &out, info, ZU_RELATION_OUTSIDE));
    ASSERT_EQ(0, c->AddVariable(Zu_XString("top"), Int(4), 0));
    // "top" has to appear once: going round the self-link again would list it repeatedly.
    EXPECT_EQ(Names({"top"}), Enumerate(a));
    Zu_Variant args[] = {Obj(a)}, result;
    ASSERT_EQ(0, c->method_isPrototypeOf(args, 1, result));
    EXPECT_TRUE(result.ToBoolean());
    // An object outside the chain makes isPrototypeOf walk to the end, where it has to stop at c's
    // self-link and answer false.
    JObject stranger;
    ASSERT_EQ(0, stranger->method_isPrototypeOf(args, 1, result));
    EXPECT_FALSE(result.ToBoolean());
}

TEST(JObjectPrototype, OverlongChainsAreBoundedNotOverflowed)
{
    // Links are checked when made, but a chain grows at its tail without its head knowing; the
    // walks stop at the bound instead of recursing without end.
    const int n = Zu_JObjectObject::kMaxChainDepth + 50;
    std::vector<Zu_ObjectPtr> chain(n);
    for (int i = 0; i < n; ++i)
        chain[i] = new Zu_JObjectObject();
    auto at = [&](int i) { return static_cast<Zu_JObjectObject*>(chain[i].GetPtr()); };
    for (int i = 0; i + 1 < n / 2; ++i)
        ASSERT_EQ(0, at(i)->SetPrototype(at(i + 1)));
    for (int i = n / 2; i + 1 < n; ++i)
        ASSERT_EQ(0, at(i)->SetPrototype(at(i + 1)));
    // Only the part from this object down is checked, and it is n / 2 + 1 long, which is allowed.
    // The head at(0) now stands above n objects without having been asked.
    ASSERT_EQ(0, at(n / 2 - 1)->SetPrototype(at(n / 2)));  // joins two legal halves
    ASSERT_EQ(0, at(n - 1)->AddVariable(Zu_XString("tail"), Int(1), 0));
    Zu_Variant out;
    // From the head, the tail lies beyond the bound and is reported as missing. From the middle it
    // is within reach, which shows that the member itself is there.
    EXPECT_EQ(ZU_E_FAIL, at(0)->GetVariable(Zu_XString("tail"), out, 0));
    EXPECT_EQ(0, at(n / 2)->GetVariable(Zu_XString("tail"), out, 0));
    Zu_XString name;
    // Enumeration meets the same limit and reports the normal end, not an error.
    EXPECT_EQ(-2, at(0)->GetNextEnumerable(-1, name, 1));
    // A new link that would make a chain longer than the bound is refused.
    JObject extra;
    EXPECT_EQ(ZU_E_FAIL, extra->SetPrototype(at(0)));
    for (int i = 0; i < n; ++i)
        at(i)->SetPrototype(nullptr);  // unhook before the holders go
}

TEST(JObjectPrototype, LinkIsCountedSelfLinkAndRunBaseAreNot)
{
    JObject o, p, q;
    // Counts are compared with this starting value, so the test does not depend on how many
    // references the holder itself takes.
    const int32_t base = p->GetRefCount();
    ASSERT_EQ(0, o->SetPrototype(p));
    EXPECT_EQ(base + 1, p->GetRefCount());
    ASSERT_EQ(0, o->SetPrototype(p));  // the same link again takes nothing more
    EXPECT_EQ(base + 1, p->GetRefCount());
    ASSERT_EQ(0, o->SetPrototype(q));
    EXPECT_EQ(base, p->GetRefCount());
    EXPECT_EQ(base + 1, q->GetRefCount());
    // A counted self-link would make the object keep itself alive for ever, so q's count must stay
    // where it was.
    ASSERT_EQ(0, q->SetPrototype(q));
    EXPECT_EQ(base + 1, q->GetRefCount());

    // The run base is only borrowed: whoever sets it has to keep that object alive for as long as
    // it may be used.
    o->SetRunBaseObject(p);
    EXPECT_EQ(p.obj, o->GetRunBaseObject());
    EXPECT_EQ(base, p->GetRefCount());

    // The link keeps a prototype alive after its creator lets go, until the object goes.
    Held<CountingObject> holder;
    // A raw pointer is used instead of Held because the test has to give up its own count halfway
    // through.
    CountingObject* proto = new CountingObject();
    proto->AddRef();
    ASSERT_EQ(0, holder->SetPrototype(proto));
    // The count was 1 from AddRef and 2 after the link, so the 1 left over is the link's. It is
    // what makes using proto after this line valid.
    EXPECT_EQ(1, proto->Release());
    ASSERT_EQ(0, proto->AddVariable(Zu_XString("x"), Int(1), 0));
    Zu_Variant out;
    EXPECT_EQ(0, holder->GetVariable(Zu_XString("x"), out, 0));
}

TEST(JObjectPrototype, OnDestroyReleasesLinkAndMembers)
{
    JObject o, p;
    Held<CountingObject> member;
    ASSERT_EQ(0, o->SetPrototype(p));
    ASSERT_EQ(0, o->AddVariable(Zu_XString("m"), Obj(member), 0xFF00));
    // Both counts are taken after linking and adding, so each must fall by exactly one when the
    // object lets go.
    const int32_t protoRefs = p->GetRefCount();
    const int32_t memberRefs = member->GetRefCount();
    // The hook is called directly while the holder still has its reference. It empties the object
    // but does not free it, which is why o can be inspected and filled again afterwards.
    o->OnDestroy();
    EXPECT_EQ(nullptr, o->GetPrototype());
    EXPECT_EQ(0, o->GetMemberCount());
    EXPECT_EQ(protoRefs - 1, p->GetRefCount());
    EXPECT_EQ(memberRefs - 1, member->GetRefCount());
    EXPECT_EQ(1, member->destroyed);
    // Still usable, empty.
    EXPECT_EQ(0, o->AddVariable(Zu_XString("again"), Int(1), 0));

    // The self-link of an object torn down this way leaves nothing behind.
    JObject self;
    ASSERT_EQ(0, self->SetPrototype(self));
    // An uncounted self-link must be cleared without a Release, or the object would lose a
    // reference it never took.
    self->OnDestroy();
    EXPECT_EQ(nullptr, self->GetPrototype());
}

TEST(JObjectPrototype, ConstructorHelpers)
{
    JObject ctor, proto, o;
    ASSERT_EQ(0, ctor->AddVariable(Zu_JObjectObject::PrototypeName(), Obj(proto), 0));
    ASSERT_EQ(0, o->SetPrototypeFromConstructor(ctor));
    EXPECT_EQ(proto.obj, o->GetPrototype());
    ASSERT_EQ(0, proto->DefineConstructorMember(ctor));
    const Zu_Variant* member = proto->FindOwnMember("constructor");
    ASSERT_NE(nullptr, member);
    EXPECT_EQ(ZU_ATTR_DONTENUM, member->GetAttribute());
    // The back link to the constructor must not be an owned child, otherwise tearing down the
    // prototype would tear down the constructor as well.
    EXPECT_EQ(0, member->GetOwnedChild());
    EXPECT_EQ(ctor.obj, member->ToObject());
    EXPECT_TRUE(Enumerate(proto).empty());

    // A "prototype" that is no script object, or none at all, gives no link.
    JObject plain;
    // The call succeeds and removes the link to proto made above; it does not keep the old
    // prototype when the constructor offers none.
    ASSERT_EQ(0, o->SetPrototypeFromConstructor(plain));
    EXPECT_EQ(nullptr, o->GetPrototype());
    ASSERT_EQ(0, ctor->SetVariable(Zu_JObjectObject::PrototypeName(), Int(3)));
    ASSERT_EQ(0, o->SetPrototypeFromConstructor(ctor));
    EXPECT_EQ(nullptr, o->GetPrototype());
    // A null constructor is accepted and treated as having no prototype.
    EXPECT_EQ(0, o->SetPrototypeFromConstructor(nullptr));
    proto->OnDestroy();  // breaks the constructor cycle
}

// What was found missing along a chain holds while PrototypeSerial stays: each way an object
// that some object links as its prototype can change moves it (a freed one's address may be
// reused); an object no one links as a prototype leaves it as it is.
TEST(JObjectPrototype, SerialMovesWhenAPrototypeChanges)
{
    // Each row names one change, says whether the serial has to move, and gives the step that
    // makes the change.
    struct Case {
        const char* what;
        bool moves;
        bool frees;  // act drops the last count of proto
        // A plain function pointer holds the step, so these lambdas cannot capture anything and
        // get their two objects as parameters.
        void (*act)(Zu_JObjectObject* proto, Zu_JObjectObject* other);
    };
    const Case cases[] = {
        {"member added", true, false,
         [](Zu_JObjectObject* proto, Zu_JObjectObject*) {
             proto->AddVariable(Zu_XString("x"), Zu_Variant(int32_t(1)), 0);
         }},
        {"member added by move", true, false,
         [](Zu_JObjectObject* proto, Zu_JObjectObject*) {
             Zu_Variant v(int32_t(1));
             proto->AddMovedMember(Zu_XString("x"), v);
         }},
        {"relinked", true, false,
         [](Zu_JObjectObject* proto, Zu_JObjectObject* other) { proto->SetPrototype(other); }},
        {"freed", true, true, [](Zu_JObjectObject* proto, Zu_JObjectObject*) { proto->Release(); }},
        {"other object's member", false, false,
         [](Zu_JObjectObject*, Zu_JObjectObject* other) {
             other->AddVariable(Zu_XString("x"), Zu_Variant(int32_t(1)), 0);
         }},
        // What every new does.
        {"other object linked to it", false, false,
         [](Zu_JObjectObject* proto, Zu_JObjectObject* other) { other->SetPrototype(proto); }},
    };
    for (const Case& c : cases) {
        JObject instance, other;
        // proto is counted by hand and not by a Held, because the "freed" row drops the last count
        // itself.
        auto* proto = new Zu_JObjectObject();
        proto->AddRef();
        ASSERT_EQ(ZU_S_OK, instance->SetPrototype(proto));
        // The link is removed before the serial is read, so only the final Release is measured.
        // The row still expects a move, so an object that was once linked as a prototype must go
        // on counting as one after its last link is gone.
        if (c.frees) {
            ASSERT_EQ(ZU_S_OK, instance->SetPrototype(nullptr));  // the test's count is the last
        }
        // The set-up links objects as well, so the serial is read only once that is done. By how
        // much it moves does not matter, only whether it differs.
        const uint64_t before = Zu_JObjectObject::PrototypeSerial();
        c.act(proto, other);
        EXPECT_EQ(c.moves, Zu_JObjectObject::PrototypeSerial() != before) << c.what;
        if (!c.frees) {
            // In the last row other still links proto, so that link is dropped before the test
            // gives back its own count. In the freed row proto is already gone and must not be
            // touched.
            other->SetPrototype(nullptr);
            proto->Release();
        }
    }
}

TEST(JObjectPrototype, TypeIdentity)
{
    JObject o;
    Held<FakeFunction> f;
    EXPECT_STREQ("JObjectObject", o->GetTypeName());
    EXPECT_TRUE(o->IsInstanceOf("JObjectObject"));
    EXPECT_TRUE(o->IsInstanceOf("Object"));
    EXPECT_TRUE(o->IsInstanceOf(Zu_Object::_TypeCode()));
    EXPECT_EQ(o.obj, Zu_JObjectObject::AsJObjectObject(o));
    // A class derived from the script object passes the cast, while the model function below is a
    // function but no script object and gives null.
    EXPECT_EQ(f.obj, Zu_JObjectObject::AsJObjectObject(f));
    EXPECT_EQ(nullptr, Zu_JObjectObject::AsJObjectObject(nullptr));
    Held<ModelFunction> m;
    EXPECT_EQ(nullptr, Zu_JObjectObject::AsJObjectObject(m));
    Zu_XString text;
    EXPECT_EQ(1, o->ConvToString(text));
    EXPECT_STREQ("[object Object]", text);
}

// ---- accessor and function members ----

TEST(JObjectFunctions, GetPropertyCallsGettersOnly)
{
    struct Case { int kind; int32_t callStatus; int32_t status; int calls; };
    // Getters and accessors are run, and a failing getter's status reaches the caller. The other
    // kinds are neither called nor returned as values: reading them through GetProperty is
    // ZU_E_FAIL.
    const Case cases[] = {
        {ZU_JFUNC_GETTER, 0, 0, 1},
        {ZU_JFUNC_ACCESSOR, 0, 0, 1},
        {ZU_JFUNC_GETTER, ZU_E_FAIL, ZU_E_FAIL, 1},
        {ZU_JFUNC_SCRIPT, 0, ZU_E_FAIL, 0},
        {ZU_JFUNC_NATIVE_METHOD, 0, ZU_E_FAIL, 0},
        {ZU_JFUNC_SETTER, 0, ZU_E_FAIL, 0},
    };
    for (const Case& c : cases) {
        JObject o;
        Held<FakeFunction> f;
        f->kind = c.kind;
        f->status = c.callStatus;
        ASSERT_EQ(0, o->AddVariable(Zu_XString("p"), Obj(f), 0));
        Zu_Variant out;
        EXPECT_EQ(c.status, o->GetProperty(Zu_XString("p"), out)) << c.kind;
        EXPECT_EQ(c.calls, f->calls) << c.kind;
        if (c.status == 0) {
            EXPECT_EQ(42, out.ToInt32());
            // A getter receives the object as its context and gets no this object, unlike a method
            // called by CallMethod, which gets it as both.
            EXPECT_EQ(o.obj, f->lastContext);
            EXPECT_EQ(nullptr, f->lastThis);
            EXPECT_EQ(0, f->lastCount);
        }
    }
}

TEST(JObjectFunctions, SetPropertyCallsSettersOnly)
{
    struct Case { int kind; int32_t callStatus; int32_t status; int calls; };
    const Case cases[] = {
        {ZU_JFUNC_SETTER, 0, 0, 1},
        {ZU_JFUNC_ACCESSOR, 0, 0, 1},
        {ZU_JFUNC_SETTER, ZU_E_FAIL, ZU_E_FAIL, 1},
        {ZU_JFUNC_GETTER, 0, ZU_E_FAIL, 0},
        {ZU_JFUNC_SCRIPT, 0, ZU_E_FAIL, 0},
    };
    for (const Case& c : cases) {
        JObject o;
        Held<FakeFunction> f;
        f->kind = c.kind;
        f->status = c.callStatus;
        ASSERT_EQ(0, o->AddVariable(Zu_XString("p"), Obj(f), 0));
        EXPECT_EQ(c.status, o->SetProperty(Zu_XString("p"), Int(5))) << c.kind;
        EXPECT_EQ(c.calls, f->calls) << c.kind;
        // The member must hold the same function after the write, whether the setter ran, failed
        // or was not called.
        EXPECT_EQ(f.obj, o->FindOwnMember("p")->ToObject()) << c.kind;  // never overwritten
        if (c.calls) {
            EXPECT_EQ(o.obj, f->lastContext);
            EXPECT_EQ(1, f->lastCount);
            EXPECT_EQ(5, f->lastArg.ToInt32());
        }
    }
}

TEST(JObjectFunctions, PropertiesWithoutAMember)
{
    JObject o;
    Zu_Variant out;
    EXPECT_EQ(ZU_E_NOMEMBER, o->GetProperty(Zu_XString("x"), out));
    // SetProperty creates a missing member, where SetVariable fails on a name that is unknown
    // along the whole chain.
    ASSERT_EQ(0, o->SetProperty(Zu_XString("x"), Int(8)));  // a new own member, attribute 0
    ASSERT_NE(nullptr, o->FindOwnMember("x"));
    EXPECT_EQ(0, o->FindOwnMember("x")->GetAttribute());
    ASSERT_EQ(0, o->GetProperty(Zu_XString("x"), out));
    EXPECT_EQ(8, out.ToInt32());

    // A BYREF member is written through to its target.
    Zu_Variant target(int32_t(1));
    ASSERT_EQ(0, o->AddVariable(Zu_XString("r"), Int(0), 0));
    // The stored variant is turned into a reference in place, because AddVariable is given only a
    // plain value to start with.
    o->FindOwnMember("r")->SetReference(&target);
    ASSERT_EQ(0, o->SetProperty(Zu_XString("r"), Int(6)));
    EXPECT_EQ(6, target.ToInt32());
    o->OnDestroy();  // before target goes
}

TEST(JObjectFunctions, CallMethodCallsOwnFunctionMembers)
{
    JObject o;
    Held<FakeFunction> f;
    ASSERT_EQ(0, o->AddVariable(Zu_XString("f"), Obj(f), 0));
    Zu_Variant args[] = {Int(1), Int(2)};
    Zu_Variant result;
    ASSERT_EQ(0, o->CallMethod(Zu_XString("f"), args, 2, result));
    EXPECT_EQ(42, result.ToInt32());
    EXPECT_EQ(o.obj, f->lastContext);
    EXPECT_EQ(o.obj, f->lastThis);
    // The function gets the caller's own array and not a copy, so the pointers must be equal.
    EXPECT_EQ(args, f->lastArgs);
    EXPECT_EQ(2, f->lastCount);
    ASSERT_EQ(0, o->CallMethod(Zu_XString("f"), args, 0, result));
    EXPECT_EQ(nullptr, f->lastArgs);  // no arguments when the count is below 1
    EXPECT_EQ(0, f->lastCount);

    // A function reached only through the object model's interface is called the same way.
    Held<ModelFunction> m;
    ASSERT_EQ(0, o->AddVariable(Zu_XString("m"), Obj(m), 0));
    ASSERT_EQ(0, o->CallMethod(Zu_XString("m"), nullptr, 0, result));
    // This class keeps no record of the context, so the this object and the answer 7 are what show
    // the call arrived.
    EXPECT_EQ(o.obj, m->lastThis);
    EXPECT_EQ(7, result.ToInt32());
}

TEST(JObjectFunctions, CallMethodRefusesOtherMembers)
{
    JObject o, plain;
    Held<FakeFunction> f;
    ASSERT_EQ(0, o->AddVariable(Zu_XString("n"), Int(1), 0));
    ASSERT_EQ(0, o->AddVariable(Zu_XString("o"), Obj(plain), 0));
    // A member can be of object type and still hold null, so CallMethod has to test the pointer
    // before asking for a function.
    ASSERT_EQ(0, o->AddVariable(Zu_XString("null"), Obj(nullptr), 0));
    // target refers to a real function, which proves that "ref" is refused for being a reference
    // and not for what it points to.
    Zu_Variant target(static_cast<Zu_Object*>(f));
    ASSERT_EQ(0, o->AddVariable(Zu_XString("ref"), Int(0), 0));
    o->FindOwnMember("ref")->SetReference(&target);  // a BYREF is not followed
    Zu_Variant result;
    for (const char* name : {"n", "o", "null", "ref", "nosuch"})
        EXPECT_EQ(ZU_E_NOMEMBER, o->CallMethod(Zu_XString(name), nullptr, 0, result)) << name;
    EXPECT_EQ(0, f->calls);
    // Without an own member the class's native methods answer.
    Zu_Variant arg[] = {Str("n")};
    // "hasOwnProperty" is not a member of o, so the call falls through to the native method, which
    // finds "n" among the own members.
    ASSERT_EQ(0, o->CallMethod(Zu_XString("hasOwnProperty"), arg, 1, result));
    EXPECT_TRUE(result.ToBoolean());
    // target was declared after o and is destroyed before it, so the member referring to it has to
    // be removed here.
    o->OnDestroy();
}

TEST(JObjectFunctions, ACallThatDropsItsOwnMemberStaysSafe)
{
    // The member is overwritten while its function runs; the call must hold it alive.
    class SelfRemover : public FakeFunction {
    public:
        // A borrowed pointer, since a counted one would form a cycle with the member that holds
        // this function.
        Zu_JObjectObject* owner = nullptr;
        int32_t CallMethod(Zu_Object* c, Zu_Object* t, Zu_Object* caller, const Zu_Variant* args,
                           int count, Zu_Variant& result) override
        {
            // This overwrites the member that holds the function, dropping the count it owned.
            // Without a reference taken by the running CallMethod the object would be freed here,
            // and the next lines would use its memory.
            owner->SetVariable(Zu_XString("f"), Zu_Variant(int32_t(0)));
            EXPECT_GT(GetRefCount(), 0);
            return FakeFunction::CallMethod(c, t, caller, args, count, result);
        }
    };
    JObject o;
    // A Held would add a second count and keep the function alive by itself, so the test would
    // prove nothing.
    SelfRemover* f = new SelfRemover();
    f->owner = o;
    ASSERT_EQ(0, o->AddVariable(Zu_XString("f"), Obj(f), 0));  // the member holds the only count
    Zu_Variant result;
    EXPECT_EQ(0, o->CallMethod(Zu_XString("f"), nullptr, 0, result));
    EXPECT_EQ(42, result.ToInt32());
}

// ---- enumeration ----

TEST(JObjectEnumerate, OwnThenPrototypeThenDeeper)
{
    // The chain mixes shadowed, hidden and native names. Listed from o, "a" and "b" must each
    // appear once, from the nearest object that has them, and p's "toString" is left out.
    JObject o, p, q;
    ASSERT_EQ(0, o->SetPrototype(p));
    ASSERT_EQ(0, p->SetPrototype(q));
    ASSERT_EQ(0, o->AddVariable(Zu_XString("a"), Int(1), 0));
    ASSERT_EQ(0, o->AddVariable(Zu_XString("hidden"), Int(1), ZU_ATTR_DONTENUM));
    ASSERT_EQ(0, p->AddVariable(Zu_XString("a"), Int(1), 0));         // shadowed by o's
    ASSERT_EQ(0, p->AddVariable(Zu_XString("toString"), Int(1), 0));  // a native method name
    ASSERT_EQ(0, p->AddVariable(Zu_XString("b"), Int(1), 0));
    ASSERT_EQ(0, p->AddVariable(Zu_XString("pz"), Int(1), ZU_ATTR_DONTENUM));
    ASSERT_EQ(0, q->AddVariable(Zu_XString("b"), Int(1), 0));         // shadowed by p's
    ASSERT_EQ(0, q->AddVariable(Zu_XString("c"), Int(1), 0));
    ASSERT_EQ(0, q->AddVariable(Zu_XString("qz"), Int(1), ZU_ATTR_DONTENUM));
    ASSERT_EQ(0, q->AddVariable(Zu_XString("d"), Int(1), 0));
    // A prototype whose last member is hidden does not hide the deeper chain.
    EXPECT_EQ(Names({"a", "b", "c", "d"}), Enumerate(o));
    // Own members are listed whatever their names; only inherited ones yield to native methods.
    EXPECT_EQ(Names({"a", "toString", "b", "c", "d"}), Enumerate(p));

    Zu_XString name("x");
    // Passing the end mark back in gives the end again and clears the name, so a caller that asks
    // once too often gets no stale text. A position far past the last member is treated the same
    // way.
    EXPECT_EQ(-2, o->GetNextEnumerable(-2, name, 1));
    EXPECT_TRUE(name.IsEmpty());
    EXPECT_EQ(-2, o->GetNextEnumerable(1000, name, 1));
}

TEST(JObjectEnumerate, HiddenOnlyOwnMemberStillListsThePrototypeFromItsFirst)
{
    JObject o, p;
    ASSERT_EQ(0, o->SetPrototype(p));
    // The hidden "h" fills the whole own table, so the walk goes on to p without having returned a
    // name. It must start at p's first member; carrying the own position over would lose "x".
    ASSERT_EQ(0, o->AddVariable(Zu_XString("h"), Int(1), ZU_ATTR_DONTENUM));
    ASSERT_EQ(0, p->AddVariable(Zu_XString("x"), Int(1), 0));
    ASSERT_EQ(0, p->AddVariable(Zu_XString("y"), Int(1), 0));
    EXPECT_EQ(Names({"x", "y"}), Enumerate(o));
}

TEST(JObjectEnumerate, ArraysListOnlyOwnMembers)
{
    Held<ArrayLike> a;
    JObject p;
    ASSERT_EQ(0, a->SetPrototype(p));
    ASSERT_EQ(0, a->AddVariable(Zu_XString("0"), Int(1), 0));
    // A hidden member ends the own list, the point where another object would go on to its
    // prototype. For an array the walk must stop there and leave "inherited" out.
    ASSERT_EQ(0, a->AddVariable(Zu_XString("len"), Int(1), ZU_ATTR_DONTENUM));
    ASSERT_EQ(0, p->AddVariable(Zu_XString("inherited"), Int(1), 0));
    EXPECT_EQ(Names({"0"}), Enumerate(a));
}

// ---- Object.prototype methods ----

TEST(JObjectMethods, MapRows)
{
    JObject o;
    struct Case { const char* name; int32_t id; int32_t argc; };
    // The ids start at 1002 and each row states its argument count, 1 for the three queries and 0
    // for the conversions.
    const Case cases[] = {{"isPrototypeOf", 1002, 1}, {"hasOwnProperty", 1003, 1},
                          {"propertyIsEnumerable", 1004, 1}, {"toLocaleString", 1005, 0},
                          {"toString", 1006, 0}, {"valueOf", 1007, 0}};
    EXPECT_EQ(6, o->GetObjMethodMapCount());
    for (const Case& c : cases) {
        const _MAP_OBJMETHOD_INFO* row = o->FindObjMethodInfo(c.name);
        ASSERT_NE(nullptr, row) << c.name;
        EXPECT_EQ(c.id, row->info.id) << c.name;
        EXPECT_EQ(c.argc, row->info.argCount) << c.name;
    }
    // Native methods are not found as members by name: they live as functions of prototypes.
    Zu_Object::_InvokeFuncInfo info{};
    EXPECT_EQ(-1, o->GetObjectByName(Zu_XString("valueOf"), nullptr, info, ZU_RELATION_OUTSIDE));
}

TEST(JObjectMethods, MissingArgumentsLeaveTheResult)
{
    JObject o;
    using Method = int32_t (Zu_JObjectObject::*)(const Zu_Variant*, int, Zu_Variant&);
    // Pointers to members let one loop cover the three methods that need an argument.
    for (Method m : {&Zu_JObjectObject::method_isPrototypeOf, &Zu_JObjectObject::method_hasOwnProperty,
                     &Zu_JObjectObject::method_propertyIsEnumerable}) {
        Zu_Variant result(int32_t(77));
        // The array is null as well as empty, so the count has to be tested before the argument is
        // read. The preset 77 shows that a refused call leaves the result alone, so callers must
        // check the status first.
        EXPECT_EQ(ZU_E_FAIL, (o.obj->*m)(nullptr, 0, result));
        EXPECT_EQ(77, result.ToInt32());
    }
}

TEST(JObjectMethods, OwnershipQueries)
{
    JObject o, p;
    ASSERT_EQ(0, o->SetPrototype(p));
    ASSERT_EQ(0, o->AddVariable(Zu_XString("e"), Int(1), 0));
    ASSERT_EQ(0, o->AddVariable(Zu_XString("h"), Int(1), ZU_ATTR_DONTENUM));
    ASSERT_EQ(0, p->AddVariable(Zu_XString("i"), Int(1), 0));
    struct Case { const char* name; bool own; bool enumerable; };
    // The inherited "i" is false in both columns: propertyIsEnumerable answers for own members
    // only, even though for-in would list "i".
    const Case cases[] = {{"e", true, true}, {"h", true, false}, {"i", false, false},
                          {"none", false, false}};
    for (const Case& c : cases) {
        Zu_Variant arg[] = {Str(c.name)}, result;
        ASSERT_EQ(0, o->method_hasOwnProperty(arg, 1, result));
        EXPECT_EQ(c.own, result.ToBoolean() != 0) << c.name;
        ASSERT_EQ(0, o->method_propertyIsEnumerable(arg, 1, result));
        EXPECT_EQ(c.enumerable, result.ToBoolean() != 0) << c.name;
    }
    struct IsProtoCase { Zu_JObjectObject* self; Zu_Variant arg; bool expected; };
    JObject q;
    // An object is not its own prototype, so {p, p} is false: the search begins at the argument's
    // link and not at the argument. A number as argument is no error either; the call succeeds
    // with false.
    const IsProtoCase protoCases[] = {
        {p, Obj(o), true}, {o, Obj(p), false}, {q, Obj(o), false}, {p, Int(1), false},
        {p, Obj(p), false}};
    for (const IsProtoCase& c : protoCases) {
        Zu_Variant result;
        ASSERT_EQ(0, c.self->method_isPrototypeOf(&c.arg, 1, result));
        EXPECT_EQ(ZU_VT_BOOLEAN, result.GetType());
        EXPECT_EQ(c.expected, result.ToBoolean() != 0);
    }
}

TEST(JObjectMethods, ValueOfAndLocaleText)
{
    JObject o;
    Zu_Variant result;
    ASSERT_EQ(0, o->method_valueOf(nullptr, 0, result));
    EXPECT_EQ(ZU_VT_OBJECT, result.GetType());
    EXPECT_EQ(o.obj, result.ToObject());
    // The result only refers to the object. Marked as an owned child, it would tear o down when
    // the result goes away.
    EXPECT_EQ(0, result.GetOwnedChild());
    ASSERT_EQ(0, o->method_toLocaleString(nullptr, 0, result));
    EXPECT_EQ(ZU_VT_STRING, result.GetType());
    EXPECT_EQ("[object Object]", Text(result));
}

struct RadixCase {
    Zu_Variant value;
    // The radix variant is passed in every row, so with a count of 0 it has to be ignored: 255
    // then gives "255" although the radix field holds 0.
    int argCount;
    Zu_Variant radix;
    int32_t status;
    const char* text;  // null: result EMPTY
};

TEST(JObjectMethods, ToStringRadix)
{
    const double inf = std::numeric_limits<double>::infinity();
    const RadixCase cases[] = {
        {Int(255), 1, Int(16), 0, "ff"},
        {Int(-255), 1, Int(2), 0, "-11111111"},
        {Zu_Variant(), 0, Int(0), 0, "undefined"},
        {Int(255), 0, Int(0), 0, "255"},
        {Int(10), 1, Int(1), ZU_E_REGEXPREPEAT, nullptr},
        {Int(10), 1, Int(37), ZU_E_REGEXPREPEAT, nullptr},
        {Int(10), 1, Int(36), 0, "a"},
        {Int(0), 1, Int(2), 0, "0"},
        {Str("7"), 1, Int(2), 0, "7"},  // not a number: its text
    };
    for (const RadixCase& c : cases) {
        Held<NumberObject> n;
        n->value.SetValue(c.value);
        // The result starts as -1, so finding it EMPTY after a bad radix shows that the failed
        // call cleared it. The methods with a missing argument behave differently and leave the
        // result as it was.
        Zu_Variant result(int32_t(-1));
        EXPECT_EQ(c.status, Zu_JObjectObject::ToStringRadix(n, &c.radix, c.argCount, result))
            << Text(c.value);
        if (c.text) {
            EXPECT_EQ(c.text, Text(result)) << Text(c.value);
        } else {
            EXPECT_EQ(ZU_VT_EMPTY, result.GetType());
        }
    }
    struct DoubleCase { double value; int radix; const char* text; };
    // Fractions are converted digit by digit: in 255.5 the whole part gives ff, and 0.5 * 16 = 8
    // gives the one digit after the point. Infinity and NaN keep their names in any radix, and
    // negative zero loses its sign.
    const DoubleCase doubles[] = {
        {0.5, 2, "0.1"}, {-0.5, 2, "-0.1"}, {255.5, 16, "ff.8"}, {1.25, 10, "1.25"},
        {inf, 16, "Infinity"}, {-inf, 2, "-Infinity"}, {std::nan(""), 8, "NaN"}, {-0.0, 2, "0"},
    };
    for (const DoubleCase& c : doubles) {
        Held<NumberObject> n;
        n->value.Set(c.value);
        Zu_Variant radix(int32_t(c.radix)), result;
        // The method is used here instead of the static function, so the doubles also check that
        // method_toString passes its object and radix on.
        EXPECT_EQ(0, n->method_toString(&radix, 1, result)) << c.value;
        EXPECT_EQ(c.text, Text(result)) << c.value;
    }
    // A plain object has no number to convert, so a radix of 16 is accepted and has no effect on
    // its text.
    JObject plain;
    Zu_Variant radix(int32_t(16)), result;
    ASSERT_EQ(0, plain->method_toString(&radix, 1, result));
    EXPECT_EQ("[object Object]", Text(result));
}

TEST(JObjectMethods, RadixFractionsWithoutAnEndStopBounded)
{
    struct Case { double value; int radix; };
    // These values give long or endless expansions. 5e-324 is 2 to the power -1074, so its exact
    // radix 2 text needs 1074 digits after the point, and 1e308 has 646 digits in radix 3. The
    // limit of 2300 characters leaves room for both.
    const Case cases[] = {{0.1, 3}, {1.0 / 3, 2}, {1e-300, 7}, {5e-324, 2}, {1e308, 3}};
    for (const Case& c : cases) {
        Zu_XString text = Zu_JObjectObject::FormatRadix(c.value, c.radix);
        EXPECT_GT(text.GetLength(), 0) << c.value;
        EXPECT_LT(text.GetLength(), 2300) << c.value;
    }
    // 0.1 in radix 3 is as many digits as a double can tell apart, not a runaway expansion.
    Zu_XString third = Zu_JObjectObject::FormatRadix(0.1, 3);
    // 0.1 times 3 gives the digits 0, 0, 2, 2 and comes back to 0.1, so 0022 repeats. rfind with
    // position 0 tests only whether the text starts this way, because the last digits depend on
    // rounding.
    EXPECT_EQ(0, std::string(third).rfind("0.00220022002200220022", 0));
    // The 53 bits of a double are worth about 34 digits in radix 3, so a text below 45 characters
    // shows that the expansion stopped near that point.
    EXPECT_LT(third.GetLength(), 45);
    // The largest double in radix 2 is 1024 binary digits.
    EXPECT_EQ(1024, Zu_JObjectObject::FormatRadix(std::numeric_limits<double>::max(), 2).GetLength());
}

}  // namespace
