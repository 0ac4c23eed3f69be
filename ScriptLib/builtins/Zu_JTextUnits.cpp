// Zu_JTextUnits: unit/byte position mapping with per-thread checkpoint tables for long texts.
#include "ScriptLib/builtins/Zu_JTextUnits.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "foundation/Zu_AsciiRun.h"
#include "platform/Zu_Platform.h"

namespace {

// Texts shorter than this are walked directly; a walk of this length costs less than a lookup.
constexpr int kTableMinBytes = 256;
// One checkpoint every kSpan units: a lookup walks at most kSpan - 1 characters.
constexpr int kSpan = 64;
// Tables kept per thread; the least recently used one is rebuilt for a new text.
constexpr int kTables = 4;

// The stepping rule of foundation/Zu_Utf8.h (ZuGetWCharRequireSize), inline for the walks.
inline int StepAt(const char* s, int pos)
{
    const unsigned char lead = static_cast<unsigned char>(s[pos]);
    if (lead < 0x80)
        return 1;
    return (lead & 0xE0) == 0xC0 ? 2 : 3;
}

// The table of one text. It holds a reference to the text's block, so while the table lives the
// block cannot be freed and its address names its content (a write through any other handle
// unshares the block first).
struct UnitTable {
    Zu_XString text;
    int bytes = 0;
    int units = 0;
    int end = 0;  // where the walk stopped: past bytes when a last step passed the end
    uint32_t lastUse = 0;
    bool identity = false;  // every unit is one byte: positions map to themselves
    std::vector<int32_t, Zu_PoolAllocator<int32_t>> checkpoints;  // byte of unit k * kSpan
};

struct UnitTables {
    UnitTable tables[kTables];
    uint32_t clock = 0;
};

thread_local UnitTables t_tables;

// Extends t from its first t.bytes bytes (t.units units) to the whole of its text: checkpoints
// of ASCII runs are computed, not walked.
void ExtendTable(UnitTable& t)
{
    const int len = t.text.GetLength();
    const char* s = t.text.GetDataPtr();
    const unsigned char* u = reinterpret_cast<const unsigned char*>(s);
    int pos = t.end;
    int units = t.units;
    // The checkpoints of the n one-byte units from (units, pos) on.
    auto run = [&t, &units, &pos](int n) {
        for (int next = (units + kSpan - 1) / kSpan * kSpan; next < units + n; next += kSpan)
            t.checkpoints.push_back(pos + next - units);
        units += n;
        pos += n;
    };
    const int ascii = pos < len ? pos + ZuAsciiRun::Prefix(u + pos, len - pos) : pos;
    if (t.identity && ascii == len) {
        t.bytes = t.units = t.end = len;
        return;
    }
    if (t.identity) {
        // Every checkpoint so far lies in the ASCII run from the start.
        t.identity = false;
        t.checkpoints.reserve(size_t(len / kSpan + 1));
        pos = units = 0;
    }
    run(ascii - pos);
    while (pos < len) {
        if (u[pos] < 0x80) {
            run(ZuAsciiRun::Prefix(u + pos, len - pos));
            continue;
        }
        if (units % kSpan == 0)
            t.checkpoints.push_back(pos);
        pos += StepAt(s, pos);
        ++units;
    }
    t.bytes = len;
    t.units = units;
    t.end = pos;
}

// Fills t for its text.
void BuildTable(UnitTable& t)
{
    t.checkpoints.clear();
    t.bytes = t.units = t.end = 0;
    t.identity = true;
    ExtendTable(t);
}

// The table for text, or null for a short text.
const UnitTable* TableFor(const Zu_XString& text)
{
    const int len = text.GetLength();
    if (len < kTableMinBytes)
        return nullptr;
    UnitTables& all = t_tables;
    UnitTable* oldest = &all.tables[0];
    for (UnitTable& t : all.tables) {
        if (t.text.GetDataPtr() == text.GetDataPtr() && t.bytes == len) {
            t.lastUse = ++all.clock;
            return &t;
        }
        if (t.lastUse < oldest->lastUse)
            oldest = &t;
    }
    UnitTable& t = *oldest;
    t.text = text;
    t.lastUse = ++all.clock;
    BuildTable(t);
    return &t;
}

// Byte of unit index walking from the known boundary (unit, pos); -1 past the end.
int WalkToUnit(const char* s, int len, int unit, int pos, int index)
{
    for (; unit < index; ++unit) {
        if (pos >= len)
            return -1;
        pos += StepAt(s, pos);
    }
    return pos < len ? pos : len;  // a last step may pass the end
}

// Units beginning below byteOffset, walking from the known boundary (unit, pos).
int WalkToByte(const char* s, int unit, int pos, int byteOffset)
{
    for (; pos < byteOffset; pos += StepAt(s, pos))
        ++unit;
    return unit;
}

}  // namespace

int ZuTextUnitCount(const Zu_XString& text)
{
    if (const UnitTable* t = TableFor(text))
        return t->units;
    return text.GetLengthW();
}

int ZuTextUnitToByte(const Zu_XString& text, int index)
{
    if (index < 0)
        return -1;
    if (index == 0)
        return 0;
    const int len = text.GetLength();
    const char* s = text.GetDataPtr();
    const UnitTable* t = TableFor(text);
    if (!t)
        return WalkToUnit(s, len, 0, 0, index);
    if (index > t->units)
        return -1;
    if (index == t->units)
        return len;
    if (t->identity)
        return index;
    const int k = index / kSpan;
    return WalkToUnit(s, len, k * kSpan, t->checkpoints[size_t(k)], index);
}

int ZuTextByteToUnit(const Zu_XString& text, int byteOffset)
{
    if (byteOffset <= 0)
        return 0;
    const int len = text.GetLength();
    const char* s = text.GetDataPtr();
    const UnitTable* t = TableFor(text);
    if (!t)
        return s ? WalkToByte(s, 0, 0, std::min(byteOffset, len)) : 0;
    if (byteOffset >= len)
        return t->units;
    if (t->identity)
        return byteOffset;
    // The last checkpoint at or below the offset.
    auto it = std::upper_bound(t->checkpoints.begin(), t->checkpoints.end(), byteOffset);
    const size_t k = size_t(it - t->checkpoints.begin()) - 1;
    return WalkToByte(s, int(k) * kSpan, t->checkpoints[k], byteOffset);
}

bool ZuTextMidUnits(const Zu_XString& text, int start, int count, Zu_XString& out)
{
    out.Empty();
    const int len = text.GetLength();
    if (text.IsEmpty() || count == 0)
        return true;
    if (start < 0)
        start = 0;
    const int from = ZuTextUnitToByte(text, start);
    if (from < 0 || from >= len)
        return true;
    int to = len;
    if (count > 0) {
        const int64_t end = int64_t(start) + count;
        const int units = ZuTextUnitCount(text);
        if (end < units)
            to = ZuTextUnitToByte(text, int(end));
    }
    if (from == 0 && to == len) {
        out = text;
        return true;
    }
    out.Set(text.GetDataPtr() + from, to - from);
    return out.GetLength() == to - from;
}

int ZuTextUnitsLetGo(const Zu_XString& text)
{
    if (text.GetLength() < kTableMinBytes)
        return -1;
    UnitTables& all = t_tables;
    for (int k = 0; k < kTables; ++k) {
        UnitTable& t = all.tables[k];
        if (t.text.GetDataPtr() == text.GetDataPtr() && t.bytes == text.GetLength()) {
            t.text.Empty();
            return k;
        }
    }
    return -1;
}

void ZuTextUnitsTakeBack(int table, const Zu_XString& text)
{
    if (table < 0 || table >= kTables)
        return;
    UnitTable& t = t_tables.tables[table];
    t.text = text;
    ExtendTable(t);
}
