// The simulated receipt printer's paper: each receipt, from the first line after a cut to the next
// cut, becomes a UTF-8 text file receipt-<n>.txt beside the host executable. Lines are written as
// they are fed, so a receipt that is never cut still shows what was printed.
#pragma once

#include <cstdint>
#include <string>

#include "standins/render/numbered_file.h"

namespace tovira::render {

class ReceiptPaper {
 public:
  // Receipts go into folder.
  explicit ReceiptPaper(std::string folder);

  // Puts text (GBK) on the current line, starting at the column of horizontal origin originX in
  // dots (12 dots a character, up to the 48 columns of 80 mm paper); text already further right
  // is followed directly.
  void TextOut(const char* text, int32_t originX);
  // Puts a barcode on the current line, as "[BARCODE <data>]".
  void Barcode(const char* data);
  // Puts a QR code on the current line, as "[QRCODE <text>]".
  void QrCode(const char* text);
  // Ends the current line (an empty one too) and writes it to the receipt.
  void FeedLine();
  // Cuts the paper: a started line is written, then "[CUT]" ends the receipt; the next line starts
  // the next receipt-<n>.txt. A cut of paper with nothing on it writes nothing.
  void CutPaper();

  // The file of the receipt being printed; empty before its first line.
  const std::string& CurrentFile() const { return file_; }

 private:
  void PutOnLine(const std::string& gbk, size_t column);
  void WriteLine(const std::string& utf8);

  NumberedFiles files_;
  std::string file_;
  std::string line_;        // UTF-8
  size_t lineColumns_ = 0;  // columns used on the current line: a GBK byte each
  bool lineStarted_ = false;
};

}  // namespace tovira::render
