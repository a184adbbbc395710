// Reading decimal integers out of settings and file names.
#pragma once

#include <cstdint>
#include <string_view>

namespace tovira {

// Reads a decimal integer the strtoll way: leading white space, an optional sign, the digits up to
// the first other character; 0 without digits; saturated at the signed 64-bit limits.
int64_t ReadLeadingInt64(std::string_view text);

// The same reading saturated at the signed 32-bit limits, as strtol gives it where long has 32 bits.
int32_t ReadLeadingInt32(std::string_view text);

}  // namespace tovira
