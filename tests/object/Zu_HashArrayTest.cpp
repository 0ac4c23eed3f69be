// Tests of the name-keyed container: hashing, bucket growth and shrink, order, removal, copying,
// and the ref-item hash array objects.
#include "object/Zu_HashArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace {

using NameArray = Zu_HashArrayT<Zu_NamedRefItem>;
using NoCaseArray = Zu_HashArrayT<Zu_NoCaseNamedRefItem>;

std::string NameOf(int i)
{
    char text[16];
    std::snprintf(text, sizeof text, "n%d", i);
    return text;
}

void Fill(Zu_HashArrayBase& array, int from, int to)
{
    for (int i = from; i < to; ++i) {
        const int32_t expected = array.GetCount();
        ASSERT_EQ(expected, array.AddUnique(NameOf(i).c_str())) << NameOf(i);
    }
}

// Every invariant of the container, checked from outside.
void ExpectConsistent(const Zu_HashArrayBase& array)
{
    ASSERT_GE(array.GetBucketCount(), Zu_HashArrayBase::kMinBuckets);
    ASSERT_LE(array.GetCount(), array.GetCapacity());
    for (int32_t i = 0; i < array.GetCount(); ++i) {
        const Zu_HashNode* node = array.GetNodeAt(i);
        ASSERT_NE(nullptr, node);
        EXPECT_EQ(i, node->m_pos);
        const char* name = node->GetName();
        EXPECT_EQ(array.Hash(name), node->m_hash);
        int32_t bucket = -1;
        EXPECT_EQ(node, array.FindBucketNode(node->m_hash, name, bucket)) << name;
        EXPECT_EQ(int32_t(node->m_hash % uint32_t(array.GetBucketCount())), bucket);
        EXPECT_EQ(i, array.FindIndex(name)) << name;
        // A hint of any position, right, stale or out of range, finds the same item.
        const Zu_XString text(name);
        for (const int32_t hint : {-1, 0, i, i + 1, array.GetCount(), INT32_MAX})
            EXPECT_EQ(i, array.FindIndexHinted(text, hint)) << name << " hint " << hint;
        EXPECT_EQ(i, array.FindIndexHashed(text, Zu_HashArrayBase::HashName(name))) << name;
    }
}

// ---- hashing ----

struct HashCase {
    const char* name;
    uint32_t hash;
    int32_t bucketOf5;
};

class HashArrayHash : public ::testing::TestWithParam<HashCase> {};

TEST_P(HashArrayHash, IsSignedByteDjb2AndGivesTheBucket)
{
    const HashCase& c = GetParam();
    EXPECT_EQ(c.hash, Zu_HashArrayBase::HashName(c.name)) << c.name;
    NameArray array;  // no bucket table yet: the bucket is still reported
    int32_t bucket = -1;
    EXPECT_EQ(nullptr, array.FindBucketNode(c.hash, c.name, bucket));
    EXPECT_EQ(c.bucketOf5, bucket);
}

INSTANTIATE_TEST_SUITE_P(Names, HashArrayHash, ::testing::Values(
    HashCase{"", 5381u, 1},
    HashCase{nullptr, 5381u, 1},                 // null is the empty name
    HashCase{"a", 177670u, 0},
    HashCase{"\xC3\xA9", 5857809u, 4},           // bytes above 0x7F add negative amounts
    HashCase{"ab", 5863208u, 3}));

TEST(HashArrayHash, NoCaseFoldsAsciiOnly)
{
    EXPECT_EQ(Zu_HashArrayBase::HashNameNoCase("ko_KR"), Zu_HashArrayBase::HashNameNoCase("KO_kr"));
    EXPECT_EQ(Zu_HashArrayBase::HashName("ko_kr"), Zu_HashArrayBase::HashNameNoCase("KO_KR"));
    EXPECT_NE(Zu_HashArrayBase::HashNameNoCase("\xC3\xA9"), Zu_HashArrayBase::HashNameNoCase("\xC3\x89"));
}

// ---- growth ----

struct GrowthStep {
    int32_t items;     // after adding this many items to a new container
    int32_t buckets;
    int32_t capacity;
};

TEST(HashArrayGrowth, BucketsAndItemIndexFollowTheSteps)
{
    static const GrowthStep steps[] = {
        {0, 5, 0},    {1, 5, 4},    {4, 5, 4},    {5, 5, 8},     {6, 5, 8},
        {7, 11, 8},   {9, 11, 16},  {12, 11, 16}, {13, 23, 16},  {17, 23, 32},
        {24, 23, 32}, {25, 47, 32}, {48, 47, 64}, {49, 95, 64},  {96, 95, 128},
        {97, 191, 128},
    };
    NameArray array;
    int32_t added = 0;
    for (const GrowthStep& step : steps) {
        Fill(array, added, step.items);
        added = step.items;
        EXPECT_EQ(step.buckets, array.GetBucketCount()) << "items " << step.items;
        EXPECT_EQ(step.capacity, array.GetCapacity()) << "items " << step.items;
    }
    ExpectConsistent(array);
}

struct ShrinkCase {
    int32_t start;       // items added
    int32_t keep;        // items left after removing from the end
    int32_t bucketsBefore;
    int32_t bucketsAfter;
};

class HashArrayShrink : public ::testing::TestWithParam<ShrinkCase> {};

TEST_P(HashArrayShrink, BelowAQuarterRehashesToTheCountNeverBelowFive)
{
    const ShrinkCase& c = GetParam();
    NameArray array;
    Fill(array, 0, c.start);
    ASSERT_EQ(c.bucketsBefore, array.GetBucketCount());
    while (array.GetCount() > c.keep)
        ASSERT_EQ(1, array.RemoveAt(array.GetCount() - 1, 1));
    EXPECT_EQ(c.bucketsAfter, array.GetBucketCount());
    ExpectConsistent(array);
}

INSTANTIATE_TEST_SUITE_P(Steps, HashArrayShrink, ::testing::Values(
    ShrinkCase{13, 5, 23, 23},   // 5 is not below 23 / 4
    ShrinkCase{13, 4, 23, 5},    // 4 is: rehash to 4, which keeps 5
    ShrinkCase{25, 11, 47, 47},
    ShrinkCase{25, 10, 47, 10},  // 10 < 47 / 4: exactly the count
    ShrinkCase{25, 0, 47, 5},
    ShrinkCase{3, 0, 5, 5}));

TEST(HashArrayGrowth, RehashAndCapacityDirectly)
{
    NameArray array;
    array.Rehash(3);
    EXPECT_EQ(5, array.GetBucketCount());
    array.Rehash(-7);
    EXPECT_EQ(5, array.GetBucketCount());
    array.Rehash(INT32_MAX);  // a table that could never be made is not promised
    EXPECT_EQ(5, array.GetBucketCount());
    EXPECT_EQ(1, array.SetItemCapacity(5));
    EXPECT_EQ(8, array.GetCapacity());
    EXPECT_EQ(1, array.SetItemCapacity(-1));
    EXPECT_EQ(8, array.GetCapacity());
    EXPECT_EQ(0, array.SetItemCapacity(INT32_MAX));  // beyond the block limit: refused
    EXPECT_EQ(8, array.GetCapacity());

    Fill(array, 0, 30);
    array.Rehash(100);
    EXPECT_EQ(100, array.GetBucketCount());
    ExpectConsistent(array);
    array.Rehash(2);  // below 5 from another count: 5
    EXPECT_EQ(5, array.GetBucketCount());
    ExpectConsistent(array);
}

// A small table keeps its buckets and item index in one block until either has to grow or be
// rebuilt; every way out of that block (and back, once emptied) leaves a table that keeps working.
enum class SmallTableStep { Rehash, Reserve, RemoveFirst, RemoveAll, Keep };

struct SmallTableCase {
    int32_t start;         // items added to a new container
    SmallTableStep step;   // then this
    int32_t buckets;       // and these counts after it
    int32_t capacity;
};

class HashArraySmallTable : public ::testing::TestWithParam<SmallTableCase> {};

TEST_P(HashArraySmallTable, LeavesTheJoinedBlockWhole)
{
    const SmallTableCase& c = GetParam();
    NameArray array;
    Fill(array, 0, c.start);
    for (int32_t i = 0; i < c.start; ++i)
        array.GetAt(i)->m_value = i;
    int32_t first = 0;
    switch (c.step) {
    case SmallTableStep::Rehash: array.Rehash(11); break;
    case SmallTableStep::Reserve: ASSERT_EQ(1, array.SetItemCapacity(9)); break;
    case SmallTableStep::RemoveFirst: ASSERT_EQ(1, array.RemoveAt(0, 1)); first = 1; break;
    case SmallTableStep::RemoveAll: array.RemoveAll(); first = c.start; break;
    case SmallTableStep::Keep: break;
    }
    EXPECT_EQ(c.buckets, array.GetBucketCount());
    EXPECT_EQ(c.capacity, array.GetCapacity());
    ExpectConsistent(array);
    for (int32_t i = first; i < c.start; ++i)
        EXPECT_EQ(i, array.GetAt(i - first)->m_value) << NameOf(i);
    // Growth from here on: past the block's item index and its buckets.
    Fill(array, c.start, c.start + 20);
    ExpectConsistent(array);
    for (int32_t i = first; i < c.start; ++i)
        EXPECT_EQ(i, array.GetItemByName(NameOf(i).c_str()).m_value) << NameOf(i);
}

INSTANTIATE_TEST_SUITE_P(Steps, HashArraySmallTable, ::testing::Values(
    SmallTableCase{1, SmallTableStep::Keep, 5, 4},
    SmallTableCase{4, SmallTableStep::Keep, 5, 4},
    SmallTableCase{2, SmallTableStep::Rehash, 11, 4},
    SmallTableCase{4, SmallTableStep::Rehash, 11, 4},
    SmallTableCase{3, SmallTableStep::Reserve, 5, 12},
    SmallTableCase{4, SmallTableStep::RemoveFirst, 5, 4},
    SmallTableCase{4, SmallTableStep::RemoveAll, 5, 0},
    SmallTableCase{0, SmallTableStep::Rehash, 11, 0}));

// Items taken whole into an empty container: the same nodes in the same order (a reference into
// a member stays valid), the source left empty and usable; a container that holds items takes none.
TEST(HashArrayItems, TakeItemsMovesTheNodesAndEmptiesTheSource)
{
    for (const int32_t n : {0, 3, 30}) {
        NameArray source;
        Fill(source, 0, n);
        std::vector<const void*> items;
        for (int32_t i = 0; i < n; ++i)
            items.push_back(source.GetAt(i));
        NameArray target;
        target.TakeItems(source);
        ASSERT_EQ(n, target.GetCount());
        for (int32_t i = 0; i < n; ++i)
            EXPECT_EQ(items[size_t(i)], target.GetAt(i)) << n;
        ExpectConsistent(target);
        EXPECT_EQ(0, source.GetCount());
        EXPECT_EQ(0, source.GetCapacity());
        EXPECT_EQ(5, source.GetBucketCount());
        EXPECT_EQ(-1, source.FindIndex("n0"));
        Fill(source, 100, 106);
        ExpectConsistent(source);
        target.TakeItems(source);  // target holds items when n > 0
        EXPECT_EQ(n > 0 ? n : 6, target.GetCount());
        EXPECT_EQ(n > 0 ? 6 : 0, source.GetCount());
        ExpectConsistent(target);
        ExpectConsistent(source);
    }
}

// ---- order, renumbering, removal ----

TEST(HashArrayOrder, RemovalRenumbersAndKeepsInsertionOrder)
{
    NameArray array;
    for (const char* name : {"a", "b", "c", "d", "e", "f"})
        array.AddItem(name)->m_value = name[0];
    ASSERT_EQ(1, array.RemoveByName("c"));
    ASSERT_EQ(1, array.RemoveAt(0, 1));
    const char* expected[] = {"b", "d", "e", "f"};
    ASSERT_EQ(4, array.GetCount());
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_STREQ(expected[i], array.GetNameAt(i));
        EXPECT_EQ(expected[i][0], array.GetAt(i)->m_value);
        EXPECT_EQ(i, array.FindIndex(expected[i]));
    }
    EXPECT_EQ(-1, array.FindIndex("a"));
    EXPECT_EQ(0, array.RemoveByName("c"));
    EXPECT_EQ(4, array.AddUnique("c"));  // a re-added name goes last
    ExpectConsistent(array);
}

struct RemoveCase {
    int32_t index;
    int32_t n;
    int32_t result;
    int32_t countAfter;
};

class HashArrayRemoveAt : public ::testing::TestWithParam<RemoveCase> {};

TEST_P(HashArrayRemoveAt, CutsTheRunAndRefusesBadIndexes)
{
    const RemoveCase& c = GetParam();
    NameArray array;
    Fill(array, 0, 3);
    EXPECT_EQ(c.result, array.RemoveAt(c.index, c.n)) << c.index << "," << c.n;
    EXPECT_EQ(c.countAfter, array.GetCount());
    ExpectConsistent(array);
}

INSTANTIATE_TEST_SUITE_P(OnThree, HashArrayRemoveAt, ::testing::Values(
    RemoveCase{0, 1, 1, 2},
    RemoveCase{1, 10, 1, 1},
    RemoveCase{1, INT32_MAX, 1, 1},   // index + n would overflow int32
    RemoveCase{3, 1, 0, 3},
    RemoveCase{-1, 1, 0, 3},
    RemoveCase{INT32_MIN, 2, 0, 3},
    RemoveCase{0, 0, 0, 3},
    RemoveCase{0, -5, 0, 3},
    RemoveCase{0, 3, 1, 0}));

TEST(HashArrayOrder, AccessOutsideTheRangeGivesTheEmptyValues)
{
    NameArray array;
    Fill(array, 0, 2);
    for (int32_t i : {-1, 2, INT32_MAX, INT32_MIN}) {
        EXPECT_EQ(&Zu_XString::_ZuNullString, &array.GetNameAt(i)) << i;
        EXPECT_EQ(nullptr, array.GetAt(i)) << i;
        EXPECT_EQ(&Zu_NamedRefItem::_ZuNullNamedRefItem, &array.GetItemAt(i)) << i;
    }
    EXPECT_EQ(&Zu_NamedRefItem::_ZuNullNamedRefItem, &array.GetItemByName("missing"));
}

// ---- names ----

TEST(HashArrayNames, AddUniqueAndAddNameOnPresentAndAbsentNames)
{
    NameArray array;
    EXPECT_EQ(0, array.AddUnique("x"));
    EXPECT_EQ(-1, array.AddUnique("x"));
    EXPECT_EQ(0, array.AddName("x"));
    EXPECT_EQ(1, array.AddName("y"));
    EXPECT_STREQ("y", array.GetNameAt(1));  // the item carries the searched name
    EXPECT_EQ(2, array.GetCount());
}

// A name hashed by the caller: found when present, else added sharing (or taking) the name's
// text, the container the same as AddName leaves it; a no-case container hashes its own way.
TEST(HashArrayNames, AddNameHashedMatchesAddName)
{
    NameArray array;
    const Zu_XString names[] = {Zu_XString("left"), Zu_XString("right"), Zu_XString("left"),
                                Zu_XString("n1"), Zu_XString("n2"), Zu_XString("n3"),
                                Zu_XString("n4"), Zu_XString("n5"), Zu_XString("n6"),
                                Zu_XString("right")};
    const int32_t positions[] = {0, 1, 0, 2, 3, 4, 5, 6, 7, 1};
    for (size_t i = 0; i < std::size(names); ++i) {
        EXPECT_EQ(positions[i], array.AddNameHashed(names[i], Zu_HashArrayBase::HashName(names[i])))
            << i;
        ExpectConsistent(array);
    }
    EXPECT_EQ(static_cast<const char*>(names[1]), static_cast<const char*>(array.GetNameAt(1)));

    // Taking the name: the item gets the very text, the source is left empty; a present name
    // takes nothing.
    Zu_XString taken("taken"), again("taken");
    const char* text = taken;
    EXPECT_EQ(8, array.TakeNameHashed(taken, Zu_HashArrayBase::HashName(text)));
    EXPECT_TRUE(taken.IsEmpty());
    EXPECT_EQ(text, static_cast<const char*>(array.GetNameAt(8)));
    EXPECT_EQ(8, array.TakeNameHashed(again, Zu_HashArrayBase::HashName(again)));
    EXPECT_STREQ("taken", again);
    ExpectConsistent(array);

    NoCaseArray folded;
    const Zu_XString lower("ko_kr"), upper("KO_KR");
    EXPECT_EQ(0, folded.AddNameHashed(lower, Zu_HashArrayBase::HashName(lower)));
    EXPECT_EQ(0, folded.AddNameHashed(upper, Zu_HashArrayBase::HashName(upper)));
    EXPECT_EQ(1, folded.GetCount());
    ExpectConsistent(folded);
}

// A name the caller found absent is appended without a search: across the growth from the
// joined block to buckets every name stays found by either lookup, sharing the caller's text;
// a no-case container still finds a name that differs only in case.
TEST(HashArrayNames, AppendAbsentHashedPlacesLast)
{
    NameArray array;
    std::vector<Zu_XString> names;
    for (int i = 0; i < 12; ++i)
        names.emplace_back(("m" + std::to_string(i)).c_str());
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(int32_t(i), array.AppendAbsentHashed(names[i], Zu_HashArrayBase::HashName(names[i])));
        ExpectConsistent(array);
    }
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(int32_t(i), array.FindIndex(names[i])) << i;
        EXPECT_EQ(int32_t(i), array.FindIndexHashed(names[i], Zu_HashArrayBase::HashName(names[i])));
        EXPECT_EQ(static_cast<const char*>(names[i]), static_cast<const char*>(array.GetNameAt(int32_t(i))));
    }

    NoCaseArray folded;
    const Zu_XString lower("ko_kr"), upper("KO_KR");
    EXPECT_EQ(0, folded.AppendAbsentHashed(lower, Zu_HashArrayBase::HashName(lower)));
    EXPECT_EQ(0, folded.AppendAbsentHashed(upper, Zu_HashArrayBase::HashName(upper)));
    EXPECT_EQ(1, folded.GetCount());
}

TEST(HashArrayNames, NullAndEmptyAreOneName)
{
    NameArray array;
    EXPECT_EQ(0, array.AddUnique(nullptr));
    EXPECT_EQ(-1, array.AddUnique(""));
    EXPECT_EQ(0, array.FindIndex(""));
    EXPECT_EQ(0, array.FindIndex(nullptr));
    EXPECT_STREQ("", array.GetNameAt(0));
    EXPECT_EQ(1, array.RemoveByName(nullptr));
    EXPECT_EQ(0, array.GetCount());
}

TEST(HashArrayNames, CaseCountsExceptInTheNoCaseContainer)
{
    NameArray cased;
    EXPECT_EQ(0, cased.AddUnique("a"));
    EXPECT_EQ(1, cased.AddUnique("A"));

    NoCaseArray folded;
    EXPECT_EQ(0, folded.AddUnique("ko_KR"));
    EXPECT_EQ(-1, folded.AddUnique("KO_KR"));
    EXPECT_EQ(0, folded.FindIndex("KO_KR"));
    EXPECT_EQ(0, folded.FindIndex("ko_kr"));
    EXPECT_STREQ("ko_KR", folded.GetNameAt(0));  // the first spelling stays
    EXPECT_EQ(1, folded.AddUnique("ko_KR2"));
    ExpectConsistent(folded);
}

TEST(HashArrayNames, FullHashCollisionsAreTellApartByName)
{
    // 33 * ('A' - 'B') + ('B' - '!') == 0: the two names have one djb2 hash.
    ASSERT_EQ(Zu_HashArrayBase::HashName("AB"), Zu_HashArrayBase::HashName("B!"));
    NameArray array;
    array.AddItem("AB")->m_value = 1;
    array.AddItem("B!")->m_value = 2;
    EXPECT_EQ(1, array.Lookup("AB")->m_value);
    EXPECT_EQ(2, array.Lookup("B!")->m_value);
    EXPECT_EQ(1, array.RemoveByName("AB"));
    EXPECT_EQ(-1, array.FindIndex("AB"));
    EXPECT_EQ(0, array.FindIndex("B!"));
    ExpectConsistent(array);
}

TEST(HashArrayNames, ManyNamesInShortChainsStayReachableAcrossChurn)
{
    NameArray array;
    Fill(array, 0, 500);
    for (int i = 0; i < 500; i += 3)
        ASSERT_EQ(1, array.RemoveByName(NameOf(i).c_str()));
    Fill(array, 500, 520);
    ExpectConsistent(array);
    EXPECT_EQ(-1, array.FindIndex("n3"));
    EXPECT_EQ(0, array.FindIndex("n1"));
}

TEST(HashArrayNames, HintedLookupMatchesTheNameNotThePosition)
{
    NameArray array;
    array.AddItem("AB");
    array.AddItem("B!");  // same hash as "AB"
    array.AddItem("ab");
    array.AddItem("");
    struct {
        Zu_XString name;
        int32_t expected;
    } const cases[] = {
        {Zu_XString("AB"), 0},
        {Zu_XString("B!"), 1},
        {Zu_XString("A"), -1},  // a prefix of the item at the hint
        {Zu_XString("ABC"), -1},
        {Zu_XString("Ab"), -1},
        {Zu_XString(""), 3},
        {Zu_XString("ab\0x", 4), 2},  // a text compares up to its first zero byte
    };
    for (const auto& c : cases) {
        for (int32_t hint = -1; hint <= array.GetCount(); ++hint)
            EXPECT_EQ(c.expected, array.FindIndexHinted(c.name, hint)) << c.name.GetLength() << " " << hint;
    }

    NoCaseArray folded;  // names fold case under a hint too
    folded.AddItem("Key");
    EXPECT_EQ(0, folded.FindIndexHinted(Zu_XString("KEY"), 0));
    EXPECT_EQ(-1, folded.FindIndexHinted(Zu_XString("KEYS"), 0));
}

// ---- item lifetime and copying ----

// Counts deletions; may look into a container while it is being released.
class Probe : public Zu_Object {
public:
    explicit Probe(int* deleted, const Zu_HashArrayT<Zu_NamedObject>* watched = nullptr)
        : m_deleted(deleted), m_watched(watched)
    {
    }
    ~Probe() override
    {
        ++*m_deleted;
        if (m_watched) {
            // The container is already consistent when an item's value is released.
            ExpectConsistent(*m_watched);
            EXPECT_EQ(-1, m_watched->FindIndex("victim"));
        }
    }

private:
    int* m_deleted;
    const Zu_HashArrayT<Zu_NamedObject>* m_watched;
};

TEST(HashArrayItems, NamedObjectsHoldOneReferenceUntilRemoved)
{
    int deleted = 0;
    Zu_HashArrayT<Zu_NamedObject> array;
    Probe* kept = new Probe(&deleted);
    array.AddItem("kept")->m_object = kept;
    array.AddItem("victim")->m_object = new Probe(&deleted, &array);
    array.AddItem("other")->m_object = new Probe(&deleted);
    EXPECT_EQ(1, kept->GetRefCount());

    {
        Zu_HashArrayT<Zu_NamedObject> copy;
        copy.CopyFrom(&array);
        EXPECT_EQ(2, kept->GetRefCount());
        EXPECT_EQ(3, copy.GetCount());
    }
    EXPECT_EQ(1, kept->GetRefCount());
    EXPECT_EQ(0, deleted);

    EXPECT_EQ(1, array.RemoveByName("victim"));
    EXPECT_EQ(1, deleted);
    array.RemoveAll();
    EXPECT_EQ(3, deleted);
    EXPECT_EQ(0, array.GetCount());
    EXPECT_EQ(0, array.GetCapacity());
    EXPECT_EQ(5, array.GetBucketCount());
}

// The first nodes live in the small table's block; later ones in blocks of their own. Across
// every count around that boundary, growing and shrinking by removal at either end or inside and
// re-adding: insertion order holds, an item never moves while it stays (a reference into it
// stays valid), a re-added name goes last, and lookups by name and by any hint agree.
enum class Churn { RemoveFirst, RemoveLast, RemoveMiddle, RemoveRun, RemoveEachReAdd };

struct BoundaryCase {
    int32_t start;  // items added to a new container
    Churn churn;
};

class HashArrayInlineBoundary : public ::testing::TestWithParam<BoundaryCase> {};

TEST_P(HashArrayInlineBoundary, KeepsOrderAndItemPlaces)
{
    const BoundaryCase& c = GetParam();
    NameArray array;
    std::vector<std::string> order;   // the expected names, in order
    std::vector<const void*> places;  // and where their items live
    auto add = [&](const std::string& name, int32_t value) {
        Zu_NamedRefItem* item = array.AddItem(name.c_str());
        ASSERT_NE(nullptr, item);
        item->m_value = value;
        order.push_back(name);
        places.push_back(item);
    };
    auto remove = [&](int32_t at, int32_t n) {
        ASSERT_EQ(1, array.RemoveAt(at, n));
        order.erase(order.begin() + at, order.begin() + at + n);
        places.erase(places.begin() + at, places.begin() + at + n);
    };
    auto check = [&](const char* when) {
        ASSERT_EQ(int32_t(order.size()), array.GetCount()) << when;
        for (int32_t i = 0; i < array.GetCount(); ++i) {
            EXPECT_STREQ(order[size_t(i)].c_str(), array.GetNameAt(i)) << when;
            EXPECT_EQ(places[size_t(i)], array.GetAt(i)) << when << " " << order[size_t(i)];
            EXPECT_EQ(std::atoi(order[size_t(i)].c_str() + 1), array.GetAt(i)->m_value) << when;
        }
        ExpectConsistent(array);
    };
    for (int32_t i = 0; i < c.start; ++i)
        add(NameOf(i), i);
    check("filled");
    int32_t next = c.start;
    for (int round = 0; round < 3 && !order.empty(); ++round) {
        const int32_t count = int32_t(order.size());
        switch (c.churn) {
        case Churn::RemoveFirst: remove(0, 1); break;
        case Churn::RemoveLast: remove(count - 1, 1); break;
        case Churn::RemoveMiddle: remove(count / 2, 1); break;
        case Churn::RemoveRun: remove(0, count > 2 ? 2 : count); break;
        case Churn::RemoveEachReAdd: {
            // The removed name comes back at once: last in order.
            const std::string name = order[size_t(round % count)];
            remove(round % count, 1);
            add(name, std::atoi(name.c_str() + 1));
            break;
        }
        }
        check("removed");
        add(NameOf(next), next);
        ++next;
        check("re-added");
    }
    for (int32_t i = 0; i < 6; ++i, ++next)
        add(NameOf(next), next);  // well past the first block
    check("grown");
    while (!order.empty())
        remove(int32_t(order.size()) / 2, 1);
    check("emptied");
    add(NameOf(next), next);
    check("emptied and re-added");
}

INSTANTIATE_TEST_SUITE_P(Counts, HashArrayInlineBoundary, ::testing::Values(
    BoundaryCase{1, Churn::RemoveFirst}, BoundaryCase{2, Churn::RemoveLast},
    BoundaryCase{3, Churn::RemoveFirst}, BoundaryCase{3, Churn::RemoveLast},
    BoundaryCase{3, Churn::RemoveMiddle}, BoundaryCase{3, Churn::RemoveEachReAdd},
    BoundaryCase{4, Churn::RemoveFirst}, BoundaryCase{4, Churn::RemoveMiddle},
    BoundaryCase{4, Churn::RemoveRun}, BoundaryCase{4, Churn::RemoveEachReAdd},
    BoundaryCase{5, Churn::RemoveLast}, BoundaryCase{5, Churn::RemoveRun},
    BoundaryCase{6, Churn::RemoveEachReAdd}, BoundaryCase{9, Churn::RemoveRun}));

// A table of a few items has no buckets and finds its items by name or stored hash; the item past
// the joined index makes the buckets. Names with one hash (33 * ('@' - 'A') + ('c' - 'B') == 0 and
// so on), a name and its prefix, and in the folding container other spellings of a name must be
// told apart and found on both sides of that switch, after removal back under it and after a
// rehash made before it.
struct SmallFormCase {
    bool noCase;
    int32_t rehashTo;  // bucket count set while the table is small (0: none)
    int32_t removeTo;  // items kept after removing from the front
};

class HashArraySmallForm : public ::testing::TestWithParam<SmallFormCase> {};

template <class ARRAY>
void CheckSmallForm(const SmallFormCase& c)
{
    static const char* const kNames[] = {"@c", "AB", "B!", "ABx", "x@c", "xB!", "n0", "n1", "n2"};
    auto spelled = [&](std::string name) {  // what a lookup passes: folded spellings differ
        if (c.noCase)
            for (char& ch : name)
                ch = char(ch >= 'a' && ch <= 'z' ? ch - 32 : ch >= 'A' && ch <= 'Z' ? ch + 32 : ch);
        return name;
    };
    ARRAY array;
    std::vector<std::string> order;
    auto check = [&](const char* when) {
        ASSERT_EQ(int32_t(order.size()), array.GetCount()) << when;
        for (int32_t i = 0; i < array.GetCount(); ++i) {
            const std::string name = spelled(order[size_t(i)]);
            EXPECT_EQ(i, array.FindIndex(name.c_str())) << when << " " << name;
            EXPECT_EQ(i, array.AddName(name.c_str())) << when << " " << name;  // present: no add
            if (!c.noCase)
                EXPECT_EQ(i, array.FindIndexHashed(Zu_XString(name.c_str()),
                                                   Zu_HashArrayBase::HashName(name.c_str())));
        }
        for (const char* name : kNames) {
            if (std::find(order.begin(), order.end(), name) == order.end()) {
                EXPECT_EQ(-1, array.FindIndex(spelled(name).c_str())) << when << " " << name;
                EXPECT_EQ(-1, array.FindIndexHashed(Zu_XString(name), Zu_HashArrayBase::HashName(name)))
                    << when << " " << name;
            }
        }
        ExpectConsistent(array);
    };
    size_t next = 0;
    auto grow = [&](size_t to, const char* when) {
        for (; next < to; ++next) {
            if (c.rehashTo && next == 2)
                array.Rehash(c.rehashTo);
            ASSERT_EQ(int32_t(order.size()), array.AddUnique(kNames[next])) << kNames[next];
            order.push_back(kNames[next]);
            check(when);
        }
    };
    ASSERT_EQ(Zu_HashArrayBase::HashName("@c"), Zu_HashArrayBase::HashName("B!"));
    grow(std::size(kNames) - 3, "grown");
    EXPECT_EQ(c.rehashTo > 5 ? c.rehashTo : 5, array.GetBucketCount());
    while (int32_t(order.size()) > c.removeTo) {
        ASSERT_EQ(1, array.RemoveAt(0, 1));
        order.erase(order.begin());
    }
    check("removed");
    grow(std::size(kNames), "grown again");
}

TEST_P(HashArraySmallForm, FindsCollidingAndFoldedNamesAcrossTheSwitch)
{
    if (GetParam().noCase)
        CheckSmallForm<NoCaseArray>(GetParam());
    else
        CheckSmallForm<NameArray>(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, HashArraySmallForm, ::testing::Values(
    SmallFormCase{false, 0, 2}, SmallFormCase{false, 0, 5}, SmallFormCase{false, 11, 0},
    SmallFormCase{true, 0, 3}, SmallFormCase{true, 11, 1}));

// Rehash and capacity growth after the table has outgrown its first block: items stay where they
// are, and hints taken before the growth still find their names (or fall back to the name).
TEST(HashArrayGrowth, RehashAfterGrowthKeepsItemsAndHints)
{
    NameArray array;
    Fill(array, 0, 3);
    std::vector<const void*> places;
    for (int32_t i = 0; i < 3; ++i)
        places.push_back(array.GetAt(i));
    const Zu_XString first("n0"), third("n2");
    EXPECT_EQ(2, array.FindIndexHinted(third, 2));
    Fill(array, 3, 40);
    ASSERT_EQ(1, array.SetItemCapacity(100));
    for (const int32_t buckets : {97, 5, 13}) {
        array.Rehash(buckets);
        EXPECT_EQ(buckets, array.GetBucketCount());
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(places[size_t(i)], array.GetAt(i)) << buckets;
        EXPECT_EQ(2, array.FindIndexHinted(third, 2));
        EXPECT_EQ(0, array.FindIndexHinted(first, 39));
        ExpectConsistent(array);
    }
    // The first item goes: every later one moves up a position, so old hints are stale.
    ASSERT_EQ(1, array.RemoveAt(0, 1));
    EXPECT_EQ(1, array.FindIndexHinted(third, 2));
    EXPECT_EQ(-1, array.FindIndexHinted(first, 0));
    EXPECT_EQ(places[1], array.GetAt(0));
    ExpectConsistent(array);
}

// A value whose release empties the container that held it (what a script object's last
// reference does to its own table): the container's blocks may go while the item is released.
class Emptier : public Zu_Object {
public:
    Emptier(int* deleted, Zu_HashArrayT<Zu_NamedObject>* target) : m_deleted(deleted), m_target(target) {}
    ~Emptier() override
    {
        ++*m_deleted;
        m_target->RemoveAll();
    }

private:
    int* m_deleted;
    Zu_HashArrayT<Zu_NamedObject>* m_target;
};

TEST(HashArrayItems, AReleaseThatEmptiesTheContainerIsSafe)
{
    for (const int32_t count : {1, 2, 3, 4, 8}) {
        for (const bool inScope : {false, true}) {
            if (inScope)
                Zu_HashArrayBase::OpenKeepScope();
            int deleted = 0;
            {
                Zu_HashArrayT<Zu_NamedObject> array;
                for (int32_t i = 0; i < count; ++i)
                    array.AddItem(NameOf(i).c_str())->m_object = new Probe(&deleted);
                array.AddItem("last")->m_object = new Emptier(&deleted, &array);
                // Removing from the front: the emptier and a run of others go at once.
                ASSERT_EQ(1, array.RemoveAt(count > 1 ? count - 1 : 0, 2));
                EXPECT_EQ(0, array.GetCount());
                EXPECT_EQ(count + 1, deleted) << count;
                array.AddItem("after")->m_object = new Probe(&deleted);
                ExpectConsistent(array);
            }
            EXPECT_EQ(count + 2, deleted);
            if (inScope)
                Zu_HashArrayBase::CloseKeepScope();
        }
    }
}

// Inside a keep scope a removed item gives up its value at once but its memory stays writable
// until the outermost scope closes, wherever it lives: in the small table's block or a block of
// its own, removed singly, all at once, or with the container destroyed meanwhile. Items added
// meanwhile never take a kept item's place.
enum class KeepRemoval { One, All, Destroyed, ReAdded };

struct KeepCase {
    int32_t count;       // items added
    int32_t removed;     // the item whose reference is kept
    KeepRemoval how;
    bool lent = false;   // the container's first block is lent by the memory that holds it
};

using ObjectArray = Zu_HashArrayT<Zu_NamedObject>;

// A container that lends its first block from the memory it lives in, which is freed as the
// owner of lent memory frees it.
struct LendingArray {
    ObjectArray array;
    alignas(Zu_HashNode) unsigned char block[ObjectArray::kJoinedBytes];

    static ObjectArray* Make(bool lend)
    {
        if (!lend)
            return new ObjectArray;
        auto* lender = new (ZuMemAlloc(sizeof(LendingArray))) LendingArray;
        lender->array.LendBlock(lender->block);
        return &lender->array;
    }
    static void Drop(ObjectArray* array, bool lent)
    {
        if (!lent || !array) {
            delete array;
            return;
        }
        auto* lender = reinterpret_cast<LendingArray*>(array);
        lender->~LendingArray();
        if (!Zu_HashArrayBase::KeepLender(lender, sizeof(LendingArray)))
            ZuMemFree(lender);
    }
};

class HashArrayKeepScope : public ::testing::TestWithParam<KeepCase> {};

TEST_P(HashArrayKeepScope, RemovedItemsStayWritableUntilTheScopeCloses)
{
    const KeepCase& c = GetParam();
    int deleted = 0;
    Zu_HashArrayBase::OpenKeepScope();
    Zu_HashArrayBase::OpenKeepScope();  // nested: only the outermost close frees
    ObjectArray* array = LendingArray::Make(c.lent);
    for (int32_t i = 0; i < c.count; ++i)
        array->AddItem(NameOf(i).c_str())->m_object = new Probe(&deleted);
    EXPECT_EQ(c.lent, array->UsesLentBlock());
    Zu_NamedObject* kept = array->GetAt(c.removed);
    switch (c.how) {
    case KeepRemoval::One: ASSERT_EQ(1, array->RemoveAt(c.removed, 1)); break;
    case KeepRemoval::All: array->RemoveAll(); break;
    case KeepRemoval::Destroyed:
        ASSERT_EQ(1, array->RemoveAt(c.removed, 1));
        LendingArray::Drop(array, c.lent);
        array = nullptr;
        break;
    case KeepRemoval::ReAdded: {
        const std::string name = NameOf(c.removed);
        ASSERT_EQ(1, array->RemoveAt(c.removed, 1));
        for (int32_t i = 0; i < 6; ++i) {
            Zu_NamedObject* added = array->AddItem(i == 0 ? name.c_str() : NameOf(100 + i).c_str());
            ASSERT_NE(nullptr, added);
            EXPECT_NE(static_cast<void*>(kept), static_cast<void*>(added)) << i;
            added->m_object = new Probe(&deleted);
        }
        EXPECT_STREQ(name.c_str(), array->GetNameAt(c.count - 1));  // re-added: last of the old
        ExpectConsistent(*array);
        break;
    }
    }
    const bool one = c.how == KeepRemoval::One || c.how == KeepRemoval::ReAdded;
    EXPECT_EQ(one ? 1 : c.count, deleted);  // removed values are released at once
    // The kept item is empty and still writes (AddressSanitizer checks the memory).
    EXPECT_TRUE(kept->m_name.IsEmpty());
    EXPECT_EQ(nullptr, kept->m_object.GetPtr());
    kept->m_name = "written";
    kept->m_object = new Probe(&deleted);
    Zu_HashArrayBase::CloseKeepScope();
    kept->m_name = "still";  // the inner close frees nothing
    Zu_HashArrayBase::CloseKeepScope();
    // What was written into the kept item goes at the outermost close, or with the container
    // that still holds its memory; exactly once either way.
    LendingArray::Drop(array, c.lent);
    EXPECT_EQ(c.how == KeepRemoval::ReAdded ? c.count + 7 : c.count + 1, deleted);
}

INSTANTIATE_TEST_SUITE_P(Places, HashArrayKeepScope, ::testing::Values(
    KeepCase{1, 0, KeepRemoval::One}, KeepCase{3, 1, KeepRemoval::One},
    KeepCase{3, 2, KeepRemoval::All}, KeepCase{5, 4, KeepRemoval::One},
    KeepCase{5, 0, KeepRemoval::All}, KeepCase{5, 4, KeepRemoval::All},
    KeepCase{2, 1, KeepRemoval::Destroyed}, KeepCase{6, 5, KeepRemoval::Destroyed},
    KeepCase{3, 0, KeepRemoval::ReAdded}, KeepCase{4, 3, KeepRemoval::ReAdded},
    KeepCase{1, 0, KeepRemoval::One, true}, KeepCase{3, 1, KeepRemoval::All, true},
    KeepCase{2, 1, KeepRemoval::Destroyed, true}, KeepCase{2, 0, KeepRemoval::Destroyed, true},
    KeepCase{6, 5, KeepRemoval::Destroyed, true}, KeepCase{3, 0, KeepRemoval::ReAdded, true}));

// A lent first block: its nodes stay in place through growth, removal and re-adding; TakeItems
// takes the block with the items, and the lender's next items come from the pool; the block
// is never freed by a container (AddressSanitizer would report a free of memory it never gave).
TEST(HashArrayItems, ALentBlockStaysWithItsItems)
{
    for (const int32_t n : {1, 2, 3, 9}) {
        ObjectArray* lender = LendingArray::Make(true);
        const auto* block = reinterpret_cast<const unsigned char*>(lender + 1);
        auto inBlock = [&](const void* item) {
            const auto* at = static_cast<const unsigned char*>(item);
            return at >= block && at < block + ObjectArray::kJoinedBytes;
        };
        Fill(*lender, 0, n);
        ASSERT_TRUE(lender->UsesLentBlock());
        for (int32_t i = 0; i < n; ++i)
            EXPECT_EQ(i < Zu_HashArrayBase::kInlineNodes, inBlock(lender->GetAt(i))) << i;
        // Back under the inline nodes and past them again: the freed slot takes the next item.
        ASSERT_EQ(1, lender->RemoveAt(0, n > 1 ? n - 1 : 1));
        Fill(*lender, 200, 206);
        ExpectConsistent(*lender);
        EXPECT_TRUE(inBlock(lender->GetAt(n > 1 ? 1 : 0))) << n;
        std::vector<const void*> items;
        for (int32_t i = 0; i < lender->GetCount(); ++i)
            items.push_back(lender->GetAt(i));
        ObjectArray target;
        target.TakeItems(*lender);
        EXPECT_FALSE(lender->UsesLentBlock());
        EXPECT_TRUE(target.UsesLentBlock());
        ASSERT_EQ(int32_t(items.size()), target.GetCount());
        for (size_t i = 0; i < items.size(); ++i)
            EXPECT_EQ(items[i], target.GetAt(int32_t(i)));
        Fill(*lender, 300, 303);
        ExpectConsistent(*lender);
        for (int32_t i = 0; i < lender->GetCount(); ++i)
            EXPECT_FALSE(inBlock(lender->GetAt(i))) << i;
        target.RemoveAll();
        LendingArray::Drop(lender, true);
    }
}

// A value whose release adds to the container that held it (a script object's member whose
// teardown stores into the dying object).
class Adder : public Zu_Object {
public:
    Adder(int* deleted, Zu_HashArrayT<Zu_NamedObject>* target) : m_deleted(deleted), m_target(target) {}
    ~Adder() override
    {
        ++*m_deleted;
        for (int32_t i = 0; i < 3; ++i)
            m_target->AddItem(NameOf(500 + i).c_str())->m_object = new Probe(m_deleted);
    }

private:
    int* m_deleted;
    Zu_HashArrayT<Zu_NamedObject>* m_target;
};

// ReleaseAll: every item released once, the container empty before the first goes; items a
// release adds meanwhile never take the lent block the released ones are still in
// (AddressSanitizer sees an item written over while it is destroyed), and go with the container.
TEST(HashArrayItems, ReleaseAllGivesUpTheLentBlock)
{
    for (const int32_t n : {1, 2, 3, 6}) {
        for (const bool lent : {false, true}) {
            int deleted = 0;
            ObjectArray* array = LendingArray::Make(lent);
            array->AddItem("first")->m_object = new Adder(&deleted, array);
            for (int32_t i = 1; i < n; ++i)
                array->AddItem(NameOf(i).c_str())->m_object = new Probe(&deleted, array);
            EXPECT_EQ(lent, array->UsesLentBlock());
            array->ReleaseAll();
            EXPECT_EQ(n, deleted) << n;
            ASSERT_EQ(3, array->GetCount());
            EXPECT_FALSE(array->UsesLentBlock());
            ExpectConsistent(*array);
            Fill(*array, 600, 602);
            LendingArray::Drop(array, lent);
            EXPECT_EQ(n + 3, deleted) << n;
        }
    }
}

TEST(HashArrayItems, CopyFromSharesStringsKeepsOrderAndEmptiesOnNullOrSelf)
{
    Zu_HashArrayT<Zu_NamedStr> source;
    source.AddItem("b")->m_value.Set("two");
    source.AddItem("a")->m_value.Set("one");

    Zu_HashArrayT<Zu_NamedStr> target;
    target.AddItem("old");
    target.CopyFrom(&source);
    ASSERT_EQ(2, target.GetCount());
    EXPECT_STREQ("b", target.GetNameAt(0));
    EXPECT_STREQ("one", target.Lookup("a")->m_value);
    EXPECT_EQ(source.Lookup("b")->m_value.GetDataPtr(), target.Lookup("b")->m_value.GetDataPtr());
    EXPECT_EQ(-1, target.FindIndex("old"));

    target.CopyFrom(&target);
    EXPECT_EQ(0, target.GetCount());
    target.CopyFrom(&source);
    target.CopyFrom(nullptr);
    EXPECT_EQ(0, target.GetCount());
    EXPECT_EQ(2, source.GetCount());
}

TEST(HashArrayItems, CopyIntoNoCaseKeepsTheFirstOfFoldedNames)
{
    NoCaseArray source;
    source.AddItem("Key")->m_value = 1;
    source.AddItem("Other")->m_value = 2;
    NoCaseArray target;
    target.CopyFrom(&source);
    EXPECT_EQ(1, target.Lookup("KEY")->m_value);
    EXPECT_EQ(2, target.GetCount());
}

// ---- ref-item hash array objects ----

template <class OBJECT>
void ExpectRefItemObject(const char* typeName)
{
    OBJECT* object = new OBJECT();
    Zu_ObjectPtr hold(object);
    EXPECT_STREQ(typeName, object->GetTypeName());
    EXPECT_EQ(1, object->IsInstanceOf(typeName));
    EXPECT_EQ(1, object->IsInstanceOf("ArrayBase"));
    EXPECT_EQ(1, object->IsInstanceOf("Object"));
    EXPECT_EQ(0, object->IsInstanceOf("IntArray"));
    EXPECT_EQ(1, object->IsInstanceOf(OBJECT::_TypeCode()));
    EXPECT_EQ(1, object->IsInstanceOf(Zu_ArrayObject::_TypeCode()));
    EXPECT_EQ(1, object->IsArrayObject());
    EXPECT_EQ(5, object->GetBody().GetBucketCount());

    object->GetBody().AddItem("x");
    object->GetBody().AddItem("y");
    EXPECT_EQ(2, object->GetItemCount());
    EXPECT_EQ(2, hold.GetCount());
    Zu_Variant result;
    EXPECT_EQ(-2, object->method_get_item(nullptr, 0, result));
    EXPECT_EQ(-2, object->method_set_item(nullptr, 0, result));

    Zu_XString name;
    EXPECT_EQ(0, object->GetNextEnumerable(-1, name, 0));
    EXPECT_STREQ("0", name);
    EXPECT_EQ(1, object->GetNextEnumerable(0, name, 0));
    EXPECT_STREQ("1", name);
    EXPECT_EQ(-2, object->GetNextEnumerable(1, name, 0));
    EXPECT_TRUE(name.IsEmpty());
    name.Set("z");
    EXPECT_EQ(-2, object->GetNextEnumerable(-2, name, 0));
    EXPECT_TRUE(name.IsEmpty());
    EXPECT_EQ(-2, object->GetNextEnumerable(INT32_MAX, name, 0));

    OBJECT* copy = new OBJECT();
    Zu_ObjectPtr holdCopy(copy);
    copy->FromObject(object);
    EXPECT_EQ(0, copy->GetBody().FindIndex("x"));
    EXPECT_EQ(1, copy->GetBody().FindIndex("y"));
    copy->FromObject(copy);
    EXPECT_EQ(0, copy->GetItemCount());
    copy->FromObject(object);
    copy->FromObject(nullptr);
    EXPECT_EQ(0, copy->GetItemCount());
}

TEST(HashArrayObjects, NoCaseRefItemArray)
{
    ExpectRefItemObject<Zu_NoCaseNamedRefItemHashArrayObject>("NoCaseNamedRefItemHashArray");
    Zu_NoCaseNamedRefItemHashArrayObject object;
    object.GetBody().AddItem("En_us");
    EXPECT_EQ(0, object.GetBody().FindIndex("en_US"));
}

TEST(HashArrayObjects, FloatRefItemArray)
{
    ExpectRefItemObject<Zu_NamedFloatRefItemHashArrayObject>("NamedRefItemHashArray");
}

TEST(HashArrayObjects, NewObjectsHaveCountZeroAndObjectsOfOtherClassesAreNotCopied)
{
    Zu_NamedFloatRefItemHashArrayObject* floats = new Zu_NamedFloatRefItemHashArrayObject();
    EXPECT_EQ(0, floats->GetRefCount());
    Zu_ObjectPtr holdFloats(floats);
    Zu_NoCaseNamedRefItemHashArrayObject* names = new Zu_NoCaseNamedRefItemHashArrayObject();
    Zu_ObjectPtr holdNames(names);
    names->GetBody().AddItem("a");
    floats->GetBody().AddItem("b");
    floats->FromObject(names);  // another item type: emptied, nothing read as the wrong type
    EXPECT_EQ(0, floats->GetItemCount());
}

TEST(HashArrayObjects, EqualTypeNameTextsHaveDistinctTypeCodes)
{
    const ZuTypeCode codes[] = {
        Zu_NoCaseNamedRefItemHashArrayObject::_TypeCode(), Zu_NamedFloatRefItemHashArrayObject::_TypeCode(),
        Zu_NamedRefItemHashArrayObject::_TypeCode(),       Zu_NamedRefItemArrayObject::_TypeCode(),
        Zu_NamedFloatRefItemArrayObject::_TypeCode(),      Zu_NoCaseNamedRefItemArrayObject::_TypeCode(),
        Zu_PriorRefItemArrayObject::_TypeCode(),
    };
    for (size_t i = 0; i < std::size(codes); ++i)
        for (size_t j = i + 1; j < std::size(codes); ++j)
            EXPECT_NE(codes[i], codes[j]) << i << " " << j;
    EXPECT_STREQ(Zu_NamedFloatRefItemHashArrayObject::_TypeName(), Zu_NamedRefItemHashArrayObject::_TypeName());
    EXPECT_STREQ("NamedRefItemArray", Zu_NamedFloatRefItemArrayObject::_TypeName());
    EXPECT_STREQ("NamedRefItemArray", Zu_NamedRefItemArrayObject::_TypeName());
    EXPECT_STREQ("NoCaseNamedRefItemArray", Zu_NoCaseNamedRefItemArrayObject::_TypeName());
    EXPECT_STREQ("PriorRefItemArray", Zu_PriorRefItemArrayObject::_TypeName());
}

TEST(HashArrayItems, StaticEmptyItemsAreZero)
{
    EXPECT_TRUE(Zu_NamedItem::_ZuNullNamedItem.m_name.IsNull());
    EXPECT_TRUE(Zu_NamedStr::_ZuNullNamedStr.m_value.IsNull());
    EXPECT_EQ(0, Zu_Variable::_ZuNullVariable.m_value.GetType());
    EXPECT_EQ(0, Zu_NoCaseNamedRefItem::_ZuNullNoCaseNamedRefItem.m_value);
    EXPECT_EQ(0, Zu_PriorRefItem::_ZuNullPriorRefItem.m_extra);
    EXPECT_EQ(0.0, Zu_NamedFloatRefItem::_ZuNullNamedFloatRefItem.m_values[3]);
}

}  // namespace
