#include "facade/export_lock.h"

#include <thread>

namespace tovira {

namespace {

// Before it sleeps, a waiter looks at the number served this often with a pause of the processor
// in between, for a holder that is about to let go, then this often yielding the processor to the
// other threads, the holder among them: together the turns of a few threads that each take the
// lock for a moment, some tens of microseconds.
constexpr int kLooksPausing = 100;
constexpr int kLooksYielding = 100;

// Tells the processor that the thread is waiting in a loop (x86's pause: the looping core slows
// down and leaves its resources to the other thread of the core), without giving up the processor.
inline void PauseWhileLooking() {
#if defined(__i386__) || defined(__x86_64__)
  __builtin_ia32_pause();
#endif
}

}  // namespace

// Kept out of line: the exports inline only the free case. Returns when ticket is served, the lock
// then held. Should the system fail to sleep the thread (the sleep lock cannot be taken), the
// thread waits its turn yielding the processor instead: a drawn number cannot be given back, and
// the threads behind it wait for it.
void ExportLock::WaitForTurn(uint32_t ticket) noexcept {
  for (int look = 0; look < kLooksPausing; ++look) {
    if (nowServing_.load() == ticket) return;
    PauseWhileLooking();
  }
  for (int look = 0; look < kLooksYielding; ++look) {
    if (nowServing_.load() == ticket) return;
    std::this_thread::yield();
  }
  try {
    std::unique_lock<std::mutex> sleeping(sleepLock_);
    sleepers_.fetch_add(1);
    while (nowServing_.load() != ticket) turnChanged_.wait(sleeping);
    sleepers_.fetch_sub(1);
    return;
  } catch (...) {
  }
  while (nowServing_.load() != ticket) std::this_thread::yield();
}

// Every sleeper wakes and looks at its number; the one served takes the lock, the others sleep on.
// A release never fails: should the sleep lock itself fail, the sleepers are woken without it.
void ExportLock::WakeWaiters() noexcept {
  try {
    std::lock_guard<std::mutex> sleeping(sleepLock_);
  } catch (...) {
  }
  turnChanged_.notify_all();
}

}  // namespace tovira
