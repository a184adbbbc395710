// A reader of Windows profile (INI) files with the results of GetPrivateProfileStringA and
// GetPrivateProfileIntA, for builds without those functions. Portable C++, so the tests run it on
// both builds and hold it to the Windows functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tovira::platform {

size_t ReadProfileString(const char* section, const char* key, const char* defaultValue,
                         char* buffer, size_t size, const char* path);
int32_t ReadProfileInt(const char* section, const char* key, int32_t defaultValue, const char* path);

// The value of key in section as it stands in the file at path (a path of the platform layer),
// before the profile functions deliver it: the white space around it trimmed, its quotes and any
// NUL bytes kept, whole whatever its length. Nothing when the file, the section or the key is
// missing. ReadProfileString copies its result from this value.
std::optional<std::string> ProfileValueAsWritten(const char* section, const char* key, const char* path);

}  // namespace tovira::platform
