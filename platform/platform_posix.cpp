// POSIX side of the platform layer, for the native build: the same services with the behaviour the
// Windows build gets from kernel32.
#include "platform/platform.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "platform/profile_reader.h"

namespace tovira::platform {
namespace {

thread_local uint32_t lastLoadError = 0;

constexpr uint32_t kModuleNotFound = 126;
constexpr uint32_t kBadModuleFormat = 193;

bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool EndsWithCaseless(const char* name, const char* suffix) {
  size_t n = std::strlen(name), s = std::strlen(suffix);
  return n >= s && ::strcasecmp(name + n - s, suffix) == 0;
}

}  // namespace

ModuleHandle OpenLibrary(const char* fileName) {
  std::string path = fileName;
  if (path.find(kPathSeparator) == std::string::npos) {
    // Windows looks in the application's folder before anywhere else.
    std::string folder = ExecutableFolder();
    std::string besideHost = folder + kPathSeparator + path;
    if (!folder.empty() && FileExists(besideHost)) path = besideHost;
  }
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    bool found = path.find(kPathSeparator) != std::string::npos && FileExists(path);
    lastLoadError = found ? kBadModuleFormat : kModuleNotFound;
  }
  return module;
}

void* ResolveEntry(ModuleHandle module, const char* name) {
  if (module == nullptr) return nullptr;
  return ::dlsym(module, name);
}

void CloseLibrary(ModuleHandle module) {
  if (module != nullptr) ::dlclose(module);
}

uint32_t LastLoadError() { return lastLoadError; }

std::string ExecutableFolder() {
  // readlink says nothing of a cut; a result that fills the buffer is read again with more room.
  for (size_t capacity = PATH_MAX; capacity <= (size_t{1} << 20); capacity *= 4) {
    std::string path(capacity, '\0');
    ssize_t n = ::readlink("/proc/self/exe", path.data(), capacity);
    if (n <= 0) return std::string();
    if (static_cast<size_t>(n) + 1 < capacity) {
      return FolderOfModulePath(std::string_view(path.data(), static_cast<size_t>(n)), capacity);
    }
  }
  return std::string();
}

size_t ProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                     size_t size, const char* path) {
  return ReadProfileString(section, key, defaultValue, buffer, size, path);
}

int32_t ProfileInt(const char* section, const char* key, int32_t defaultValue, const char* path) {
  return ReadProfileInt(section, key, defaultValue, path);
}

std::string PathForDisplay(const std::string& path) { return path; }

bool FindFiles(const std::string& folder, const char* suffix,
               const std::function<void(const char* name, bool isRegularFile)>& visit) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return false;
  bool any = false;
  while (dirent* entry = ::readdir(dir)) {
    if (!EndsWithCaseless(entry->d_name, suffix)) continue;
    // The name itself: a symbolic link is no plain file, whatever it leads to.
    struct stat st;
    bool isRegularFile = ::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
    any = true;
    visit(entry->d_name, isRegularFile);
  }
  ::closedir(dir);
  return any;
}

bool RemoveRegularFileIn(const std::string& folder, const char* name) {
  if (std::strchr(name, kPathSeparator) != nullptr) return false;  // directly in folder only
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  // unlinkat removes the name only, never what a link leads to, should the name change between
  // the check and the deletion.
  struct stat st;
  bool removed = ::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
                 ::unlinkat(dir, name, 0) == 0;
  ::close(dir);
  return removed;
}

std::FILE* OpenFile(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

bool ReplaceFileWith(const std::string& to, const std::string& from) {
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  ::unlink(from.c_str());
  return false;
}

bool LocalTime(int64_t secondsSinceEpoch, std::tm& out) {
  time_t t = static_cast<time_t>(secondsSinceEpoch);
  return ::localtime_r(&t, &out) != nullptr;
}

int64_t CurrentTime() { return static_cast<int64_t>(::time(nullptr)); }

int64_t MonotonicMilliseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace tovira::platform
