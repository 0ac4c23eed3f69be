// Zu_ObjectMapTest: per-class member maps (own rows first, then unshadowed base rows), row
// thunks, concurrent first use, and sort and search of row tables.
#include "object/Zu_ObjectMap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Zu_XString.h"
#include "value/Zu_Variant.h"

namespace {

// Root of the small hierarchy the map tests use. Its property and method rows are bound in the
// tables further down, and MapDerived redeclares two of its members, so the id or value that comes
// back from a lookup tells which class's row was found.
class MapBase : public Zu_Object {
    ZU_DECLARE_OBJECT_MAP()
public:
    // Const, unlike get_shared, so the property rows cover getters of both kinds.
    int32_t get_alpha(Zu_Variant& out) const
    {
        out.Set(m_alpha);
        return 0;
    }
    int32_t set_alpha(const Zu_Variant& value)
    {
        // Reads the integer member without looking at the variant's type, so the caller has to
        // pass an int32_t.
        m_alpha = value.m_val.intVal;
        return 0;
    }
    int32_t get_shared(Zu_Variant& out)
    {
        out.Set(int32_t(1));
        return 0;
    }
    int32_t method_run(const Zu_Variant*, int count, Zu_Variant& result)
    {
        // With one argument this gives 101, while MapDerived doubles the argument, so a call that
        // lands in the wrong class shows up in the result.
        result.Set(int32_t(100 + count));
        return 0;
    }

    int32_t m_alpha = 0;
};

class MapDerived : public MapBase {
    ZU_DECLARE_OBJECT_MAP()
public:
    // Hides MapBase::get_shared, which is not declared virtual. Which of the two runs is therefore
    // settled by the member pointer in the row, not by the object's type.
    int32_t get_shared(Zu_Variant& out)
    {
        out.Set(int32_t(2));
        return 0;
    }
    int32_t method_run(const Zu_Variant* args, int count, Zu_Variant& result)
    {
        // The arguments are read only when count is above zero, so args may be null for an empty
        // call, which yields -1.
        result.Set(int32_t(count > 0 ? args[0].m_val.intVal * 2 : -1));
        // Non-zero, so the test can tell that the row's handler passes the member's return value
        // through.
        return 7;
    }
};

// Declares no map: its static accessors are its base's.
class MapPlain : public MapDerived {};

// Own tables empty: its map holds the inherited items only.
class MapInheritOnly : public MapPlain {
    // Declares the property side only; the method accessors stay those inherited from MapDerived.
    ZU_DECLARE_PROP_MAP()
};

// Empty tables over the root: no map at all.
class MapEmpty : public Zu_Object {
    ZU_DECLARE_OBJECT_MAP()
};

// Used only by the concurrency test, so its first use happens there.
class MapRaced : public MapDerived {
    // A test that touched this class earlier in the same process would build the map first and
    // leave nothing to race for.
    ZU_DECLARE_OBJECT_MAP()
};

}  // namespace

// ---- tables ----

static const _MAP_OBJPROP_INFO s_baseProps[] = {
    //           name      id   flags             getter                 setter
    ZU_PROP_ROW("alpha",  101, 0,                &MapBase::get_alpha,   &MapBase::set_alpha),
    ZU_PROP_ROW("shared", 102, 0,                &MapBase::get_shared,  nullptr),
    ZU_PROP_ROW("hidden", 103, ZU_PROP_DONTENUM, &MapBase::get_alpha,   nullptr),
    ZU_PROP_ROW("alpha",  109, 0,                nullptr,               nullptr),  // shadowed by the first
    ZU_MAP_END
};
// "stop" has no handler but is still a full row: it is counted, inherited and found by name.
static const _MAP_OBJMETHOD_INFO s_baseMethods[] = {
    ZU_METHOD_ROW("run",  1, 0, &MapBase::method_run, "run()"),
    ZU_METHOD_ROW("stop", 2, 0, nullptr,              "stop()"),
    ZU_MAP_END
};
ZU_IMPLEMENT_PROP_MAP(MapBase, Zu_Object, s_baseProps)
ZU_IMPLEMENT_METHOD_MAP(MapBase, Zu_Object, s_baseMethods)

static const _MAP_OBJPROP_INFO s_derivedProps[] = {
    ZU_PROP_ROW("shared", 501, 0, &MapDerived::get_shared, nullptr),
    ZU_PROP_ROW_EX("gamma", 502, ZU_PROP_VARREF, nullptr, nullptr, "Number", 101, "0"),
    ZU_MAP_END
};
// Reuses the name "run", so it replaces the base row with id 1, while "stop" still comes through
// from MapBase.
static const _MAP_OBJMETHOD_INFO s_derivedMethods[] = {
    ZU_METHOD_ROW_EX("run", 201, 1, ZU_MEMBER_PROTECTED, &MapDerived::method_run, "run(n)"),
    ZU_MAP_END
};
ZU_IMPLEMENT_PROP_MAP(MapDerived, MapBase, s_derivedProps)
ZU_IMPLEMENT_METHOD_MAP(MapDerived, MapBase, s_derivedMethods)

static const _MAP_OBJPROP_INFO s_noProps[] = {ZU_MAP_END};
// An array cannot have zero length, so an empty table consists of its end marker alone.
static const _MAP_OBJMETHOD_INFO s_noMethods[] = {ZU_MAP_END};
// MapPlain has no map of its own, so naming it as the base resolves through its inherited
// accessors to MapDerived's map.
ZU_IMPLEMENT_PROP_MAP(MapInheritOnly, MapPlain, s_noProps)
ZU_IMPLEMENT_PROP_MAP(MapEmpty, Zu_Object, s_noProps)
ZU_IMPLEMENT_METHOD_MAP(MapEmpty, Zu_Object, s_noMethods)

static const _MAP_OBJPROP_INFO s_racedProps[] = {
    ZU_PROP_ROW("delta", 601, 0, nullptr, nullptr),
    ZU_MAP_END
};
ZU_IMPLEMENT_PROP_MAP(MapRaced, MapDerived, s_racedProps)
ZU_IMPLEMENT_METHOD_MAP(MapRaced, MapDerived, s_noMethods)

namespace {

// Collects names in map order by index, so rows flagged ZU_PROP_DONTENUM are included, unlike in a
// walk with GetNextEnumerable.
std::vector<std::string> PropNames(const Zu_Object& object)
{
    std::vector<std::string> names;
    for (int i = 0; i < object.GetObjPropMapCount(); ++i)
        names.push_back(object.GetObjPropInfo(i)->name);
    return names;
}

}  // namespace

// ---- building and merging ----

TEST(ObjectMap, OwnRowsFirstThenUnshadowedBaseRows)
{
    MapDerived derived;
    const Zu_Object& object = derived;  // reached through the virtual accessors
    // The two derived rows come first. Of the four base rows, "shared" is dropped because the name
    // is taken, and the second "alpha" because the first has already been added, which leaves four
    // names.
    EXPECT_EQ((std::vector<std::string>{"shared", "gamma", "alpha", "hidden"}), PropNames(object));
    EXPECT_EQ(501, object.FindObjPropInfo("shared")->info.id);  // the base row is unreachable
    EXPECT_EQ(101, object.FindObjPropInfo("alpha")->info.id);   // first of equal names
    EXPECT_EQ(nullptr, object.FindObjPropInfo("delta"));

    MapBase base;
    // Building the derived map leaves the base map alone: "shared" still leads to row 102 here.
    EXPECT_EQ((std::vector<std::string>{"alpha", "shared", "hidden"}), PropNames(base));
    EXPECT_EQ(102, base.FindObjPropInfo("shared")->info.id);

    // Two base rows and one derived row give two items, since both classes name "run". The
    // assertion also guards the unchecked dereference of item 0.
    ASSERT_EQ(2, object.GetObjMethodMapCount());
    EXPECT_STREQ("run", object.GetObjMethodInfo(0)->name);
    EXPECT_EQ(201, object.FindObjMethodInfo("run")->info.id);
    EXPECT_EQ(ZU_MEMBER_PROTECTED, object.FindObjMethodInfo("run")->info.accessFlags);
    EXPECT_EQ(2, object.FindObjMethodInfo("stop")->info.id);
}

TEST(ObjectMap, ClassesWithoutRowsOfTheirOwn)
{
    // No declarations at all: the nearest declaring base answers.
    EXPECT_EQ(&MapDerived::GetPropertyMapList(), &MapPlain::GetPropertyMapList());
    MapPlain plain;
    EXPECT_EQ(4, plain.GetObjPropMapCount());

    // An empty own table over a base with rows: a map of its own holding the inherited items.
    MapInheritOnly inheritOnly;
    EXPECT_NE(MapDerived::GetPropertyMapList().Get(), MapInheritOnly::GetPropertyMapList().Get());
    EXPECT_EQ(PropNames(plain), PropNames(inheritOnly));
    EXPECT_EQ(501, inheritOnly.FindObjPropInfo("shared")->info.id);

    // Nothing to index anywhere: no map, and every accessor answers empty.
    MapEmpty empty;
    EXPECT_TRUE(MapEmpty::GetPropertyMapList().IsNull());
    EXPECT_EQ(0, empty.GetObjPropMapCount());
    EXPECT_EQ(0, empty.GetObjMethodMapCount());
    EXPECT_EQ(nullptr, empty.GetObjPropInfo(0));
    EXPECT_EQ(nullptr, empty.FindObjMethodInfo("run"));
    // The root has no map either, so MapEmpty had nothing to inherit.
    EXPECT_TRUE(Zu_Object::GetPropertyMapList().IsNull());
}

TEST(ObjectMap, LookupEdges)
{
    MapDerived derived;
    const int count = derived.GetObjPropMapCount();
    // Valid indexes run from 0 to count - 1, so count itself is the first one out of range.
    EXPECT_EQ(nullptr, derived.GetObjPropInfo(count));
    EXPECT_EQ(nullptr, derived.GetObjPropInfo(-1));
    EXPECT_EQ(nullptr, derived.FindObjPropInfo(""));
    EXPECT_EQ(nullptr, derived.FindObjPropInfo(nullptr));
    EXPECT_EQ(nullptr, derived.FindObjPropInfo("Shared"));  // case-sensitive
    EXPECT_EQ(nullptr, derived.GetObjMethodInfo(2));
}

TEST(ObjectMap, RowFieldsAndThunks)
{
    MapDerived derived;
    derived.m_alpha = 41;

    const _MAP_OBJPROP_INFO* alpha = derived.FindObjPropInfo("alpha");
    ASSERT_NE(nullptr, alpha);
    EXPECT_EQ(ZU_MAP_KIND_PROPERTY, alpha->kind);
    EXPECT_NE(0, alpha->info.valueForm);
    Zu_Variant out;
    ASSERT_NE(nullptr, alpha->info.getter);
    // The row came from MapBase's table, yet it works on a MapDerived object: the getter is a
    // plain function that takes the object as its first argument.
    EXPECT_EQ(0, alpha->info.getter(&derived, out));
    EXPECT_EQ(41, out.m_val.intVal);
    EXPECT_EQ(0, alpha->info.setter(&derived, Zu_Variant(int32_t(9))));
    EXPECT_EQ(9, derived.m_alpha);

    // The derived row calls the derived member although both are named get_shared.
    derived.FindObjPropInfo("shared")->info.getter(&derived, out);
    EXPECT_EQ(2, out.m_val.intVal);
    // A null accessor in the table stays null in the row, so callers must test it before calling.
    EXPECT_EQ(nullptr, derived.FindObjPropInfo("shared")->info.setter);

    const _MAP_OBJPROP_INFO* gamma = derived.FindObjPropInfo("gamma");
    EXPECT_EQ(nullptr, gamma->info.getter);
    EXPECT_EQ(ZU_PROP_VARREF, gamma->info.flags);
    EXPECT_STREQ("Number", gamma->info.typeText);
    // This 101 is the kind given in gamma's own row and has nothing to do with alpha's id.
    EXPECT_EQ(101, gamma->info.declaredKind);
    EXPECT_STREQ("0", gamma->info.defaultText);
    // Goes from the embedded info back to the row that holds it. The property lookup returns a
    // const row, hence the cast; the method lookup below does not need one.
    EXPECT_EQ(gamma, ZuPropRowOf(&const_cast<_MAP_OBJPROP_INFO*>(gamma)->info));

    _MAP_OBJMETHOD_INFO* run = derived.FindObjMethodInfo("run");
    EXPECT_EQ(ZU_MAP_KIND_METHOD, run->kind);
    EXPECT_EQ(1, run->info.argCount);
    EXPECT_STREQ("run(n)", run->info.usage);
    // Separate from the row's own argCount, which is 1 here: filling in one does not fill in the
    // other.
    EXPECT_EQ(0, run->info.signature.argCount);
    EXPECT_EQ(run, ZuMethodRowOf(&run->info));
    Zu_Variant args[1] = {Zu_Variant(int32_t(21))};
    Zu_Variant result;
    // The handler doubles its first argument, so 21 gives 42, and the 7 is method_run's own return
    // value.
    EXPECT_EQ(7, run->info.handler(&derived, args, 1, result));
    EXPECT_EQ(42, result.m_val.intVal);
    EXPECT_EQ(nullptr, derived.FindObjMethodInfo("stop")->info.handler);
}

TEST(ObjectMap, EnumerationSkipsHiddenRows)
{
    MapDerived derived;
    std::vector<std::string> names;
    Zu_XString name;
    // Starting from -1 asks for the first item. Each call fills name and returns its index, and a
    // negative index ends the walk. Here it visits 0, 1 and 2 and stops, because item 3 is
    // "hidden".
    for (int i = derived.GetNextEnumerable(-1, name, 1); i >= 0;
         i = derived.GetNextEnumerable(i, name, 1))
        names.push_back((const char*)name);
    EXPECT_EQ((std::vector<std::string>{"shared", "gamma", "alpha"}), names);
}

TEST(ObjectMap, MapObjectIdentityAndCopy)
{
    Zu_ObjectMapObject* map = MapDerived::GetPropertyMapList().Get();
    ASSERT_NE(nullptr, map);
    EXPECT_STREQ("ObjectMap", map->GetTypeName());
    EXPECT_EQ(1, map->IsInstanceOf("ObjectMap"));
    EXPECT_EQ(1, map->IsInstanceOf("ArrayBase"));
    EXPECT_EQ(1, map->IsInstanceOf(Zu_ObjectMapObject::_TypeCode()));
    EXPECT_EQ(4, map->GetItemCount());
    // Get() hands out a plain pointer without adding a reference, so this test must not release
    // map.
    EXPECT_EQ(1, map->GetRefCount());  // the holder's reference

    Zu_ObjectMapObject* copy = new Zu_ObjectMapObject();
    // Paired with the Release at the end. The checks in between use EXPECT, which does not leave
    // the test on failure, so the release is still reached.
    copy->AddRef();
    copy->FromObject(map);
    EXPECT_EQ(4, copy->GetItemCount());
    // FindInfo returns the address of a slot, so the slots' contents are compared: the copy points
    // at the same row as the source.
    EXPECT_EQ(*map->GetMap().FindInfo("gamma"), *copy->GetMap().FindInfo("gamma"));
    // Adding a name that is already present is refused with -1.
    EXPECT_EQ(-1, copy->GetMap().Add("gamma"));
    copy->FromObject(copy);  // from itself: left empty
    EXPECT_EQ(0, copy->GetItemCount());
    copy->Release();
}

TEST(ObjectMap, MergeKeepsExistingNames)
{
    Zu_ObjectMap own;
    Zu_ObjectMap other;
    // Only the addresses of these integers matter; they stand for rows and their values are never
    // read.
    const int rowA = 1, rowB = 2, rowC = 3;
    // Add creates the entry for the name, and the row pointer is then stored through the slot
    // FindInfo returns.
    own.Add("a");
    *own.FindInfo("a") = &rowA;
    other.Add("a");
    *other.FindInfo("a") = &rowB;
    other.Add("c");
    *other.FindInfo("c") = &rowC;
    // "a" keeps rowA because the name exists already, and "c" is appended, so the count goes from
    // 1 to 2.
    own.Merge(other);
    ASSERT_EQ(2, own.GetCount());
    EXPECT_EQ(&rowA, *own.FindInfo("a"));
    EXPECT_EQ(&rowC, *own.FindInfo("c"));
    EXPECT_EQ(nullptr, own.FindInfo("b"));
}

// Several threads make the first use of one class at once: one map is built and every thread
// sees it whole.
TEST(ObjectMap, ConcurrentFirstUseBuildsOneMap)
{
    constexpr int kThreads = 8;
    std::atomic<int> ready{0};
    // Sized up front and indexed by thread, so each worker writes only its own element and needs
    // no lock.
    std::vector<const Zu_ObjectMapObject*> seen(kThreads, nullptr);
    std::vector<int> counts(kThreads, -1);
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it. Everything else is captured
        // by reference and outlives the workers, which are joined below.
        workers.emplace_back([&, t] {
            ++ready;
            // Holds every worker until all eight have started, so that their first uses of
            // MapRaced overlap.
            while (ready.load() < kThreads) {
            }
            MapRaced raced;
            seen[t] = MapRaced::GetPropertyMapList().Get();
            counts[t] = raced.GetObjPropMapCount();
            const _MAP_OBJPROP_INFO* row = raced.FindObjPropInfo("shared");
            // "shared" is inherited, so finding id 501 shows that the base rows were merged before
            // this thread saw the map. The -2 differs from the initial -1, which would mean the
            // worker never stored a count.
            if (!row || row->info.id != 501)
                counts[t] = -2;
        });
    }
    // Joining also makes the workers' plain writes to seen and counts visible to the checks that
    // follow.
    for (std::thread& w : workers)
        w.join();
    ASSERT_NE(nullptr, seen[0]);
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(seen[0], seen[t]) << "thread " << t;
        // "delta" from the class itself plus the four items of MapDerived.
        EXPECT_EQ(5, counts[t]) << "thread " << t;
    }
    // No thread left an extra reference behind; only the holder's remains.
    EXPECT_EQ(1, seen[0]->GetRefCount());
}

// ---- sort and search of row tables ----

struct SearchCase {
    const char* name;
    // -1 when the name must not be found.
    int index;  // in the sorted table
};

class RowTableSearch : public ::testing::TestWithParam<SearchCase> {
protected:
    void SetUp() override
    {
        const char* names[] = {"width", "alpha", "height", "Zed", "color"};
        for (int i = 0; i < 5; ++i) {
            // The member arrays have no initialiser, so each row is cleared before its fields are
            // set.
            m_props[i] = _MAP_OBJPROP_INFO{};
            m_props[i].name = names[i];
            m_props[i].info.id = 100 + i;
            m_events[i] = _MAP_OBJEVENT_INFO{};
            m_events[i].name = names[i];
        }
        // The index searches rely on sorted tables, so sorting has to come before any lookup.
        SortObjPropMap(m_props, 5);
        SortObjEventMap(m_events, 5);
    }
    _MAP_OBJPROP_INFO m_props[5];
    _MAP_OBJEVENT_INFO m_events[5];
};

// Both row types hold the same names and must give the same index. "widths" merely extends a
// stored name and "zed" differs in case, so a match needs the whole name, byte for byte.
TEST_P(RowTableSearch, FindsIndexInSortedTable)
{
    const SearchCase& c = GetParam();
    EXPECT_EQ(c.index, FindObjPropFuncIdx(m_props, 5, c.name)) << (c.name ? c.name : "(null)");
    EXPECT_EQ(c.index, FindObjEventFuncIdx(m_events, 5, c.name)) << (c.name ? c.name : "(null)");
}

// Sorted by unsigned bytes: upper-case letters come first.
INSTANTIATE_TEST_SUITE_P(ByName, RowTableSearch, ::testing::Values(
    SearchCase{"Zed", 0}, SearchCase{"alpha", 1}, SearchCase{"color", 2},
    SearchCase{"height", 3}, SearchCase{"width", 4},
    SearchCase{"zed", -1}, SearchCase{"", -1}, SearchCase{nullptr, -1}, SearchCase{"widths", -1}));

TEST(RowTable, SortKeepsRowsWhole)
{
    _MAP_OBJMETHOD_INFO rows[3] = {};
    const char* names[] = {"c", "a", "b"};
    for (int i = 0; i < 3; ++i) {
        rows[i].name = names[i];
        // Records the starting position, so the id shows whether the rest of the row moved with
        // its name: "a" must still carry 1 and "c" 0.
        rows[i].info.id = i;
    }
    SortObjMethodMap(rows, 3);
    EXPECT_STREQ("a", rows[0].name);
    EXPECT_EQ(1, rows[0].info.id);
    EXPECT_EQ(2, FindObjMethodFuncIdx(rows, 3, "c"));
    EXPECT_EQ(0, rows[2].info.id);
}

TEST(RowTable, NullUnsortedAndEmptyTables)
{
    // A null table gives -1 even with a positive count.
    EXPECT_EQ(-1, FindObjPropFuncIdx(nullptr, 3, "x"));
    EXPECT_EQ(-1, FindObjStatusFuncIdx(nullptr, 0, "x"));
    SortObjPseudoMap(nullptr, 4);  // nothing to sort, no crash

    _MAP_OBJSTATUS_INFO rows[3] = {};
    rows[0].name = "z";
    rows[1].name = "y";
    rows[2].name = "a";
    // A scan from the front would have found "a" at index 2, so the -1 shows that the search
    // depends on the order.
    EXPECT_EQ(-1, FindObjStatusFuncIdx(rows, 3, "a"));  // unsorted: the search misses it
    // A negative count is treated as an empty table, although "z" is the very first row.
    EXPECT_EQ(-1, FindObjStatusFuncIdx(rows, -1, "z"));
    SortObjStatusMap(rows, 3);
    EXPECT_EQ(0, FindObjStatusFuncIdx(rows, 3, "a"));

    _MAP_OBJPSEUDO_INFO pseudo[2] = {};
    pseudo[0].name = "hover";
    pseudo[1].name = "active";
    SortObjPseudoMap(pseudo, 2);
    EXPECT_EQ(1, FindObjPseudoFuncIdx(pseudo, 2, "hover"));
}
