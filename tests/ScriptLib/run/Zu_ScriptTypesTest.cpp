// Zu_ScriptTypesTest: typed declarations and the coercion of values assigned to typed variables,
// class-typed variables, indexed stores into host collections, and member reads of primitives.
#include "ScriptLib/run/Zu_ScriptTypes.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "ScriptLib/run/Zu_ScriptHostTestUtil.h"
#include "foundation/Zu_Status.h"
#include "object/Zu_ArrayObject.h"
#include "object/Zu_ClassObject.h"

namespace {

// A class object of its own name; base classes are linked by SetBaseClassObject.
class TestClass : public Zu_ClassObjectBase {
public:
    explicit TestClass(const char* name) : Zu_ClassObjectBase(name) {}
    Zu_ClassObjectBase* GetCloneObj() override { return nullptr; }
};

// An instance that knows its class object.
class TestInstance : public Zu_Object {
public:
    // Takes its own reference to the class object, given back in the destructor, so the class
    // lives at least as long as the instance that answers with it.
    explicit TestInstance(Zu_ClassObjectBase* cls) : m_class(cls) { m_class->AddRef(); }
    ~TestInstance() override { m_class->Release(); }
    Zu_ClassObjectBase* GetClassObjectBase() const override { return m_class; }

private:
    Zu_ClassObjectBase* m_class;
};

// A host collection of cells addressed by one or two indexes.
class Grid : public Zu_ArrayObject {
public:
    // Accepts one or two indexes and answers -2 for other counts. A cell that was never stored is
    // no failure: the result is left reset and the status is 0.
    int32_t method_get_item(const Zu_Variant* args, int count, Zu_Variant& result) override
    {
        if (count < 1 || count > 2)
            return -2;
        auto it = cells.find(Key(args, count));
        result.Reset();
        if (it != cells.end())
            result.SetValue(it->second);
        return 0;
    }
    // The value arrives as the last argument, after the indexes, so count is one more than the
    // number of indexes: g(1, 2) = 'a' comes with count 3 and writes the cell (1, 2). Three
    // indexes make count 4, which is refused with -2.
    int32_t method_set_item(const Zu_Variant* args, int count, Zu_Variant& result) override
    {
        (void)result;
        if (count < 2 || count > 3)
            return -2;
        // Deref stores the value itself, so the cell doesn't depend on a variable that the
        // argument may refer to.
        cells[Key(args, count - 1)] = args[count - 1].Deref();
        return 0;
    }
    std::map<std::pair<int, int>, Zu_Variant> cells;

private:
    // A missing second index counts as 0, so g[3] and g(3, 0) address the same cell. Callers check
    // count first, since args[0] is read unconditionally.
    static std::pair<int, int> Key(const Zu_Variant* args, int count)
    {
        return {args[0].Deref().ToInt32(), count > 1 ? args[1].Deref().ToInt32() : 0};
    }
};

struct TypeCase {
    const char* source;
    int32_t status;
    const char* text;  // result text when the run succeeds
    uint8_t type;      // result type when the run succeeds
};

// Gives each row a new host whose scripts see three classes (Shape, Circle derived from Shape, and
// the unrelated Tree), one instance of each under the lower-case name, and the collection g. As
// the host is new, a row can't see what another one stored.
class ScriptTypes : public ::testing::TestWithParam<TypeCase> {
protected:
    ScriptTypes() : host(Hooks::Base)
    {
        baseClass = Hold(new TestClass("Shape"));
        derivedClass = Hold(new TestClass("Circle"));
        otherClass = Hold(new TestClass("Tree"));
        // This link is what lets a Circle instance pass as a Shape; Tree gets none, so its
        // instance serves as the mismatch.
        derivedClass->SetBaseClassObject(baseClass);
        Add("Shape", baseClass);
        Add("Circle", derivedClass);
        Add("Tree", otherClass);
        Add("shape", Hold(new TestInstance(baseClass)));
        Add("circle", Hold(new TestInstance(derivedClass)));
        Add("tree", Hold(new TestInstance(otherClass)));
        grid = new Grid();
        Add("g", Hold(grid));
    }
    ~ScriptTypes() override
    {
        // Runs before the members are destroyed, so the fixture's references go first and the
        // host, declared first and therefore destroyed last, drops its variables afterwards.
        for (Zu_Object* o : held)
            o->Release();
    }
    // Adds a reference that the destructor gives back and returns the same pointer with its own
    // type, so an object can be created, kept and passed on in one expression.
    template <class T>
    T* Hold(T* object)
    {
        object->AddRef();
        held.push_back(object);
        return object;
    }
    // The local variant ends with this call; the object stays alive through the reference in held,
    // so pass only objects that went through Hold.
    void Add(const char* name, Zu_Object* object)
    {
        Zu_Variant v;
        v.SetObjectValue(object, 0);
        host.ctx.AddVariable(Zu_XString(name), v, 0);
    }

    ScriptHost host;
    std::vector<Zu_Object*> held;
    TestClass* baseClass = nullptr;
    TestClass* derivedClass = nullptr;
    TestClass* otherClass = nullptr;
    Grid* grid = nullptr;
};

TEST_P(ScriptTypes, GivesResultOrStatus)
{
    const TypeCase& c = GetParam();
    Zu_Variant result;
    // A wrong status ends the case here, because the result is only meaningful when the run ended
    // as the row expects.
    ASSERT_EQ(c.status, host.Run(c.source, result)) << c.source;
    if (c.status == 0) {
        EXPECT_EQ(c.text, TextOf(result)) << c.source;
        // The text alone can't tell the numeric types apart: 3 stored in a Number variable and 3
        // in an int both show as "3", but the first must be a double and the second an int32.
        EXPECT_EQ(c.type, result.Deref().GetType()) << c.source;
    }
}

INSTANTIATE_TEST_SUITE_P(Declarations, ScriptTypes, ::testing::Values(
    TypeCase{"var n : Number = '12'; n", 0, "12", ZU_VT_DOUBLE},
    TypeCase{"var n : Number = 'abc'; n", 0, "NaN", ZU_VT_DOUBLE},
    TypeCase{"var n : Number; n = 3; n", 0, "3", ZU_VT_DOUBLE},
    TypeCase{"var i : int = 5; i = 2.7; i", 0, "2", ZU_VT_INT32},
    TypeCase{"var i : int = 5; i = -2.7; i", 0, "-2", ZU_VT_INT32},
    TypeCase{"var i : int = 5; i = '7'; i", 0, "7", ZU_VT_INT32},
    TypeCase{"var i : int = 5; i += 0.5; i", 0, "5", ZU_VT_INT32},
    TypeCase{"var i : int = 5; i++; i", 0, "6", ZU_VT_INT32},
    TypeCase{"var i : int; i", 0, "0", ZU_VT_INT32},
    TypeCase{"var i : int = 5; i = 1 / 0;", ZU_E_NOTFINITE, nullptr, 0},
    TypeCase{"var i : int = 5; i = 'abc';", ZU_E_NOTFINITE, nullptr, 0},
    TypeCase{"var d : double = 3; d", 0, "3", ZU_VT_DOUBLE},
    TypeCase{"var s : String; s", 0, "", ZU_VT_STRING},
    TypeCase{"var s : String = 12; s + 1", 0, "121", ZU_VT_STRING},
    TypeCase{"var s : String = g;", ZU_E_NOTFINITE, nullptr, 0},  // a foreign object
    TypeCase{"var b : Boolean = 'false'; b", 0, "true", ZU_VT_BOOLEAN},  // a non-empty text
    TypeCase{"var b : Boolean = 0; b", 0, "false", ZU_VT_BOOLEAN},
    TypeCase{"var o : Object; o", 0, "null", ZU_VT_NULL},
    TypeCase{"var o : Object = g; o === g", 0, "true", ZU_VT_BOOLEAN},
    TypeCase{"var o : Object = 5;", ZU_E_TYPEMISMATCH, nullptr, 0},
    TypeCase{"var f : Function = parseInt; f === parseInt", 0, "true", ZU_VT_BOOLEAN},
    TypeCase{"var f : Function = g;", ZU_E_TYPEMISMATCH, nullptr, 0},
    TypeCase{"var q : parseInt;", ZU_E_TYPEMISMATCH, nullptr, 0},  // a function that is no type
    TypeCase{"var q : 5;", ZU_E_TYPEMISMATCH, nullptr, 0},
    TypeCase{"var q : g;", ZU_E_NOTAVAILABLE, nullptr, 0},    // an object that is no type
    TypeCase{"var u = 1; u = 'x'; u", 0, "x", ZU_VT_STRING},  // untyped: any value
    TypeCase{"'1' * 2", 0, "2", ZU_VT_DOUBLE},
    TypeCase{"'true' + 1", 0, "true1", ZU_VT_STRING},
    TypeCase{"'true' * 1", 0, "NaN", ZU_VT_DOUBLE}));

// A constant keeps its value: stores, compound stores and steps through it do nothing, in a
// function as at module level, while the assignment still gives the value stored.
INSTANTIATE_TEST_SUITE_P(Constants, ScriptTypes, ::testing::Values(
    TypeCase{"function f() { const c = 3; var r = (c = 9); return c + ':' + r; } f()", 0, "3:9",
             ZU_VT_STRING},
    TypeCase{"function f() { const c = 3; c += 1; c++; --c; c *= 2; return '' + c; } f()", 0, "3",
             ZU_VT_STRING},
    TypeCase{"function f() { const c = 3; for (var i = 0; i < 3; i++) c = c + i; return '' + c; } f()",
             0, "3", ZU_VT_STRING},
    TypeCase{"function f() { const c = 3; c = 'x'; return typeof c; } f()", 0, "number",
             ZU_VT_STRING},
    TypeCase{"function f(v) { const c = v; c = 0; return c; } '' + f(1) + f(2)", 0, "12",
             ZU_VT_STRING},
    TypeCase{"function f() { const c = 1; var v = 1; v = 5; return '' + c + v; } f()", 0, "15",
             ZU_VT_STRING},
    TypeCase{"const k = 3; k = 4; k += 1; '' + k", 0, "3", ZU_VT_STRING}));

// The check follows the base link in one direction: a circle fits Shape, while a shape doesn't fit
// Circle. Assigning null doesn't loosen the declaration, so a tree is still refused after it.
INSTANTIATE_TEST_SUITE_P(ClassTypes, ScriptTypes, ::testing::Values(
    TypeCase{"var v : Shape = shape; v === shape", 0, "true", ZU_VT_BOOLEAN},
    TypeCase{"var v : Shape = circle; v === circle", 0, "true", ZU_VT_BOOLEAN},  // derived
    TypeCase{"var v : Shape = tree;", ZU_E_TYPEMISMATCH, nullptr, 0},
    TypeCase{"var v : Circle = shape;", ZU_E_TYPEMISMATCH, nullptr, 0},         // a base instance
    TypeCase{"var v : Shape = 5;", ZU_E_TYPEMISMATCH, nullptr, 0},
    TypeCase{"var v : Shape; v", 0, "null", ZU_VT_OBJECT},                       // typed null
    TypeCase{"var v : Shape = circle; v = null; v = tree;", ZU_E_TYPEMISMATCH, nullptr, 0},
    TypeCase{"var v : Shape = circle; v = tree; v === circle", ZU_E_TYPEMISMATCH, nullptr, 0}));

// Compound stores and steps read the cell through the getter and write it back through the setter:
// g[3] goes from 4 to 5 with += 1 and to 6 with ++.
INSTANTIATE_TEST_SUITE_P(IndexedStores, ScriptTypes, ::testing::Values(
    TypeCase{"g(1, 2) = 'a'; g(1, 2)", 0, "a", ZU_VT_STRING},
    TypeCase{"g[3] = 4; g[3] * 2", 0, "8", ZU_VT_DOUBLE},
    TypeCase{"g[3] = 4; g[3] += 1; g[3]++; g[3]", 0, "6", ZU_VT_INT32},
    TypeCase{"g(1, 2, 3) = 1;", ZU_E_NOTUSABLEOBJECT, nullptr, 0},  // the setter refuses (-2)
    TypeCase{"shape(1) = 2;", ZU_E_NOTUSABLEOBJECT, nullptr, 0},    // not a collection
    TypeCase{"x = 5; x(1) = 2;", ZU_E_CALLEENOTOBJECT, nullptr, 0},
    TypeCase{"parseInt(1) = 2;", ZU_E_CALLEENOTOBJECT, nullptr, 0}));  // a function object

// A member that the boxed value lacks, as in x.y, reads as undefined with status 0 and doesn't
// fail the run.
INSTANTIATE_TEST_SUITE_P(Primitives, ScriptTypes, ::testing::Values(
    // A primitive's member read boxes it; the variable keeps the primitive.
    TypeCase{"'abc'.length", 0, "3", ZU_VT_INT32},
    TypeCase{"x = 5; x.toFixed(1) + typeof x", 0, "5.0number", ZU_VT_STRING},
    TypeCase{"t = true; t.toString()", 0, "true", ZU_VT_STRING},
    TypeCase{"x = 5; x.y", 0, "undefined", ZU_VT_EMPTY}));

// Calls the coercion directly, without a host, to check the variants themselves: what the target
// holds after a refusal, which attribute bits survive, and where a write through a reference
// lands.
TEST(CoerceToDeclaredType, RefusesMarkedSourcesAndKeepsTheTarget)
{
    Zu_Variant target(int32_t(4));
    // One attribute byte carries both the declared type and flags such as read-only. The read-only
    // bit doesn't stop this function from writing: the text below still gets stored.
    target.SetAttribute(uint8_t(ZU_DECLTYPE_PRIMITIVE | ZU_ATTR_READONLY));
    Zu_Variant marked(int32_t(9));
    marked.SetDeclaredType(ZU_DECLTYPE_NUMBER);
    // A source that carries a declared type itself is refused with -1, and the target still holds
    // its 4.
    EXPECT_EQ(-1, CoerceToDeclaredType(target, marked));
    EXPECT_EQ(4, target.m_val.intVal);

    Zu_Variant text(Zu_XString("8.9"));
    // The text "8.9" is converted to the target's int32 and cut to 8, not rounded to 9. The
    // attribute byte must come out unchanged, or later assignments would lose the declaration.
    ASSERT_EQ(0, CoerceToDeclaredType(target, text));
    EXPECT_EQ(ZU_VT_INT32, target.GetType());
    EXPECT_EQ(8, target.m_val.intVal);
    EXPECT_EQ(uint8_t(ZU_DECLTYPE_PRIMITIVE | ZU_ATTR_READONLY), target.GetAttribute());

    // A typed variable whose current type has no conversion.
    Zu_Variant other;
    // With the PRIMITIVE declaration the value's current type decides the conversion. Null offers
    // none, so the result is an error status, unlike the int32 target above, which has the same
    // declared type.
    other.AssignNull();
    other.SetDeclaredType(ZU_DECLTYPE_PRIMITIVE);
    EXPECT_EQ(ZU_E_BADDECLARATION, CoerceToDeclaredType(other, text));

    // Through a BYREF the variable itself is written.
    Zu_Variant number;
    // The NUMBER declaration itself asks for a double, so number needs no earlier value to be
    // converted to, and 8.9 keeps its fraction.
    number.SetDeclaredType(ZU_DECLTYPE_NUMBER);
    Zu_Variant ref;
    ref.SetReference(&number);
    ASSERT_EQ(0, CoerceToDeclaredType(ref, text));
    EXPECT_EQ(ZU_VT_DOUBLE, number.GetType());
    EXPECT_DOUBLE_EQ(8.9, number.m_val.dblVal);
}

TEST(CoerceToDeclaredType, ClassVariableKeepsItsClassAcrossAssignments)
{
    auto* cls = new TestClass("Shape");
    cls->AddRef();
    auto* inst = new TestInstance(cls);
    inst->AddRef();
    Zu_Variant var;
    // Builds by hand the state of a declared but unassigned class variable: an object declaration,
    // the id of the class it accepts, and a null value.
    var.SetDeclaredType(ZU_DECLTYPE_OBJECT);
    var.SetDeclaredClass(cls->GetClassId());
    var.SetNULL();
    Zu_Variant v;
    v.SetObjectValue(inst, 0);
    ASSERT_EQ(0, CoerceToDeclaredType(var, v));
    EXPECT_EQ(inst, var.ToObject());
    Zu_Variant none;
    none.AssignNull();
    // Null removes the instance but must leave the class id in place, since later assignments are
    // checked against it.
    ASSERT_EQ(0, CoerceToDeclaredType(var, none));
    EXPECT_EQ(cls->GetClassId(), var.GetDeclaredClass());
    EXPECT_EQ(nullptr, var.ToObject());
    // Both variants let go of the instance before the test gives up its own reference. The
    // instance's destructor then returns its reference to cls, and the test's last Release ends
    // the class.
    var.Reset();
    v.Reset();
    inst->Release();
    cls->Release();
}

// For an object the answer depends on how many references it has: 1 when the variant holds the
// sole one, 0 as soon as another exists.
TEST(BoxPrimitiveValue, ObjectsAnswerByTheirReferenceCount)
{
    // No AddRef here, unlike in the fixture: the reference taken by v has to be the only one for
    // the first check.
    auto* grid = new Grid();
    Zu_Variant v;
    v.SetObjectValue(grid, 0);  // the only reference
    EXPECT_EQ(1, ZuBoxPrimitiveValue(nullptr, v, Zu_XString("x")));
    grid->AddRef();
    EXPECT_EQ(0, ZuBoxPrimitiveValue(nullptr, v, Zu_XString("x")));
    // Gives back the extra reference, so that v owns the grid alone again and frees it at the end
    // of the test.
    grid->Release();
    Zu_Variant n(int32_t(5));
    // Without a global object the number isn't boxed: the call still answers 0, and n remains a
    // plain int32.
    EXPECT_EQ(0, ZuBoxPrimitiveValue(nullptr, n, Zu_XString("x")));  // no global object
    EXPECT_EQ(ZU_VT_INT32, n.GetType());
}

}  // namespace
