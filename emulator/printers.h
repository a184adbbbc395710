// The emulator's paper: what the decoders read, drawn through render/ as the simulated printers
// draw the calls of the makers' libraries, so that one picture can be laid on the other.
#pragma once

#include <cstdint>
#include <string>

#include "emulator/escpos_decoder.h"
#include "emulator/tspl_decoder.h"
#include "render/label_pages.h"
#include "render/numbered_file.h"
#include "render/receipt_paper.h"

namespace tovira::emulator {

// Receipts as render::ReceiptPaper draws them: receipt-<n>.png and .txt in the folder.
class EmulatedReceiptPrinter : public ReceiptSink {
 public:
  // The picture being filled is written at the cut, when it is full and when Flush says (the
  // emulator does after a second without data and at a connection's end), not while lines come:
  // encoding it again and again would keep the emulator from reading.
  EmulatedReceiptPrinter(std::string folder, int32_t widthDots) : paper_(std::move(folder), widthDots) {
    paper_.SetPictureInterval(INT64_MAX);
  }

  void Text(const std::string& gbk, int32_t originX, int32_t widthTimes, int32_t heightTimes,
            int32_t fontType, int32_t fontStyle) override;
  std::string Barcode(const std::string& data, int32_t originX, int32_t type, int32_t moduleWidth,
                      int32_t height, int32_t hriFont, int32_t hriPosition) override;
  std::string QrCode(const std::string& text, int32_t moduleSize, int32_t level, int32_t version) override;
  void Image(int32_t originX, int32_t widthDots, int32_t heightDots,
             const std::vector<uint8_t>& bits) override;
  void FeedLine() override;
  void Cut(int32_t feedDots) override;
  // The drawer is not drawn: standard output says the pulse came.
  void Pulse(int32_t pin, int32_t onMs, int32_t offMs) override;
  // Writes the picture being filled (the paper writes it at most once a second while lines come).
  void Flush() { paper_.Flush(); }

 private:
  render::ReceiptPaper paper_;
};

// The dots of a built-in TSPL font's character cell: single-byte characters are width x height,
// double-byte (GBK) ones twice as wide. Fonts "1".."8" and "TSS24.BF2".
struct TsplFont {
  int32_t width = 0;
  int32_t height = 0;
};
// False when name is not a built-in font.
bool TsplFontNamed(const std::string& name, TsplFont& font);

// A block of ink turned by rotation degrees clockwise about its top-left corner (x, y), as TSPL
// turns a text, a barcode or a QR code about its reference point: 90 puts it left of x going
// down, 180 left of x and above y, 270 right of x and above y.
render::PageInk Rotated(render::PageInk ink, int32_t rotation);

// Labels drawn through render::LabelPage at the size SIZE gave: label-<n>.png in the folder.
class EmulatedLabelPrinter : public LabelSink {
 public:
  EmulatedLabelPrinter(std::string folder, render::LabelSizeMm initialSize);

  void Size(int32_t widthDots, int32_t heightDots) override;
  void Clear() override { page_.Clear(); }
  // The pictures show a label as it is read when it leaves the printer towards its reader with
  // DIRECTION 1, the direction tovira.dll sets; DIRECTION 0, the printer's default, prints the
  // image turned by 180 degrees on the paper.
  void Direction(int32_t direction, bool mirrored) override { page_.SetOrientation(direction == 0, mirrored); }
  bool Text(int32_t x, int32_t y, const std::string& font, int32_t rotation, int32_t xMul, int32_t yMul,
            const std::string& content) override;
  void Bar(int32_t x, int32_t y, int32_t width, int32_t height) override;
  bool Barcode(int32_t x, int32_t y, const std::string& type, int32_t height, int32_t readable,
               int32_t rotation, int32_t narrow, int32_t wide, const std::string& content) override;
  void QrCode(int32_t x, int32_t y, char level, int32_t cell, int32_t rotation,
              const std::string& content) override;
  void Bitmap(int32_t x, int32_t y, int32_t widthBytes, int32_t height, int32_t mode,
              const std::string& data) override;
  // Writes sets x copies pictures of the page (at most kMaxLabelsPrinted; standard error says so
  // when more were asked for).
  void Print(int32_t sets, int32_t copies) override;

  const render::LabelPage& Page() const { return page_; }

 private:
  render::LabelPage page_;
  render::NumberedFiles files_;
};

// A PRINT asking for more labels prints this many.
inline constexpr int32_t kMaxLabelsPrinted = 1000;

}  // namespace tovira::emulator
