#include "drivers/tspl/tspl_encoder.h"

namespace tovira::tspl {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

bool IsControlByte(unsigned char c) { return c < 0x20 || c == 0x7F; }

bool IsDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::string Line(std::string text) {
  text += kLineEnd;
  return text;
}

std::string Number(int32_t value) { return std::to_string(value); }

bool OneOf(std::string_view value, std::initializer_list<std::string_view> allowed) {
  for (std::string_view a : allowed) {
    if (value == a) return true;
  }
  return false;
}

std::string TwoMillimetres(std::string_view command, std::string_view first, std::string_view second) {
  if (!IsPlainNumber(first) || !IsPlainNumber(second)) return {};
  std::string line(command);
  line += ' ';
  line += first;
  line += " mm,";
  line += second;
  line += " mm";
  return Line(std::move(line));
}

std::string OneNumber(std::string_view command, std::string_view value) {
  if (!IsPlainNumber(value)) return {};
  std::string line(command);
  line += ' ';
  line += value;
  return Line(std::move(line));
}

}  // namespace

std::string QuoteText(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (c == '"') {
      quoted += "\\[\"]";
    } else if (IsControlByte(byte)) {
      quoted += "\"+CHR$(";
      quoted += std::to_string(byte);
      quoted += ")+\"";
    } else {
      quoted += c;
    }
  }
  quoted += '"';
  return quoted;
}

bool IsPlainNumber(std::string_view text) {
  size_t point = text.find('.');
  if (point == std::string_view::npos) return IsDigits(text);
  return IsDigits(text.substr(0, point)) && IsDigits(text.substr(point + 1));
}

std::string EncodeSize(std::string_view widthMm, std::string_view heightMm) {
  return TwoMillimetres("SIZE", widthMm, heightMm);
}

std::string EncodeGap(std::string_view gapMm, std::string_view offsetMm) {
  return TwoMillimetres("GAP", gapMm, offsetMm);
}

std::string EncodeBlackLine(std::string_view heightMm, std::string_view offsetMm) {
  return TwoMillimetres("BLINE", heightMm, offsetMm);
}

std::string EncodeSpeed(std::string_view speed) { return OneNumber("SPEED", speed); }

std::string EncodeDensity(std::string_view density) { return OneNumber("DENSITY", density); }

std::string EncodeSetup(const SetupValues& values) {
  if (values.sensor != "0" && values.sensor != "1") return {};
  std::string parts[] = {
      EncodeSize(values.width, values.height),
      values.sensor == "1" ? EncodeBlackLine(values.gap, values.offset)
                           : EncodeGap(values.gap, values.offset),
      EncodeSpeed(values.speed),
      EncodeDensity(values.density),
  };
  std::string commands;
  for (const std::string& part : parts) {
    if (part.empty()) return {};
    commands += part;
  }
  return commands;
}

std::string EncodeCommand(std::string_view command) { return Line(std::string(command)); }

std::string EncodeDirection(int32_t direction, std::optional<int32_t> mirror) {
  std::string line = "DIRECTION " + Number(direction);
  if (mirror) line += "," + Number(*mirror);
  return Line(std::move(line));
}

std::string EncodeClearBuffer() { return Line("CLS"); }

std::string EncodePrint(std::string_view sets, std::optional<std::string_view> copies) {
  if (!IsDigits(sets) || (copies && !IsDigits(*copies))) return {};
  std::string line = "PRINT ";
  line += sets;
  if (copies) {
    line += ',';
    line += *copies;
  }
  return Line(std::move(line));
}

std::string EncodeFormFeed() { return Line("FORMFEED"); }

std::string EncodeNoBackfeed() { return Line("SET TEAR OFF"); }

std::string EncodeBarcode(const Barcode& b) {
  std::string line = "BARCODE " + Number(b.x) + "," + Number(b.y) + "," + QuoteText(b.type) + "," +
                     Number(b.height) + "," + Number(b.readable) + "," + Number(b.rotation) + "," +
                     Number(b.narrow) + "," + Number(b.wide) + ",";
  if (b.alignment) line += Number(*b.alignment) + ",";
  line += QuoteText(b.content);
  return Line(std::move(line));
}

std::string EncodeText(const Text& t) {
  std::string line = "TEXT " + Number(t.x) + "," + Number(t.y) + "," + QuoteText(t.font) + "," +
                     Number(t.rotation) + "," + Number(t.xMultiplication) + "," +
                     Number(t.yMultiplication) + ",";
  if (t.alignment) line += Number(*t.alignment) + ",";
  line += QuoteText(t.content);
  return Line(std::move(line));
}

std::string EncodeQrCode(const QrCode& q) {
  if (!OneOf(q.ecc, {"L", "M", "Q", "H"}) || !OneOf(q.mode, {"A", "M"})) return {};
  if (q.model && !OneOf(*q.model, {"M1", "M2"})) return {};
  if (q.mask && !(q.model && q.mask->size() == 2 && (*q.mask)[0] == 'S' && (*q.mask)[1] >= '0' &&
                  (*q.mask)[1] <= '8')) {
    return {};
  }
  std::string line = "QRCODE " + Number(q.x) + "," + Number(q.y) + "," + std::string(q.ecc) + "," +
                     Number(q.cellWidth) + "," + std::string(q.mode) + "," + Number(q.rotation) + ",";
  if (q.model) line += std::string(*q.model) + ",";
  if (q.mask) line += std::string(*q.mask) + ",";
  line += QuoteText(q.content);
  return Line(std::move(line));
}

std::string EncodeBitmap(int32_t x, int32_t y, int32_t widthBytes, int32_t height, int32_t mode,
                         std::span<const uint8_t> data) {
  if (widthBytes < 1 || height < 1 || mode < 0 || mode > 2 ||
      data.size() != static_cast<uint64_t>(widthBytes) * static_cast<uint64_t>(height)) {
    return {};
  }
  std::string line = "BITMAP " + Number(x) + "," + Number(y) + "," + Number(widthBytes) + "," +
                     Number(height) + "," + Number(mode) + ",";
  line.append(reinterpret_cast<const char*>(data.data()), data.size());
  return Line(std::move(line));
}

std::string EncodeDownload(std::string_view fileName, std::span<const uint8_t> data) {
  std::string line = "DOWNLOAD " + QuoteText(fileName) + "," + std::to_string(data.size()) + ",";
  line.append(reinterpret_cast<const char*>(data.data()), data.size());
  return Line(std::move(line));
}

std::string EncodeStatusQuery() { return "\x1b!?"; }

bool StatusAllowsPrinting(uint8_t status) {
  return (status & static_cast<uint8_t>(~kStatusPrinting)) == 0;
}

std::string DescribeStatus(uint8_t status) {
  struct Condition {
    uint8_t bit;
    const char* words;
  };
  constexpr Condition kConditions[] = {
      {kStatusHeadOpen, "head open"},     {kStatusPaperJam, "paper jam"},
      {kStatusPaperOut, "paper out"},     {kStatusRibbonOut, "ribbon out"},
      {kStatusPaused, "paused"},          {kStatusPrinting, "printing"},
      {kStatusCoverOpen, "cover open"},   {kStatusOtherError, "other error"},
  };
  std::string text;
  for (const Condition& condition : kConditions) {
    if ((status & condition.bit) == 0) continue;
    if (!text.empty()) text += ", ";
    text += condition.words;
  }
  return text.empty() ? "ready" : text;
}

}  // namespace tovira::tspl
