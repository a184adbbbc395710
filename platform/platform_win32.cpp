// Windows side of the platform layer: kernel32 services through their wide-character functions.
// Paths are UTF-8 here and UTF-16 at the system's edge, so a folder of any name works whatever the
// system's code page; texts that leave this layer for the printer libraries are GBK.
#include "platform/platform.h"

#include <windows.h>

#include <cstring>
#include <string>

namespace tovira::platform {
namespace {

// A GBK text of ours (a section, a key, a default) for the wide functions; nullptr stays nullptr.
struct WideText {
  explicit WideText(const char* text)
      : isNull(text == nullptr), wide(WideFrom(kGbkCodePage, text ? text : "")) {}
  const wchar_t* get() const { return isNull ? nullptr : wide.c_str(); }
  bool isNull;
  std::wstring wide;
};

// Whether the file at path starts with a Unicode byte order mark (UTF-16 or UTF-8), so that the
// profile functions read it as Unicode text rather than in the system's code page.
bool HasUnicodeMark(const std::string& path) {
  unsigned char head[3] = {};
  size_t n = 0;
  if (std::FILE* file = OpenFile(path, "rb")) {
    n = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
  }
  bool utf16 = n >= 2 && ((head[0] == 0xFF && head[1] == 0xFE) || (head[0] == 0xFE && head[1] == 0xFF));
  bool utf8 = n == 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF;
  return utf16 || utf8;
}

// The system's final path of an open file or folder ("\\?\C:\..."), empty when it cannot say.
std::wstring FinalPath(HANDLE handle) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = ::GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), VOLUME_NAME_DOS);
    if (n == 0) return std::wstring();
    if (n < path.size()) return path.substr(0, n);
    path.assign(n + 1, L'\0');
  }
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool IsPlainFile(DWORD attributes) {
  return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) == 0;
}

}  // namespace

std::wstring WideFrom(unsigned codePage, std::string_view text) {
  if (text.empty()) return std::wstring();
  int n = ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

std::string NarrowTo(unsigned codePage, std::wstring_view text) {
  if (text.empty()) return std::string();
  int n = ::WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                nullptr);
  std::string narrow(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) {
    ::WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), narrow.data(), n, nullptr,
                          nullptr);
  }
  return narrow;
}

std::wstring WidePath(std::string_view path) { return WideFrom(CP_UTF8, path); }

ModuleHandle OpenLibrary(const char* fileName) {
  return reinterpret_cast<ModuleHandle>(::LoadLibraryW(WidePath(fileName).c_str()));
}

void* ResolveEntry(ModuleHandle module, const char* name) {
  if (module == nullptr) return nullptr;
  return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(module), name));
}

void CloseLibrary(ModuleHandle module) {
  if (module != nullptr) ::FreeLibrary(static_cast<HMODULE>(module));
}

uint32_t LastLoadError() { return ::GetLastError(); }

std::string ExecutableFolder() {
  // Room for the longest Windows path; a path that fills it may have been cut.
  std::wstring path(32768, L'\0');
  DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  if (n == 0 || n + 1 >= path.size()) return std::string();
  // Cut at the character '\', which UTF-16 and UTF-8 never hold inside another character.
  std::string whole = NarrowTo(CP_UTF8, std::wstring_view(path.data(), n));
  return FolderOfModulePath(whole, whole.size() + 2);
}

std::string PathForDisplay(const std::string& path) { return NarrowTo(kGbkCodePage, WidePath(path)); }

size_t ProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                     size_t size, const char* path) {
  if (size == 0) return 0;
  // size characters always give at least the size - 1 bytes that fit.
  std::wstring value(size, L'\0');
  DWORD n = ::GetPrivateProfileStringW(WideText(section).get(), WideText(key).get(),
                                       WideText(defaultValue).get(), value.data(), static_cast<DWORD>(size),
                                       WidePath(path).c_str());
  value.resize(n < size ? n : 0);
  // A file without a byte order mark was read in the system's code page: converted back, its bytes
  // come out as they stand, as they did on a Chinese Windows. Unicode text becomes GBK.
  std::string bytes = NarrowTo(HasUnicodeMark(path) ? kGbkCodePage : CP_ACP, value);
  size_t copied = bytes.size() < size - 1 ? bytes.size() : size - 1;
  std::memcpy(buffer, bytes.data(), copied);
  buffer[copied] = '\0';
  return copied;
}

int32_t ProfileInt(const char* section, const char* key, int32_t defaultValue, const char* path) {
  return static_cast<int32_t>(::GetPrivateProfileIntW(WideText(section).get(), WideText(key).get(), defaultValue,
                                                      WidePath(path).c_str()));
}

bool FindFiles(const std::string& folder, const char* suffix,
               const std::function<void(const char* name, bool isRegularFile)>& visit) {
  std::wstring pattern = WidePath(folder + kPathSeparator + "*" + suffix);
  WIN32_FIND_DATAW data;
  HANDLE search = ::FindFirstFileW(pattern.c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return false;
  do {
    visit(NarrowTo(CP_UTF8, data.cFileName).c_str(), IsPlainFile(data.dwFileAttributes));
  } while (::FindNextFileW(search, &data));
  ::FindClose(search);
  return true;
}

bool RemoveRegularFileIn(const std::string& folder, const char* name) {
  // The folder's own final path, the folder named with a trailing separator ("C:" alone would be
  // the drive's current directory).
  std::wstring wideFolder = WidePath(folder) + L'\\';
  HANDLE dir = ::CreateFileW(wideFolder.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (dir == INVALID_HANDLE_VALUE) return false;
  std::wstring expected = FinalPath(dir);
  ::CloseHandle(dir);
  if (expected.empty()) return false;
  if (expected.back() != L'\\') expected += L'\\';
  expected += WidePath(name);

  // The name itself, not what it may lead to. The checks and the deletion go through this one
  // handle, so the name cannot be swapped for another file between them.
  HANDLE file = ::CreateFileW((wideFolder + WidePath(name)).c_str(), DELETE | FILE_READ_ATTRIBUTES, kShareAll,
                              nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                              nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  bool plain = ::GetFileInformationByHandle(file, &info) != 0 && IsPlainFile(info.dwFileAttributes);
  // A symbolic link that the system follows anyway (Wine opens a Unix link's target) shows here as
  // a final path other than the name's own.
  std::wstring final = plain ? FinalPath(file) : std::wstring();
  bool here = !final.empty() && ::CompareStringOrdinal(final.data(), static_cast<int>(final.size()), expected.data(),
                                                        static_cast<int>(expected.size()), TRUE) == CSTR_EQUAL;
  bool removed = false;
  if (here) {
    FILE_DISPOSITION_INFO disposition{TRUE};
    removed = ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != 0;
  }
  ::CloseHandle(file);
  return removed;
}

std::FILE* OpenFile(const std::string& path, const char* mode) {
  return ::_wfopen(WidePath(path).c_str(), WidePath(mode).c_str());
}

bool ReplaceFileWith(const std::string& to, const std::string& from) {
  if (::MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  ::DeleteFileW(WidePath(from).c_str());
  return false;
}

bool LocalTime(int64_t secondsSinceEpoch, std::tm& out) {
  __time64_t t = secondsSinceEpoch;
  return _localtime64_s(&out, &t) == 0;
}

int64_t CurrentTime() { return _time64(nullptr); }

int64_t MonotonicMilliseconds() { return static_cast<int64_t>(::GetTickCount64()); }

}  // namespace tovira::platform
