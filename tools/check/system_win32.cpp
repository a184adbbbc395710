// tovira-check's system services on Windows: the wide command line, code page conversions, the
// console's code page, libraries mapped without running their code, version resources.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "tools/check/system.h"
#include "tools/check/utf8.h"

namespace tovira::check {
namespace {

using platform::kGbkCodePage;
using platform::NarrowTo;
using platform::WideFrom;

// The names of the libraries a mapped image imports, read from its import directory.
std::vector<std::string> ImportedLibraries(HMODULE module) {
  std::vector<std::string> names;
  auto base = reinterpret_cast<const unsigned char*>(module);
  auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  if (dos->e_magic != IMAGE_DOS_SIGNATURE) return names;
  auto nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  if (nt->Signature != IMAGE_NT_SIGNATURE) return names;
  const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (directory.VirtualAddress == 0 || directory.Size == 0) return names;
  auto entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
  for (; entry->Name != 0; ++entry) names.emplace_back(reinterpret_cast<const char*>(base + entry->Name));
  return names;
}

// Whether the system would find an imported library: beside the importing one, already in the
// process, or by the standard search (mapped as data only, so nothing of it runs).
bool DependencyFound(const std::filesystem::path& folder, const std::string& name) {
  std::error_code error;
  if (std::filesystem::exists(folder / PathFromNative(name), error)) return true;
  if (::GetModuleHandleA(name.c_str()) != nullptr) return true;
  HMODULE data = ::LoadLibraryExA(name.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (data == nullptr) return false;
  ::FreeLibrary(data);
  return true;
}

int savedStdout = -1;

}  // namespace

std::vector<std::string> ProgramArguments(int, char**) {
  std::vector<std::string> arguments;
  int count = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(NarrowTo(CP_UTF8, wide[i]));
  ::LocalFree(wide);
  return arguments;
}

std::string GbkToUtf8(std::string_view gbk) { return NarrowTo(CP_UTF8, WideFrom(kGbkCodePage, gbk)); }

std::string Utf8ToGbk(std::string_view utf8) {
  if (!IsUtf8(utf8)) return std::string(utf8);
  return NarrowTo(kGbkCodePage, WideFrom(CP_UTF8, utf8));
}

void WriteOutput(std::string_view text, bool utf8) {
  std::string bytes(text);
  if (!utf8) {
    UINT codePage = ::GetConsoleOutputCP();
    if (codePage == 0) codePage = ::GetOEMCP();
    if (codePage != CP_UTF8) bytes = NarrowTo(codePage, WideFrom(CP_UTF8, text));
  }
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

std::filesystem::path PathFromUtf8(std::string_view utf8) { return std::filesystem::path(WideFrom(CP_UTF8, utf8)); }
std::string PathToUtf8(const std::filesystem::path& path) { return NarrowTo(CP_UTF8, path.wstring()); }
std::string NativePath(const std::filesystem::path& path) { return NarrowTo(CP_UTF8, path.wstring()); }
std::filesystem::path PathFromNative(const std::string& native) { return std::filesystem::path(WideFrom(CP_UTF8, native)); }

InspectedLibrary InspectLibrary(const std::filesystem::path& path) {
  InspectedLibrary library;
  HMODULE module = ::LoadLibraryExW(path.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
  if (module == nullptr) {
    library.error = ::GetLastError();
    return library;
  }
  library.loaded = true;
  library.handle = module;
  for (const std::string& name : ImportedLibraries(module)) {
    if (!DependencyFound(path.parent_path(), name)) library.missingDependencies.push_back(name);
  }
  return library;
}

bool HasEntry(const InspectedLibrary& library, const char* name) {
  return library.handle != nullptr && ::GetProcAddress(static_cast<HMODULE>(library.handle), name) != nullptr;
}

void ReleaseInspected(InspectedLibrary& library) {
  if (library.handle != nullptr) ::FreeLibrary(static_cast<HMODULE>(library.handle));
  library.handle = nullptr;
}

std::string FileVersion(const std::filesystem::path& path) {
  DWORD ignored = 0;
  DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
  if (size == 0) return std::string();
  std::string block(size, '\0');
  if (!::GetFileVersionInfoW(path.c_str(), 0, size, block.data())) return std::string();
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  if (!::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&info), &length) || info == nullptr ||
      length < sizeof *info) {
    return std::string();
  }
  return std::to_string(HIWORD(info->dwFileVersionMS)) + "." + std::to_string(LOWORD(info->dwFileVersionMS)) +
         "." + std::to_string(HIWORD(info->dwFileVersionLS)) + "." + std::to_string(LOWORD(info->dwFileVersionLS));
}

void* LoadForUse(const std::filesystem::path& path, uint32_t& error) {
  HMODULE module = ::LoadLibraryW(path.c_str());
  error = module == nullptr ? ::GetLastError() : 0;
  return module;
}

void* UseEntry(void* library, const char* name) {
  return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(library), name));
}

void ReleaseUsed(void* library) {
  if (library != nullptr) ::FreeLibrary(static_cast<HMODULE>(library));
}

bool BeginCapture(const std::filesystem::path& file) {
  std::fflush(stdout);
  int target = ::_wopen(file.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, 0644);
  if (target < 0) return false;
  savedStdout = ::_dup(_fileno(stdout));
  bool ok = savedStdout >= 0 && ::_dup2(target, _fileno(stdout)) == 0;
  ::_close(target);
  return ok;
}

void EndCapture() {
  std::fflush(stdout);
  if (savedStdout < 0) return;
  ::_dup2(savedStdout, _fileno(stdout));
  ::_close(savedStdout);
  savedStdout = -1;
}

bool CanCreateFileIn(const std::filesystem::path& folder) {
  std::filesystem::path probe = folder / (L".tovira-check-" + std::to_wstring(::GetCurrentProcessId()) + L".tmp");
  HANDLE file = ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(file);
  return true;
}

void SetProcessEnvironment(const char* name, const std::string& value) {
  SetEnvironmentVariableW(platform::WideFrom(CP_UTF8, name).c_str(), platform::WideFrom(CP_UTF8, value).c_str());
  _wputenv_s(platform::WideFrom(CP_UTF8, name).c_str(), platform::WideFrom(CP_UTF8, value).c_str());
}

}  // namespace tovira::check
