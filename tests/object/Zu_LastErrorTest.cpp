// Zu_LastErrorTest: the last managed error is kept per thread, and code 0 removes it.
#include "object/Zu_LastError.h"

#include <gtest/gtest.h>

#include <thread>

TEST(LastError, PerThreadEntryAndClear)
{
    Zu_Variant value("detail", -1);
    ZuSetLastManagedError(0, value);  // no entry yet: nothing happens
    EXPECT_EQ(0, ZuLastManagedError());

    ZuSetLastManagedError(5, Zu_Variant(int32_t(1)));
    ZuSetLastManagedError(7, value);  // the second code and value replace the first
    EXPECT_EQ(2, value.m_val.strVal.GetRefCount());

    int32_t otherCode = -1;
    uint8_t otherType = 0xFF;
    std::thread other([&] {
        otherCode = ZuLastManagedError();
        otherType = ZuLastManagedErrorValue().GetType();
    });
    other.join();
    EXPECT_EQ(0, otherCode);
    EXPECT_EQ(ZU_VT_EMPTY, otherType);

    EXPECT_EQ(7, ZuLastManagedError());
    Zu_Variant read = ZuLastManagedErrorValue();
    EXPECT_STREQ("detail", (const char*)read.m_val.strVal);
    EXPECT_EQ(3, value.m_val.strVal.GetRefCount());

    ZuSetLastManagedError(0, Zu_Variant::_ZuNullVariant);
    EXPECT_EQ(0, ZuLastManagedError());
    EXPECT_EQ(ZU_VT_EMPTY, ZuLastManagedErrorValue().GetType());
    EXPECT_EQ(2, value.m_val.strVal.GetRefCount());  // the table's copy is gone
}
