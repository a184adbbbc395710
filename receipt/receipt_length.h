// The byte length of a host text as a 32-bit count, for the log and the receipt library.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>

namespace tovira {

// strlen, held at the largest int32_t (a text that long cannot occur in a 32-bit process).
inline int32_t TextLength(const char* text) {
  size_t n = std::strlen(text);
  constexpr size_t kMax = static_cast<size_t>(std::numeric_limits<int32_t>::max());
  return static_cast<int32_t>(n < kMax ? n : kMax);
}

}  // namespace tovira
