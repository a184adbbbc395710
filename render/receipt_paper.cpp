#include "render/receipt_paper.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "render/gbk_text.h"

namespace tovira::render {
namespace {

constexpr int32_t kDotsPerColumn = 12;  // the width of one character of the printer's font A
constexpr size_t kPaperColumns = 48;

std::string TextOrEmpty(const char* text) {
  return text != nullptr ? std::string(text) : std::string();
}

}  // namespace

void RecordPrinted(const std::string& picturePath) {
  size_t cut = picturePath.find_last_of("/\\");
  if (cut == std::string::npos) return;
  AppendToFile(JoinPath(picturePath.substr(0, cut), kPrintOrderFile), picturePath.substr(cut + 1) + "\n");
}

ReceiptPaper::ReceiptPaper(std::string folder, int32_t widthDots)
    : files_(std::move(folder), "receipt", ".txt"), widthDots_(widthDots), drawing_(widthDots) {}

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

void ReceiptPaper::TextOut(const char* text, int32_t originX, int32_t widthTimes, int32_t heightTimes,
                           int32_t fontType, int32_t fontStyle) {
  size_t column = static_cast<size_t>(std::clamp<int32_t>(originX, 0, INT32_MAX) / kDotsPerColumn);
  PutOnLine(TextOrEmpty(text), std::min(column, kPaperColumns));
  drawing_.Text(TextOrEmpty(text), originX, widthTimes, heightTimes, fontType, fontStyle);
}

void ReceiptPaper::Barcode(const char* data, int32_t originX, int32_t type, int32_t moduleWidth,
                           int32_t height, int32_t hriFont, int32_t hriPosition) {
  PutOnLine("[BARCODE " + TextOrEmpty(data) + "]", 0);
  drawing_.Barcode(TextOrEmpty(data), originX, type, moduleWidth, height, hriFont, hriPosition);
}

void ReceiptPaper::QrCode(const char* text, int32_t moduleSize, int32_t level, int32_t version) {
  PutOnLine("[QRCODE " + TextOrEmpty(text) + "]", 0);
  drawing_.QrCode(TextOrEmpty(text), moduleSize, level, version);
}

void ReceiptPaper::Image(int32_t originX, int32_t widthDots, int32_t heightDots,
                         const std::vector<uint8_t>& bits) {
  PutOnLine("[IMAGE " + std::to_string(widthDots) + "x" + std::to_string(heightDots) + "]", 0);
  drawing_.Image(originX, widthDots, heightDots, bits);
}

void ReceiptPaper::WriteLine(const std::string& utf8) {
  if (file_.empty()) {
    file_ = files_.Create();
    if (!file_.empty()) {
      picture_ = file_.substr(0, file_.size() - 4) + ".png";  // receipt-<n>.txt -> receipt-<n>.png
      RecordPrinted(picture_);
    }
  }
  if (!file_.empty()) AppendToFile(file_, utf8 + "\n");
}

void ReceiptPaper::WritePicture() {
  if (picture_.empty()) return;
  std::vector<uint8_t> png = drawing_.EncodePng();
  if (png.empty()) return;
  // Written whole each time: a reader never sees a picture cut short by this printer.
  std::string partial = picture_ + ".part";
  if (std::FILE* file = platform::OpenFile(partial, "wb")) {
    bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    written = std::fclose(file) == 0 && written;
    if (written) {
      platform::ReplaceFileWith(picture_, partial);
    } else {
      std::error_code ignored;  // the paths are UTF-8, as the platform layer gives them
      std::filesystem::remove(std::filesystem::path(std::u8string(partial.begin(), partial.end())), ignored);
    }
  }
}

void ReceiptPaper::FeedLine() {
  WriteLine(line_);
  line_.clear();
  lineColumns_ = 0;
  lineStarted_ = false;
  drawing_.FeedLine();
  WritePicture();
}

void ReceiptPaper::CutPaper(int32_t feedDots) {
  if (lineStarted_ || drawing_.LineStarted()) FeedLine();
  if (file_.empty()) return;
  WriteLine("[CUT]");
  drawing_.Cut(feedDots);
  WritePicture();
  file_.clear();
  picture_.clear();
  drawing_ = ReceiptPicture(widthDots_);
}

}  // namespace tovira::render
