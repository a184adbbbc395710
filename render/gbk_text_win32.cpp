// GBK double-byte characters decoded by Windows with code page 936.
#include <windows.h>

#include "render/gbk_text.h"

namespace tovira::render {

char32_t DecodeGbkPair(unsigned char lead, unsigned char trail) {
  const char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  wchar_t out[2] = {};
  int n = MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, in, 2, out, 2);
  // Every character of code page 936 lies in the Basic Multilingual Plane: one UTF-16 unit.
  if (n != 1) return kReplacementCharacter;
  return static_cast<char32_t>(out[0]);
}

}  // namespace tovira::render
