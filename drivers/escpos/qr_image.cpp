#include "drivers/escpos/qr_image.h"

#include <zint.h>

#include <algorithm>
#include <memory>

namespace tovira::escpos {
namespace {

constexpr int32_t kQuietModules = 4;

struct SymbolDeleter {
  void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

bool Dark(const zint_symbol& symbol, int32_t row, int32_t column) {
  return ((symbol.encoded_data[row][column >> 3] >> (column & 7)) & 1) != 0;
}

}  // namespace

bool QrRasterImage(std::string_view text, int32_t moduleSize, int32_t level, int32_t version, RasterBits& out) {
  if (text.empty() || text.size() > 7089) return false;
  int correction = 2;  // Zint's 1 L, 2 M, 3 Q, 4 H
  switch (level) {
    case 0: case 'L': correction = 1; break;
    case 2: case 'Q': correction = 3; break;
    case 3: case 'H': correction = 4; break;
    default: break;
  }
  std::unique_ptr<zint_symbol, SymbolDeleter> symbol;
  for (int32_t attempt : {version, 0}) {
    symbol.reset(ZBarcode_Create());
    if (symbol == nullptr) return false;
    symbol->symbology = BARCODE_QRCODE;
    symbol->option_1 = correction;
    symbol->option_2 = attempt >= 1 && attempt <= 40 ? attempt : 0;
    int result = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(text.data()),
                                 static_cast<int>(text.size()));
    if (result < ZINT_ERROR) break;
    if (symbol->option_2 == 0 || attempt == 0) return false;
  }
  moduleSize = std::clamp(moduleSize, 1, 16);
  int32_t modules = symbol->width;
  int32_t side = (modules + 2 * kQuietModules) * moduleSize;
  out.widthBytes = (side + 7) / 8;
  out.rows = (symbol->rows + 2 * kQuietModules) * moduleSize;
  out.bits.assign(static_cast<size_t>(out.widthBytes) * out.rows, '\0');
  int32_t margin = kQuietModules * moduleSize;
  for (int32_t y = 0; y < symbol->rows * moduleSize; ++y) {
    for (int32_t x = 0; x < modules * moduleSize; ++x) {
      if (!Dark(*symbol, y / moduleSize, x / moduleSize)) continue;
      int32_t dotX = margin + x;
      size_t at = static_cast<size_t>(margin + y) * out.widthBytes + dotX / 8;
      out.bits[at] = static_cast<char>(static_cast<uint8_t>(out.bits[at]) | (0x80 >> (dotX % 8)));
    }
  }
  return true;
}

}  // namespace tovira::escpos
