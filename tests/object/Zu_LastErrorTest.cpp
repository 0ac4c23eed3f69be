// Zu_LastErrorTest: the last managed error is kept per thread, code 0 removes it, a thread's entry
// dies with the thread, and releasing a replaced value may report a new error.
#include "object/Zu_LastError.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "foundation/Zu_Status.h"

namespace {

// Counts its destructions; optionally reports an error from its destructor.
class Probe : public Zu_Object {
public:
    Probe(std::atomic<int>* destroyed, int32_t reportOnDestroy)
        : m_destroyed(destroyed), m_report(reportOnDestroy) {}
    ~Probe() override
    {
        if (m_report != 0)
            ZuSetLastManagedError(m_report, Zu_Variant(int32_t(99)));
        ++*m_destroyed;
    }

private:
    std::atomic<int>* m_destroyed;
    int32_t m_report;
};

}  // namespace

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

TEST(LastError, ByRefIsStoredAsItsTarget)
{
    Zu_Variant target(int32_t(42));
    {
        Zu_Variant ref;
        ref.SetReference(&target);
        ZuSetLastManagedError(ZU_E_TYPEMISMATCH, ref);
    }
    target.Set(int32_t(0));  // a stored reference would now read 0, or dangle
    Zu_Variant read = ZuLastManagedErrorValue();
    EXPECT_EQ(ZU_VT_INT32, read.GetType());
    EXPECT_EQ(42, read.m_val.intVal);
    ZuSetLastManagedError(0, Zu_Variant::_ZuNullVariant);
}

// Thread ids are reused: each new thread must start clean although its predecessor, possibly
// with the same id, ended with an error set. The ended threads' values must be released.
TEST(LastError, NewThreadInheritsNothingAndEndedEntriesAreFreed)
{
    constexpr int kThreads = 16;
    std::atomic<int> destroyed{0};
    std::atomic<int> inherited{0};
    for (int i = 0; i < kThreads; ++i) {
        std::thread worker([&, i] {
            if (ZuLastManagedError() != 0 || ZuLastManagedErrorValue().GetType() != ZU_VT_EMPTY)
                ++inherited;
            ZuSetLastManagedError(0x100 + i, Zu_Variant(new Probe(&destroyed, 0)));
        });
        worker.join();
    }
    EXPECT_EQ(0, inherited.load());
    EXPECT_EQ(kThreads, destroyed.load());
}

TEST(LastError, ConcurrentThreadsSeeOnlyTheirOwn)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 2000;
    std::atomic<int> mismatches{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&, t] {
            for (int r = 0; r < kRounds; ++r) {
                const int32_t code = t * 100000 + r + 1;
                ZuSetLastManagedError(code, Zu_Variant(code));
                Zu_Variant read = ZuLastManagedErrorValue();
                if (ZuLastManagedError() != code || read.m_val.intVal != code)
                    ++mismatches;
                if (r % 3 == 0) {
                    ZuSetLastManagedError(0, Zu_Variant::_ZuNullVariant);
                    if (ZuLastManagedError() != 0)
                        ++mismatches;
                }
            }
        });
    }
    for (std::thread& w : workers)
        w.join();
    EXPECT_EQ(0, mismatches.load());
}

// Releasing the replaced value runs a destructor that reports an error of its own: no deadlock,
// and the entry ends in a whole state (the destructor's report is the last write).
TEST(LastError, ReleaseOfReplacedValueMayReportAgain)
{
    std::atomic<int> destroyed{0};
    ZuSetLastManagedError(1, Zu_Variant(new Probe(&destroyed, 3)));
    ZuSetLastManagedError(2, Zu_Variant("next", -1));
    EXPECT_EQ(1, destroyed.load());
    EXPECT_EQ(3, ZuLastManagedError());
    EXPECT_EQ(99, ZuLastManagedErrorValue().m_val.intVal);

    ZuSetLastManagedError(1, Zu_Variant(new Probe(&destroyed, 4)));
    ZuSetLastManagedError(0, Zu_Variant::_ZuNullVariant);  // clearing releases it too
    EXPECT_EQ(2, destroyed.load());
    EXPECT_EQ(4, ZuLastManagedError());
    ZuSetLastManagedError(0, Zu_Variant::_ZuNullVariant);
    EXPECT_EQ(0, ZuLastManagedError());
}

// A value whose release at thread exit reports an error: dropped, nothing leaks or crashes.
TEST(LastError, ReportDuringThreadExitIsDropped)
{
    std::atomic<int> destroyed{0};
    std::thread worker([&] { ZuSetLastManagedError(1, Zu_Variant(new Probe(&destroyed, 5))); });
    worker.join();
    EXPECT_EQ(1, destroyed.load());
    EXPECT_EQ(0, ZuLastManagedError());
}
