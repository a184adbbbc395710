#include "platform/profile_reader.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/gbk.h"
#include "platform/platform.h"

namespace tovira::platform {
namespace {

// The profile functions count the DOS end-of-file mark (^Z) as white space too.
bool IsProfileSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == '\x1A';
}

// The system reads the file as characters of the code page (GBK), so the second byte of a
// double-byte character is never white space, a line end, "=", "[" or "]", and is never folded to
// lower case.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsProfileSpace(text.front())) text.remove_prefix(1);
  size_t end = 0;  // behind the last character that is not white space
  for (size_t pos = 0; pos < text.size(); pos += GbkCharLength(text, pos)) {
    if (IsGbkLeadByte(text[pos]) || !IsProfileSpace(text[pos])) end = pos + GbkCharLength(text, pos);
  }
  return text.substr(0, end);
}

// Whether the last character of text is the single-byte character c.
bool EndsWithChar(std::string_view text, char c) {
  return !text.empty() && FindLastGbkCharOf(text, std::string_view(&c, 1)) == text.size() - 1;
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Section and key names compare without regard to ASCII case; double-byte characters compare as
// they are.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (IsGbkLeadByte(a[i]) && i + 1 < a.size()) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      ++i;
    } else if (AsciiLower(a[i]) != AsciiLower(b[i])) {
      return false;
    }
  }
  return true;
}

bool ReadWholeFile(const char* path, std::string& text) {
  std::FILE* file = OpenFile(path, "rb");
  if (file == nullptr) return false;
  char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, n);
  bool ok = std::ferror(file) == 0;
  std::fclose(file);
  return ok;
}

// The value of key in the first section named section, or nothing when the file, that section or
// the key is missing, or when the key's line has no "=". Lines end at every CR or LF; lines before
// the first header belong to a section with an empty name. Only the first section of a name is
// searched and the first line of a key counts. A header is "[" up to the last "]" of its line; a
// line that opens with "[" and has no "]" after it is an ordinary line. Comment lines need no rule
// of their own: ";COM=1" is the key ";COM", which no lookup of "COM" matches.
std::optional<std::string> FindValue(std::string_view sectionName, std::string_view keyName,
                                     const char* path) {
  std::string file;
  if (path == nullptr || !ReadWholeFile(path, file)) return std::nullopt;
  std::string_view text = file;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // UTF-8 byte order mark

  bool inSection = SameName(sectionName, "");
  bool sectionSeen = inSection;
  while (!text.empty()) {
    size_t end = FindGbkCharOf(text, "\r\n");
    std::string_view line = Trim(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty()) continue;

    if (line.front() == '[') {
      size_t close = FindLastGbkCharOf(line, "]");
      if (close != std::string_view::npos && close > 0) {
        if (inSection) return std::nullopt;  // the first section of that name has ended
        inSection = !sectionSeen && SameName(Trim(line.substr(1, close - 1)), sectionName);
        sectionSeen = sectionSeen || inSection;
        continue;
      }
    }
    if (!inSection) continue;

    size_t equals = FindGbkCharOf(line, "=");
    if (!SameName(Trim(line.substr(0, equals)), keyName)) continue;
    if (equals == std::string_view::npos) return std::nullopt;
    return std::string(Trim(line.substr(equals + 1)));
  }
  return std::nullopt;
}

// Copies value into buffer the way the profile functions deliver an entry: a value that begins
// and ends with the same quote (' or ") loses both, at most size - 1 bytes and a NUL are written,
// and the copy stops at a NUL byte inside the value. When the buffer is too small for a quoted
// value the closing quote is what gets cut; the last kept byte then goes too, as with the Windows
// functions. Returns the number of bytes before the terminator.
size_t CopyEntry(std::string_view value, char* buffer, size_t size) {
  value = value.substr(0, value.find('\0'));
  bool quoted = false;
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      EndsWithChar(value, value.front())) {
    quoted = true;
    value.remove_prefix(1);
  }
  size_t n = value.size() < size - 1 ? value.size() : size - 1;
  std::memcpy(buffer, value.data(), n);
  buffer[n] = '\0';
  if (quoted && size >= value.size() && n > 0) buffer[--n] = '\0';
  return n;
}

// The default as the profile functions take it: blanks at its end are dropped, but never its first
// character.
std::string_view DefaultText(const char* defaultValue) {
  std::string_view text = defaultValue != nullptr ? defaultValue : "";
  while (text.size() > 1 && EndsWithChar(text, ' ')) text.remove_suffix(1);
  return text;
}

// Reads an integer as the system's own conversion does with base 0: leading bytes up to the blank
// skipped, an optional sign, a prefix "0x", "0o" or "0b" for bases 16, 8 and 2, then the digits up
// to the first other character; 32-bit unsigned arithmetic that wraps, negated for "-".
int32_t ReadProfileNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  uint32_t base = 10;
  if (i + 1 < text.size() && text[i] == '0') {
    switch (text[i + 1]) {
      case 'x': base = 16; i += 2; break;
      case 'o': base = 8; i += 2; break;
      case 'b': base = 2; i += 2; break;
      default: break;
    }
  }
  uint32_t total = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'z') {
      digit = static_cast<uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'Z') {
      digit = static_cast<uint32_t>(c - 'A' + 10);
    } else {
      break;
    }
    if (digit >= base) break;
    total = total * base + digit;
  }
  if (negative) total = 0u - total;
  return static_cast<int32_t>(total);
}

}  // namespace

size_t ReadProfileString(const char* section, const char* key, const char* defaultValue,
                         char* buffer, size_t size, const char* path) {
  if (buffer == nullptr || size == 0) return 0;
  // Listing the sections or keys (a null section or key) is not offered: the result is empty.
  if (section == nullptr || key == nullptr) {
    buffer[0] = '\0';
    return 0;
  }
  std::optional<std::string> value = ProfileValueAsWritten(section, key, path);
  return CopyEntry(value ? std::string_view(*value) : DefaultText(defaultValue), buffer, size);
}

std::optional<std::string> ProfileValueAsWritten(const char* section, const char* key, const char* path) {
  if (section == nullptr || key == nullptr) return std::nullopt;
  return FindValue(Trim(section), Trim(key), path);
}

int32_t ReadProfileInt(const char* section, const char* key, int32_t defaultValue, const char* path) {
  // The value is read as text into a 30-character buffer first; an empty one gives the default.
  char text[30];
  if (ReadProfileString(section, key, "", text, sizeof text, path) == 0) return defaultValue;
  return ReadProfileNumber(text);
}

}  // namespace tovira::platform
