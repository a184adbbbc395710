#include "drivers/escpos/escpos_encoder.h"

#include <algorithm>

namespace tovira::escpos {
namespace {

constexpr char ESC = 0x1B, GS = 0x1D, FS = 0x1C, DLE = 0x10, LF = 0x0A;

void Put(std::string& out, std::initializer_list<int32_t> bytes) {
  for (int32_t b : bytes) out += static_cast<char>(static_cast<uint8_t>(b));
}

void Put16(std::string& out, int32_t value) { Put(out, {value & 0xFF, (value >> 8) & 0xFF}); }

// A QR code cannot hold more bytes than this (version 40, level L, numeric data).
constexpr size_t kMaxQrBytes = 7089;

}  // namespace

bool Encoder::SetAlign(int32_t mode) {
  if (mode < 0 || mode > 2) return false;
  wanted_.align = mode;
  return true;
}

bool Encoder::SetLineSpacing(int32_t dots) {
  if (dots < 0 || dots > 255) return false;
  wanted_.lineSpacing = dots == 0 ? -1 : dots;  // 0: the printer's own spacing
  return true;
}

bool Encoder::SetRightSpacing(int32_t dots) {
  if (dots < 0 || dots > 255) return false;
  wanted_.rightSpacing = dots;
  return true;
}

bool Encoder::SetMotionUnit(int32_t horizontal, int32_t vertical) {
  if (horizontal < 0 || horizontal > 255 || vertical < 0 || vertical > 255) return false;
  wanted_.motionX = horizontal;
  wanted_.motionY = vertical;
  return true;
}

// ESC @ and the character mode when the printer may have lost its modes.
void Encoder::Begin(std::string& out) {
  if (!restartPending_) return;
  Put(out, {ESC, '@'});
  if (settings_.chineseMode) {
    Put(out, {FS, '&'});
  } else {
    Put(out, {FS, '.'});
  }
  printer_ = PrinterModes{};
  restartPending_ = false;
}

// The line settings recorded since the last output: motion units and the two spacings.
void Encoder::LineModes(std::string& out) {
  Begin(out);
  if (wanted_.motionX != printer_.motionX || wanted_.motionY != printer_.motionY) {
    Put(out, {GS, 'P', wanted_.motionX, wanted_.motionY});
    printer_.motionX = wanted_.motionX;
    printer_.motionY = wanted_.motionY;
  }
  if (wanted_.lineSpacing != printer_.lineSpacing) {
    if (wanted_.lineSpacing < 0) {
      Put(out, {ESC, '2'});
    } else {
      Put(out, {ESC, '3', wanted_.lineSpacing});
    }
    printer_.lineSpacing = wanted_.lineSpacing;
  }
  if (wanted_.rightSpacing != printer_.rightSpacing) {
    Put(out, {ESC, ' ', wanted_.rightSpacing});
    printer_.rightSpacing = wanted_.rightSpacing;
  }
}

void Encoder::Align(std::string& out) {
  if (wanted_.align != printer_.align) {
    Put(out, {ESC, 'a', wanted_.align});
    printer_.align = wanted_.align;
  }
}

// ESC $ is needed only away from the line's start, where a fed line begins anyway.
void Encoder::Position(std::string& out, int32_t originX) {
  originX = std::clamp(originX, 0, 0xFFFF);
  if (originX == 0) return;
  Put(out, {ESC, '$'});
  Put16(out, originX);
}

void Encoder::Text(std::string& out, std::string_view text, int32_t originX, int32_t widthTimes,
                   int32_t heightTimes, int32_t fontType, int32_t fontStyle) {
  LineModes(out);
  Align(out);
  Position(out, originX);
  PrinterModes want = printer_;
  want.font = fontType == 1 ? 1 : 0;
  want.width = std::clamp(widthTimes, 1, 8);
  want.height = std::clamp(heightTimes, 1, 8);
  want.bold = (fontStyle & 0x01) != 0;
  want.underline = (fontStyle & 0x04) != 0 ? 2 : (fontStyle & 0x02) != 0 ? 1 : 0;
  want.reverse = (fontStyle & 0x08) != 0;
  want.upsideDown = (fontStyle & 0x10) != 0;
  if (want.font != printer_.font) Put(out, {ESC, 'M', want.font});
  if (want.width != printer_.width || want.height != printer_.height) {
    Put(out, {GS, '!', ((want.width - 1) << 4) | (want.height - 1)});
  }
  if (want.bold != printer_.bold) Put(out, {ESC, 'E', want.bold ? 1 : 0});
  if (want.underline != printer_.underline) Put(out, {ESC, '-', want.underline});
  if (want.reverse != printer_.reverse) Put(out, {GS, 'B', want.reverse ? 1 : 0});
  if (want.upsideDown != printer_.upsideDown) Put(out, {ESC, '{', want.upsideDown ? 1 : 0});
  printer_ = want;
  // The text in runs between the control bytes left out.
  out.reserve(out.size() + text.size());
  size_t run = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<uint8_t>(text[i]);
    if (byte >= 0x20 && byte != 0x7F) continue;
    out.append(text, run, i - run);
    run = i + 1;
  }
  out.append(text, run, text.size() - run);
}

void Encoder::FeedLine(std::string& out) {
  LineModes(out);
  out += LF;
}

void Encoder::Cut(std::string& out, int32_t distance) {
  Begin(out);
  Put(out, {GS, 'V', settings_.fullCut ? 65 : 66, std::clamp(distance, 0, 255)});
}

bool Encoder::Barcode(std::string& out, std::string_view data, int32_t originX, int32_t type,
                      int32_t moduleWidth, int32_t height, int32_t hriFont, int32_t hriPosition) {
  if (type < 65 || type > 73 || data.empty() || data.size() > 255) return false;
  LineModes(out);
  Align(out);
  Position(out, originX);
  Put(out, {GS, 'w', std::clamp(moduleWidth, 1, 6)});
  Put(out, {GS, 'h', std::clamp(height, 1, 255)});
  Put(out, {GS, 'f', hriFont == 1 ? 1 : 0});
  Put(out, {GS, 'H', hriPosition >= 1 && hriPosition <= 3 ? hriPosition : 0});
  Put(out, {GS, 'k', type, static_cast<int32_t>(data.size())});
  out += data;
  return true;
}

bool Encoder::QrCode(std::string& out, std::string_view data, const QrParameters& qr) {
  if (data.empty() || data.size() > kMaxQrBytes) return false;
  int32_t level = 49;
  switch (qr.level) {
    case 0: case 'L': level = 48; break;
    case 2: case 'Q': level = 50; break;
    case 3: case 'H': level = 51; break;
    default: break;
  }
  LineModes(out);
  Align(out);
  Put(out, {GS, '(', 'k', 4, 0, 49, 65, 50, 0});                      // 165: model 2
  Put(out, {GS, '(', 'k', 3, 0, 49, 67, std::clamp(qr.moduleSize, 1, 16)});  // 167: module size
  Put(out, {GS, '(', 'k', 3, 0, 49, 69, level});                      // 169: error correction
  Put(out, {GS, '(', 'k'});                                           // 180: store
  Put16(out, static_cast<int32_t>(data.size()) + 3);
  Put(out, {49, 80, 48});
  out += data;
  Put(out, {GS, '(', 'k', 3, 0, 49, 81, 48});  // 181: print
  return true;
}

bool Encoder::RasterImage(std::string& out, std::string_view bits, int32_t widthBytes, int32_t rows) {
  if (widthBytes < 1 || widthBytes > 0xFFFF || rows < 1 || rows > 0xFFFF ||
      bits.size() != static_cast<size_t>(widthBytes) * static_cast<size_t>(rows)) {
    return false;
  }
  LineModes(out);
  Align(out);
  Put(out, {GS, 'v', '0', 0});
  Put16(out, widthBytes);
  Put16(out, rows);
  out += bits;
  return true;
}

void Encoder::KickDrawer(std::string& out) {
  Begin(out);
  Put(out, {ESC, 'p', 0, 25, 250});
}

std::string_view Encoder::StatusQuery() {
  static constexpr char kQuery[] = {DLE, 0x04, 1, DLE, 0x04, 2, DLE, 0x04, 4};
  return {kQuery, sizeof kQuery};
}

std::string_view Encoder::PaperSensorQuery() {
  static constexpr char kQuery[] = {GS, 'r', 1};
  return {kQuery, sizeof kQuery};
}

int32_t DecodeRealTimeStatus(const uint8_t* replies, int32_t count) {
  if (count < 3) return -1;
  for (int32_t i = 0; i < 3; ++i) {
    if ((replies[i] & 0x93) != 0x12) return -1;  // 0xx1xx10
  }
  int32_t bits = 0;
  if (replies[0] & 0x08) bits |= kStatusOffline;
  if (replies[0] & 0x04) bits |= kStatusDrawerOpen;
  if (replies[1] & 0x04) bits |= kStatusCoverOpen;
  if (replies[1] & 0x08) bits |= kStatusFeedButton;
  if (replies[1] & 0x20) bits |= kStatusPaperEnd;
  if (replies[1] & 0x40) bits |= kStatusError;
  if (replies[2] & 0x0C) bits |= kStatusPaperNearEnd;
  if (replies[2] & 0x60) bits |= kStatusPaperEnd;
  return bits;
}

int32_t DecodePaperSensorStatus(const uint8_t* reply, int32_t count) {
  if (count < 1 || (reply[0] & 0x90) != 0) return -1;  // 0xx0xxxx
  int32_t bits = 0;
  if (reply[0] & 0x03) bits |= kStatusPaperNearEnd;
  if (reply[0] & 0x0C) bits |= kStatusPaperEnd;
  return bits;
}

}  // namespace tovira::escpos
