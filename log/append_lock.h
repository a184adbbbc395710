// Windows only: a lock between the processes appending to one file, for where the system does not
// keep their appends apart. Under Wine an append through FILE_APPEND_DATA is atomic between the
// threads of one process but not between processes: two that find the same end of the file write
// over each other, and lines are lost or glued. (Windows itself makes each append atomic.)
//
// The lock is one 32-bit word in a small shared memory named after the file's identity (its
// volume's serial number and its file index), so every process appending to the file, by
// whatever path it reached it, finds the same word. The word holds the holder's process id, 0
// when free; a second word beside it counts the times it was taken. Taking the lock is one
// compare-and-exchange when it is free, and releasing it one more: a fraction of the append's own
// cost, where a named mutex or a byte-range lock would cost more than the append. A waiter spins
// briefly, then yields, then sleeps a millisecond at a time.
//
// A holder that died holding the word stops the others only briefly: once the same holder has
// held it for kHolderCheckMs (the same holder, the same count), the waiter checks whether that
// process still exists, and takes the word when it does not; and whatever the holder, one that
// holds the word for kLongestHoldMs (a stopped process, or a dead one whose process id the system
// gave again) loses it to the waiter.
#pragma once

#include <cstdint>

namespace tovira::log_dll {

// Whether this process runs under Wine (ntdll.dll exports wine_get_version), read once.
bool RunningUnderWine();

class AppendLock {
 public:
  static constexpr uint32_t kHolderCheckMs = 20;
  static constexpr uint32_t kLongestHoldMs = 1000;

  AppendLock() = default;
  AppendLock(const AppendLock&) = delete;
  AppendLock& operator=(const AppendLock&) = delete;
  ~AppendLock() { Detach(); }

  // Attaches to the lock of the open file (a HANDLE with FILE_READ_ATTRIBUTES access), keeping the
  // one it holds when the file is the same file. False when the file's identity or the shared
  // memory cannot be had: the lock is then detached, and Acquire and Release do nothing.
  bool Attach(void* file);
  void Detach();
  bool Attached() const { return shared_ != nullptr; }

  // Takes the lock for this process; returns when it has it. Only one thread of a process may
  // hold it or wait for it at a time (Log.dll's writer holds its own mutex around both).
  void Acquire();
  // Gives the lock back, unless another process took it from this one meanwhile.
  void Release();

 private:
  struct Shared;
  void* mapping_ = nullptr;    // the shared memory's HANDLE
  Shared* shared_ = nullptr;   // its view
  uint32_t identity_[3] = {};  // of the file attached to: volume serial number, file index high and low
};

}  // namespace tovira::log_dll
