// tovira-check's system services on POSIX, for the native build: UTF-8 everywhere, iconv for GBK,
// the platform layer's loader for libraries.
#include <fcntl.h>
#include <iconv.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "tools/check/system.h"
#include "tools/check/utf8.h"

namespace tovira::check {
namespace {

// Converts text between two iconv encodings; false when a byte sequence cannot be converted.
bool Convert(const char* to, const char* from, std::string_view text, std::string& out) {
  iconv_t converter = ::iconv_open(to, from);
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  out.assign(text.size() * 4 + 4, '\0');
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  char* outPointer = out.data();
  size_t outLeft = out.size();
  size_t done = ::iconv(converter, &in, &inLeft, &outPointer, &outLeft);
  ::iconv_close(converter);
  out.resize(out.size() - outLeft);
  return done != static_cast<size_t>(-1) && inLeft == 0;
}

int savedStdout = -1;

}  // namespace

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
}

std::string GbkToUtf8(std::string_view gbk) {
  // Character by character, so one bad pair costs one replacement character and not the text.
  std::string out;
  for (size_t i = 0; i < gbk.size();) {
    unsigned char lead = static_cast<unsigned char>(gbk[i]);
    if (lead < 0x80) {
      out += static_cast<char>(lead);
      ++i;
      continue;
    }
    std::string one;
    if (i + 1 < gbk.size() && Convert("UTF-8", "GBK", gbk.substr(i, 2), one)) {
      out += one;
      i += 2;
    } else {
      out += kReplacementUtf8;
      ++i;
    }
  }
  return out;
}

std::string Utf8ToGbk(std::string_view utf8) {
  if (!IsUtf8(utf8)) return std::string(utf8);
  std::string out;
  for (const std::string& character : Utf8Characters(utf8)) {
    std::string one;
    out += Convert("GBK", "UTF-8", character, one) ? one : std::string("?");
  }
  return out;
}

void WriteOutput(std::string_view text, bool) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

std::filesystem::path PathFromUtf8(std::string_view utf8) { return std::filesystem::path(std::string(utf8)); }
std::string PathToUtf8(const std::filesystem::path& path) { return path.string(); }
std::string NativePath(const std::filesystem::path& path) { return path.string(); }
std::filesystem::path PathFromNative(const std::string& native) { return std::filesystem::path(native); }

InspectedLibrary InspectLibrary(const std::filesystem::path& path) {
  InspectedLibrary library;
  library.handle = platform::OpenLibrary(path.c_str());
  library.loaded = library.handle != nullptr;
  if (!library.loaded) library.error = platform::LastLoadError();
  return library;
}

bool HasEntry(const InspectedLibrary& library, const char* name) {
  return platform::ResolveEntry(library.handle, name) != nullptr;
}

void ReleaseInspected(InspectedLibrary& library) {
  platform::CloseLibrary(library.handle);
  library.handle = nullptr;
}

std::string FileVersion(const std::filesystem::path&) { return std::string(); }

void* LoadForUse(const std::filesystem::path& path, uint32_t& error) {
  void* library = platform::OpenLibrary(path.c_str());
  error = library == nullptr ? platform::LastLoadError() : 0;
  return library;
}

void* UseEntry(void* library, const char* name) { return platform::ResolveEntry(library, name); }
void ReleaseUsed(void* library) { platform::CloseLibrary(library); }

bool BeginCapture(const std::filesystem::path& file) {
  std::fflush(stdout);
  int target = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (target < 0) return false;
  savedStdout = ::dup(STDOUT_FILENO);
  bool ok = savedStdout >= 0 && ::dup2(target, STDOUT_FILENO) >= 0;
  ::close(target);
  return ok;
}

void EndCapture() {
  std::fflush(stdout);
  if (savedStdout < 0) return;
  ::dup2(savedStdout, STDOUT_FILENO);
  ::close(savedStdout);
  savedStdout = -1;
}

bool CanCreateFileIn(const std::filesystem::path& folder) {
  std::filesystem::path probe = folder / (".tovira-check-" + std::to_string(::getpid()) + ".tmp");
  int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

void SetProcessEnvironment(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }

}  // namespace tovira::check
