#include "drivers/escpos/qr_image.h"

#include <algorithm>

#include "render/receipt_symbols.h"

namespace tovira::escpos {
namespace {

constexpr int32_t kQuietModules = 4;

}  // namespace

bool QrRasterImage(std::string_view text, int32_t moduleSize, int32_t level, int32_t version, RasterBits& out) {
  render::QrErrorCorrection correction = render::QrErrorCorrection::M;
  switch (level) {
    case 0: case 'L': correction = render::QrErrorCorrection::L; break;
    case 2: case 'Q': correction = render::QrErrorCorrection::Q; break;
    case 3: case 'H': correction = render::QrErrorCorrection::H; break;
    default: break;
  }
  // The modules Zint encodes for the simulated printer too.
  render::ModuleGrid modules = render::QrModules(text, correction, version);
  if (modules.width == 0) return false;
  moduleSize = std::clamp(moduleSize, 1, 16);
  int32_t side = (modules.width + 2 * kQuietModules) * moduleSize;
  out.widthBytes = (side + 7) / 8;
  out.rows = (modules.height + 2 * kQuietModules) * moduleSize;
  out.bits.assign(static_cast<size_t>(out.widthBytes) * out.rows, '\0');
  int32_t margin = kQuietModules * moduleSize;
  for (int32_t y = 0; y < modules.height * moduleSize; ++y) {
    for (int32_t x = 0; x < modules.width * moduleSize; ++x) {
      if (!modules.Dark(x / moduleSize, y / moduleSize)) continue;
      int32_t dotX = margin + x;
      size_t at = static_cast<size_t>(margin + y) * out.widthBytes + dotX / 8;
      out.bits[at] = static_cast<char>(static_cast<uint8_t>(out.bits[at]) | (0x80 >> (dotX % 8)));
    }
  }
  return true;
}

}  // namespace tovira::escpos
