// OsReadLockTest: tests of the read lock: readers share it, a writer has it alone, misuse fails.
#include "Base/Os/Win32/OsReadLock.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Waits for another thread to reach a state. The bound only turns a hang into
// a failure; it is far above anything a correct lock needs.
template <typename Pred>
bool WaitFor (Pred pred) {
    for (int i = 0; i < 20000; ++i) {
        if (pred())
            return true;
        Sleep(1);
    }
    return pred();
}

u32 Readers (const CLock & lock) { return lock.Status() & CLock::READER_MASK; }
u32 Waiting (const CLock & lock) { return (lock.Status() & CLock::WAITING_MASK) / CLock::WAITING_ONE; }
u32 Writers (const CLock & lock) { return (lock.Status() & CLock::WRITER_MASK) / CLock::WRITER_ONE; }

} // namespace

TEST(OsReadLock, ManyReadersInsideAtOnce) {
    CLock lock;
    const int kThreads = 4;
    std::atomic<int> inside{0};
    std::atomic<int> sawAll{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&] {
            lock.EnterRead();
            ++inside;
            // Each reader stays in until it sees every other one in as well,
            // which an exclusive lock could never allow.
            if (WaitFor([&] { return inside.load() == kThreads; }))
                ++sawAll;
            lock.LeaveRead();
        });
    }
    for (std::thread & t : threads)
        t.join();
    EXPECT_EQ(kThreads, sawAll.load());
    EXPECT_EQ(0u, lock.Status());
}

TEST(OsReadLock, WriterKeepsReadersOut) {
    CLock lock;
    lock.EnterWrite();
    EXPECT_EQ(CLock::WRITER_INSIDE | CLock::WRITER_ONE, lock.Status());

    std::atomic<bool> entered{false};
    std::thread reader([&] {
        lock.EnterRead();
        entered = true;
        lock.LeaveRead();
    });
    ASSERT_TRUE(WaitFor([&] { return Waiting(lock) == 1; }));
    EXPECT_FALSE(entered.load());

    lock.LeaveWrite();
    reader.join();
    EXPECT_TRUE(entered.load());
    EXPECT_EQ(0u, lock.Status());
}

TEST(OsReadLock, WriterWaitsForReadersAndGoesBeforeLaterReaders) {
    CLock lock;
    lock.EnterRead();
    lock.EnterRead();

    std::atomic<int> order{0};
    std::atomic<int> writerAt{0}, readerAt{0};
    std::thread writer([&] {
        lock.EnterWrite();
        writerAt = ++order;
        EXPECT_EQ(0u, Readers(lock));
        lock.LeaveWrite();
    });
    ASSERT_TRUE(WaitFor([&] { return Writers(lock) == 1; }));

    // A reader arriving behind a waiting writer queues rather than slipping in.
    std::thread reader([&] {
        lock.EnterRead();
        readerAt = ++order;
        lock.LeaveRead();
    });
    ASSERT_TRUE(WaitFor([&] { return Waiting(lock) == 1; }));
    EXPECT_EQ(0, order.load());

    lock.LeaveRead();
    EXPECT_EQ(0, order.load());     // one reader is still inside
    lock.LeaveRead();
    writer.join();
    reader.join();
    EXPECT_EQ(1, writerAt.load());
    EXPECT_EQ(2, readerAt.load());
    EXPECT_EQ(0u, lock.Status());
}

TEST(OsReadLock, WritersTakeTurns) {
    CLock lock;
    lock.EnterWrite();
    std::atomic<bool> entered{false};
    std::thread second([&] {
        lock.EnterWrite();
        entered = true;
        lock.LeaveWrite();
    });
    ASSERT_TRUE(WaitFor([&] { return Writers(lock) == 2; }));
    EXPECT_FALSE(entered.load());
    lock.LeaveWrite();
    second.join();
    EXPECT_TRUE(entered.load());
    EXPECT_EQ(0u, lock.Status());
}

TEST(OsReadLock, MixedLoadKeepsDataConsistent) {
    CLock lock;
    // Two words a writer changes one after the other: a reader that ever sees
    // them differ got in while a writer was inside.
    volatile u32 first = 0, second = 0;
    std::atomic<int> torn{0};
    const int kThreads = 6, kRounds = 1000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                if ((i + t) % 4 == 0) {
                    CLockWrite hold(&lock);
                    first = first + 1;
                    SwitchToThread();
                    second = second + 1;
                }
                else {
                    CLockRead hold(&lock);
                    if (first != second)
                        ++torn;
                }
            }
        });
    }
    for (std::thread & th : threads)
        th.join();
    EXPECT_EQ(0, torn.load());
    EXPECT_EQ((u32)(kThreads * kRounds / 4), (u32)first);
    EXPECT_EQ((u32)first, (u32)second);
    EXPECT_EQ(0u, lock.Status());
}

TEST(OsReadLock, ProcessInstanceIsFree) {
    EXPECT_EQ(0u, g_osReadLock.Status());
    {
        CLockRead hold(&g_osReadLock);
        EXPECT_EQ(1u, g_osReadLock.Status());
    }
    EXPECT_EQ(0u, g_osReadLock.Status());
}

TEST(OsReadLockDeathTest, Misuse) {
    EXPECT_EXIT({ CLock lock; lock.LeaveRead(); },
                ::testing::ExitedWithCode(1), "Assertion: CLock: reader not owned");
    EXPECT_EXIT({ CLock lock; lock.LeaveWrite(); },
                ::testing::ExitedWithCode(1), "Assertion: CLock: writer not owned");
    EXPECT_EXIT({ CLock lock; lock.EnterRead(); },
                ::testing::ExitedWithCode(1), "Assertion: !m_status");
}
