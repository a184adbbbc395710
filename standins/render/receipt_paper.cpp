#include "standins/render/receipt_paper.h"

#include <algorithm>
#include <utility>

#include "standins/render/gbk_text.h"

namespace tovira::render {
namespace {

constexpr int32_t kDotsPerColumn = 12;  // the width of one character of the printer's font A
constexpr size_t kPaperColumns = 48;

std::string TextOrEmpty(const char* text) {
  return text != nullptr ? std::string(text) : std::string();
}

}  // namespace

ReceiptPaper::ReceiptPaper(std::string folder) : files_(std::move(folder), "receipt", ".txt") {}

void ReceiptPaper::PutOnLine(const std::string& gbk, size_t column) {
  if (lineColumns_ < column) {
    line_.append(column - lineColumns_, ' ');
    lineColumns_ = column;
  }
  // A double-byte character is printed twice as wide as a single-byte one: one column a byte.
  line_ += GbkToUtf8(gbk);
  lineColumns_ += gbk.size();
  lineStarted_ = true;
}

void ReceiptPaper::TextOut(const char* text, int32_t originX) {
  size_t column = static_cast<size_t>(std::clamp<int32_t>(originX, 0, INT32_MAX) / kDotsPerColumn);
  PutOnLine(TextOrEmpty(text), std::min(column, kPaperColumns));
}

void ReceiptPaper::Barcode(const char* data) {
  PutOnLine("[BARCODE " + TextOrEmpty(data) + "]", 0);
}

void ReceiptPaper::QrCode(const char* text) { PutOnLine("[QRCODE " + TextOrEmpty(text) + "]", 0); }

void ReceiptPaper::WriteLine(const std::string& utf8) {
  if (file_.empty()) file_ = files_.Create();
  if (!file_.empty()) AppendToFile(file_, utf8 + "\n");
}

void ReceiptPaper::FeedLine() {
  WriteLine(line_);
  line_.clear();
  lineColumns_ = 0;
  lineStarted_ = false;
}

void ReceiptPaper::CutPaper() {
  if (lineStarted_) FeedLine();
  if (file_.empty()) return;
  WriteLine("[CUT]");
  file_.clear();
}

}  // namespace tovira::render
