// The lock between the processes appending to one file (append_lock.h), on the Windows functions:
// a named file mapping backed by the paging file, and the Interlocked functions on its words.
#include "log/append_lock.h"

#include <windows.h>

#include <cwchar>

namespace tovira::log_dll {

struct AppendLock::Shared {
  volatile LONG holder;        // the holder's process id, 0 when free
  volatile LONG acquisitions;  // how many times the lock was taken, wrapping
};

namespace {

// Whether the process with this id still runs. A process that cannot be opened for lack of rights
// runs; one that cannot be opened otherwise is gone.
bool ProcessRuns(DWORD id) {
  HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, id);
  if (process == nullptr) return ::GetLastError() == ERROR_ACCESS_DENIED;
  const bool runs = ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  ::CloseHandle(process);
  return runs;
}

}  // namespace

bool RunningUnderWine() {
  static const bool underWine = [] {
    HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
  }();
  return underWine;
}

bool AppendLock::Attach(void* file) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(static_cast<HANDLE>(file), &info)) {
    Detach();
    return false;
  }
  const uint32_t identity[3] = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
  if (shared_ != nullptr && identity[0] == identity_[0] && identity[1] == identity_[1] &&
      identity[2] == identity_[2]) {
    return true;
  }
  Detach();
  wchar_t name[64];
  std::swprintf(name, sizeof name / sizeof name[0], L"Local\\tovira-log-append-%08lX-%08lX%08lX",
                static_cast<unsigned long>(identity[0]), static_cast<unsigned long>(identity[1]),
                static_cast<unsigned long>(identity[2]));
  // A new mapping starts zeroed: the lock free.
  HANDLE mapping = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(Shared), name);
  if (mapping == nullptr) return false;
  void* view = ::MapViewOfFile(mapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(Shared));
  if (view == nullptr) {
    ::CloseHandle(mapping);
    return false;
  }
  mapping_ = mapping;
  shared_ = static_cast<Shared*>(view);
  for (int i = 0; i < 3; ++i) identity_[i] = identity[i];
  return true;
}

void AppendLock::Detach() {
  if (shared_ == nullptr) return;
  ::UnmapViewOfFile(shared_);
  ::CloseHandle(static_cast<HANDLE>(mapping_));
  shared_ = nullptr;
  mapping_ = nullptr;
}

void AppendLock::Acquire() {
  if (shared_ == nullptr) return;
  const LONG me = static_cast<LONG>(::GetCurrentProcessId());
  // Taken from holder (0 when free) with one compare-and-exchange.
  auto take = [this, me](LONG holder) { return ::InterlockedCompareExchange(&shared_->holder, me, holder) == holder; };
  if (!take(0)) {
    LONG seenHolder = shared_->holder;
    LONG seenAcquisitions = shared_->acquisitions;
    ULONGLONG heldSince = ::GetTickCount64();
    ULONGLONG checkedAt = heldSince;
    for (unsigned round = 1;; ++round) {
      const LONG holder = shared_->holder;
      // This process holds it only when it took it: its own id left there is a dead holder's
      // whose process id the system gave to this process.
      if ((holder == 0 || holder == me) && take(holder)) break;
      if (round < 256) {
        YieldProcessor();
        continue;
      }
      if (round < 1024) {
        ::SwitchToThread();
      } else {
        ::Sleep(1);
      }
      if (round % 16 != 0) continue;
      const ULONGLONG now = ::GetTickCount64();
      const LONG acquisitions = shared_->acquisitions;
      if (holder != seenHolder || acquisitions != seenAcquisitions) {
        seenHolder = holder;
        seenAcquisitions = acquisitions;
        heldSince = checkedAt = now;
        continue;
      }
      const bool checkDue = now - heldSince >= kHolderCheckMs && now - checkedAt >= kHolderCheckMs;
      if (checkDue) checkedAt = now;
      if (((checkDue && !ProcessRuns(static_cast<DWORD>(holder))) || now - heldSince >= kLongestHoldMs) &&
          take(holder)) {
        break;
      }
    }
  }
  ::InterlockedIncrement(&shared_->acquisitions);
}

void AppendLock::Release() {
  if (shared_ == nullptr) return;
  ::InterlockedCompareExchange(&shared_->holder, 0, static_cast<LONG>(::GetCurrentProcessId()));
}

}  // namespace tovira::log_dll
