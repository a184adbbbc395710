// The configuration string: nineteen values separated by "|", taken by Initconfigini.
#pragma once

#include <cstddef>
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

// The nineteen settings in the order of their positions in the string: the name of each, and the
// member it fills, a text or an integer (the other one is null).
inline constexpr size_t kSettingCount = 19;
struct SettingField {
  const char* name;
  std::string PrinterSettings::*text;
  int32_t PrinterSettings::*integer;
};
extern const SettingField kSettingFields[kSettingCount];

// What the pieces of one configuration string did: how many there were, and whether a twentieth or
// later piece reset every field to its default.
struct ConfigOutcome {
  size_t pieceCount = 0;
  bool reset = false;
};

// Stores the pieces into settings by position, texts unchanged and integers read with
// ReadLeadingInt32; every piece from the twentieth on resets all fields to their defaults. Fields
// beyond the last piece keep their values. Writes nothing and logs nothing.
ConfigOutcome ApplyConfigPieces(const std::vector<std::string>& pieces, PrinterSettings& settings);

// Initconfigini's parsing: logs the text, splits it at "|", writes the piece count (and the label
// printer name, the ninth piece) to standard output and applies the pieces.
void ParseConfigString(const char* config, PrinterSettings& settings);

// Every field at its default, as the reset rule assigns them.
PrinterSettings DefaultPrinterSettings();

}  // namespace tovira
