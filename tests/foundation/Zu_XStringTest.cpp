// Tests of the shared block, its handle and the UTF-8 string core.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Zu_XString.h"
#include "platform/heap/ZuMemAlloc.h"

namespace {

// These tests climb from the raw shared block to the string built on it: capacity steps and
// reallocation, the header in front of the data, reference counts, then setting, appending,
// character access and number text. Equal data pointers serve as the evidence that two strings
// share a block or that an append stayed in place, and the reference count shows that no handle
// was lost or counted twice. Tests that use blocks directly look after their lifetime by hand,
// since a new block starts with count 0 and belongs to no handle.
std::string Bytes(const Zu_XString& s)
{
    return std::string(static_cast<const char*>(s), size_t(s.GetLength()));
}

// The header words in front of the data, read as the host's inline code reads them.
int32_t HeaderWord(const Zu_XString& s, int back)
{
    int32_t word;
    // The distance is in bytes, counted back from the data pointer, so the string must not be
    // null. Copying the bytes reads the word without assuming an int32_t object at that address.
    std::memcpy(&word, s.GetDataPtr() - back, sizeof word);
    return word;
}

// Exposes the protected append for size-limit tests.
struct TestString : Zu_XString {
    using Zu_XString::ConcatInPlace;
    using Zu_XString::Zu_XString;
};

}  // namespace

// ---- capacity ladder ----

struct LadderCase { int len; int cap; int32_t capacity; };

class SharedBufferLadder : public ::testing::TestWithParam<LadderCase> {};

TEST_P(SharedBufferLadder, AllocGivesLadderStep)
{
    const LadderCase& c = GetParam();
    Zu_SharedBuffer* block = Zu_SharedBuffer::AllocSharedBuffer(c.len, c.cap);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(c.capacity, block->m_nCapacity) << c.len << "/" << c.cap;
    // No handle owns the block yet, so the test frees it directly instead of releasing a
    // reference.
    EXPECT_EQ(0, block->m_nRefCount);
    // A negative length is stored as 0, as the case with -5 expects.
    EXPECT_EQ(c.len < 0 ? 0 : c.len, block->m_nLength);
    Zu_SharedBuffer::Free(block);
}

// The cases sit on both sides of the step edges: 6 still fits the first step and 7 moves to 14. Up
// to 32750 the steps widen unevenly, with 48 followed by 110. From there they lie 32768 apart:
// 32750, 65518, 98286.
INSTANTIATE_TEST_SUITE_P(Steps, SharedBufferLadder, ::testing::Values(
    LadderCase{-5, 0, 6}, LadderCase{0, 0, 6}, LadderCase{6, 0, 6}, LadderCase{7, 0, 14},
    LadderCase{14, 0, 14}, LadderCase{15, 0, 30}, LadderCase{30, 0, 30}, LadderCase{31, 0, 48},
    LadderCase{48, 0, 48}, LadderCase{49, 0, 110}, LadderCase{111, 0, 238}, LadderCase{239, 0, 494},
    LadderCase{495, 0, 1006}, LadderCase{1007, 0, 2030}, LadderCase{2031, 0, 4078},
    LadderCase{4079, 0, 8174}, LadderCase{8175, 0, 16366}, LadderCase{16367, 0, 32750},
    LadderCase{32750, 0, 32750}, LadderCase{32751, 0, 65518}, LadderCase{65518, 0, 65518},
    LadderCase{65519, 0, 98286},
    LadderCase{3, 40, 48},     // the larger of length and capacity decides
    LadderCase{40, 3, 48}));

TEST(SharedBufferLadder, SizesBeyondInt32RangeFail)
{
    const int32_t max = Zu_SharedBuffer::kMaxCapacity;
    EXPECT_EQ(max, Zu_SharedBuffer::GetLadderCapacity(max));
    // The step below the maximum is 32768 lower, so this is the smallest size that still rounds up
    // to the maximum.
    EXPECT_EQ(max, Zu_SharedBuffer::GetLadderCapacity(max - 32767));
    // The maximum is widened before the addition, so the argument is computed in 64 bits.
    EXPECT_EQ(-1, Zu_SharedBuffer::GetLadderCapacity(int64_t(max) + 1));
    EXPECT_EQ(-1, Zu_SharedBuffer::GetLadderCapacity(INT64_MAX));
    // Here the length is too large and in the next line the capacity is. Either one makes the
    // allocation return null.
    EXPECT_EQ(nullptr, Zu_SharedBuffer::AllocSharedBuffer(max + 1, 0));
    EXPECT_EQ(nullptr, Zu_SharedBuffer::AllocSharedBuffer(0, INT32_MAX));
}

TEST(SharedBufferBlocks, ReallocAndDupRules)
{
    Zu_SharedBuffer* block = Zu_SharedBuffer::AllocSharedBuffer(3, 0);
    ASSERT_NE(nullptr, block);
    std::memcpy(block->GetData(), "abc", 3);
    // The count is set by hand to stand for one owner. The reallocation further down gives up that
    // one reference, which is what frees the block.
    block->m_nRefCount = 1;

    // Within the capacity: the same block, length not updated.
    EXPECT_EQ(block, Zu_SharedBuffer::ReallocSharedBuffer(block, 6, 0));
    EXPECT_EQ(3, block->m_nLength);

    // Two of the three bytes are copied, and the requested capacity of 20 rounds up to the step of
    // 30. The copy has no owner yet, so it starts at 0 and is freed directly.
    Zu_SharedBuffer* copy = Zu_SharedBuffer::DupSharedBuffer(block, 2, 20);
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(0, copy->m_nRefCount);
    EXPECT_EQ(2, copy->m_nLength);
    EXPECT_EQ(30, copy->m_nCapacity);
    EXPECT_EQ(0, std::memcmp(copy->GetData(), "ab", 2));
    EXPECT_EQ(1, block->m_nRefCount);  // untouched
    Zu_SharedBuffer::Free(copy);
    EXPECT_EQ(nullptr, Zu_SharedBuffer::DupSharedBuffer(nullptr, 2, 2));

    // Beyond the capacity: a new block with the old bytes; the old one released (freed here).
    Zu_SharedBuffer* grown = Zu_SharedBuffer::ReallocSharedBuffer(block, 7, 0);
    ASSERT_NE(nullptr, grown);
    // The length is already the requested 7 although just three bytes were carried over; the
    // caller has to fill the rest. The old pointer must not be used from here on.
    EXPECT_EQ(7, grown->m_nLength);
    EXPECT_EQ(14, grown->m_nCapacity);
    EXPECT_EQ(0, std::memcmp(grown->GetData(), "abc", 3));
    Zu_SharedBuffer::Free(grown);
}

// ---- layout and sharing ----

TEST(XStringLayout, HeaderStandsBeforeTheData)
{
    Zu_XString s("abc", -1);
    // The three words are int32_t, so count, length and capacity lie 12, 8 and 4 bytes in front of
    // the text. Reordering or widening a header field would break these distances.
    EXPECT_EQ(1, HeaderWord(s, 12));  // count
    EXPECT_EQ(3, HeaderWord(s, 8));   // length
    EXPECT_EQ(6, HeaderWord(s, 4));   // capacity
    // Five bytes are compared, so two zero bytes behind the text are checked as well.
    EXPECT_EQ(0, std::memcmp(s.GetDataPtr(), "abc\0\0", 5));
}

TEST(XStringSharing, CopiesShareAndReleaseCounts)
{
    Zu_XString a("shared", -1);
    {
        Zu_XString b(a);
        Zu_XString c;
        c = b;
        EXPECT_EQ(a.GetDataPtr(), c.GetDataPtr());
        // One reference each for a, b and c; the inner two are dropped at the end of the block.
        EXPECT_EQ(3, a.GetRefCount());
        c = c;  // self-assignment keeps the count
        EXPECT_EQ(3, a.GetRefCount());
    }
    EXPECT_EQ(1, a.GetRefCount());
    // Emptying gives up the last reference and leaves the handle null, not empty with a block.
    a.Empty();
    EXPECT_TRUE(a.IsNull());
}

// A moved handle hands its reference over: the count stays and the source is left null.
TEST(XStringSharing, MovesHandOverTheReference)
{
    Zu_XString a("shared", -1);
    {
        Zu_XString b(a);
        Zu_XString moved(static_cast<Zu_XString&&>(b));
        EXPECT_TRUE(b.IsNull());
        EXPECT_EQ(a.GetDataPtr(), moved.GetDataPtr());
        // The count covers a and moved. b gave its reference away and must not release it again
        // when it is destroyed.
        EXPECT_EQ(2, a.GetRefCount());

        struct MoveCase {
            const char* name;
            const char* before;  // the target's text before the move; null: the shared block
        };
        for (const MoveCase& c : {MoveCase{"into null", ""}, MoveCase{"over other text", "other"},
                                  MoveCase{"over the same block", nullptr}}) {
            // A null entry makes the target a further copy of a, so that source and target hold
            // the same block before the move.
            Zu_XString target = c.before ? Zu_XString(c.before, -1) : a;
            Zu_XString source(a);
            target = static_cast<Zu_XString&&>(source);
            EXPECT_TRUE(source.IsNull()) << c.name;
            EXPECT_EQ(a.GetDataPtr(), target.GetDataPtr()) << c.name;
            // The owners are a, moved and target. In the last case there were four before the
            // move, and the target had to drop its own reference to the block it then took over.
            EXPECT_EQ(3, a.GetRefCount()) << c.name;
        }
        moved = static_cast<Zu_XString&&>(moved);  // onto itself: kept
        EXPECT_EQ(a.GetDataPtr(), moved.GetDataPtr());
        EXPECT_EQ(2, a.GetRefCount());
        Zu_XString empty;
        moved = static_cast<Zu_XString&&>(empty);  // a null source empties
        EXPECT_TRUE(moved.IsNull());
    }
    EXPECT_EQ(1, a.GetRefCount());
}

// Each writer, applied to a copy, unshares it and leaves the original as it was.
struct WriterCase { const char* name; void (*write)(Zu_XString&); const char* result; };

class XStringCopyOnWrite : public ::testing::TestWithParam<WriterCase> {};

TEST_P(XStringCopyOnWrite, OriginalUnchanged)
{
    const WriterCase& c = GetParam();
    Zu_XString original("Hello", -1);
    Zu_XString copy(original);
    // The test stops here if the copy does not share, because the writers would then prove nothing
    // about unsharing.
    ASSERT_EQ(2, original.GetRefCount());
    c.write(copy);
    EXPECT_EQ("Hello", Bytes(original)) << c.name;
    EXPECT_EQ(c.result, Bytes(copy)) << c.name;
    EXPECT_NE(original.GetDataPtr(), copy.GetDataPtr()) << c.name;
    // The writer must also release its reference to the shared block; otherwise the original would
    // stay at 2 and the block would not be freed.
    EXPECT_EQ(1, original.GetRefCount()) << c.name;
    EXPECT_EQ(1, copy.GetRefCount()) << c.name;
}

// The append of the string to itself reads from the shared block while leaving it. GetBuffer(-1,
// 40) keeps the length of 5 and asks for more capacity, so writing byte 4 replaces the "o". The
// pointer it returns must already belong to the private block.
INSTANTIATE_TEST_SUITE_P(Writers, XStringCopyOnWrite, ::testing::Values(
    WriterCase{"SetAt", [](Zu_XString& s) { s.SetAt(0, 'J'); }, "Jello"},
    WriterCase{"SetAtW", [](Zu_XString& s) { s.SetAtW(1, u'\u00e9'); }, "H\xC3\xA9llo"},
    WriterCase{"append", [](Zu_XString& s) { s += "!"; }, "Hello!"},
    WriterCase{"append self", [](Zu_XString& s) { s += s; }, "HelloHello"},
    WriterCase{"Set", [](Zu_XString& s) { s.Set("Bye", -1); }, "Bye"},
    WriterCase{"MakeLower", [](Zu_XString& s) { s.MakeLower(); }, "hello"},
    WriterCase{"GetBuffer", [](Zu_XString& s) { s.GetBuffer(-1, 40)[4] = '!'; }, "Hell!"}));

TEST(XStringSharing, CountsStayExactAcrossThreads)
{
    Zu_XString s("threads", -1);
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&s] {
            // Each round takes and drops two references, one through the copy constructor and one
            // through assignment. With four threads doing so at once, a count that is not updated
            // atomically would drift away from 1.
            for (int i = 0; i < 20000; ++i) {
                Zu_XString copy(s);
                Zu_XString other;
                other = copy;
            }
        });
    }
    // The workers hold a reference to the local string, so they must finish before it is checked
    // or destroyed.
    for (std::thread& w : workers)
        w.join();
    EXPECT_EQ(1, s.GetRefCount());
}

// ---- Set and construction ----

TEST(XStringSet, EmptySourcesLeaveNull)
{
    // The casts on the null arguments choose between the byte and the wide overload, which a plain
    // nullptr would leave ambiguous.
    struct { const char* name; void (*set)(Zu_XString&); } cases[] = {
        {"length 0", [](Zu_XString& s) { s.Set("abc", 0); }},
        {"empty text", [](Zu_XString& s) { s.Set("", -1); }},
        {"null text", [](Zu_XString& s) { s.Set(static_cast<const char*>(nullptr), -1); }},
        {"empty wide", [](Zu_XString& s) { s.Set(u"", -1); }},
        {"null wide", [](Zu_XString& s) { s.Set(static_cast<const zu_wchar*>(nullptr), -1); }},
        {"wide length 0", [](Zu_XString& s) { s.Set(u"abc", 0); }},
    };
    for (const auto& c : cases) {
        Zu_XString s("before", -1);
        // Starting with text shows that each call drops the old content and does not merely leave
        // a null string as it was.
        c.set(s);
        EXPECT_TRUE(s.IsNull()) << c.name;
        EXPECT_EQ(0, s.GetLength()) << c.name;
        // Converting a null string still gives a readable, terminated empty text.
        EXPECT_STREQ("", static_cast<const char*>(s)) << c.name;
        EXPECT_TRUE(s.IsEmpty()) << c.name;
    }
}

TEST(XStringSet, ScalarForms)
{
    Zu_XString s;
    s.Set(zu_wchar(0));
    // Setting the zero character stores one zero byte, whereas appending it adds nothing.
    EXPECT_EQ(std::string("\0", 1), Bytes(s));
    s.Set(zu_wchar(0x20AC));
    EXPECT_EQ("\xE2\x82\xAC", Bytes(s));
    s.Set(true);
    EXPECT_EQ("true", Bytes(s));
    s.Set(false);
    EXPECT_EQ("false", Bytes(s));
    s.Set(u"a\u00e9\u20ac", -1);
    EXPECT_EQ("a\xC3\xA9\xE2\x82\xAC", Bytes(s));
    // A surrogate pair is stored unit by unit: two 3-byte sequences.
    s.Set(u"\U0001F600", -1);
    EXPECT_EQ("\xED\xA0\xBD\xED\xB8\x80", Bytes(s));
    // Zero units within the length are converted too.
    const zu_wchar withZero[] = {u'a', 0, u'b'};
    // The explicit length of 3 carries the conversion past the zero unit; -1 would stop at it.
    s.Set(withZero, 3);
    EXPECT_EQ(std::string("a\0b", 3), Bytes(s));
    // A null text with a positive length sizes the string and leaves no stale bytes.
    s.Set(static_cast<const char*>(nullptr), 4);
    EXPECT_EQ(std::string(4, '\0'), Bytes(s));
}

TEST(XStringSet, SourceInsideOwnText)
{
    Zu_XString s("abcdef", -1);
    // The source lies in the block that Set is about to write, so the bytes have to survive being
    // moved over themselves.
    s.Set(static_cast<const char*>(s) + 2, -1);
    EXPECT_EQ("cdef", Bytes(s));
    // A second owner forces the next Set to leave the block, while its source still points into
    // it.
    Zu_XString shared(s);
    s.Set(static_cast<const char*>(s) + 1, 2);
    EXPECT_EQ("de", Bytes(s));
    EXPECT_EQ("cdef", Bytes(shared));
}

// Null bytes mean that the result must be a null string.
struct RepeatCase { zu_wchar ch; int count; const char* bytes; };

TEST(XStringConstruct, RepeatedCharacter)
{
    const RepeatCase cases[] = {
        {u'\u00e9', 3, "\xC3\xA9\xC3\xA9\xC3\xA9"},
        {u'x', 4, "xxxx"},
        {u'\u20ac', 2, "\xE2\x82\xAC\xE2\x82\xAC"},
        {u'x', 0, nullptr},
        {u'x', -2, nullptr},
        {0, 5, nullptr},
        {u'\u20ac', 0x40000000, nullptr},  // 3 GB would pass the int32 range
    };
    for (const RepeatCase& c : cases) {
        Zu_XString s(c.ch, c.count);
        if (!c.bytes) {
            EXPECT_TRUE(s.IsNull()) << c.count;
            continue;
        }
        EXPECT_EQ(c.bytes, Bytes(s)) << c.count;
    }
}

// ---- appending ----

TEST(XStringAppend, NullStringGetsTerminatedText)
{
    Zu_XString s;
    s += "a";
    s += 'b';
    // Four bytes are compared, so the two zeros behind "ab" count too, even though the string grew
    // from null without a block to start from.
    EXPECT_EQ(0, std::memcmp(s.GetDataPtr(), "ab\0\0", 4));
    EXPECT_EQ(2, s.GetLength());
    s += '\0';
    s += zu_wchar(0);
    s += static_cast<const char*>(nullptr);
    s += Zu_XString();
    s += u"";
    EXPECT_EQ("ab", Bytes(s));
    s += zu_wchar(0xE9);
    s += u"\u20ac";
    EXPECT_EQ("ab\xC3\xA9\xE2\x82\xAC", Bytes(s));
    // The casts and literals select the number overloads. The texts are joined without a
    // separator, so -12 and 0.5 read as "-120.5".
    s += int32_t(-12);
    s += 0.5;
    EXPECT_EQ("ab\xC3\xA9\xE2\x82\xAC-120.5", Bytes(s));
}

TEST(XStringAppend, SelfAppendDoubles)
{
    // The cases cover the ways an append to itself can go: room in the block, a move to a larger
    // one, and leaving a shared one. If the block moves, the source moves with it.
    struct { const char* text; bool shared; } cases[] = {
        {"ab", false},    // fits in place (capacity 6)
        {"abcd", false},  // 8 bytes move to the next step
        {"abcd", true},   // shared block: unshared while appending
        {"0123456789abcdefghijklmnopqrstuvwxyz", false},
    };
    for (const auto& c : cases) {
        Zu_XString s(c.text, -1);
        Zu_XString other;
        if (c.shared)
            other = s;
        s += s;
        std::string twice = std::string(c.text) + c.text;
        EXPECT_EQ(twice, Bytes(s)) << c.text;
        // The pointer refers to the string's current block. For "ab" the text is "abab" by then,
        // and three more bytes pass the capacity of 6, so the source block is replaced during the
        // append.
        s += static_cast<const char*>(s) + 1;  // a tail of the own text
        EXPECT_EQ(twice + twice.substr(1), Bytes(s)) << c.text;
        if (c.shared) {
            EXPECT_EQ(c.text, Bytes(other));
        }
    }
}

TEST(XStringAppend, GrowsInPlaceWithinCapacity)
{
    Zu_XString s("ab", -1);
    // The data pointer is kept to prove that 4 bytes still fit the capacity of 6 without a move.
    // The 7 bytes after the second append need the step of 14.
    const char* before = s.GetDataPtr();
    s += "cd";
    EXPECT_EQ(before, s.GetDataPtr());
    EXPECT_EQ(6, s.GetDataCapacity());
    s += "efg";
    EXPECT_EQ(14, s.GetDataCapacity());
    EXPECT_EQ("abcdefg", Bytes(s));
}

// Past the ladder's doubling steps a moved text gets room for half as much again: 8 MB made of
// 100-byte pieces moves a few dozen times, not once per 32 KB.
TEST(XStringAppend, LongTextMovesFewTimes)
{
    const std::string piece(100, 'p');
    Zu_XString s;
    const char* block = nullptr;
    int moves = 0;
    // The shift binds tighter than the comparison, so the loop runs up to 8388608 bytes.
    while (s.GetLength() < 8 << 20) {
        s += piece.c_str();
        if (s.GetDataPtr() != block) {
            block = s.GetDataPtr();
            ++moves;
        }
    }
    // Going up by single steps of 32768 would take about 256 moves for this length, well above the
    // limit.
    EXPECT_LT(moves, 48);
    EXPECT_EQ(std::string(size_t(s.GetLength()), 'p'), Bytes(s));
}

// Without memory for the room, the moved text takes just its ladder step.
TEST(XStringAppend, RoomRefusedStillAppends)
{
    Zu_XString s(std::string(600000, 'a').c_str(), -1);
    const int capacity = s.GetDataCapacity();
    // The added text is one byte longer than the free room, so the append cannot stay in place.
    const std::string more(size_t(capacity - 600000 + 1), 'b');
    // The limit lies between the two requests. The text grows to about 620000 bytes, and half as
    // much again passes 700000, while the next ladder step stays below it.
    ZuMemRefuseFrom(700000);
    s += more.c_str();
    // The refusal applies beyond this string, so it is lifted before the checks and before other
    // tests allocate.
    ZuMemRefuseFrom(0);
    ASSERT_EQ(600000 + int(more.size()), s.GetLength());
    EXPECT_EQ(Zu_SharedBuffer::GetLadderCapacity(s.GetLength()), s.GetDataCapacity());
    EXPECT_EQ('b', s.GetDataPtr()[s.GetLength() - 1]);
}

TEST(XStringAppend, LengthBeyondInt32RangeFails)
{
    TestString s("ab", -1);
    const char* data = s.GetDataPtr();
    // The stated length is far beyond the one-byte source, so the size has to be rejected before
    // any byte is copied.
    s.ConcatInPlace("x", INT32_MAX - 1);  // 2 + (2^31 - 2) passes the range: nothing read
    EXPECT_EQ("ab", Bytes(s));
    EXPECT_EQ(data, s.GetDataPtr());
    // A refused buffer returns null and leaves text and length alone. The next line does the same
    // with a capacity that is too large by itself.
    EXPECT_EQ(nullptr, s.GetBuffer(Zu_SharedBuffer::kMaxCapacity + 1));
    EXPECT_EQ(nullptr, s.GetBuffer(2, INT32_MAX));
    EXPECT_EQ("ab", Bytes(s));
}

TEST(XStringConcat, ResultSharesLeftUntilRightAddsBytes)
{
    Zu_XString a("left", -1);
    Zu_XString empty;
    Zu_XString r = a + empty;
    EXPECT_EQ(a.GetDataPtr(), r.GetDataPtr());
    // The cast picks the overload for byte text. Null text adds no bytes, so the result is another
    // handle on the left block.
    r = a + static_cast<const char*>(nullptr);
    EXPECT_EQ(a.GetDataPtr(), r.GetDataPtr());
    r = a + Zu_XString("+", -1);
    EXPECT_EQ("left+", Bytes(r));
    EXPECT_EQ("left", Bytes(a));
    r = a + "!";
    EXPECT_EQ("left!", Bytes(r));
    r = "<" + a;
    EXPECT_EQ("<left", Bytes(r));
    // With nothing on either side the result is a null string, not an empty one with a block.
    r = static_cast<const char*>(nullptr) + empty;
    EXPECT_TRUE(r.IsNull());
}

// ---- characters ----

struct WCase { std::string bytes; int lengthW; std::vector<zu_wchar> units; };

class XStringUnits : public ::testing::TestWithParam<WCase> {};

TEST_P(XStringUnits, CountsAndReadsCharacters)
{
    const WCase& c = GetParam();
    Zu_XString s(c.bytes.data(), int(c.bytes.size()));
    EXPECT_EQ(c.lengthW, s.GetLengthW());
    for (size_t i = 0; i < c.units.size(); ++i)
        EXPECT_EQ(c.units[i], s.GetAtW(int(i))) << "character " << i;
    // The index one past the last character reads as 0, and so does -1.
    EXPECT_EQ(0, s.GetAtW(int(c.units.size())));
    EXPECT_EQ(0, s.GetAtW(-1));
}

// The first byte of a character decides its width, and bytes at or above 0x80 that start neither
// form of two or three bytes still take three. So F0 9F 98 80 followed by abc splits into F0 9F
// 98, then 80 a b, then c: three characters. In "a\xC3" the missing second byte adds nothing, and
// the lower five bits of C3 shifted by six give 0x00C0.
INSTANTIATE_TEST_SUITE_P(Texts, XStringUnits, ::testing::Values(
    WCase{"", 0, {}},
    WCase{"a\xC3\xA9\xE2\x82\xAC", 3, {u'a', 0xE9, 0x20AC}},
    // A 4-byte sequence: two characters of three bytes, both '?'.
    WCase{"\xF0\x9F\x98\x80", 2, {u'?', u'?'}},
    WCase{"\xF0\x9F\x98\x80" "abc", 3, {u'?', u'?', u'c'}},
    WCase{"\xED\xA0\xBD\xED\xB8\x80", 2, {0xD83D, 0xDE00}},
    WCase{"a\xC3", 2, {u'a', 0x00C0}}));  // truncated: the terminator reads as 0 bits

TEST(XStringAccess, ByteIndexBounds)
{
    Zu_XString s("abc", -1);
    EXPECT_EQ(0, s.GetAt(-1));
    EXPECT_EQ(0, s.GetAt(3));
    EXPECT_EQ('c', s.GetAt(2));
    // Writing outside the text is ignored. Index 3 is the terminator, which must stay zero.
    s.SetAt(3, 'x');
    s.SetAt(-1, 'x');
    EXPECT_EQ("abc", Bytes(s));
    s.SetAt(1, '\0');  // a zero byte is stored; the length stays
    EXPECT_EQ(std::string("a\0c", 3), Bytes(s));
    EXPECT_EQ(0, Zu_XString().GetAt(0));
}

struct SetAtWCase { std::string before; int index; zu_wchar unit; std::string after; };

class XStringSetAtW : public ::testing::TestWithParam<SetAtWCase> {};

TEST_P(XStringSetAtW, ResizesTheCharacter)
{
    const SetAtWCase& c = GetParam();
    Zu_XString s(c.before.data(), int(c.before.size()));
    s.SetAtW(c.index, c.unit);
    EXPECT_EQ(c.after, Bytes(s));
    // Resizing moves the bytes behind the character, so the terminator has to move along. The case
    // with a null string has no data pointer to look at.
    EXPECT_EQ(0, s.GetDataPtr() ? s.GetDataPtr()[s.GetLength()] : 0);
}

// In the fourth case three bytes become two and the "b" moves down by one; in the second one byte
// becomes three. An index outside the text changes nothing, and a null string stays null even for
// index 0. The truncated last character counts as the one byte that is there.
INSTANTIATE_TEST_SUITE_P(Cases, XStringSetAtW, ::testing::Values(
    SetAtWCase{"a\xC3\xA9", 1, u'x', "ax"},
    SetAtWCase{"ab", 0, 0x20AC, "\xE2\x82\xAC" "b"},
    SetAtWCase{"ab", 1, 0xE9, "a\xC3\xA9"},
    SetAtWCase{"a\xE2\x82\xAC" "b", 1, 0xE9, "a\xC3\xA9" "b"},
    SetAtWCase{"ab", 2, u'x', "ab"},
    SetAtWCase{"ab", -1, u'x', "ab"},
    SetAtWCase{"", 0, u'x', ""},
    SetAtWCase{"a\xC3", 1, 0x20AC, "a\xE2\x82\xAC"}));  // a truncated last character

// ---- tests and length updates ----

TEST(XStringCompare, NullEqualsEmptyAndBytesAreUnsigned)
{
    // The results must be exactly -1, 0 or 1. The accented letter starts with C3, 195 as an
    // unsigned byte, and so sorts behind "z" at 122; as a signed byte it would be negative and
    // sort in front.
    struct { const char* left; const char* right; int result; } cases[] = {
        {nullptr, "", 0}, {nullptr, nullptr, 0}, {"", "a", -1}, {"a", nullptr, 1},
        {"abc", "abd", -1}, {"abc", "abc", 0}, {"\xC3\xA9", "z", 1}, {"ab", "abc", -1},
    };
    for (const auto& c : cases) {
        Zu_XString s(c.left, -1);
        // The message replaces null text by a word, because a null char pointer must not be
        // streamed.
        EXPECT_EQ(c.result, s.Compare(c.right)) << (c.left ? c.left : "null");
    }
}

TEST(XStringUpdate, LengthFollowsWrittenText)
{
    Zu_XString s;
    char* data = s.GetBuffer(10);
    ASSERT_NE(nullptr, data);
    // The third byte is the terminator, and UpdateLength finds the length by looking for it.
    std::memcpy(data, "hi", 3);
    EXPECT_EQ(2, s.UpdateLength());
    EXPECT_EQ("hi", Bytes(s));
    // A zero in front makes the measured length 0, and the string then gives up its block and
    // becomes null.
    s.GetBuffer()[0] = 0;
    EXPECT_EQ(0, s.UpdateLength());
    EXPECT_TRUE(s.IsNull());
    EXPECT_EQ(0, s.UpdateLength());
    EXPECT_EQ(nullptr, s.GetBuffer(-1, 20));  // a null string stays null for a capacity alone
}

TEST(XStringLower, MakeLowerChangesOnlyLetters)
{
    // C3 89 is an accented capital letter. Its bytes lie outside A to Z, so it stays as it is
    // while the letters around it change.
    Zu_XString s("AbC-\xC3\x89Z", -1);
    s.MakeLower();
    EXPECT_EQ("abc-\xC3\x89z", Bytes(s));
    Zu_XString none;
    none.MakeLower();
    EXPECT_TRUE(none.IsNull());
}

TEST(XStringNull, NullStringIsEmpty)
{
    EXPECT_TRUE(Zu_XString::_ZuNullString.IsNull());
    EXPECT_EQ(0, Zu_XString::_ZuNullString.GetLength());
    EXPECT_STREQ("", static_cast<const char*>(Zu_XString::_ZuNullString));
}

// ---- plain number text ----

struct DoubleCase { double value; const char* text; };

class XStringDoubleText : public ::testing::TestWithParam<DoubleCase> {};

TEST_P(XStringDoubleText, ShortestRoundTrip)
{
    const DoubleCase& c = GetParam();
    Zu_XString s;
    s.Set(c.value);
    EXPECT_EQ(c.text, Bytes(s));
}

// The digits are the fewest that read back as the same value, so a third gives sixteen. Plain
// notation covers 0.00001 and 1e20, while 0.000001 and 1e21 switch to an exponent, written without
// leading zeros. Negative zero loses its sign.
INSTANTIATE_TEST_SUITE_P(Values, XStringDoubleText, ::testing::Values(
    DoubleCase{1e21, "1e+21"}, DoubleCase{1e20, "100000000000000000000"},
    DoubleCase{0.00001, "0.00001"}, DoubleCase{0.000001, "1e-6"}, DoubleCase{1.5e-7, "1.5e-7"},
    DoubleCase{-0.0, "0"}, DoubleCase{0.0, "0"}, DoubleCase{1.5e300, "1.5e+300"},
    DoubleCase{std::nan(""), "NaN"}, DoubleCase{HUGE_VAL, "Infinity"}, DoubleCase{-HUGE_VAL, "-Infinity"},
    DoubleCase{0.1, "0.1"}, DoubleCase{-2.5, "-2.5"}, DoubleCase{123.456, "123.456"},
    DoubleCase{1.0 / 3, "0.3333333333333333"}, DoubleCase{5e-324, "5e-324"},
    DoubleCase{1.7976931348623157e308, "1.7976931348623157e+308"},
    DoubleCase{-123456789012345680000.0, "-123456789012345680000"}, DoubleCase{42, "42"}));

TEST(XStringIntText, DecimalForms)
{
    // INT32_MIN has no positive counterpart in 32 bits, so a conversion that negates the value
    // first would overflow.
    const int32_t values[] = {0, 7, -7, INT32_MAX, INT32_MIN};
    const char* texts[] = {"0", "7", "-7", "2147483647", "-2147483648"};
    // The bound is written out and must follow the size of both arrays when values are added.
    for (size_t i = 0; i < 5; ++i) {
        Zu_XString s;
        s.Set(values[i]);
        EXPECT_EQ(texts[i], Bytes(s));
    }
}
