#include "render/receipt_paper.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "render/gbk_text.h"
#include "render/guarded.h"
#include "render/label_picture.h"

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

ReceiptPaper::~ReceiptPaper() {
  GuardedPrinterStep([this] { Flush(); });
}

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
  // A text that wraps feeds lines of the picture, which may fill it.
  WriteFullPictures();
}

std::string ReceiptPaper::Barcode(const char* data, int32_t originX, int32_t type, int32_t moduleWidth,
                                  int32_t height, int32_t hriFont, int32_t hriPosition) {
  std::string refused = drawing_.Barcode(TextOrEmpty(data), originX, type, moduleWidth, height, hriFont, hriPosition);
  if (refused.empty()) PutOnLine("[BARCODE " + TextOrEmpty(data) + "]", 0);
  WriteFullPictures();  // the note for a type not simulated is a text, which may wrap
  return refused;
}

std::string ReceiptPaper::QrCode(const char* text, int32_t moduleSize, int32_t level, int32_t version) {
  std::string refused = drawing_.QrCode(TextOrEmpty(text), moduleSize, level, version);
  if (refused.empty()) PutOnLine("[QRCODE " + TextOrEmpty(text) + "]", 0);
  return refused;
}

void ReceiptPaper::StartReceipt() {
  if (!file_.empty()) return;
  file_ = files_.Create();
  if (file_.empty()) return;
  picture_ = file_.substr(0, file_.size() - 4) + ".png";  // receipt-<n>.txt -> receipt-<n>.png
  pictures_.assign(1, picture_);
  pictureWritten_ = false;
  RecordPrinted(picture_);
}

void ReceiptPaper::Image(int32_t originX, int32_t widthDots, int32_t heightDots,
                         const std::vector<uint8_t>& bits) {
  PutOnLine("[IMAGE " + std::to_string(widthDots) + "x" + std::to_string(heightDots) + "]", 0);
  drawing_.Image(originX, widthDots, heightDots, bits);
}

void ReceiptPaper::WriteLine(const std::string& utf8) {
  StartReceipt();
  if (!file_.empty()) AppendToFile(file_, utf8 + "\n");
}

void ReceiptPaper::WritePicture(const std::string& path, const std::vector<uint8_t>& pixels) {
  int32_t rows = static_cast<int32_t>(pixels.size() / static_cast<size_t>(drawing_.Width()));
  std::vector<uint8_t> png = EncodeGrayPng(drawing_.Width(), rows, pixels);
  if (png.empty()) return;
  // Written whole each time: a reader never sees a picture cut short by this printer.
  std::string partial = path + ".part";
  if (std::FILE* file = platform::OpenFile(partial, "wb")) {
    bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    written = std::fclose(file) == 0 && written;
    if (written) {
      platform::ReplaceFileWith(path, partial);
    } else {
      std::error_code ignored;  // the paths are UTF-8, as the platform layer gives them
      std::filesystem::remove(std::filesystem::path(std::u8string(partial.begin(), partial.end())), ignored);
    }
  }
}

void ReceiptPaper::WriteFullPictures() {
  std::vector<std::vector<uint8_t>> full = drawing_.TakeFullPictures();
  if (full.empty()) return;
  StartReceipt();
  if (file_.empty()) return;
  std::string stem = file_.substr(0, file_.size() - 4);  // receipt-<n>
  for (const std::vector<uint8_t>& pixels : full) {
    WritePicture(picture_, pixels);
    picture_ = stem + "-" + std::to_string(pictures_.size() + 1) + ".png";
    pictures_.push_back(picture_);
    RecordPrinted(picture_);
  }
  // The lines that did not fit went onto the new picture.
  pictureWritten_ = false;
  pictureBehind_ = true;
}

void ReceiptPaper::WriteCurrentPicture() {
  if (picture_.empty()) return;
  WritePicture(picture_, drawing_.Pixels());
  pictureBehind_ = false;
  pictureWritten_ = true;
  pictureWrittenAt_ = platform::MonotonicMilliseconds();
}

void ReceiptPaper::FeedLine() {
  WriteLine(line_);
  line_.clear();
  lineColumns_ = 0;
  lineStarted_ = false;
  drawing_.FeedLine();
  pictureBehind_ = true;
  WriteFullPictures();
  if (!pictureWritten_ || platform::MonotonicMilliseconds() - pictureWrittenAt_ >= pictureInterval_) {
    WriteCurrentPicture();
  }
}

void ReceiptPaper::Flush() {
  if (pictureBehind_) WriteCurrentPicture();
}

void ReceiptPaper::CutPaper(int32_t feedDots) {
  if (lineStarted_ || drawing_.LineStarted()) FeedLine();
  if (file_.empty()) return;
  WriteLine("[CUT]");
  drawing_.Cut(feedDots);
  WriteFullPictures();
  WriteCurrentPicture();
  file_.clear();
  picture_.clear();
  pictures_.clear();
  pictureBehind_ = false;
  drawing_ = ReceiptPicture(widthDots_);
}

}  // namespace tovira::render
