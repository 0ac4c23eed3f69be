// Zu_JTextUnits: unit/byte position mapping with a per-thread checkpoint table for long texts.
#include "ScriptLib/builtins/Zu_JTextUnits.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "foundation/Zu_Utf8.h"
#include "platform/Zu_Platform.h"

namespace {

// Texts shorter than this are walked directly; a walk of this length costs less than a lookup.
constexpr int kTableMinBytes = 256;
// One checkpoint every kSpan units: a lookup walks at most kSpan - 1 characters.
constexpr int kSpan = 64;

inline int StepAt(const char* s, int pos)
{
    return ZuGetWCharRequireSize(s[pos]);
}

// The table of one text. It holds a reference to the text's block, so while the table lives the
// block cannot be freed and its address names its content (a write through any other handle
// unshares the block first).
struct UnitTable {
    Zu_XString text;
    int bytes = 0;
    int units = 0;
    bool identity = false;  // every unit is one byte: positions map to themselves
    std::vector<int32_t, Zu_PoolAllocator<int32_t>> checkpoints;  // byte of unit k * kSpan
};

thread_local UnitTable t_table;

// The table for text, or null for a short text.
const UnitTable* TableFor(const Zu_XString& text)
{
    const int len = text.GetLength();
    if (len < kTableMinBytes)
        return nullptr;
    UnitTable& t = t_table;
    if (t.text.GetDataPtr() == text.GetDataPtr() && t.bytes == len)
        return &t;
    t.text = text;
    t.bytes = len;
    t.checkpoints.clear();
    const char* s = text.GetDataPtr();
    int units = 0;
    for (int pos = 0; pos < len; pos += StepAt(s, pos)) {
        if (units % kSpan == 0)
            t.checkpoints.push_back(pos);
        ++units;
    }
    t.units = units;
    t.identity = units == len;
    if (t.identity)
        t.checkpoints.clear();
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
