#include "facade/export_lock.h"

namespace tovira {

// Kept out of line: the exports inline only the free case.
void ExportLock::WaitAndTake() {
  std::unique_lock<std::mutex> sleeping(sleepLock_);
  // Taking the lock as contended even when no other thread waits costs at most one needless
  // wake-up at its release; taking it as merely taken could leave another waiter asleep.
  while (state_.exchange(kContended, std::memory_order_acquire) != kFree) released_.wait(sleeping);
}

void ExportLock::WakeOneWaiter() {
  std::lock_guard<std::mutex> sleeping(sleepLock_);
  released_.notify_one();
}

}  // namespace tovira
