// The lock every export runs under. A host mostly prints from one thread, so the lock is built for
// the free case: taking it is one atomic increment and releasing it another, both inline in the
// export. std::mutex does the same work, but under MinGW-w64 through two calls into the thread
// library per export, which made the facade's own cost of a receipt line half again as large.
//
// It is a ticket lock: each take draws the next number, and the lock belongs to the number being
// served, so the threads get in in the order they came. A thread printing receipt lines one after
// another cannot overtake one that waits for a label page or Unloaddll: the waiter gets in after at
// most the call in progress when it came. A thread whose number is not yet served looks again for
// a little while (threads on each other's heels so pass the lock on without sleeping), then sleeps
// on a condition variable until it is served, so Unloaddll waiting for a long label page costs no
// processor time. Neither taking nor releasing fails or throws.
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

  void lock() noexcept {
    const uint32_t ticket = nextTicket_.fetch_add(1);
    if (nowServing_.load() != ticket) WaitForTurn(ticket);
  }

  void unlock() noexcept {
    nowServing_.fetch_add(1);
    if (sleepers_.load() != 0) WakeWaiters();
  }

 private:
  void WaitForTurn(uint32_t ticket) noexcept;
  void WakeWaiters() noexcept;

  // The numbers wrap around at 2^32 (unsigned, on purpose): only equality is asked, and far fewer
  // threads than that ever wait at once.
  std::atomic<uint32_t> nextTicket_{0};  // the number the next take draws
  std::atomic<uint32_t> nowServing_{0};  // the number that holds the lock
  // Threads asleep (or about to sleep) waiting for their number. Every access is sequentially
  // consistent: a sleeper counts itself before its last look at nowServing_, and a release looks
  // at the count after moving nowServing_ on, so either the sleeper sees its turn or the release
  // sees the sleeper.
  std::atomic<uint32_t> sleepers_{0};
  // Only for sleeping: a sleeper counts itself, looks at nowServing_ and goes to sleep while it
  // holds sleepLock_, and a release that saw a sleeper takes sleepLock_ before waking, so no
  // wake-up falls between a sleeper's look and its sleep.
  std::mutex sleepLock_;
  std::condition_variable turnChanged_;
};

}  // namespace tovira
