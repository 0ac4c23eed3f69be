// Tests of the pool allocator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/Zu_Platform.h"

TEST(ZuMemAlloc, ReallocKeepsContentsAndNullAllocates)
{
    char* p = static_cast<char*>(ZuMemRealloc(nullptr, 4));
    ASSERT_NE(nullptr, p);
    std::memcpy(p, "abc", 4);
    p = static_cast<char*>(ZuMemRealloc(p, 4096));
    ASSERT_NE(nullptr, p);
    EXPECT_STREQ("abc", p);
    ZuMemFree(p);
    ZuMemFree(nullptr);
    void* zero = ZuMemAlloc(0);
    EXPECT_NE(nullptr, zero);
    ZuMemFree(zero);
}

namespace {

// Fills n bytes with a pattern of seed; true when they still hold it.
void Fill(void* block, size_t n, uint8_t seed)
{
    auto* p = static_cast<uint8_t*>(block);
    for (size_t i = 0; i < n; ++i)
        p[i] = uint8_t(seed + i * 7);
}
bool Holds(const void* block, size_t n, uint8_t seed)
{
    const auto* p = static_cast<const uint8_t*>(block);
    for (size_t i = 0; i < n; ++i) {
        if (p[i] != uint8_t(seed + i * 7))
            return false;
    }
    return true;
}

}  // namespace

// Blocks of every size up to past the small classes are distinct, aligned, hold their whole
// size while others are live, and keep their contents through reallocs up and down across
// sizes (and between the pool and the C heap).
TEST(ZuMemAlloc, BlocksOfEverySizeKeepTheirBytesThroughRealloc)
{
    std::vector<std::pair<void*, size_t>> live;
    for (size_t size = 0; size <= 1100; size += 5) {
        void* block = ZuMemAlloc(size);
        ASSERT_NE(nullptr, block) << size;
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % 16) << size;
        Fill(block, size, uint8_t(size));
        live.push_back({block, size});
    }
    for (const auto& [block, size] : live)
        EXPECT_TRUE(Holds(block, size, uint8_t(size))) << size;

    const size_t steps[] = {1, 16, 17, 100, 256, 257, 1024, 1025, 5000, 700, 40, 3};
    for (auto& [block, size] : live) {
        const uint8_t seed = uint8_t(size);
        for (size_t next : steps) {
            void* moved = ZuMemRealloc(block, next);
            ASSERT_NE(nullptr, moved) << size << " to " << next;
            const size_t kept = next < size ? next : size;
            EXPECT_TRUE(Holds(moved, kept, seed)) << size << " to " << next;
            Fill(moved, next, seed);
            block = moved;
            size = next;
        }
    }
    for (const auto& [block, size] : live)
        ZuMemFree(block);
}

// Frees and allocations of one size far past what a thread keeps, all at once and back and forth
// around the point where its lists fill: no block is ever handed out twice while it is live,
// and every live block keeps its bytes.
TEST(ZuMemAlloc, ChurnPastTheThreadListsNeverSharesABlock)
{
    constexpr size_t kSize = 40;
    constexpr int kCount = 30000;  // several times the blocks of one size a thread keeps
    std::vector<void*> live;
    auto allocate = [&](int n) {
        for (int i = 0; i < n; ++i) {
            void* p = ZuMemAlloc(kSize);
            ASSERT_NE(nullptr, p);
            Fill(p, kSize, uint8_t(live.size()));
            live.push_back(p);
        }
    };
    auto release = [&](int n) {
        for (int i = 0; i < n && !live.empty(); ++i) {
            ASSERT_TRUE(Holds(live.back(), kSize, uint8_t(live.size() - 1)));
            ZuMemFree(live.back());
            live.pop_back();
        }
    };
    auto expectDistinct = [&] {
        std::vector<void*> sorted(live);
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted.end(), std::adjacent_find(sorted.begin(), sorted.end()));
    };
    for (int round = 0; round < 3; ++round) {
        allocate(kCount);
        expectDistinct();
        release(kCount);
    }
    // Back and forth: every step frees and takes a few, crossing the full point many times.
    allocate(kCount);
    for (int step = 0; step < 4000; ++step) {
        release(7);
        allocate(step % 2 ? 5 : 9);
    }
    expectDistinct();
    release(int(live.size()));
}

TEST(ZuMemAlloc, RefusedSizesFailWithoutDisturbingOtherBlocks)
{
    void* small = ZuMemAlloc(40);
    ASSERT_NE(nullptr, small);
    Fill(small, 40, 9);
    ZuMemRefuseFrom(64);
    EXPECT_EQ(nullptr, ZuMemAlloc(64));
    EXPECT_EQ(nullptr, ZuMemRealloc(small, 100));
    void* under = ZuMemAlloc(63);
    EXPECT_NE(nullptr, under);
    ZuMemRefuseFrom(0);
    EXPECT_TRUE(Holds(small, 40, 9));
    ZuMemFree(under);
    ZuMemFree(small);
}

// Blocks made on one thread and freed on another, threads that end holding free blocks, and many
// threads allocating at once: every block stays whole and distinct.
TEST(ZuMemAlloc, BlocksMoveBetweenThreads)
{
    constexpr int kThreads = 4;
    constexpr int kBlocks = 20000;
    std::vector<std::vector<void*>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &made] {
            for (int i = 0; i < kBlocks; ++i) {
                const size_t size = size_t(8 + (i % 13) * 24);
                void* block = ZuMemAlloc(size);
                if (!block)
                    return;
                Fill(block, size, uint8_t(t * 31 + i));
                made[t].push_back(block);
            }
            // Churn that leaves free blocks on the thread when it ends.
            for (int i = 0; i < kBlocks; ++i)
                ZuMemFree(ZuMemAlloc(size_t(i % 700)));
        });
    }
    for (auto& thread : threads)
        thread.join();
    threads.clear();
    // Each thread checks and frees the blocks of the next one, then allocates again.
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &made] {
            const int owner = (t + 1) % kThreads;
            std::vector<void*>& blocks = made[owner];
            bool whole = blocks.size() == size_t(kBlocks);
            for (int i = 0; i < int(blocks.size()); ++i) {
                whole = whole && Holds(blocks[i], size_t(8 + (i % 13) * 24), uint8_t(owner * 31 + i));
                ZuMemFree(blocks[i]);
            }
            blocks.clear();
            std::vector<void*> again;
            for (int i = 0; i < kBlocks; ++i) {
                void* block = ZuMemAlloc(64);
                if (block)
                    Fill(block, 64, uint8_t(i));
                again.push_back(block);
            }
            for (int i = 0; i < kBlocks; ++i) {
                whole = whole && again[i] && Holds(again[i], 64, uint8_t(i));
                ZuMemFree(again[i]);
            }
            EXPECT_TRUE(whole) << t;
        });
    }
    for (auto& thread : threads)
        thread.join();
}

// A thread that only frees blocks made elsewhere gives them back when it ends: the next thread
// to ask for blocks of that size gets them.
TEST(ZuMemAlloc, AThreadThatOnlyFreesGivesItsBlocksBackAtItsEnd)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "every block comes from the C heap here";
#else
    constexpr int kBlocks = 100;
    std::vector<void*> made;
    for (int i = 0; i < kBlocks; ++i)
        made.push_back(ZuMemAlloc(1000));
    std::thread([&made] {
        for (void* block : made)
            ZuMemFree(block);
    }).join();
    std::vector<void*> again(kBlocks);
    std::thread([&again] {
        for (void*& block : again)
            block = ZuMemAlloc(1000);
    }).join();
    int reused = 0;
    for (void* block : again) {
        reused += std::find(made.begin(), made.end(), block) != made.end() ? 1 : 0;
        ZuMemFree(block);
    }
    EXPECT_EQ(kBlocks, reused);
#endif
}
