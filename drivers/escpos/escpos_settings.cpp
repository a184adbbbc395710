#include "drivers/escpos/escpos_settings.h"

#include <cctype>
#include <cstring>

#include "common/journal.h"
#include "common/library_marks.h"
#include "platform/platform.h"

namespace tovira::escpos {
namespace {

constexpr const char* kSection = "ESCPOS";

// The key's value, lower case; empty when missing.
std::string Value(const std::string& iniPath, const char* key) {
  char buffer[64] = {};
  platform::ProfileString(kSection, key, "", buffer, sizeof buffer, iniPath.c_str());
  std::string value = buffer;
  for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return value;
}

void ReportBadValue(const char* key, const std::string& value, const char* expected, const char* used) {
  journal::AppendJournal(std::string(TOVIRA_MARK_OPEN_ESCPOS) + key + " = " +
                         journal::FormatArgument(value.c_str()) + " is not " + expected + "; " + used +
                         " is used");
}

// A choice between two words: first gives true, second false; anything else the default.
bool ReadChoice(const std::string& iniPath, const char* key, const char* first, const char* second,
                const char* expected, bool defaultValue) {
  std::string value = Value(iniPath, key);
  if (value.empty()) return defaultValue;
  if (value == first) return true;
  if (value == second) return false;
  ReportBadValue(key, value, expected, defaultValue ? first : second);
  return defaultValue;
}

int32_t ReadMilliseconds(const std::string& iniPath, const char* key, int32_t low, int32_t high,
                         int32_t defaultValue) {
  std::string value = Value(iniPath, key);
  if (value.empty()) return defaultValue;
  int64_t number = 0;
  bool digits = value.size() <= 9;
  for (char c : value) digits = digits && c >= '0' && c <= '9';
  if (digits) {
    for (char c : value) number = number * 10 + (c - '0');
    if (number >= low && number <= high) return static_cast<int32_t>(number);
  }
  std::string expected = "a number of milliseconds from " + std::to_string(low) + " to " + std::to_string(high);
  ReportBadValue(key, value, expected.c_str(), std::to_string(defaultValue).c_str());
  return defaultValue;
}

}  // namespace

DriverSettings ReadDriverSettings(const std::string& iniPath) {
  DriverSettings s;
  s.encoder.chineseMode = ReadChoice(iniPath, "ChineseMode", "on", "off", "on or off", true);
  s.encoder.fullCut = ReadChoice(iniPath, "Cut", "full", "partial", "partial or full", false);
  s.qrImage = ReadChoice(iniPath, "QRCode", "image", "native", "native or image", false);
  s.connectTimeoutMs = ReadMilliseconds(iniPath, "ConnectTimeout", 100, 60000, 3000);
  s.writeTimeoutMs = ReadMilliseconds(iniPath, "WriteTimeout", 100, 600000, 5000);
  return s;
}

}  // namespace tovira::escpos
