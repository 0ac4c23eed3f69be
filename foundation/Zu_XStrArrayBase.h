// Zu_XStrArrayBase: the growable array of shared UTF-8 strings behind the library's string arrays.
#pragma once

#include <cstdint>

#include "foundation/Zu_XString.h"
#include "platform/Zu_Platform.h"

// Capacity grows by the rule of foundation/Zu_ArrayGrowth.h; slots are pool blocks, each slot one
// string handle holding one reference (new slots are null).
class ZU_API Zu_XStrArrayBase {
public:
    ZU_POOL_NEW_DELETE

    Zu_XStrArrayBase() noexcept : m_nCapacity(0), m_nCount(0), m_pItems(nullptr) {}
    ~Zu_XStrArrayBase() { RemoveAll(); }
    Zu_XStrArrayBase(const Zu_XStrArrayBase&) = delete;
    Zu_XStrArrayBase& operator=(const Zu_XStrArrayBase&) = delete;

    int32_t GetCount() const noexcept { return m_nCount; }
    int32_t GetCapacity() const noexcept { return m_nCapacity; }
    // Slot i, or null outside [0, count).
    Zu_XString* GetAtPtr(int32_t i) const noexcept
    {
        return i >= 0 && i < m_nCount ? m_pItems + i : nullptr;
    }
    // The string at i, or Zu_XString::_ZuNullString outside [0, count).
    const Zu_XString& GetAt(int32_t i) const noexcept
    {
        const Zu_XString* slot = GetAtPtr(i);
        return slot ? *slot : Zu_XString::_ZuNullString;
    }
    // Appends a slot sharing s's block; its index, or -1 when the array cannot grow.
    int32_t Add(const Zu_XString& s);
    // Releases n strings from i (n cut to the end) and closes the gap: 1, or 0 when nothing is
    // removed (n below 1, or i outside [0, count)).
    int32_t RemoveAt(int32_t i, int32_t n = 1);
    // Releases every string and frees the slots.
    void RemoveAll();
    // 0: RemoveAll; smaller: the strings from n on are released; larger: empty strings are added.
    // 1, or 0 (unchanged) for a negative n or when the array cannot grow.
    int32_t SetSize(int32_t n);
    // Empties, then shares each of other's strings in order. Null or this array: left empty.
    void CopyFrom(const Zu_XStrArrayBase* other);

    // ---- splitting and joining text (Zu_XStrArrayText.cpp) ----
    // Empties, then splits n bytes of text (n below 0: up to the zero; null text: nothing) into
    // items at any byte of separators. escape is dropped outside quotes; inside them it passes
    // the next byte (r, n, t give CR, LF, TAB). quotes: '"' and '\'' open quoted parts; quote
    // bytes and escapes inside them are kept unless stripQuotes. brackets: (), [] and {} enclose
    // plain bytes (no nesting). mergeSeparators 1 skips runs of separators; otherwise a separator
    // starts the next item unless dropSeparators, and with mergeSeparators 0 a CR is dropped when
    // separators hold LF. An item ends at its first zero byte. Returns the count.
    int32_t Parse(const char* text, int n, const char* separators, char escape, int mergeSeparators,
                  int quotes, int stripQuotes, int dropSeparators, int brackets);
    // The pieces of n bytes of text between matches of pattern, searched from byte offset start:
    // at most maxCount pieces end at a match (maxCount 1 or more), the rest of the text is always
    // the last item. options: 1 caseless, 2 multi-line, 4 dot matches all, 8 extended; empty
    // matches never count. Returns the count; 0 with the array untouched when the pattern does
    // not compile, the text is not UTF-8 or start is outside the text (or inside a character);
    // 0 with the array emptied when a match fails (step or recursion limit).
    int32_t Split(const char* text, int n, const char* pattern, int options, int start, int maxCount);
    // As Split, but the items are the matched texts (at most maxCount when it is 1 or more).
    int32_t Match(const char* text, int n, const char* pattern, int options, int start, int maxCount);
    // The items in order (last to first when reverse), each followed by separator, the last one
    // too. Null when the result would pass the string size limit.
    Zu_XString MergeAll(int reverse, const char* separator) const;
    // Removes every item equal (bytes) to an earlier one, a null item equal to an empty one;
    // the new count.
    int32_t RemoveDupList();

protected:
    // Split (matchOnly false) and Match (true).
    int32_t RegexFill(const char* text, int n, const char* pattern, int options, int start,
                      int maxCount, bool matchOnly);

    // Room for n slots; false when the array cannot grow.
    bool Reserve(int64_t n);

    int32_t m_nCapacity;
    int32_t m_nCount;
    Zu_XString* m_pItems;
};

extern "C" {
// Releases n string slots, leaving each null; nothing for n below 1 or null slots.
ZU_API void XStringArrayDestruct(Zu_XString* slots, int n);
}
