// The configuration string: nineteen values separated by "|", taken by Initconfigini.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/printer_settings.h"

namespace tovira {

// Cuts text at any of the delimiter characters (single-byte ones), read as GBK characters: the
// second byte of a double-byte character is never a delimiter. Runs of delimiters count as one,
// delimiters at either end are ignored, so no piece is ever empty; pieces are not trimmed.
std::vector<std::string> SplitText(std::string_view text, std::string_view delimiters);

// Stores the pieces of config into settings by position. A twentieth or later piece resets every
// field to its default. Logs the text and writes the piece count (and the label printer name) to
// standard output.
void ParseConfigString(const char* config, PrinterSettings& settings);

// Every field at its default, as the reset rule assigns them.
PrinterSettings DefaultPrinterSettings();

}  // namespace tovira
