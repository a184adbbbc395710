// The simulated receipt printer's paper: each receipt, from the first line after a cut to the next
// cut, becomes a picture receipt-<n>.png (see ReceiptPicture) and a UTF-8 text file receipt-<n>.txt
// beside the host executable. Both are written as the lines are fed, so a receipt that is never cut
// still shows what was printed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/numbered_file.h"
#include "render/receipt_picture.h"

namespace tovira::render {

// The file beside the pictures that lists them in the order they were printed, one file name a
// line ("receipt-1.png", "label-1.png"): a receipt when its first line is fed, a label when it
// is printed.
inline constexpr const char* kPrintOrderFile = "print-order.txt";

// Appends a picture's file name (the last part of its path) to the print order file of its folder.
void RecordPrinted(const std::string& picturePath);

class ReceiptPaper {
 public:
  // Receipts go into folder, on paper widthDots wide.
  ReceiptPaper(std::string folder, int32_t widthDots);

  // Puts text (GBK) on the current line at horizontal origin originX in dots, in font fontType,
  // magnified and styled as ReceiptPicture::Text says. In the text file it starts at the column of
  // originX (12 dots a column, up to the 48 columns of 80 mm paper); text already further right is
  // followed directly.
  void TextOut(const char* text, int32_t originX, int32_t widthTimes, int32_t heightTimes,
               int32_t fontType, int32_t fontStyle);
  // Puts a barcode on the current line (ReceiptPicture::Barcode); "[BARCODE <data>]" in the text.
  void Barcode(const char* data, int32_t originX, int32_t type, int32_t moduleWidth, int32_t height,
               int32_t hriFont, int32_t hriPosition);
  // Puts a QR code on the current line (ReceiptPicture::QrCode); "[QRCODE <text>]" in the text.
  void QrCode(const char* text, int32_t moduleSize, int32_t level, int32_t version);
  // Puts a raster image on the current line (ReceiptPicture::Image); "[IMAGE <w>x<h>]" in the text.
  void Image(int32_t originX, int32_t widthDots, int32_t heightDots, const std::vector<uint8_t>& bits);
  // Ends the current line (an empty one too) and writes it to the receipt.
  void FeedLine();
  // Cuts the paper after feeding feedDots: a started line is written, then "[CUT]" ends the text
  // and the cut line the picture; the next line starts the next receipt-<n>. A cut of paper with
  // nothing on it writes nothing.
  void CutPaper(int32_t feedDots);

  // The text file of the receipt being printed; empty before its first line.
  const std::string& CurrentFile() const { return file_; }
  // Its picture file, receipt-<n>.png; empty before the first line.
  const std::string& CurrentPicture() const { return picture_; }

 private:
  void PutOnLine(const std::string& gbk, size_t column);
  void WriteLine(const std::string& utf8);
  void WritePicture();

  NumberedFiles files_;
  int32_t widthDots_;
  ReceiptPicture drawing_;
  std::string file_;
  std::string picture_;
  std::string line_;        // UTF-8
  size_t lineColumns_ = 0;  // columns used on the current line: a GBK byte each
  bool lineStarted_ = false;
};

}  // namespace tovira::render
