// A test aid for the lock between processes appending to one log file (log/append_lock.h), on
// Windows: takes the lock of the file NAME beside this program (it must exist), says so by creating
// the file NAME.held beside it, keeps the lock MS milliseconds and then ends at once without giving
// it back, exit code 9, as a process killed while it held the lock would.
//   log_lock_holder NAME MS
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "log/append_lock.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: log_lock_holder NAME MS\n");
    return 2;
  }
  const std::string path = tovira::platform::ExecutableFolder() + tovira::platform::kPathSeparator + argv[1];
  HANDLE file = ::CreateFileW(tovira::platform::WidePath(path).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  tovira::log_dll::AppendLock lock;
  if (file == INVALID_HANDLE_VALUE || !lock.Attach(file)) {
    std::fprintf(stderr, "log_lock_holder: no lock for %s\n", path.c_str());
    return 1;
  }
  lock.Acquire();
  std::FILE* held = tovira::platform::OpenFile(path + ".held", "wb");
  if (held != nullptr) std::fclose(held);
  ::Sleep(static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)));
  ::TerminateProcess(::GetCurrentProcess(), 9);
  return 9;
}
