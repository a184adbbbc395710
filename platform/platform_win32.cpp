// Windows side of the platform layer: kernel32 services, used as the library has always used them.
#include "platform/platform.h"

#include <windows.h>

#include <cstring>
#include <string>

namespace tovira::platform {

ModuleHandle OpenLibrary(const char* fileName) {
  return reinterpret_cast<ModuleHandle>(::LoadLibraryA(fileName));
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
  std::string path(32768, '\0');
  DWORD n = ::GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
  return FolderOfModulePath(std::string_view(path.data(), n < path.size() ? n : path.size()), path.size());
}

size_t ProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                     size_t size, const char* path) {
  return ::GetPrivateProfileStringA(section, key, defaultValue, buffer, static_cast<DWORD>(size), path);
}

int32_t ProfileInt(const char* section, const char* key, int32_t defaultValue, const char* path) {
  return static_cast<int32_t>(::GetPrivateProfileIntA(section, key, defaultValue, path));
}

bool FindFiles(const char* folder, const char* suffix,
               const std::function<void(const char* name, bool isDirectory)>& visit) {
  std::string pattern = std::string(folder) + kPathSeparator + "*" + suffix;
  WIN32_FIND_DATAA data;
  HANDLE search = ::FindFirstFileA(pattern.c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return false;
  do {
    visit(data.cFileName, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
  } while (::FindNextFileA(search, &data));
  ::FindClose(search);
  return true;
}

bool RemoveFile(const char* path) { return ::DeleteFileA(path) != 0; }

bool LocalTime(int64_t secondsSinceEpoch, std::tm& out) {
  __time64_t t = secondsSinceEpoch;
  return _localtime64_s(&out, &t) == 0;
}

int64_t CurrentTime() { return _time64(nullptr); }

}  // namespace tovira::platform
