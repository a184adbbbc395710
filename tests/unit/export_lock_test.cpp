// The exports' lock: one holder at a time, and a thread that finds it taken sleeps until it is
// released, however many threads are waiting.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "facade/export_lock.h"

namespace tovira {
namespace {

TEST(ExportLock, ManyThreadsNeverHoldItAtOnce) {
  ExportLock lock;
  int counter = 0;  // plain: only the lock keeps the increments apart
  int holders = 0;
  bool overlapped = false;
  constexpr int kThreads = 6, kRounds = 20000;
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      // All start together, so the lock is fought over from the first round.
      ready.fetch_add(1);
      while (ready.load() < kThreads) std::this_thread::yield();
      for (int i = 0; i < kRounds; ++i) {
        std::lock_guard<ExportLock> held(lock);
        if (++holders != 1) overlapped = true;
        ++counter;
        if (i % 1000 == 0) std::this_thread::yield();  // let waiters pile up and sleep
        --holders;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_FALSE(overlapped);
  EXPECT_EQ(counter, kThreads * kRounds);
}

TEST(ExportLock, AWaiterGetsInOnlyAfterTheRelease) {
  ExportLock lock;
  std::atomic<bool> released{false}, entered{false}, enteredEarly{false};
  lock.lock();
  std::vector<std::thread> waiters;
  for (int t = 0; t < 3; ++t) {
    waiters.emplace_back([&] {
      std::lock_guard<ExportLock> held(lock);
      if (!released.load()) enteredEarly = true;
      entered = true;
    });
  }
  for (int i = 0; i < 20000; ++i) std::this_thread::yield();  // time for the waiters to reach the lock
  EXPECT_FALSE(entered.load());
  released = true;
  lock.unlock();
  for (std::thread& waiter : waiters) waiter.join();  // each release wakes the next one
  EXPECT_TRUE(entered.load());
  EXPECT_FALSE(enteredEarly.load());
}

}  // namespace
}  // namespace tovira
