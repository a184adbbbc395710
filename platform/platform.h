// The thin platform layer: the few operating-system services the library uses, with the same small
// functions on Windows and on POSIX. Nothing above this layer includes <windows.h> or <dlfcn.h>.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

namespace tovira::platform {

// Separator between a folder and a name in the paths this platform gives out.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

using ModuleHandle = void*;

// Loads a run-time library. A bare file name ("POSDLL.dll") is searched the Windows way: the host
// executable's folder first, then the system's search path; a path with a separator names the file.
// Returns nullptr when it does not load; LastLoadError() then tells why.
ModuleHandle OpenLibrary(const char* fileName);

// The address of the entry exported under exactly this name, or nullptr.
void* ResolveEntry(ModuleHandle module, const char* name);

// Releases one reference of a library loaded by OpenLibrary.
void CloseLibrary(ModuleHandle module);

// The system's error code of the last failed OpenLibrary on this thread, read at once after it.
// POSIX has no such code; there it is 126 (module not found) or 193 (not a loadable module), the
// values Windows gives, so both builds log the same.
uint32_t LastLoadError();

// The folder of the host process's executable (never that of a library), without the trailing
// separator. Empty when the executable's path cannot be read, was cut by the system (a cut path
// names another folder), or holds no separator: every caller then does nothing with the folder.
std::string ExecutableFolder();

// The folder part of a module path as the system wrote it into a buffer of capacity characters,
// written of them: empty when nothing was written, when the path fills the buffer (so it may have
// been cut) or when it holds no separator.
std::string FolderOfModulePath(std::string_view path, size_t capacity);

// Profile (INI) file reads, with the results of GetPrivateProfileStringA and GetPrivateProfileIntA:
// the value of key in section of the file at path, or the default when the file, the section or
// the key is missing. ProfileString copies at most size - 1 bytes and a NUL and returns the number
// of bytes copied.
size_t ProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                     size_t size, const char* path);
int32_t ProfileInt(const char* section, const char* key, int32_t defaultValue, const char* path);

// Calls visit for every entry of folder whose name matches "*" + suffix, with the file system's
// matching (on Windows without regard to case; the POSIX build matches the same way). Returns
// false when the search cannot start or nothing matches.
bool FindFiles(const char* folder, const char* suffix,
               const std::function<void(const char* name, bool isDirectory)>& visit);

// Deletes the file at path; the result says whether it went.
bool RemoveFile(const char* path);

// Converts seconds since 1970-01-01 UTC to the local calendar. False when the instant is out of the
// calendar's range.
bool LocalTime(int64_t secondsSinceEpoch, std::tm& out);

// The current time in seconds since 1970-01-01 UTC.
int64_t CurrentTime();

}  // namespace tovira::platform
