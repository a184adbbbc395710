#include "render/numbered_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "platform/platform.h"

namespace tovira::render {
namespace {

// A numbering that has not found a free name after this many tries gives up.
constexpr uint32_t kMaxNumber = 1000000;

// Creates path exclusively: -1 when it exists (errno EEXIST) or cannot be made.
int CreateExclusive(const std::string& path) {
#ifdef _WIN32
  return ::_wopen(platform::WidePath(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
#endif
}

void CloseFile(int fd) {
#ifdef _WIN32
  ::_close(fd);
#else
  ::close(fd);
#endif
}

bool IsSeparator(char c) {
#ifdef _WIN32
  return c == '\\' || c == '/';
#else
  return c == '/';
#endif
}

}  // namespace

std::string HostFolder() {
  return platform::ExecutableFolder();
}

std::string JoinPath(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (!path.empty() && !IsSeparator(path.back())) path += platform::kPathSeparator;
  path += name;
  return path;
}

NumberedFiles::NumberedFiles(std::string folder, std::string prefix, std::string extension)
    : folder_(std::move(folder)), prefix_(std::move(prefix)), extension_(std::move(extension)) {}

std::string NumberedFiles::Create() {
  for (uint32_t n = last_ + 1; n <= kMaxNumber; ++n) {
    std::string path = JoinPath(folder_, prefix_ + "-" + std::to_string(n) + extension_);
    int fd = CreateExclusive(path);
    if (fd >= 0) {
      CloseFile(fd);
      last_ = n;
      return path;
    }
    if (errno != EEXIST) return std::string();
  }
  return std::string();
}

std::string NumberedFiles::Write(std::string_view bytes) {
  std::string path = Create();
  if (path.empty()) return path;
  std::FILE* file = platform::OpenFile(path, "wb");
  if (file == nullptr) return std::string();
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  written = std::fclose(file) == 0 && written;
  return written ? path : std::string();
}

bool AppendToFile(const std::string& path, std::string_view bytes) {
  std::FILE* file = platform::OpenFile(path, "ab");
  if (file == nullptr) return false;
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace tovira::render
