// The simulated receipt printer's paper: each receipt, from the first line after a cut to the next
// cut, becomes a UTF-8 text file receipt-<n>.txt and its pictures (see ReceiptPicture) beside the
// host executable: receipt-<n>.png, and for a receipt longer than one picture receipt-<n>-2.png,
// receipt-<n>-3.png, ... Each fed line costs the same however long the receipt already is:
// - the text file gets each line appended as it is fed;
// - the picture being filled is written whole at the cut, when a picture is full, at Flush (for
//   a printer whose port closes or whose library is unloaded) and when the paper is destroyed, at
//   the first line fed on it, and at a line fed a second (SetPictureInterval) or more after its
//   last writing.
// So a receipt that is never cut still shows what was printed: its text file every line fed, its
// pictures every line but those fed in that second before the last one, and every line once the
// host ends in order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/numbered_file.h"
#include "render/receipt_picture.h"

namespace tovira::render {

// The file beside the pictures that lists them in the order they were printed, one file name a
// line ("receipt-1.png", "receipt-1-2.png", "label-1.png"): a receipt's picture when its first
// line goes on it, a label when it is printed.
inline constexpr const char* kPrintOrderFile = "print-order.txt";

// Appends a picture's file name (the last part of its path) to the print order file of its folder.
void RecordPrinted(const std::string& picturePath);

class ReceiptPaper {
 public:
  // Receipts go into folder, on paper widthDots wide.
  ReceiptPaper(std::string folder, int32_t widthDots);
  // Flushes what was fed since the picture was last written.
  ~ReceiptPaper();

  // Puts text (GBK) on the current line at horizontal origin originX in dots, in font fontType,
  // magnified and styled as ReceiptPicture::Text says. In the text file it starts at the column of
  // originX (12 dots a column, up to the 48 columns of 80 mm paper); text already further right is
  // followed directly.
  void TextOut(const char* text, int32_t originX, int32_t widthTimes, int32_t heightTimes,
               int32_t fontType, int32_t fontStyle);
  // Puts a barcode on the current line (ReceiptPicture::Barcode); "[BARCODE <data>]" in the text.
  // A barcode the printer cannot print is left out of both: the result says why; empty when it
  // printed.
  std::string Barcode(const char* data, int32_t originX, int32_t type, int32_t moduleWidth,
                      int32_t height, int32_t hriFont, int32_t hriPosition);
  // Puts a QR code on the current line (ReceiptPicture::QrCode); "[QRCODE <text>]" in the text.
  // A QR code the printer cannot print is left out of both: the result says why; empty when it
  // printed.
  std::string QrCode(const char* text, int32_t moduleSize, int32_t level, int32_t version);
  // Puts a raster image on the current line (ReceiptPicture::Image); "[IMAGE <w>x<h>]" in the text.
  void Image(int32_t originX, int32_t widthDots, int32_t heightDots, const std::vector<uint8_t>& bits);
  // Ends the current line (an empty one too) and writes it to the receipt.
  void FeedLine();
  // Cuts the paper after feeding feedDots: a started line is written, then "[CUT]" ends the text
  // and the cut line the picture; the next line starts the next receipt-<n>. A cut of paper with
  // nothing on it writes nothing.
  void CutPaper(int32_t feedDots);
  // Writes the picture being filled when lines were fed onto it since it was last written.
  void Flush();

  // The least time between two writings of the picture being filled while lines are fed: 1000
  // milliseconds unless set (0 writes it at every line).
  void SetPictureInterval(int64_t milliseconds) { pictureInterval_ = milliseconds; }

  // The text file of the receipt being printed; empty before its first line.
  const std::string& CurrentFile() const { return file_; }
  // The picture being filled, receipt-<n>.png or receipt-<n>-<k>.png; empty before the first line.
  const std::string& CurrentPicture() const { return picture_; }
  // Every picture of the receipt being printed, in print order; empty before its first line.
  const std::vector<std::string>& Pictures() const { return pictures_; }

 private:
  void PutOnLine(const std::string& gbk, size_t column);
  void StartReceipt();
  void WriteLine(const std::string& utf8);
  // Writes the pictures the drawing filled, and moves on to the next picture's name.
  void WriteFullPictures();
  void WritePicture(const std::string& path, const std::vector<uint8_t>& pixels);
  void WriteCurrentPicture();

  NumberedFiles files_;
  int32_t widthDots_;
  ReceiptPicture drawing_;
  std::string file_;
  std::string picture_;
  std::vector<std::string> pictures_;
  std::string line_;        // UTF-8
  size_t lineColumns_ = 0;  // columns used on the current line: a GBK byte each
  bool lineStarted_ = false;
  bool pictureBehind_ = false;  // lines were fed onto the current picture since it was written
  bool pictureWritten_ = false;  // the current picture was written at least once
  int64_t pictureWrittenAt_ = 0;  // platform::MonotonicMilliseconds() of its last writing
  int64_t pictureInterval_ = 1000;
};

}  // namespace tovira::render
