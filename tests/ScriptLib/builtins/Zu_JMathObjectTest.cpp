// Tests of the Math object: constants, functions with their digits and missing-argument forms,
// max and min over NaN, random and its seeding, and the object's place in the global object.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "ScriptLib/builtins/Zu_JFunctionObject.h"
#include "ScriptLib/builtins/Zu_JGlobalObject.h"
#include "ScriptLib/builtins/Zu_JMathObject.h"
#include "ScriptLib/run/Zu_ScriptHostTestUtil.h"
#include "foundation/Zu_Status.h"
#include "object/Zu_ObjectPtr.h"

namespace {

struct ScriptCase {
    const char* source;
    int32_t status;
    // Null for a script that is expected to fail. It is read only when the status is 0, since a
    // std::string must not be built from null.
    const char* text;
};

// Lets gtest show the script source for a parameter instead of a dump of the struct's bytes. It
// has to be in the namespace of ScriptCase to be found.
std::ostream& operator<<(std::ostream& os, const ScriptCase& c) { return os << c.source; }

class MathScript : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(MathScript, GivesTextOrStatus)
{
    const ScriptCase& c = GetParam();
    // A new host for each case, so that one script's variables or assignments cannot reach the
    // next.
    ScriptHost host(Hooks::Base);
    Zu_Variant result;
    ASSERT_EQ(c.status, host.Run(c.source, result)) << c.source;
    if (c.status == 0) {
        EXPECT_EQ(std::string(c.text), TextOf(result)) << c.source;
    }
}

// The texts have just enough digits to read back as the same double. Assigning to a constant is an
// error with its own status and is not silently ignored.
INSTANTIATE_TEST_SUITE_P(Constants, MathScript, ::testing::Values(
    ScriptCase{"Math.E", 0, "2.718281828459045"},
    ScriptCase{"Math.LN2", 0, "0.6931471805599453"},
    ScriptCase{"Math.LN10", 0, "2.302585092994046"},
    ScriptCase{"Math.LOG2E", 0, "1.4426950408889634"},
    ScriptCase{"Math.LOG10E", 0, "0.4342944819032518"},
    ScriptCase{"Math.PI", 0, "3.141592653589793"},
    ScriptCase{"Math.SQRT1_2", 0, "0.7071067811865476"},
    ScriptCase{"Math.SQRT2", 0, "1.4142135623730951"},
    ScriptCase{"Math.PI = 3", ZU_E_READONLY, nullptr},
    ScriptCase{"typeof Math", 0, "object"},
    ScriptCase{"Math + ''", 0, "[object Math]"}));

// max and min start from the first argument and move on only when a comparison holds. A comparison
// with NaN is false, so a leading NaN stays and a later one is skipped. The optional second
// argument of round, floor and ceil is a number of decimals: floor(-1.25, 1) goes from -12.5 to
// -13 and back to -1.3. A negative count acts like none, so round(2.4, -1) is 2. Halves round
// upwards, which takes -2.5 to -2.
INSTANTIATE_TEST_SUITE_P(Functions, MathScript, ::testing::Values(
    ScriptCase{"Math.max(1, 3, 2)", 0, "3"},
    ScriptCase{"Math.min(1, 3, -2)", 0, "-2"},
    ScriptCase{"Math.max()", 0, "-Infinity"},
    ScriptCase{"Math.min()", 0, "Infinity"},
    ScriptCase{"Math.max(1, NaN)", 0, "1"},  // a later NaN is passed over
    ScriptCase{"Math.max(NaN, 1)", 0, "NaN"},
    ScriptCase{"Math.min(NaN, 1)", 0, "NaN"},
    ScriptCase{"Math.max('7', 5)", 0, "7"},
    ScriptCase{"Math.round(2.5)", 0, "3"},
    ScriptCase{"Math.round(-2.5)", 0, "-2"},
    ScriptCase{"Math.round(1.005, 2)", 0, "1"},  // 1.005 * 100 is 100.49999999999999
    ScriptCase{"Math.round(1.255, 2)", 0, "1.25"},  // in doubles: 125.49999999999999
    ScriptCase{"Math.round(5, 0)", 0, "5"},
    ScriptCase{"Math.round(2.4, -1)", 0, "2"},
    ScriptCase{"Math.floor(-1.25, 1)", 0, "-1.3"},
    ScriptCase{"Math.ceil(1.21, 1)", 0, "1.3"},
    ScriptCase{"Math.floor(1234.5678, 3)", 0, "1234.567"},
    ScriptCase{"Math.ceil(-0.5)", 0, "0"},
    ScriptCase{"Math.abs(-3)", 0, "3"},
    ScriptCase{"Math.abs() === undefined", 0, "true"},
    ScriptCase{"Math.pow(2) === undefined", 0, "true"},
    ScriptCase{"Math.atan2(1) === undefined", 0, "true"},
    ScriptCase{"Math.pow(2, 10)", 0, "1024"},
    ScriptCase{"Math.atan2(1, 1) * 4 == Math.PI", 0, "true"},
    ScriptCase{"Math.sqrt(16)", 0, "4"},
    ScriptCase{"Math.sqrt(-1)", 0, "NaN"},
    ScriptCase{"Math.exp(0) + Math.log(1)", 0, "1"},
    ScriptCase{"Math.sin(0) + Math.cos(0) + Math.tan(0)", 0, "1"},
    ScriptCase{"Math.acos(1) + Math.asin(0) + Math.atan(0)", 0, "0"},
    ScriptCase{"var r = Math.random(); r >= 0 && r <= 1", 0, "true"}));

class MathObject : public ::testing::Test {
protected:
    MathObject() : math(new Zu_JMathObject()), keep(math) {}
    // Must stay declared before `keep`, which is initialised from it; members are set up in the
    // order of declaration. `keep` then holds the object for the length of the test.
    Zu_JMathObject* math;
    Zu_ObjectPtr keep;
};

TEST_F(MathObject, RandomSeedsOnceAndCanGiveOne)
{
    // Zero means not seeded yet. The first draw sets a seed other than zero, and later draws leave
    // it alone.
    EXPECT_EQ(0, math->GetSeed());
    Zu_Variant result;
    ASSERT_EQ(0, math->CallMethod(Zu_XString("random"), nullptr, 0, result));
    ASSERT_EQ(ZU_VT_DOUBLE, result.GetType());
    const int32_t seed = math->GetSeed();
    EXPECT_NE(0, seed);

    // A generator state whose next draw has its low 15 bits set gives exactly 1; the object
    // does not seed again.
    unsigned start = 1;
    // Tries seeds until the first draw after srand has its low 15 bits all set, about one chance
    // in 32768 for each seed.
    for (;; ++start) {
        std::srand(start);
        if ((std::rand() & 0x7FFF) == 0x7FFF)
            break;
    }
    // The search has already used up the draw it was looking for, so the generator is set back to
    // just before it. If the object seeded again on the next call, this state would be lost and
    // the result would not be 1.
    std::srand(start);
    ASSERT_EQ(0, math->CallMethod(Zu_XString("random"), nullptr, 0, result));
    EXPECT_EQ(1.0, result.ToDouble());
    EXPECT_EQ(seed, math->GetSeed());
}

TEST_F(MathObject, RandomRefusesAnotherThisObject)
{
    Zu_JGlobalObject* global = new Zu_JGlobalObject();
    Zu_ObjectPtr globalKeep(global);
    Zu_JObjectObject* m = Zu_JObjectObject::AsJObjectObject(global->FindOwnMember("Math")->ToObject());
    ASSERT_NE(nullptr, m);
    auto* random = Zu_JFunctionObject::AsJFunctionObject(m->FindOwnMember("random")->ToObject());
    ASSERT_NE(nullptr, random);
    Zu_Variant result;
    // The second argument is the object the function runs on. random keeps its seed in the Math
    // object, so it refuses the global object here and accepts `m` in the next call.
    EXPECT_EQ(ZU_E_NOTFUNCTION, random->CallMethod(global, global, nullptr, nullptr, 0, result));
    EXPECT_EQ(0, random->CallMethod(global, m, nullptr, nullptr, 0, result));

    // The other functions need no Math object.
    auto* max = Zu_JFunctionObject::AsJFunctionObject(m->FindOwnMember("max")->ToObject());
    ASSERT_NE(nullptr, max);
    Zu_Variant args[2] = {Zu_Variant(int32_t(4)), Zu_Variant(int32_t(9))};
    // max works from its arguments alone, so running it on the global object does no harm.
    ASSERT_EQ(0, max->CallMethod(global, global, nullptr, args, 2, result));
    EXPECT_EQ(9.0, result.ToDouble());
}

TEST_F(MathObject, GlobalMathHoldsItsMethodsAsOwnMembers)
{
    Zu_JGlobalObject* global = new Zu_JGlobalObject();
    Zu_ObjectPtr globalKeep(global);
    const Zu_Variant* member = global->FindOwnMember("Math");
    ASSERT_NE(nullptr, member);
    EXPECT_EQ(0x00, member->GetAttribute());
    EXPECT_EQ(0, member->GetOwnedChild());
    auto* m = dynamic_cast<Zu_JMathObject*>(member->ToObject());
    ASSERT_NE(nullptr, m);
    // Without a prototype nothing is inherited, so the inherited script object methods must be
    // bound as own members too.
    EXPECT_EQ(nullptr, m->GetPrototype());

    // "constructor" first, then one bound function per row of the class's map (its 18 rows and
    // the script object's six), hidden and linked to Function.prototype.
    EXPECT_STREQ("constructor", m->PeekMemberAt(0)->m_name);
    EXPECT_EQ(global->FindOwnMember("Object")->ToObject(), m->PeekMemberAt(0)->m_value.ToObject());
    const int rows = m->GetObjMethodMapCount();
    ASSERT_EQ(24, rows);
    // The 24 methods and "constructor" make 25 members. The eight constants are not among them;
    // they are counted in the property map at the end.
    ASSERT_EQ(1 + rows, m->GetMemberCount());
    Zu_Variant functionProto;
    global->FindOwnMember("Function")->ToObject()->GetVariable(Zu_XString("prototype"), functionProto, 0);
    for (int i = 0; i < rows; ++i) {
        const Zu_Variable* v = m->PeekMemberAt(1 + i);
        EXPECT_STREQ(m->GetObjMethodInfo(i)->name, v->m_name);
        EXPECT_EQ(0x01, v->m_value.GetAttribute()) << v->m_name;
        // Unlike the global functions, which are marked as owned by the global object, these carry
        // no owned mark.
        EXPECT_EQ(0, v->m_value.GetOwnedChild()) << v->m_name;
        auto* fn = Zu_JFunctionObject::AsJFunctionObject(v->m_value.ToObject());
        ASSERT_NE(nullptr, fn) << v->m_name;
        EXPECT_EQ(functionProto.ToObject(), fn->GetPrototype()) << v->m_name;
        // The class's own rows come first and all share one id, so the id cannot tell abs from
        // tan; only the name or the row can.
        if (i < 18) {
            EXPECT_EQ(1001, m->GetObjMethodInfo(i)->info.id);
        }
    }
    EXPECT_STREQ("abs", m->GetObjMethodInfo(0)->name);
    EXPECT_STREQ("tan", m->GetObjMethodInfo(17)->name);
    EXPECT_EQ(8, m->GetObjPropMapCount());
}

}  // namespace
