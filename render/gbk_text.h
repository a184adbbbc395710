// GBK (code page 936) text as the printers read it: decoded to Unicode code points for drawing,
// and re-encoded as UTF-8 for the readable files the simulated printers write.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tovira::render {

inline constexpr char32_t kReplacementCharacter = U'\uFFFD';

// The characters of a GBK byte string, one code point per character. A byte below 0x80 is ASCII;
// a lead byte 0x81..0xFE with a trail byte 0x40..0xFE (not 0x7F) is one double-byte character,
// decoded by the system's converter. A lead byte without a valid trail byte (also at the end of the text)
// becomes U+FFFD alone and the next byte is read afresh; a well-formed pair that the code page does
// not assign becomes one U+FFFD; 0x80 and 0xFF become U+FFFD.
std::u32string GbkToUnicode(std::string_view gbk);

// The same characters in UTF-8.
std::string GbkToUtf8(std::string_view gbk);

// UTF-8 encoding of code points (surrogates and values above U+10FFFF become U+FFFD).
std::string Utf8FromUnicode(std::u32string_view text);

// The code point of one well-formed GBK double-byte character, or U+FFFD when the code page does
// not assign it. One implementation per platform: MultiByteToWideChar on Windows, iconv elsewhere.
char32_t DecodeGbkPair(unsigned char lead, unsigned char trail);

}  // namespace tovira::render
