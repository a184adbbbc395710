// GBK (code page 936) characters in byte strings: the host's texts, the system's narrow names and
// the files the library reads are all in this code page, on either build. A byte of 0x81 to 0xFE
// starts a double-byte character and the byte after it belongs to that character, whatever its
// value: a second byte can be 0x40 to 0xFE, so it can look like "|", "[", "]", "\" or a letter,
// and is never a delimiter. Every other byte is a character of its own. The searches below look
// for single-byte (ASCII) characters only where a character starts.
#pragma once

#include <cstddef>
#include <string_view>

namespace tovira::platform {

inline bool IsGbkLeadByte(char byte) {
  const unsigned char b = static_cast<unsigned char>(byte);
  return b >= 0x81 && b <= 0xFE;
}

// Bytes of the character that starts at text[pos]: 2 for a lead byte with a byte after it, 1
// otherwise (a lead byte that ends the text is a character of its own).
inline size_t GbkCharLength(std::string_view text, size_t pos) {
  return IsGbkLeadByte(text[pos]) && pos + 1 < text.size() ? 2 : 1;
}

// Where the first character at or after pos (a character boundary) that is one of the single-byte
// characters in set starts, or npos.
size_t FindGbkCharOf(std::string_view text, std::string_view set, size_t pos = 0);
// Where the first character at or after pos that is not one of set starts, or npos.
size_t FindGbkCharNotOf(std::string_view text, std::string_view set, size_t pos = 0);
// Where the last character that is one of set starts, or npos.
size_t FindLastGbkCharOf(std::string_view text, std::string_view set);

// Length of the longest prefix of text that is at most maxBytes long and ends at a character
// boundary: a double-byte character that would straddle the limit is left out whole.
size_t GbkPrefixLength(std::string_view text, size_t maxBytes);

}  // namespace tovira::platform
