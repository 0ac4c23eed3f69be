// Tests of the named auto-reset event: shared by name, reset by the wait it releases,
// owner-only permissions.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "platform/Zu_SharedMemOS.h"

namespace {

TEST(NamedEvent, AutoResetSharedByName)
{
    const std::string name = "MkTestEvent_" + std::to_string(getpid());
    uint32_t error = 99;
    Zu_OSNamedEvent* a = ZuNamedEventOpen(name.c_str(), &error);
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(0u, error);
    Zu_OSNamedEvent* b = ZuNamedEventOpen(name.c_str(), nullptr);
    ASSERT_NE(nullptr, b);

    struct stat st;
    ASSERT_EQ(0, stat(("/dev/shm/sem.ev." + name).c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777u);

    EXPECT_EQ(1, ZuNamedEventWait(b, 10));  // not signalled
    ZuNamedEventSet(a);
    ZuNamedEventSet(a);                     // set twice counts once
    EXPECT_EQ(0, ZuNamedEventWait(b, 1000));
    EXPECT_EQ(1, ZuNamedEventWait(b, 10));

    std::thread setter([a] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ZuNamedEventSet(a);
    });
    EXPECT_EQ(0, ZuNamedEventWait(b, -1));
    setter.join();

    ZuNamedEventClose(b);
    ZuNamedEventClose(a);
    EXPECT_NE(0, stat(("/dev/shm/sem.ev." + name).c_str(), &st));  // the maker removed the name
    EXPECT_EQ(nullptr, ZuNamedEventOpen("", &error));
    EXPECT_EQ(-1, ZuNamedEventWait(nullptr, 0));
}

}  // namespace
