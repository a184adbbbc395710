// Helpers of the render tests: a fresh folder per test, the environment, files and PNG decoding.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tovira::render::test {

// An empty folder named after the running test, under render-output/ in the current directory.
std::string FreshFolder();

// Sets (or, with nullptr, removes) an environment variable of this process.
void SetEnvironment(const char* name, const char* value);

std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);

struct GrayImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> pixels;  // rows top to bottom; 255 blank, 0 ink
  uint8_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Decodes PNG bytes to one gray channel; width 0 when they are not a PNG.
GrayImage DecodePng(const std::string& bytes);

}  // namespace tovira::render::test
