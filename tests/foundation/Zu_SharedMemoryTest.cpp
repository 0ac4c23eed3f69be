// Tests of named shared memory: creation rules, the size header, bounds of reads and writes,
// owner-only permissions.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "foundation/Zu_SharedMemory.h"

namespace {

std::string UniqueName(const char* what)
{
    return std::string("MkTest_") + what + "_" + std::to_string(getpid());
}

std::string Str(const Zu_Buffer& b)
{
    return std::string(reinterpret_cast<const char*>(b.GetBytes()), size_t(b.GetLength()));
}

TEST(SharedMemory, CreateAttachAndShare)
{
    const std::string name = UniqueName("share");
    Zu_SharedMemory owner, second, peer;
    ASSERT_EQ(0, owner.Create(name.c_str(), 0, 64, 0));
    EXPECT_EQ(1, owner.IsCreated());
    EXPECT_EQ(-1, second.Create(name.c_str(), 0, 64, 0));
    EXPECT_EQ(183u, second.GetError());
    ASSERT_EQ(0, second.Create(name.c_str(), 0, 64, 1));
    EXPECT_EQ(0, second.IsCreated());

    struct stat st;
    ASSERT_EQ(0, stat(("/dev/shm/" + name).c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777u);

    ASSERT_EQ(0, owner.Write("hello", 5));
    ASSERT_EQ(0, peer.Open(name.c_str(), 0));
    EXPECT_EQ(64, peer.GetSize());
    Zu_Buffer seen;
    ASSERT_EQ(0, peer.Read(seen));
    EXPECT_EQ("hello", Str(seen));
    EXPECT_EQ(0, peer.Remove());
    ASSERT_EQ(0, second.Read(seen));
    EXPECT_EQ("hello", Str(seen));

    // The creator's close removes the name; open handles keep their memory.
    owner.Close();
    Zu_SharedMemory late;
    EXPECT_EQ(-1, late.Open(name.c_str(), 0));
    EXPECT_EQ(2u, late.GetError());
    ASSERT_EQ(0, peer.Read(seen));
    EXPECT_EQ("hello", Str(seen));
}

TEST(SharedMemory, WriteAndReadBounds)
{
    const std::string name = UniqueName("bounds");
    Zu_SharedMemory m;
    Zu_Buffer data;
    EXPECT_EQ(-1, m.Write("x", 1));  // not open
    EXPECT_EQ(-1, m.Read(data));
    ASSERT_EQ(0, m.Create(name.c_str(), 0, 32, 0));
    const std::string full(24, 'q');
    EXPECT_EQ(0, m.Write(full.data(), 24));   // size - 8
    EXPECT_EQ(-1, m.Write(full.data(), 25));  // size - 7
    EXPECT_EQ(-1, m.Write(full.data(), -1));
    ASSERT_EQ(0, m.Read(data));
    EXPECT_EQ(full, Str(data));
    EXPECT_EQ(0, m.Write(nullptr, 3));  // only the count
    ASSERT_EQ(0, m.Read(data));
    EXPECT_EQ(3, data.GetLength());

    // Header words written by a careless peer are believed only as far as the mapping goes.
    uint32_t huge = 0x7FFFFFF0u;
    std::memcpy(m.GetView() + 4, &huge, 4);
    ASSERT_EQ(0, m.Read(data));
    EXPECT_EQ(32, data.GetLength());
    std::memcpy(m.GetView(), &huge, 4);
    Zu_SharedMemory peer;
    ASSERT_EQ(0, peer.Open(name.c_str(), 0));
    EXPECT_EQ(32, peer.GetSize());
    ASSERT_EQ(0, peer.Read(data));
    EXPECT_EQ(32, data.GetLength());

    Zu_SharedMemory bad;
    EXPECT_EQ(-1, bad.Create("", 0, 16, 0));
    EXPECT_EQ(-1, bad.Create(name.c_str(), 0, -1, 1));
    EXPECT_EQ(0, bad.Close());
}

}  // namespace
