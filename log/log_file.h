// Log.dll's own thin layer over the system: the local clock read the cheap way, and a file held
// open for appending whole lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#ifdef _WIN32
#include "log/append_lock.h"
#endif

namespace tovira::log_dll {

// A local calendar time to the second.
struct LocalStamp {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;

  bool SameDay(const LocalStamp& o) const { return year == o.year && month == o.month && day == o.day; }
  bool SameSecond(const LocalStamp& o) const {
    return SameDay(o) && hour == o.hour && minute == o.minute && second == o.second;
  }
};

// The local time now: GetLocalTime on Windows, time and localtime_r elsewhere.
LocalStamp LocalNow();

// What became of one line handed to AppendFile::Append.
enum class AppendResult {
  Whole,  // written whole at the end of the file
  Lost,   // not written, or only in part and that part cut off again: the file ends as it did
  Torn,   // written in part and the part could not be cut off: the file may end inside the line
};

// One file opened for appending: every Append lands at the file's end in one system call, so the
// appends of several threads never interleave, nor those of several processes (natively, and on
// Windows by the system; under Wine, where the system does not keep the appends of processes
// apart, by an AppendLock around each). Read, write and delete sharing on Windows: others may
// read, append, delete or move the file while it is open.
class AppendFile {
 public:
  AppendFile() = default;
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;
  ~AppendFile() { Close(); }

  // Opens path for appending, creating the file when it is missing. False when it cannot; the
  // file is then closed.
  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const { return handle_ != kClosed; }

  // Writes size bytes at the end of the file in one system call. When the system takes only a
  // part (a full disk, a file-size limit), that part is cut off again.
  AppendResult Append(const char* data, size_t size);

 private:
  // After a write of which only written bytes went, cuts the file back to where they began. False
  // when it cannot.
  bool CutBack(size_t written);

  static constexpr intptr_t kClosed = -1;
  intptr_t handle_ = kClosed;  // a HANDLE on Windows, a file descriptor elsewhere
#ifdef _WIN32
  AppendLock lock_;  // attached under Wine only
#endif
};

}  // namespace tovira::log_dll
