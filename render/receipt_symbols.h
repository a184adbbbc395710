// The codes a receipt printer prints, encoded by Zint: the bars of a CODE128 barcode and the modules
// of a QR code, one picture element per module. The printer then draws each module as wide (and,
// for QR, as high) as its parameters say.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tovira::render {

// A grid of modules: 1 dark, 0 light; rows top to bottom, width bytes each. Empty (width 0) when
// the data could not be encoded.
struct ModuleGrid {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> dark;
  bool Dark(int32_t x, int32_t y) const { return dark[static_cast<size_t>(y) * width + x] != 0; }
};

// The characters of a barcode's data in the receipt printer's CODE128 form, where "{" starts a
// control pair: "{A", "{B" and "{C" select a code set, "{S" shifts one character, "{1" to "{4" are
// the function characters (not data), "{{" is one "{". In code set C each data byte is a pair of
// digits, 0 to 99. What is left are the characters a scanner reads and the printer writes under
// the bars; a "{" before any other byte, or at the end, is dropped.
std::string Code128Characters(std::string_view data);

// The bars of a CODE128 barcode of these characters (any bytes), one row of modules; Zint chooses
// the code sets. Empty when Zint cannot encode them (empty data, too long).
ModuleGrid Code128Modules(std::string_view characters);

// QR error-correction levels, lowest first.
enum class QrErrorCorrection { L = 1, M = 2, Q = 3, H = 4 };

// A QR code of text (its bytes as they are) at the level and version given (1..40; 0 or a version
// too small for the text: the smallest that holds it). Empty when the text does not fit any QR code.
ModuleGrid QrModules(std::string_view text, QrErrorCorrection level, int32_t version);

}  // namespace tovira::render
