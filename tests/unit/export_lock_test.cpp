// The exports' lock: one holder at a time, the takes served in the order they came, and a thread
// that finds it taken sleeps until its turn, however many threads are waiting.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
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

// A call's own work while it holds the lock, so that the lock is mostly held, as it is while
// receipt lines print one after another.
void WorkAWhile(std::atomic<int>& work) {
  for (int step = 0; step < 20000; ++step) work.store(step, std::memory_order_relaxed);
}

// One thread takes the lock again and again without a break, as a host printing receipt lines in
// a loop does, while another takes it a number of times, as a label page and then Unloaddll would.
// A waiting take gets in before any later take of the other thread: while one thread waits, the
// other gets in at most once (the take it was about to make when the wait began), whichever of
// the two waits. Counted in takes, not in time: each thread counts the other's takes across its
// own wait, the count after it read while holding the lock.
TEST(ExportLock, AWaiterGetsInBeforeAThreadThatNeverStopsTakingIt) {
  ExportLock lock;
  std::atomic<int> work{0};
  constexpr int kTakes = 2000;
  // A lock that lets the looping thread overtake for good would otherwise hang the test: the loop
  // ends at this many takes, and the waits it overtook fail below.
  constexpr int64_t kLoopLimit = 200000;
  std::atomic<int64_t> loopTakes{0}, takes{0};
  std::atomic<bool> done{false};
  int64_t mostLoopOvertaken = 0;  // the other thread's takes during one wait of the looping thread
  std::thread looping([&] {
    while (!done.load() && loopTakes.load() < kLoopLimit) {
      const int64_t before = takes.load();
      std::lock_guard<ExportLock> held(lock);
      mostLoopOvertaken = std::max(mostLoopOvertaken, takes.load() - before);
      loopTakes.fetch_add(1);
      WorkAWhile(work);
    }
  });
  while (loopTakes.load() < 100) std::this_thread::yield();  // the loop is going

  int64_t mostOvertaken = 0;  // the looping thread's takes during one wait of this one
  for (int i = 0; i < kTakes; ++i) {
    const int64_t before = loopTakes.load();
    std::lock_guard<ExportLock> held(lock);
    mostOvertaken = std::max(mostOvertaken, loopTakes.load() - before);
    takes.fetch_add(1);
    WorkAWhile(work);
  }
  done = true;
  looping.join();
  EXPECT_LE(mostOvertaken, 1) << "the looping thread got in so often during one wait of the other";
  EXPECT_LE(mostLoopOvertaken, 1) << "the other thread got in so often during one wait of the looping thread";
}

}  // namespace
}  // namespace tovira
