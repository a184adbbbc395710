#include "platform/profile_reader.h"

#include <cstring>

namespace tovira::platform {

// Placeholder until the reader lands: every read gives the default.
size_t ReadProfileString(const char*, const char*, const char* defaultValue, char* buffer,
                         size_t size, const char*) {
  if (buffer == nullptr || size == 0) return 0;
  const char* value = defaultValue ? defaultValue : "";
  size_t n = std::strlen(value);
  if (n > size - 1) n = size - 1;
  std::memcpy(buffer, value, n);
  buffer[n] = '\0';
  return n;
}

int32_t ReadProfileInt(const char*, const char*, int32_t defaultValue, const char*) {
  return defaultValue;
}

}  // namespace tovira::platform
