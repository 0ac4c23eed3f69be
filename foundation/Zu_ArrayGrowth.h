// Zu_ArrayGrowth: the one capacity rule of the library's growable arrays.
#pragma once

#include <cstddef>
#include <cstdint>

// Largest block one array may allocate: the item index, slots and buckets stay addressable by
// 32-bit byte offsets, so a count times the item size never leaves the int32 range.
constexpr int64_t kZuMaxArrayBytes = INT32_MAX;

// Most items of itemSize bytes one array block may hold.
constexpr int32_t ZuMaxArrayItems(size_t itemSize)
{
    return itemSize == 0 ? INT32_MAX : int32_t(kZuMaxArrayBytes / int64_t(itemSize));
}

// Capacity that holds `need` items: unchanged when it already does, else twice the old capacity,
// or need rounded up to a multiple of 4 when twice the old one is below need (a first item gives 4).
// Clipped to ZuMaxArrayItems; -1 when need itself is beyond it.
constexpr int32_t ZuGrowCapacity(int32_t capacity, int64_t need, size_t itemSize)
{
    if (need <= capacity)
        return capacity;
    const int64_t maxItems = ZuMaxArrayItems(itemSize);
    if (need > maxItems)
        return -1;
    const int64_t twice = int64_t(capacity) * 2;
    int64_t grown = twice >= need ? twice : (need + 3) & ~int64_t(3);
    if (grown > maxItems)
        grown = maxItems;
    return int32_t(grown);
}
