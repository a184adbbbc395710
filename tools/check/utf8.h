// Small UTF-8 helpers shared by the report and the system files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tovira::check {

inline constexpr const char kReplacementUtf8[] = "\xEF\xBF\xBD";

// A u8"" literal as a std::string of its UTF-8 bytes (this code's narrow literals are GBK).
inline std::string Utf8Text(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// Whether text is well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool IsUtf8(std::string_view text);

// The characters of well-formed UTF-8 text, each as its bytes.
std::vector<std::string> Utf8Characters(std::string_view text);

}  // namespace tovira::check
