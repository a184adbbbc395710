// The few services of the operating system that tovira-check needs beyond the platform layer, with
// one small implementation per system (system_win32.cpp, system_posix.cpp): arguments, text
// conversion, console output, inspecting a library without running its code, reading a file's
// version, loading tovira.dll for the print test and catching what it writes to standard output.
//
// Every text this interface takes or gives is UTF-8 unless it says GBK; paths are std::filesystem
// paths, and "native" paths are the narrow form the platform layer's functions take.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tovira::check {

// The program's arguments after its name, in UTF-8 (on Windows read from the wide command line).
std::vector<std::string> ProgramArguments(int argc, char** argv);

// GBK bytes as UTF-8; a byte sequence the code page does not assign becomes U+FFFD.
std::string GbkToUtf8(std::string_view gbk);
// UTF-8 as GBK bytes, the way a host hands its texts to the library; a character GBK cannot hold
// becomes "?". Bytes that are not UTF-8 are taken as GBK already and kept.
std::string Utf8ToGbk(std::string_view utf8);

// Writes UTF-8 text to standard output: as it is when utf8 is set (JSON) or on a system whose
// terminals read UTF-8; otherwise in the console's code page (GBK under code page 936).
void WriteOutput(std::string_view text, bool utf8);

// A path from UTF-8 and back; the narrow form that the platform layer's functions take, and back.
std::filesystem::path PathFromUtf8(std::string_view utf8);
std::string PathToUtf8(const std::filesystem::path& path);
std::string NativePath(const std::filesystem::path& path);
std::filesystem::path PathFromNative(const std::string& native);

// What loading a library without running it showed. loaded: the system accepted the file as a
// library for this process; otherwise error is the system's code (126 not found, 193 not a valid
// library of this kind, ...). missingDependencies: libraries it imports that the system cannot find.
struct InspectedLibrary {
  bool loaded = false;
  uint32_t error = 0;
  std::vector<std::string> missingDependencies;
  void* handle = nullptr;
};

// Windows: LoadLibraryExW with DONT_RESOLVE_DLL_REFERENCES, so no entry point runs and no
// dependency is loaded; the imported libraries are then looked for one by one. Elsewhere: the
// platform layer's loader.
InspectedLibrary InspectLibrary(const std::filesystem::path& path);
bool HasEntry(const InspectedLibrary& library, const char* name);
void ReleaseInspected(InspectedLibrary& library);

// The file version of a library from its version resource ("1.2.0.0"), empty when it has none.
std::string FileVersion(const std::filesystem::path& path);

// Loads a library for use (its code runs), resolves entries, releases it.
void* LoadForUse(const std::filesystem::path& path, uint32_t& error);
void* UseEntry(void* library, const char* name);
void ReleaseUsed(void* library);

// Sends this process's standard output (the C runtime's, shared with the libraries it loads) into
// file until EndCapture; false when it cannot.
bool BeginCapture(const std::filesystem::path& file);
void EndCapture();

// Sets an environment variable of this process (UTF-8 value), for the libraries it loads later.
void SetProcessEnvironment(const char* name, const std::string& value);

// Whether a file can be created in folder (a probe file is created and removed at once).
bool CanCreateFileIn(const std::filesystem::path& folder);

}  // namespace tovira::check
