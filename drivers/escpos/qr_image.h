// A QR code as a raster image, for printers without a QR encoder of their own: the symbol the
// simulated printer draws (render/'s modules, encoded by Zint at the same level and version, four
// modules of quiet zone on every side, each module moduleSize dots square), as GS v 0 takes it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tovira::escpos {

struct RasterBits {
  std::string bits;  // rows top to bottom, widthBytes a row, most significant bit leftmost, 1 black
  int32_t widthBytes = 0;
  int32_t rows = 0;
};

// The QR code of text's bytes at level (0/'L', 1/'M', 2/'Q', 3/'H', else M), version (1..40; 0 or
// one too small: the smallest that holds it), moduleSize (brought into 1..16). False when the text
// fits no QR code.
bool QrRasterImage(std::string_view text, int32_t moduleSize, int32_t level, int32_t version, RasterBits& out);

}  // namespace tovira::escpos
