#include "simulator/settings.h"

#include <cstdlib>
#include <cstring>

#include "render/label_picture.h"
#include "render/receipt_picture.h"

namespace tovira::simulator {
namespace {

constexpr render::LabelSizeMm kDefaultLabelSize{40, 30};

// A whole number of millimetres 1..kMaxLabelMm at the start of text, with its end in *end.
bool ReadMillimetres(const char* text, int32_t& value, const char** end) {
  char* stop = nullptr;
  long parsed = std::strtol(text, &stop, 10);
  if (stop == text || parsed < 1 || parsed > render::kMaxLabelMm) return false;
  value = static_cast<int32_t>(parsed);
  *end = stop;
  return true;
}

}  // namespace

int32_t ReceiptWidthForPaper(const char* paperMm) {
  if (paperMm != nullptr && std::strcmp(paperMm, "58") == 0) return render::kReceipt58mmDots;
  return render::kReceipt80mmDots;
}

render::LabelSizeMm LabelSizeFromText(const char* text) {
  if (text == nullptr) return kDefaultLabelSize;
  render::LabelSizeMm size;
  const char* rest = text;
  if (!ReadMillimetres(rest, size.width, &rest) || (*rest != 'x' && *rest != 'X')) {
    return kDefaultLabelSize;
  }
  ++rest;
  if (!ReadMillimetres(rest, size.height, &rest) || *rest != '\0') return kDefaultLabelSize;
  return size;
}

const SimulatorSettings& Settings() {
  static const SimulatorSettings settings = [] {
    SimulatorSettings read;
    read.receiptWidthDots = ReceiptWidthForPaper(std::getenv("TOVIRA_RECEIPT_PAPER_MM"));
    read.labelSize = LabelSizeFromText(std::getenv("TOVIRA_LABEL_SIZE_MM"));
    const char* font = std::getenv("TOVIRA_LABEL_FONT");
    read.fontFile = font != nullptr ? font : "";
    render::UseFontFile(read.fontFile);
    return read;
  }();
  return settings;
}

}  // namespace tovira::simulator
