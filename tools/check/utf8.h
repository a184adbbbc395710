// Small UTF-8 helpers shared by the report and the system files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tovira::check {

inline constexpr const char kReplacementUtf8[] = "\xEF\xBF\xBD";

// Whether text is well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool IsUtf8(std::string_view text);

// The characters of well-formed UTF-8 text, each as its bytes.
std::vector<std::string> Utf8Characters(std::string_view text);

}  // namespace tovira::check
