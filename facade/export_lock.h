// The lock every export runs under. A host mostly prints from one thread, so the lock is built for
// the free case: taking it is one compare-and-swap and releasing it one exchange, both inline in
// the export. std::mutex does the same work, but under MinGW-w64 through two calls into the thread
// library per export, which made the facade's own cost of a receipt line half again as large. A
// thread that finds the lock taken sleeps on a condition variable until the holder lets go, so
// Unloaddll waiting for a long label page costs no processor time.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace tovira {

class ExportLock {
 public:
  ExportLock() = default;
  ExportLock(const ExportLock&) = delete;
  ExportLock& operator=(const ExportLock&) = delete;

  void lock() {
    int32_t expected = kFree;
    if (!state_.compare_exchange_strong(expected, kTaken, std::memory_order_acquire)) WaitAndTake();
  }

  void unlock() noexcept {
    if (state_.exchange(kFree, std::memory_order_release) == kContended) WakeOneWaiter();
  }

 private:
  // kContended: taken, and a thread may be asleep waiting for it, so the release must wake one.
  static constexpr int32_t kFree = 0;
  static constexpr int32_t kTaken = 1;
  static constexpr int32_t kContended = 2;

  void WaitAndTake();
  void WakeOneWaiter() noexcept;

  std::atomic<int32_t> state_{kFree};
  // Only for sleeping: a waiter marks the lock contended while it holds sleepLock_, and the
  // releasing thread takes sleepLock_ before it wakes one, so no wake-up falls between a waiter's
  // look at the state and its sleep.
  std::mutex sleepLock_;
  std::condition_variable released_;
};

}  // namespace tovira
