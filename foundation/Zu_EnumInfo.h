// Zu_EnumInfo and Zu_UnitInfo: fixed name tables built once from a literal list.
#pragma once

#include <cstdint>

#include "foundation/Zu_XString.h"
#include "object/Zu_ObjectPtr.h"
#include "platform/Zu_Platform.h"

// Names to integers, names compared without regard to ASCII letter case; back from an integer
// to the first name listed with it. Read-only once built.
class ZU_API Zu_EnumInfo {
public:
    ZU_POOL_NEW_DELETE

    // count triples follow: (const char* name, int value, int extra). Null and empty names are
    // skipped; of names equal but for case the first wins. A count below 1 builds no table.
    Zu_EnumInfo(int count, ...);
    ~Zu_EnumInfo();

    // The value of name, or defaultValue (no table, null, empty or absent name).
    int ConvToValue(const char* name, int defaultValue) const;
    // The name of the first entry with value; Zu_XString::_ZuNullString when none. Valid while
    // the table lives.
    const Zu_XString& ConvToName(int value) const;

private:
    Zu_ObjectPtr m_table;  // a Zu_NoCaseNamedRefItemHashArrayObject, null while empty
};

// Names (case-sensitive) to three values each, read by kind 0 to 2; kind 3 reads 0.
class ZU_API Zu_UnitInfo {
public:
    ZU_POOL_NEW_DELETE

    // count groups follow: (const char* name, double first, double second, double third,
    // int extra). Null and empty names are skipped; of equal names the first wins.
    Zu_UnitInfo(int count, ...);
    ~Zu_UnitInfo();

    // The entry's value of kind as a float, or defaultValue (no table, absent name, kind
    // outside 0 to 3).
    float ConvToValue(const char* name, int kind, float defaultValue) const;

private:
    Zu_ObjectPtr m_table;  // a Zu_NamedFloatRefItemHashArrayObject, null while empty
};
