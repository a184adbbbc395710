// GBK double-byte characters decoded with iconv (glibc's "GBK" converter).
#include <iconv.h>

#include <mutex>

#include "render/gbk_text.h"

namespace tovira::render {

char32_t DecodeGbkPair(unsigned char lead, unsigned char trail) {
  // One converter for the library; iconv descriptors keep shift state, so calls take turns. It is
  // closed when the library is unloaded (Unloaddll releases the printer libraries mid-process).
  struct Converter {
    iconv_t descriptor = iconv_open("UTF-32LE", "GBK");
    ~Converter() {
      if (descriptor != reinterpret_cast<iconv_t>(-1)) iconv_close(descriptor);
    }
  };
  static std::mutex mutex;
  static Converter owned;
  iconv_t converter = owned.descriptor;
  if (converter == reinterpret_cast<iconv_t>(-1)) return kReplacementCharacter;

  std::lock_guard<std::mutex> lock(mutex);
  char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  unsigned char out[8] = {};
  char* inPointer = in;
  char* outPointer = reinterpret_cast<char*>(out);
  size_t inLeft = sizeof in;
  size_t outLeft = sizeof out;
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  size_t done = iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft);
  if (done == static_cast<size_t>(-1) || inLeft != 0 || sizeof out - outLeft != 4) {
    return kReplacementCharacter;
  }
  return static_cast<char32_t>(out[0]) | static_cast<char32_t>(out[1]) << 8 |
         static_cast<char32_t>(out[2]) << 16 | static_cast<char32_t>(out[3]) << 24;
}

}  // namespace tovira::render
