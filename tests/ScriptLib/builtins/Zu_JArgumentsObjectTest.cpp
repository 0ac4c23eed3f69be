// Tests of the arguments object: index names over the caller's array (reads, writes, aliasing
// with parameters, out-of-range and word names), length and callee, deletes, for-in, the state
// outside a call, and reference counts of what it links.
#include "ScriptLib/builtins/Zu_JArgumentsObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptLib/builtins/Zu_JFunctionObject.h"
#include "foundation/Zu_Status.h"

namespace {

// Owns one reference to a new object for the length of a test.
template <class T>
struct Held {
    T* obj;
    Held() : obj(new T()) { obj->AddRef(); }
    ~Held() { obj->Release(); }
    T* operator->() const { return obj; }
    operator T*() const { return obj; }
};

int32_t IntOf(const Zu_Variant& v) { return v.Deref().ToInt32(0, 0); }

// A call f(10, 20) as the activation binds it: the caller's array, the running function.
class ArgumentsCall : public ::testing::Test {
protected:
    Zu_Variant args[2] = {Zu_Variant(int32_t(10)), Zu_Variant(int32_t(20))};
    Held<Zu_JFunctionObject> callee;
    Held<Zu_JArgumentsObject> arguments;

    void SetUp() override { arguments->SetCallArguments(args, 2, callee); }

    int32_t Length()
    {
        Zu_Variant out;
        EXPECT_EQ(ZU_S_OK, arguments->GetProperty("length", out));
        EXPECT_EQ(ZU_VT_INT32, out.GetType());
        return IntOf(out);
    }
};

// ---- identity ----

TEST(JArgumentsObject, TypeAndEmptyState)
{
    Held<Zu_JArgumentsObject> arguments;
    EXPECT_STREQ("JArgumentsObject", arguments->GetTypeName());
    EXPECT_EQ(1, arguments->IsInstanceOf("JArgumentsObject"));
    EXPECT_EQ(1, arguments->IsInstanceOf("JObjectObject"));
    EXPECT_EQ(1, arguments->IsInstanceOf(Zu_JArgumentsObject::_TypeCode()));
    EXPECT_EQ(1, arguments->IsInstanceOf(Zu_JObjectObject::_TypeCode()));
    EXPECT_EQ(arguments.obj, Zu_JArgumentsObject::AsJArgumentsObject(arguments));
    EXPECT_EQ(arguments.obj, Zu_JObjectObject::AsJObjectObject(arguments));
    Held<Zu_JObjectObject> plain;
    EXPECT_EQ(nullptr, Zu_JArgumentsObject::AsJArgumentsObject(plain));
    EXPECT_EQ(nullptr, Zu_JArgumentsObject::AsJArgumentsObject(nullptr));
    EXPECT_EQ(nullptr, arguments->GetPrototype());

    // Made empty: no index names, length 0, callee NULL.
    Zu_Variant out;
    EXPECT_EQ(ZU_E_FAIL, arguments->GetVariable("0", out, 0));
    ASSERT_EQ(ZU_S_OK, arguments->GetProperty("length", out));
    EXPECT_EQ(0, IntOf(out));
    ASSERT_EQ(ZU_S_OK, arguments->GetProperty("callee", out));
    EXPECT_EQ(ZU_VT_NULL, out.GetType());
}

TEST(JArgumentsObject, BindingRefusesNullArrayAndNegativeCount)
{
    Zu_Variant args[1] = {Zu_Variant(int32_t(1))};
    Zu_JArgumentsObject* fromVector = new Zu_JArgumentsObject(args, 1, nullptr);
    fromVector->AddRef();
    EXPECT_EQ(1, fromVector->GetArgumentCount());
    EXPECT_EQ(&args[0], fromVector->GetArgumentAt(0));
    fromVector->Release();

    Held<Zu_JArgumentsObject> arguments;
    arguments->SetCallArguments(nullptr, 3, nullptr);
    EXPECT_EQ(0, arguments->GetArgumentCount());
    EXPECT_EQ(nullptr, arguments->GetArgumentAt(0));
    arguments->SetCallArguments(args, -4, nullptr);
    EXPECT_EQ(0, arguments->GetArgumentCount());
    Zu_Variant out;
    EXPECT_EQ(ZU_E_FAIL, arguments->GetVariable("0", out, 0));
}

// ---- index names ----

struct NameCase {
    const char* name;
    int32_t index;  // -1: no index name in f(10, 20)
};

class ArgumentsIndexName : public ArgumentsCall, public ::testing::WithParamInterface<NameCase> {};

TEST_P(ArgumentsIndexName, ReadsTheCallersValueOrIsNotFound)
{
    const NameCase& c = GetParam();
    EXPECT_EQ(c.index, arguments->IndexOfName(c.name)) << c.name;
    Zu_Variant out;
    Zu_Object::_InvokeFuncInfo info{};
    Zu_Variant holder;
    if (c.index < 0) {
        EXPECT_EQ(ZU_E_FAIL, arguments->GetVariable(c.name, out, 0)) << c.name;
        EXPECT_EQ(-1, arguments->GetObjectByName(c.name, &holder, info, ZU_RELATION_OUTSIDE))
            << c.name;
        return;
    }
    ASSERT_EQ(ZU_S_OK, arguments->GetVariable(c.name, out, 0)) << c.name;
    EXPECT_FALSE(out.IsByRef());
    EXPECT_EQ(IntOf(args[c.index]), IntOf(out)) << c.name;
    ASSERT_EQ(ZU_S_OK, arguments->GetVariable(c.name, out, 1)) << c.name;
    ASSERT_TRUE(out.IsByRef());
    EXPECT_EQ(&args[c.index], &out.Deref()) << c.name;
    ASSERT_EQ(1, arguments->GetObjectByName(c.name, &holder, info, ZU_RELATION_OUTSIDE)) << c.name;
    EXPECT_EQ(&args[c.index], &holder.Deref()) << c.name;
    EXPECT_EQ(1, arguments->GetObjectByName(c.name, nullptr, info, ZU_RELATION_OUTSIDE));
}

INSTANTIATE_TEST_SUITE_P(Names, ArgumentsIndexName, ::testing::Values(
    NameCase{"0", 0},
    NameCase{"1", 1},
    NameCase{"1.7", 1},       // truncated
    NameCase{"", 0},          // the empty name reads as 0
    NameCase{"false", 0},     // the word forms of the number conversion
    NameCase{"true", 1},
    NameCase{"-0.5", 0},      // truncated toward zero
    NameCase{"2", -1},        // at count
    NameCase{"-1", -1},
    NameCase{"Infinity", -1}, // not finite
    NameCase{"abc", -1},      // NaN
    NameCase{"x0", -1}));

TEST_F(ArgumentsCall, LengthIsTheCountPassed)
{
    EXPECT_EQ(2, Length());
    Zu_Object::_InvokeFuncInfo info{};
    Zu_Variant holder;
    EXPECT_EQ(ZU_MAP_KIND_PROPERTY,
              arguments->GetObjectByName("length", &holder, info, ZU_RELATION_OUTSIDE));
    EXPECT_EQ(arguments.obj, holder.ToObject());
    ASSERT_NE(nullptr, info.prop);
    EXPECT_EQ(0, info.prop->flags & ZU_PROP_DONTENUM);  // resolution would refuse the row

    // More parameters than arguments: length stays the count passed.
    Zu_Variant three[3];
    arguments->SetCallArguments(three, 1, callee);
    EXPECT_EQ(1, Length());
}

TEST_F(ArgumentsCall, WritesReplaceTheCallersValueAndParametersSeeThem)
{
    // A parameter as the activation binds it: a BYREF to the caller's value.
    Zu_Variant param;
    param.SetReference(&args[0]);

    ASSERT_EQ(ZU_S_OK, arguments->SetVariable("0", Zu_Variant(int32_t(5))));
    EXPECT_EQ(5, IntOf(args[0]));
    EXPECT_EQ(5, IntOf(param));
    EXPECT_EQ(0, arguments->GetMemberCount());  // no own member made

    param.Set(Zu_Variant(Zu_XString("p")));  // a = 'p'
    Zu_Variant out;
    ASSERT_EQ(ZU_S_OK, arguments->GetVariable("0", out, 0));
    EXPECT_STREQ("p", (const char*)out.GetString());

    // A store through the holder of a lookup is the same change.
    Zu_Object::_InvokeFuncInfo info{};
    Zu_Variant holder;
    ASSERT_EQ(1, arguments->GetObjectByName("1", &holder, info, ZU_RELATION_OUTSIDE));
    holder.Set(Zu_Variant(int32_t(99)));
    EXPECT_EQ(99, IntOf(args[1]));

    // 'true' selects argument 1 for writes too; the value's type is replaced.
    ASSERT_EQ(ZU_S_OK, arguments->SetVariable("true", Zu_Variant(Zu_XString("t"))));
    EXPECT_EQ(ZU_VT_STRING, args[1].GetType());
}

TEST_F(ArgumentsCall, WriteThroughAByRefArgumentReachesItsTarget)
{
    Zu_Variant target(int32_t(1));
    args[0].SetReference(&target);
    ASSERT_EQ(ZU_S_OK, arguments->SetVariable("0", Zu_Variant(int32_t(8))));
    EXPECT_TRUE(args[0].IsByRef());
    EXPECT_EQ(8, IntOf(target));
}

TEST_F(ArgumentsCall, OutOfRangeNamesAreOwnMembers)
{
    ASSERT_EQ(ZU_S_OK, arguments->SetVariable("5", Zu_Variant(int32_t(1))));  // arguments[5] = 1
    EXPECT_EQ(2, Length());
    EXPECT_EQ(1, arguments->GetMemberCount());
    Zu_Variant out;
    ASSERT_EQ(ZU_S_OK, arguments->GetVariable("5", out, 0));
    EXPECT_EQ(1, IntOf(out));
    Zu_Object::_InvokeFuncInfo info{};
    EXPECT_EQ(1, arguments->GetObjectByName("5", nullptr, info, ZU_RELATION_OUTSIDE));
    EXPECT_EQ(10, IntOf(args[0]));
    EXPECT_EQ(20, IntOf(args[1]));

    // An own member is found before the index it names.
    ASSERT_EQ(ZU_S_OK, arguments->AddVariable("0", Zu_Variant(int32_t(7)), 0));
    ASSERT_EQ(ZU_S_OK, arguments->GetVariable("0", out, 0));
    EXPECT_EQ(7, IntOf(out));
    EXPECT_EQ(10, IntOf(args[0]));
}

TEST_F(ArgumentsCall, DeleteEmptiesAndNeverRemoves)
{
    ASSERT_EQ(ZU_S_OK, arguments->DelVariable("0"));
    EXPECT_EQ(ZU_VT_EMPTY, args[0].GetType());
    EXPECT_EQ(2, Length());
    Zu_Variant out(int32_t(3));
    ASSERT_EQ(ZU_S_OK, arguments->GetVariable("0", out, 0));  // found, undefined
    EXPECT_EQ(ZU_VT_EMPTY, out.GetType());
    EXPECT_EQ(0, arguments->GetMemberCount());

    // Any other name becomes (or stays) an own member holding EMPTY.
    ASSERT_EQ(ZU_S_OK, arguments->SetVariable("x", Zu_Variant(int32_t(1))));
    ASSERT_EQ(ZU_S_OK, arguments->DelVariable("x"));
    ASSERT_EQ(ZU_S_OK, arguments->DelVariable("y"));
    EXPECT_EQ(2, arguments->GetMemberCount());
    ASSERT_NE(nullptr, arguments->FindOwnMember("x"));
    EXPECT_EQ(ZU_VT_EMPTY, arguments->FindOwnMember("x")->GetType());
}

// ---- length and callee ----

TEST_F(ArgumentsCall, CalleeIsTheRunningFunction)
{
    Zu_Variant out;
    ASSERT_EQ(ZU_S_OK, arguments->GetProperty("callee", out));
    EXPECT_EQ(ZU_VT_OBJECT, out.GetType());
    EXPECT_EQ(static_cast<Zu_Object*>(callee.obj), out.ToObject());
    EXPECT_EQ(0, out.GetOwnedChild());
    EXPECT_EQ(callee.obj, arguments->GetCallee());
}

TEST_F(ArgumentsCall, AssigningLengthOrCalleeChangesNothing)
{
    for (const char* name : {"length", "callee"}) {
        EXPECT_EQ(ZU_S_OK, arguments->SetProperty(name, Zu_Variant(int32_t(9)))) << name;
        Zu_Object::_InvokeFuncInfo info{};
        Zu_Variant holder;
        ASSERT_EQ(ZU_MAP_KIND_PROPERTY,
                  arguments->GetObjectByName(name, &holder, info, ZU_RELATION_OUTSIDE));
        ASSERT_NE(nullptr, info.prop);
        EXPECT_EQ(ZU_S_OK, arguments->InvokeSetProperty(info.prop, Zu_Variant(int32_t(9))));
    }
    EXPECT_EQ(0, arguments->GetMemberCount());
    EXPECT_EQ(2, Length());
    Zu_Variant out;
    ASSERT_EQ(ZU_S_OK, arguments->GetProperty("callee", out));
    EXPECT_EQ(static_cast<Zu_Object*>(callee.obj), out.ToObject());
}

TEST_F(ArgumentsCall, ObjectPrototypeMethodsComeFromTheMethodMap)
{
    Zu_Variant name(Zu_XString("length")), result;
    ASSERT_EQ(ZU_S_OK, arguments->CallMethod("hasOwnProperty", &name, 1, result));
    EXPECT_TRUE(result.ToBoolean());
    ASSERT_EQ(ZU_S_OK, arguments->CallMethod("propertyIsEnumerable", &name, 1, result));
    EXPECT_FALSE(result.ToBoolean());
}

// ---- for-in and the end of the call ----

TEST_F(ArgumentsCall, EnumerationListsOnlyOwnMembersInOrder)
{
    auto names = [&] {
        std::vector<std::string> list;
        Zu_XString name;
        for (int pos = arguments->GetNextEnumerable(-1, name, 1); pos >= 0;
             pos = arguments->GetNextEnumerable(pos, name, 1))
            list.push_back((const char*)name);
        return list;
    };
    EXPECT_TRUE(names().empty());  // never the index names, length or callee
    ASSERT_EQ(ZU_S_OK, arguments->SetVariable("b", Zu_Variant(int32_t(1))));
    ASSERT_EQ(ZU_S_OK, arguments->SetVariable("5", Zu_Variant(int32_t(2))));
    ASSERT_EQ(ZU_S_OK, arguments->SetVariable("0", Zu_Variant(int32_t(3))));  // index: no member
    ASSERT_EQ(ZU_S_OK, arguments->SetVariable("a", Zu_Variant(int32_t(4))));
    EXPECT_EQ((std::vector<std::string>{"b", "5", "a"}), names());
}

TEST_F(ArgumentsCall, AfterTheCallAKeptObjectShowsNoArguments)
{
    ASSERT_EQ(ZU_S_OK, arguments->SetVariable("k", Zu_Variant(int32_t(1))));
    arguments->ClearCallArguments();
    EXPECT_EQ(0, Length());
    Zu_Variant out;
    ASSERT_EQ(ZU_S_OK, arguments->GetProperty("callee", out));
    EXPECT_EQ(ZU_VT_NULL, out.GetType());
    EXPECT_EQ(ZU_E_FAIL, arguments->GetVariable("0", out, 0));
    Zu_Object::_InvokeFuncInfo info{};
    EXPECT_EQ(-1, arguments->GetObjectByName("1", nullptr, info, ZU_RELATION_OUTSIDE));
    // A write now makes an own member and leaves the old array alone.
    ASSERT_EQ(ZU_S_OK, arguments->SetVariable("0", Zu_Variant(int32_t(5))));
    EXPECT_EQ(10, IntOf(args[0]));
    EXPECT_NE(nullptr, arguments->FindOwnMember("k"));  // own members outlive the call
}

// ---- reference counts ----

TEST_F(ArgumentsCall, LinksAreNotCountedAndValuesAreReleased)
{
    const int32_t calleeRefs = callee->GetRefCount();
    Held<Zu_JObjectObject> first, second;
    args[0].SetObjectValue(first, 0);
    const int32_t firstRefs = first->GetRefCount();

    {
        Zu_Variant out;
        ASSERT_EQ(ZU_S_OK, arguments->GetProperty("callee", out));
        EXPECT_EQ(calleeRefs + 1, callee->GetRefCount());  // the copy holds one
        ASSERT_EQ(ZU_S_OK, arguments->GetVariable("0", out, 0));
        EXPECT_EQ(firstRefs + 1, first->GetRefCount());
        ASSERT_EQ(ZU_S_OK, arguments->GetVariable("0", out, 1));  // a BYREF holds none
        EXPECT_EQ(firstRefs, first->GetRefCount());
    }
    EXPECT_EQ(calleeRefs, callee->GetRefCount());

    // Replacing an argument releases the value it held.
    ASSERT_EQ(ZU_S_OK, arguments->SetVariable("0", Zu_Variant(second.obj)));
    EXPECT_EQ(firstRefs - 1, first->GetRefCount());
    EXPECT_EQ(2, second->GetRefCount());
    EXPECT_EQ(0, args[0].GetOwnedChild());
    ASSERT_EQ(ZU_S_OK, arguments->DelVariable("0"));
    EXPECT_EQ(1, second->GetRefCount());

    // Binding, unbinding and destroying the object never touch the callee's count.
    Zu_JArgumentsObject* kept = new Zu_JArgumentsObject(args, 2, callee);
    kept->AddRef();
    kept->ClearCallArguments();
    kept->SetCallArguments(args, 2, callee);
    kept->Release();
    EXPECT_EQ(calleeRefs, callee->GetRefCount());
    EXPECT_EQ(20, IntOf(args[1]));  // the caller's array is not the object's to release
}

}  // namespace
