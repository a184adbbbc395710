// POSIX side of Log.dll's system layer: localtime_r, and the file opened with O_APPEND, so that
// every write lands at the file's end, whichever process writes.
#include "log/log_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace tovira::log_dll {

LocalStamp LocalNow() {
  std::time_t now = std::time(nullptr);
  std::tm t{};
  ::localtime_r(&now, &t);
  return LocalStamp{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

bool AppendFile::Open(const std::string& path) {
  Close();
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  handle_ = fd;
  return true;
}

void AppendFile::Close() {
  if (handle_ == kClosed) return;
  ::close(static_cast<int>(handle_));
  handle_ = kClosed;
}

AppendResult AppendFile::Append(const char* data, size_t size) {
  if (handle_ == kClosed) return AppendResult::Lost;
  ssize_t n;
  do {
    n = ::write(static_cast<int>(handle_), data, size);
  } while (n < 0 && errno == EINTR);
  const size_t written = n > 0 ? static_cast<size_t>(n) : 0;
  if (written == size) return AppendResult::Whole;
  return written == 0 || CutBack(written) ? AppendResult::Lost : AppendResult::Torn;
}

bool AppendFile::CutBack(size_t written) {
  // After an append the file offset lies right behind the bytes written.
  off_t end = ::lseek(static_cast<int>(handle_), 0, SEEK_CUR);
  if (end < 0 || static_cast<size_t>(end) < written) return false;
  return ::ftruncate(static_cast<int>(handle_), end - static_cast<off_t>(written)) == 0;
}

}  // namespace tovira::log_dll
