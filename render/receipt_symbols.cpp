#include "render/receipt_symbols.h"

#include <zint.h>

#include <memory>

namespace tovira::render {
namespace {

struct SymbolDeleter {
  void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};
using Symbol = std::unique_ptr<zint_symbol, SymbolDeleter>;

// Zint below ZINT_ERROR (warnings included) has encoded the data.
bool Encoded(int result) { return result < ZINT_ERROR; }

// The symbol drawn at one picture element per module (Zint's raster scale 0.5), without text,
// border or quiet zone, read back as a grid; rows is the number of picture rows to keep.
ModuleGrid Rasterize(zint_symbol& symbol) {
  symbol.scale = 0.5f;
  if (!Encoded(ZBarcode_Buffer(&symbol, 0)) || symbol.bitmap == nullptr) return {};
  ModuleGrid grid;
  grid.width = symbol.bitmap_width;
  grid.height = symbol.bitmap_height;
  grid.dark.resize(static_cast<size_t>(grid.width) * static_cast<size_t>(grid.height));
  for (size_t i = 0; i < grid.dark.size(); ++i) {
    // RGB triples; the foreground is black, the background white.
    grid.dark[i] = symbol.bitmap[3 * i] < 128 ? 1 : 0;
  }
  return grid;
}

Symbol NewSymbol(int symbology) {
  Symbol symbol(ZBarcode_Create());
  if (symbol == nullptr) return symbol;
  symbol->symbology = symbology;
  symbol->input_mode = DATA_MODE;
  symbol->show_hrt = 0;
  symbol->whitespace_width = 0;
  symbol->whitespace_height = 0;
  symbol->border_width = 0;
  return symbol;
}

}  // namespace

std::string Code128Characters(std::string_view data) {
  std::string characters;
  bool codeSetC = false;
  for (size_t i = 0; i < data.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(data[i]);
    if (c == '{') {
      if (i + 1 >= data.size()) break;
      char control = data[++i];
      if (control == '{') {
        characters += '{';
      } else if (control == 'A' || control == 'B') {
        codeSetC = false;
      } else if (control == 'C') {
        codeSetC = true;
      }
      // "{S" (shift) and "{1".."{4" (function characters) carry no data character.
      continue;
    }
    if (codeSetC) {
      if (c <= 99) {
        characters += static_cast<char>('0' + c / 10);
        characters += static_cast<char>('0' + c % 10);
      }
    } else {
      characters += static_cast<char>(c);
    }
  }
  return characters;
}

ModuleGrid Code128Modules(std::string_view characters) {
  Symbol symbol = NewSymbol(BARCODE_CODE128);
  if (symbol == nullptr || characters.empty() || characters.size() > 256) return {};
  symbol->height = 1;  // one row of modules: the printer gives the bars their height
  int result = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(characters.data()),
                               static_cast<int>(characters.size()));
  if (!Encoded(result)) return {};
  ModuleGrid grid = Rasterize(*symbol);
  if (grid.height > 1) {
    grid.dark.resize(static_cast<size_t>(grid.width));
    grid.height = 1;
  }
  return grid;
}

ModuleGrid QrModules(std::string_view text, QrErrorCorrection level, int32_t version) {
  if (text.empty() || text.size() > 7089) return {};
  for (int32_t attempt : {version, 0}) {
    Symbol symbol = NewSymbol(BARCODE_QRCODE);
    if (symbol == nullptr) return {};
    symbol->option_1 = static_cast<int>(level);
    symbol->option_2 = attempt >= 1 && attempt <= 40 ? attempt : 0;
    int result = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(text.data()),
                                 static_cast<int>(text.size()));
    if (Encoded(result)) return Rasterize(*symbol);
    if (symbol->option_2 == 0) break;  // too long for any version
  }
  return {};
}

}  // namespace tovira::render
