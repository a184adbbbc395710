// Reading back the pictures the simulated label printers write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tovira::test {

struct GrayImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> pixels;  // rows top to bottom; 255 blank, 0 ink
  uint8_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Decodes PNG bytes to one gray channel; width 0 when they are not a PNG.
GrayImage DecodePng(const std::string& bytes);

}  // namespace tovira::test
