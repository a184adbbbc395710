// The profile (INI) file reader: bounded, terminated results, a key written into a section read
// back, and the integer reading held to strtoull.
//   input: a mode byte (odd: the file starts with "[section]", "key=value"), the section, the key,
//   the default and the value as texts, a buffer size byte, then the rest of the file.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/support/fuzz_support.h"
#include "platform/gbk.h"
#include "platform/profile_reader.h"

#ifdef _WIN32
#include <process.h>
#define TOVIRA_PROCESS_ID _getpid()
#else
#include <unistd.h>
#define TOVIRA_PROCESS_ID getpid()
#endif

using namespace tovira;
using namespace tovira::fuzz;

namespace {

bool IsProfileSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r') || c == '\x1A';
}

// White space is trimmed at both ends; the second byte of a double-byte character is never white
// space.
std::string Trim(std::string_view text) {
  while (!text.empty() && IsProfileSpace(text.front())) text.remove_prefix(1);
  size_t end = 0;
  for (size_t pos = 0; pos < text.size(); pos += platform::GbkCharLength(text, pos)) {
    if (platform::IsGbkLeadByte(text[pos]) || !IsProfileSpace(text[pos])) end = pos + platform::GbkCharLength(text, pos);
  }
  return std::string(text.substr(0, end));
}

// Where the last character of text starts (text not empty).
size_t LastCharacter(std::string_view text) {
  size_t last = 0;
  for (size_t pos = 0; pos < text.size(); pos += platform::GbkCharLength(text, pos)) last = pos;
  return last;
}

// Whether text ends with a whole character: not with a lead byte that would take the next byte of
// the file.
bool EndsWhole(std::string_view text) {
  return text.empty() || !platform::IsGbkLeadByte(text[LastCharacter(text)]) ||
         LastCharacter(text) + 1 < text.size();
}

std::string WithoutBytes(std::string text, std::string_view bytes) {
  std::erase_if(text, [&](char c) { return bytes.find(c) != std::string_view::npos; });
  return text;
}

// A file of the process's own in the temporary folder, written anew for every input.
const std::string& ProfilePath() {
  static const std::string path = [] {
    const char* folder = std::getenv("TMPDIR");
#ifdef _WIN32
    if (folder == nullptr) folder = std::getenv("TEMP");
#endif
    return std::string(folder != nullptr ? folder : "/tmp") + "/tovira-fuzz-profile-" +
           std::to_string(TOVIRA_PROCESS_ID) + ".ini";
  }();
  return path;
}

void WriteProfile(const std::string& content) {
  std::FILE* file = std::fopen(ProfilePath().c_str(), "wb");
  FUZZ_CHECK(file != nullptr);
  FUZZ_CHECK(std::fwrite(content.data(), 1, content.size(), file) == content.size());
  FUZZ_CHECK(std::fclose(file) == 0);
}

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

// The integer of an entry text: leading bytes up to the blank skipped, a sign, a prefix "0x", "0o"
// or "0b", then the digits of that base, their value on 32 bits (modulo 2^32), negated for "-".
// Computed with strtoull; nothing when the digits overflow 64 bits.
bool ExpectedProfileInt(std::string_view text, int32_t& value) {
  size_t i = 0;
  while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i + 1 < text.size() && text[i] == '0' && std::strchr("xob", text[i + 1]) != nullptr) {
    base = text[i + 1] == 'x' ? 16 : text[i + 1] == 'o' ? 8 : 2;
    i += 2;
  }
  size_t end = i;
  while (end < text.size() && DigitValue(text[end]) < base) ++end;
  const std::string digits(text.substr(i, end - i));
  errno = 0;
  const unsigned long long magnitude = digits.empty() ? 0 : std::strtoull(digits.c_str(), nullptr, base);
  if (errno == ERANGE) return false;
  const uint32_t low = static_cast<uint32_t>(magnitude);
  value = static_cast<int32_t>(negative ? 0u - low : low);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  const bool writeEntry = (input.Byte() & 1) != 0;
  const std::string section = input.CText();
  const std::string key = input.CText();
  const std::string defaultValue = input.CText();
  const std::string value = input.CText();
  const size_t bufferSize = input.Byte();
  std::string content = input.Rest();

  // The entry written first, in lines of its own: names without line ends or "=", a value without
  // line ends.
  const std::string entrySection = WithoutBytes(section, "\r\n");
  const std::string entryKey = WithoutBytes(key, "\r\n=");
  const std::string entryValue = WithoutBytes(value, "\r\n");
  const bool entryReadable = writeEntry && !Trim(entrySection).empty() && Trim(entryKey).substr(0, 1) != "[" &&
                             EndsWhole(entrySection) && EndsWhole(entryKey) && EndsWhole(entryValue);
  if (writeEntry) content = "[" + entrySection + "]\n" + entryKey + "=" + entryValue + "\n" + content;
  WriteProfile(content);

  // An exact-size buffer, so a byte written past it is a sanitizer report.
  const size_t allocated = bufferSize == 0 ? 1 : bufferSize;
  std::unique_ptr<char[]> buffer(new char[allocated]);
  std::memset(buffer.get(), '#', allocated);
  const size_t n = platform::ReadProfileString(entrySection.c_str(), entryKey.c_str(), defaultValue.c_str(),
                                               buffer.get(), bufferSize, ProfilePath().c_str());
  if (bufferSize == 0) {
    FUZZ_CHECK(n == 0 && buffer[0] == '#');
  } else {
    FUZZ_CHECK(n < bufferSize);
    FUZZ_CHECK(buffer[n] == '\0');
    FUZZ_CHECK(std::strlen(buffer.get()) == n);
    // What is read comes from the file or the default, never from anywhere else.
    const std::string_view result(buffer.get(), n);
    FUZZ_CHECK(content.find(result) != std::string::npos || defaultValue.find(result) != std::string::npos);
  }

  if (entryReadable) {
    std::string expected = Trim(entryValue);
    if (expected.size() >= 2 && (expected.front() == '"' || expected.front() == '\'') &&
        LastCharacter(expected) == expected.size() - 1 && expected.back() == expected.front()) {
      expected = expected.substr(1, expected.size() - 2);
    }
    char large[512];
    const size_t read = platform::ReadProfileString(entrySection.c_str(), entryKey.c_str(), defaultValue.c_str(),
                                                    large, sizeof large, ProfilePath().c_str());
    FUZZ_CHECK(std::string_view(large, read) == expected);
  }

  // The integer: the entry's text as read into 30 bytes, or the default when that is empty.
  const int32_t defaultNumber = static_cast<int32_t>(bufferSize) - 100;
  char text[30];
  const size_t textLength = platform::ReadProfileString(entrySection.c_str(), entryKey.c_str(), "", text,
                                                        sizeof text, ProfilePath().c_str());
  const int32_t number =
      platform::ReadProfileInt(entrySection.c_str(), entryKey.c_str(), defaultNumber, ProfilePath().c_str());
  int32_t expectedNumber = 0;
  if (textLength == 0) {
    FUZZ_CHECK(number == defaultNumber);
  } else if (ExpectedProfileInt(std::string_view(text, textLength), expectedNumber)) {
    FUZZ_CHECK(number == expectedNumber);
  }
  return 0;
}
