// A reader of Windows profile (INI) files with the results of GetPrivateProfileStringA and
// GetPrivateProfileIntA, for builds without those functions. Portable C++, so the tests run it on
// both builds and hold it to the Windows functions.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tovira::platform {

size_t ReadProfileString(const char* section, const char* key, const char* defaultValue,
                         char* buffer, size_t size, const char* path);
int32_t ReadProfileInt(const char* section, const char* key, int32_t defaultValue, const char* path);

}  // namespace tovira::platform
