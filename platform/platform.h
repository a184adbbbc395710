// The thin platform layer: the few operating-system services the library uses, with the same small
// functions on Windows and on POSIX. Nothing above this layer includes <windows.h> or <dlfcn.h>.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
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

// Paths given to and by this layer are std::string: UTF-8 on Windows (converted to UTF-16 where
// they meet the system, so a folder of any name works whatever the system's code page), the file
// system's bytes on POSIX.

using ModuleHandle = void*;

// Loads a run-time library (fileName is a path as above). A bare file name ("POSDLL.dll") is searched the Windows way: the host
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

// A path as text for standard output: on Windows converted to code page 936 (GBK), as the system's
// narrow functions gave it on a Chinese Windows, a character GBK lacks shown as '?'; on POSIX the
// path's bytes.
std::string PathForDisplay(const std::string& path);

// Profile (INI) file reads, with the results that GetPrivateProfileStringA and
// GetPrivateProfileIntA give on a Chinese (code page 936) Windows: the value of key in section of
// the file at path, or the default when the file, the section or the key is missing. section, key
// and the default are GBK text. ProfileString copies at most size - 1 bytes and a NUL and returns
// the number of bytes copied. The value comes as GBK bytes on every system: the bytes of a file
// without a byte order mark as they stand, the text of a Unicode file converted to GBK.
size_t ProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                     size_t size, const char* path);
int32_t ProfileInt(const char* section, const char* key, int32_t defaultValue, const char* path);

// Calls visit for every entry of folder whose name matches "*" + suffix, with the file system's
// matching (on Windows without regard to case, and against the short 8.3 names too, so a name
// may end otherwise; the POSIX build matches the long name without regard to case). isRegularFile
// says whether the entry is a plain file: neither a folder, nor a symbolic link, nor another
// reparse point. Returns false when the search cannot start or nothing matches.
bool FindFiles(const std::string& folder, const char* suffix,
               const std::function<void(const char* name, bool isRegularFile)>& visit);

// Deletes the entry name of folder only when it is a plain file lying directly in folder: never
// a folder, a symbolic link or another reparse point (deleting such a name can delete what it
// leads to), never a name that leads anywhere else. The result says whether it went.
bool RemoveRegularFileIn(const std::string& folder, const char* name);

// Opens the file at path with the C library's mode ("rb", "wb", "ab").
std::FILE* OpenFile(const std::string& path, const char* mode);

// Puts the file at from in the place of the file at to, replacing it in one step. When that
// cannot be done, to stays as it was, from is deleted, and the result is false.
bool ReplaceFileWith(const std::string& to, const std::string& from);

#ifdef _WIN32
// A path of this layer as the UTF-16 text the system's wide functions take.
std::wstring WidePath(std::string_view path);

// Text of a Windows code page (936 for GBK, CP_UTF8, ...) as UTF-16, and back; empty when the
// system cannot convert it. Going to a code page, a character it lacks becomes its default
// character ("?").
inline constexpr unsigned kGbkCodePage = 936;
std::wstring WideFrom(unsigned codePage, std::string_view text);
std::string NarrowTo(unsigned codePage, std::wstring_view text);
#endif

// Converts seconds since 1970-01-01 UTC to the local calendar. False when the instant is out of the
// calendar's range.
bool LocalTime(int64_t secondsSinceEpoch, std::tm& out);

// The current time in seconds since 1970-01-01 UTC.
int64_t CurrentTime();

// Milliseconds on a clock that only moves forward (from some start of its own, not a date), for
// measuring how long ago something happened.
int64_t MonotonicMilliseconds();

}  // namespace tovira::platform
