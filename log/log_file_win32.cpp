// Windows side of Log.dll's system layer: GetLocalTime, and the file opened with FILE_APPEND_DATA
// (no FILE_WRITE_DATA), so that the system itself puts every WriteFile at the end of the file.
// Under Wine each append, and the cut after a partial one, is made holding the file's AppendLock.
#include "log/log_file.h"

#include <windows.h>

#include "platform/platform.h"

namespace tovira::log_dll {
namespace {

constexpr DWORD kSharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE AsHandle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

LocalStamp LocalNow() {
  SYSTEMTIME t;
  ::GetLocalTime(&t);
  return LocalStamp{t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

bool AppendFile::Open(const std::string& path) {
  Close();
  // The path is UTF-8, as the platform layer gives the folder.
  HANDLE file = ::CreateFileW(platform::WidePath(path).c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                              kSharing, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  handle_ = reinterpret_cast<intptr_t>(file);
  // Reopened by name once a second: the lock stays when the name still leads to the same file.
  if (RunningUnderWine()) lock_.Attach(file);
  return true;
}

void AppendFile::Close() {
  if (handle_ == kClosed) return;
  ::CloseHandle(AsHandle(handle_));
  handle_ = kClosed;
}

AppendResult AppendFile::Append(const char* data, size_t size) {
  if (handle_ == kClosed) return AppendResult::Lost;
  lock_.Acquire();
  DWORD written = 0;
  ::WriteFile(AsHandle(handle_), data, static_cast<DWORD>(size), &written, nullptr);
  const AppendResult result = written == size ? AppendResult::Whole
                              : written == 0 || CutBack(written) ? AppendResult::Lost
                                                                 : AppendResult::Torn;
  lock_.Release();
  return result;
}

bool AppendFile::CutBack(size_t written) {
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(AsHandle(handle_), &size) ||
      size.QuadPart < static_cast<LONGLONG>(written)) {
    return false;
  }
  // Setting the end of the file needs write access, which the appending handle must not have: a
  // second handle on the same file, for this one step.
  HANDLE writer = ::ReOpenFile(AsHandle(handle_), FILE_WRITE_DATA, kSharing, 0);
  if (writer == INVALID_HANDLE_VALUE) return false;
  FILE_END_OF_FILE_INFO end;
  end.EndOfFile.QuadPart = size.QuadPart - static_cast<LONGLONG>(written);
  const bool cut = ::SetFileInformationByHandle(writer, FileEndOfFileInfo, &end, sizeof end) != 0;
  ::CloseHandle(writer);
  return cut;
}

}  // namespace tovira::log_dll
