#include "facade/export_lock.h"

namespace tovira {

// Kept out of line: the exports inline only the free case. Throws std::system_error when the
// system cannot sleep the thread; the lock is then not taken.
void ExportLock::WaitAndTake() {
  std::unique_lock<std::mutex> sleeping(sleepLock_);
  // Taking the lock as contended even when no other thread waits costs at most one needless
  // wake-up at its release; taking it as merely taken could leave another waiter asleep.
  while (state_.exchange(kContended, std::memory_order_acquire) != kFree) released_.wait(sleeping);
}

// A release never fails: should the sleep lock itself fail, the waiter is woken without it.
void ExportLock::WakeOneWaiter() noexcept {
  try {
    std::lock_guard<std::mutex> sleeping(sleepLock_);
    released_.notify_one();
  } catch (...) {
    released_.notify_one();
  }
}

}  // namespace tovira
