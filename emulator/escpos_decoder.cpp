#include "emulator/escpos_decoder.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/gbk.h"

namespace tovira::emulator {
namespace {

constexpr char kEsc = 0x1B, kGs = 0x1D, kFs = 0x1C, kDle = 0x10;
// The largest raster image read whole (the printer's width is at most 72 bytes a row); larger ones
// are dropped with a warning.
constexpr size_t kMaxImageBytes = 8u * 1024 * 1024;
// A NUL-terminated barcode (GS k 0..6) longer than this is not one.
constexpr size_t kMaxNulBarcode = 255;

uint8_t At(std::string_view bytes, size_t index) { return static_cast<uint8_t>(bytes[index]); }

std::string Hex(std::string_view bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size() && i < 8; ++i) {
    char piece[6];
    std::snprintf(piece, sizeof piece, i == 0 ? "%02X" : " %02X", At(bytes, i));
    out += piece;
  }
  if (bytes.size() > 8) out += " ...";
  return out;
}

const char* FaultName(ReceiptFault fault) {
  switch (fault) {
    case ReceiptFault::kPaperEnd: return "paper-end";
    case ReceiptFault::kCoverOpen: return "cover-open";
    case ReceiptFault::kOffline: return "offline";
    case ReceiptFault::kNone: break;
  }
  return "ready";
}

// n or its ASCII digit form ('0'..): the value 0.. the commands read.
int32_t DigitOrValue(uint8_t n) { return n >= '0' && n <= '9' ? n - '0' : n; }

}  // namespace

int32_t ReceiptStatusByte(int32_t n, ReceiptFault fault) {
  constexpr int32_t kFixed = 0x12;  // bits 1 and 4 of every status byte
  bool offline = fault != ReceiptFault::kNone;
  switch (n) {
    case 1: return kFixed | (offline ? 0x08 : 0);
    case 2:
      return kFixed | (fault == ReceiptFault::kCoverOpen ? 0x04 : 0) |
             (fault == ReceiptFault::kPaperEnd ? 0x20 : 0);
    case 3: return kFixed;
    case 4: return kFixed | (fault == ReceiptFault::kPaperEnd ? 0x0C | 0x60 : 0);
    default: return -1;
  }
}

EscPosDecoder::EscPosDecoder(ReceiptSink& sink, ReceiptFault fault, Warn warn, Reply reply, bool answerRealTime)
    : sink_(sink), fault_(fault), warn_(std::move(warn)), reply_(std::move(reply)), realTime_(fault),
      answerRealTime_(answerRealTime) {}

std::string EscPosRealTime::Answers(std::string_view bytes) {
  std::string answers;
  std::string window = tail_ + std::string(bytes);
  for (size_t i = 0; i + 2 < window.size(); ++i) {
    if (window[i] != kDle || window[i + 1] != 0x04 || i + 2 < tail_.size()) continue;
    int32_t status = ReceiptStatusByte(At(window, i + 2), fault_);
    if (status >= 0) answers += static_cast<char>(status);
  }
  tail_ = window.substr(window.size() - std::min<size_t>(window.size(), 2));
  return answers;
}

void EscPosDecoder::Feed(std::string_view bytes) {
  if (answerRealTime_) {
    std::string answers = realTime_.Answers(bytes);
    if (!answers.empty()) reply_(answers);
  }
  if (skipping_ > 0) {
    size_t dropped = std::min(skipping_, bytes.size());
    skipping_ -= dropped;
    offset_ += dropped;
    bytes.remove_prefix(dropped);
  }
  pending_.append(bytes);
  size_t used = 0;
  while (used < pending_.size() && skipping_ == 0) {
    size_t step = DecodeOne(std::string_view(pending_).substr(used));
    if (step == 0) break;
    used += step;
    offset_ += step;
  }
  if (skipping_ > 0) {
    // An oversized command: what of it arrived with these bytes is dropped as well.
    size_t dropped = std::min(skipping_, pending_.size() - used);
    skipping_ -= dropped;
    used += dropped;
    offset_ += dropped;
  }
  pending_.erase(0, used);
  FlushText();
}

void EscPosDecoder::EndOfStream() {
  FlushText();
  if (!pending_.empty()) Unknown(pending_, "incomplete command at the end of the data");
  offset_ += pending_.size();
  pending_.clear();
  skipping_ = 0;
}

void EscPosDecoder::Unknown(std::string_view bytes, const std::string& why) {
  warn_("escpos: " + why + " at byte " + std::to_string(offset_) + ": " + Hex(bytes));
}

bool EscPosDecoder::MayPrint(const char* what, int64_t at) {
  if (fault_ == ReceiptFault::kNone) return true;
  warn_("escpos: " + std::string(what) + " at byte " + std::to_string(at >= 0 ? static_cast<uint64_t>(at) : offset_) + " while the printer is " +
        FaultName(fault_) + ": not printed");
  return false;
}

int32_t EscPosDecoder::Style() const {
  return (bold_ ? 0x01 : 0) | (underline_ == 1 ? 0x02 : 0) | (underline_ == 2 ? 0x04 : 0) |
         (reverse_ ? 0x08 : 0) | (upsideDown_ ? 0x10 : 0);
}

void EscPosDecoder::Reset() {
  font_ = 0;
  widthTimes_ = heightTimes_ = 1;
  bold_ = reverse_ = upsideDown_ = chinese_ = false;
  underline_ = 0;
  position_ = -1;
  barWidth_ = 3;
  barHeight_ = 162;
  hriFont_ = hriPosition_ = 0;
  qrModule_ = 3;
  qrLevel_ = 0;
  qrData_.clear();
  qrStored_ = false;
}

void EscPosDecoder::FlushText() {
  if (text_.empty()) return;
  std::string text = std::move(text_);
  text_.clear();
  if (!MayPrint("text", static_cast<int64_t>(textStart_))) return;
  sink_.Text(text, std::max(position_, 0), widthTimes_, heightTimes_, font_, Style());
  position_ = -1;
}

size_t EscPosDecoder::DecodeOne(std::string_view bytes) {
  uint8_t first = At(bytes, 0);
  bool lead = chinese_ && platform::IsGbkLeadByte(static_cast<char>(first));
  if (lead) {
    if (bytes.size() < 2) return 0;
    uint8_t trail = At(bytes, 1);
    if (trail >= 0x40 && trail <= 0xFE && trail != 0x7F) {
      if (text_.empty()) textStart_ = offset_;
      text_.append(bytes.substr(0, 2));
      return 2;
    }
    Unknown(bytes.substr(0, 2), "GBK lead byte without a trail byte");
    return 1;
  }
  if (first >= 0x20 && first != 0x7F) {
    if (first >= 0x80) Unknown(bytes.substr(0, 1), "byte outside Chinese mode, drawn as GBK");
    if (text_.empty()) textStart_ = offset_;
    text_ += static_cast<char>(first);
    return 1;
  }
  // A command: the text before it is printed in the modes it was sent in.
  FlushText();
  switch (first) {
    case '\n':
      if (MayPrint("line feed")) sink_.FeedLine();
      position_ = -1;
      return 1;
    case '\r':
      return 1;
    case kEsc:
      return DecodeEscape(bytes);
    case kGs:
      return DecodeGroup(bytes);
    case kFs:
      if (bytes.size() < 2) return 0;
      if (bytes[1] == '&' || bytes[1] == '.') {
        chinese_ = bytes[1] == '&';
        return 2;
      }
      Unknown(bytes.substr(0, 2), "unknown command");
      return 2;
    case kDle:
      if (bytes.size() < 3) return 0;
      if (bytes[1] == 0x04) {
        // Answered when it arrived (EscPosRealTime).
        if (ReceiptStatusByte(At(bytes, 2), fault_) < 0) Unknown(bytes.substr(0, 3), "unknown status request");
        return 3;
      }
      Unknown(bytes.substr(0, 2), "unknown command");
      return 2;
    default:
      Unknown(bytes.substr(0, 1), "unknown control byte");
      return 1;
  }
}

size_t EscPosDecoder::DecodeEscape(std::string_view bytes) {
  if (bytes.size() < 2) return 0;
  char command = bytes[1];
  auto needs = [&](size_t total) { return bytes.size() >= total; };
  switch (command) {
    case '@':
      Reset();
      return 2;
    case '!': {
      if (!needs(3)) return 0;
      uint8_t n = At(bytes, 2);
      font_ = n & 0x01;
      bold_ = (n & 0x08) != 0;
      heightTimes_ = (n & 0x10) ? 2 : 1;
      widthTimes_ = (n & 0x20) ? 2 : 1;
      underline_ = (n & 0x80) ? 1 : 0;
      return 3;
    }
    case '$':
      if (!needs(4)) return 0;
      position_ = At(bytes, 2) + 256 * At(bytes, 3);
      return 4;
    case 'E':
      if (!needs(3)) return 0;
      bold_ = (At(bytes, 2) & 1) != 0;
      return 3;
    case '-': {
      if (!needs(3)) return 0;
      int32_t n = DigitOrValue(At(bytes, 2));
      if (n > 2) {
        Unknown(bytes.substr(0, 3), "underline out of range");
      } else {
        underline_ = n;
      }
      return 3;
    }
    case '{':
      if (!needs(3)) return 0;
      upsideDown_ = (At(bytes, 2) & 1) != 0;
      return 3;
    case 'M': {
      if (!needs(3)) return 0;
      int32_t n = DigitOrValue(At(bytes, 2));
      if (n > 1) {
        Unknown(bytes.substr(0, 3), "font out of range");
      } else {
        font_ = n;
      }
      return 3;
    }
    case 'd': {
      if (!needs(3)) return 0;
      for (int32_t i = 0; i < At(bytes, 2); ++i) {
        if (MayPrint("line feed")) sink_.FeedLine();
      }
      position_ = -1;
      return 3;
    }
    case 't':
      return needs(3) ? 3 : 0;
    case '2':
      return 2;
    case '3':
    case ' ':
    case 'a': {
      // Line spacing, right-side character spacing and alignment: the paper is drawn with the
      // printer's defaults (as the simulated printer draws it), so another value is not drawn.
      if (!needs(3)) return 0;
      bool byDefault = command == 'a' ? DigitOrValue(At(bytes, 2)) == 0 : command == ' ' && At(bytes, 2) == 0;
      if (!byDefault) Unknown(bytes.substr(0, 3), "setting accepted but not drawn");
      return 3;
    }
    case 'p':
      if (!needs(5)) return 0;
      sink_.Pulse(DigitOrValue(At(bytes, 2)), At(bytes, 3) * 2, At(bytes, 4) * 2);
      return 5;
    default:
      Unknown(bytes.substr(0, 2), "unknown command");
      return 2;
  }
}

size_t EscPosDecoder::DecodeGroup(std::string_view bytes) {
  if (bytes.size() < 2) return 0;
  char command = bytes[1];
  auto needs = [&](size_t total) { return bytes.size() >= total; };
  switch (command) {
    case '!': {
      if (!needs(3)) return 0;
      uint8_t n = At(bytes, 2);
      int32_t width = (n >> 4) + 1, height = (n & 0x0F) + 1;
      if (width > 8 || height > 8) {
        Unknown(bytes.substr(0, 3), "character size out of range");
      } else {
        widthTimes_ = width;
        heightTimes_ = height;
      }
      return 3;
    }
    case 'P':
      if (!needs(4)) return 0;
      if (At(bytes, 2) != 0 || At(bytes, 3) != 0) Unknown(bytes.substr(0, 4), "motion units accepted but not drawn");
      return 4;
    case 'r': {
      // Transmit status: 1 paper sensor (0x0F paper end, 0x00 paper present), 2 drawer.
      if (!needs(3)) return 0;
      int32_t n = DigitOrValue(At(bytes, 2));
      if (n == 1) {
        reply_(std::string(1, static_cast<char>(fault_ == ReceiptFault::kPaperEnd ? 0x0F : 0x00)));
      } else if (n == 2) {
        reply_(std::string(1, '\0'));
      } else {
        Unknown(bytes.substr(0, 3), "unknown status request");
      }
      return 3;
    }
    case 'B':
      if (!needs(3)) return 0;
      reverse_ = (At(bytes, 2) & 1) != 0;
      return 3;
    case 'w':
      if (!needs(3)) return 0;
      barWidth_ = At(bytes, 2);
      return 3;
    case 'h':
      if (!needs(3)) return 0;
      barHeight_ = At(bytes, 2);
      return 3;
    case 'f':
      if (!needs(3)) return 0;
      hriFont_ = DigitOrValue(At(bytes, 2));
      return 3;
    case 'H':
      if (!needs(3)) return 0;
      hriPosition_ = DigitOrValue(At(bytes, 2));
      return 3;
    case 'k': {
      if (!needs(3)) return 0;
      uint8_t m = At(bytes, 2);
      std::string data;
      size_t used = 0;
      int32_t type = 0;
      if (m <= 6) {
        size_t end = bytes.find('\0', 3);
        if (end == std::string_view::npos) {
          if (bytes.size() - 3 > kMaxNulBarcode) {
            Unknown(bytes.substr(0, 3), "barcode without its closing NUL");
            return 3;
          }
          return 0;
        }
        data = std::string(bytes.substr(3, end - 3));
        used = end + 1;
        type = m + 65;
      } else if (m >= 65 && m <= 73) {
        if (!needs(4)) return 0;
        size_t n = At(bytes, 3);
        if (!needs(4 + n)) return 0;
        data = std::string(bytes.substr(4, n));
        used = 4 + n;
        type = m;
      } else {
        Unknown(bytes.substr(0, 3), "unknown barcode type");
        return 3;
      }
      if (MayPrint("barcode")) {
        std::string refused =
            sink_.Barcode(data, std::max(position_, 0), type, barWidth_, barHeight_, hriFont_, hriPosition_);
        if (!refused.empty()) Unknown(bytes.substr(0, used), ("barcode not printed (" + refused + ")").c_str());
      }
      position_ = -1;
      return used;
    }
    case '(':
      if (!needs(3)) return 0;
      if (bytes[2] == 'k') return DecodeQr(bytes);
      Unknown(bytes.substr(0, 3), "unknown command");
      return 3;
    case 'v': {
      if (!needs(8)) return 0;
      if (bytes[2] != '0') {
        Unknown(bytes.substr(0, 3), "unknown command");
        return 3;
      }
      int32_t m = DigitOrValue(At(bytes, 3));
      size_t rowBytes = At(bytes, 4) + 256u * At(bytes, 5);
      size_t rows = At(bytes, 6) + 256u * At(bytes, 7);
      size_t size = rowBytes * rows;
      if (m > 3 || size > kMaxImageBytes) {
        Unknown(bytes.substr(0, 8), m > 3 ? "raster image of an unknown mode, dropped"
                                          : "raster image too large, dropped");
        skipping_ = size;
        return 8;
      }
      if (!needs(8 + size)) return 0;
      std::string_view data = bytes.substr(8, size);
      int32_t scaleX = (m & 1) ? 2 : 1, scaleY = (m & 2) ? 2 : 1;
      int32_t width = static_cast<int32_t>(rowBytes * 8) * scaleX;
      int32_t height = static_cast<int32_t>(rows) * scaleY;
      size_t outRow = (static_cast<size_t>(width) + 7) / 8;
      std::vector<uint8_t> bits(outRow * static_cast<size_t>(height), 0);
      for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
          size_t source = static_cast<size_t>(y / scaleY) * rowBytes + static_cast<size_t>(x / scaleX) / 8;
          if (At(data, source) & (0x80 >> ((x / scaleX) % 8))) {
            bits[static_cast<size_t>(y) * outRow + static_cast<size_t>(x) / 8] |=
                static_cast<uint8_t>(0x80 >> (x % 8));
          }
        }
      }
      if (MayPrint("raster image")) sink_.Image(std::max(position_, 0), width, height, bits);
      position_ = -1;
      return 8 + size;
    }
    case 'V': {
      if (!needs(3)) return 0;
      uint8_t m = At(bytes, 2);
      if (m == 0 || m == 1 || m == '0' || m == '1') {
        if (MayPrint("cut")) sink_.Cut(0);
        position_ = -1;
        return 3;
      }
      if (m == 65 || m == 66) {
        if (!needs(4)) return 0;
        if (MayPrint("cut")) sink_.Cut(At(bytes, 3));
        position_ = -1;
        return 4;
      }
      Unknown(bytes.substr(0, 3), "unknown cut");
      return 3;
    }
    default:
      Unknown(bytes.substr(0, 2), "unknown command");
      return 2;
  }
}

// GS ( k pL pH cn fn ...: the QR functions of symbol type cn 49.
size_t EscPosDecoder::DecodeQr(std::string_view bytes) {
  if (bytes.size() < 5) return 0;
  size_t length = At(bytes, 3) + 256u * At(bytes, 4);
  if (bytes.size() < 5 + length) return 0;
  size_t used = 5 + length;
  std::string_view body = bytes.substr(5, length);
  if (length < 2 || At(body, 0) != 49) {
    Unknown(bytes.substr(0, std::min<size_t>(used, 7)), "unknown two-dimensional code");
    return used;
  }
  uint8_t function = At(body, 1);
  switch (function) {
    case 65:  // model: 49 model 1, 50 model 2, 51 micro QR
      if (length != 4 || At(body, 2) != 50) {
        Unknown(bytes.substr(0, used), "QR model other than 2");
      }
      return used;
    case 67:  // module size in dots
      if (length != 3 || At(body, 2) < 1 || At(body, 2) > 16) {
        Unknown(bytes.substr(0, used), "QR module size out of range");
      } else {
        qrModule_ = At(body, 2);
      }
      return used;
    case 69:  // error correction 48 L, 49 M, 50 Q, 51 H
      if (length != 3 || At(body, 2) < 48 || At(body, 2) > 51) {
        Unknown(bytes.substr(0, used), "QR error correction out of range");
      } else {
        qrLevel_ = At(body, 2) - 48;
      }
      return used;
    case 80:  // store the data: 48, then the bytes
      if (length < 3 || At(body, 2) != 48) {
        Unknown(bytes.substr(0, 7), "QR store of an unknown form");
      } else {
        qrData_ = std::string(body.substr(3));
        qrStored_ = true;
      }
      return used;
    case 81:  // print the stored symbol
      if (!qrStored_) {
        Unknown(bytes.substr(0, used), "QR print with no data stored");
      } else if (MayPrint("QR code")) {
        std::string refused = sink_.QrCode(qrData_, qrModule_, qrLevel_, 0);
        if (!refused.empty()) Unknown(bytes.substr(0, used), ("QR code not printed (" + refused + ")").c_str());
      }
      position_ = -1;
      return used;
    default:
      Unknown(bytes.substr(0, 7), "unknown QR function");
      return used;
  }
}

}  // namespace tovira::emulator
