#include "emulator/tspl_decoder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/gbk.h"

namespace tovira::emulator {
namespace {

constexpr char kEsc = 0x1B;
constexpr size_t kMaxLineBytes = 64 * 1024;
// A BITMAP larger than a label of half a metre a side is not read.
constexpr int64_t kMaxBitmapBytes = 500LL * 4000;

std::string Trim(std::string_view text) {
  size_t from = text.find_first_not_of(" \t");
  if (from == std::string_view::npos) return std::string();
  size_t to = text.find_last_not_of(" \t");
  return std::string(text.substr(from, to - from + 1));
}

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// An integer parameter: optional sign and digits, nothing else; within +-10^7.
bool ReadInt(const std::string& text, int32_t& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  long value = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str() || *end != '\0' || value < -10000000 || value > 10000000) return false;
  out = static_cast<int32_t>(value);
  return true;
}

// A length in dots from "<number> mm", "<number> dot" or "<number>" (inches), at 8 dots a mm.
bool ReadLength(const std::string& text, int32_t& dots) {
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || !std::isfinite(value) || value < 0 || value > 100000) return false;
  std::string unit = Trim(end);
  double result = 0;
  if (unit == "mm") {
    result = value * 8;
  } else if (unit == "dot") {
    result = value;
  } else if (unit.empty()) {
    result = value * 203;
  } else {
    return false;
  }
  dots = static_cast<int32_t>(std::lround(result));
  return true;
}

const char* FaultName(LabelFault fault) {
  switch (fault) {
    case LabelFault::kHeadOpen: return "head-open";
    case LabelFault::kPaperOut: return "paper-out";
    case LabelFault::kRibbonOut: return "ribbon-out";
    case LabelFault::kPaused: return "paused";
    case LabelFault::kNone: break;
  }
  return "ready";
}

std::string Shown(std::string_view line) {
  std::string out;
  for (char c : line.substr(0, 80)) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) {
      static const char* digits = "0123456789ABCDEF";
      out += "\\x";
      out += digits[u >> 4];
      out += digits[u & 15];
    } else {
      out += c;
    }
  }
  if (line.size() > 80) out += "...";
  return out;
}

}  // namespace

uint8_t LabelStatusByte(LabelFault fault) {
  switch (fault) {
    case LabelFault::kHeadOpen: return 0x01;
    case LabelFault::kPaperOut: return 0x04;
    case LabelFault::kRibbonOut: return 0x08;
    case LabelFault::kPaused: return 0x10;
    case LabelFault::kNone: break;
  }
  return 0x00;
}

TsplParameters SplitTsplParameters(std::string_view text) {
  TsplParameters result;
  std::string current;
  bool quoted = false, inQuotes = false;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (inQuotes) {
      if (platform::GbkCharLength(text, i) == 2) {
        current += text.substr(i, 2);
        ++i;
      } else if (text.substr(i, 4) == "\\[\"]") {
        current += '"';
        i += 3;
      } else if (c == '"') {
        inQuotes = false;
      } else {
        current += static_cast<char>(c);
      }
      continue;
    }
    if (c == '"') {
      inQuotes = quoted = true;
      // What stood before the quote (spaces) is not part of the text.
      current.clear();
    } else if (c == ',') {
      result.values.push_back(quoted ? current : Trim(current));
      result.quoted.push_back(quoted);
      current.clear();
      quoted = false;
    } else if (!quoted) {
      current += static_cast<char>(c);
    }
  }
  if (inQuotes) result.wellFormed = false;
  if (!text.empty() || quoted) {
    result.values.push_back(quoted ? current : Trim(current));
    result.quoted.push_back(quoted);
  }
  return result;
}

TsplDecoder::TsplDecoder(LabelSink& sink, LabelFault fault, Warn warn, Reply reply)
    : sink_(sink), fault_(fault), warn_(std::move(warn)), reply_(std::move(reply)) {}

void TsplDecoder::Feed(std::string_view bytes) {
  pending_.append(bytes);
  size_t used = 0;
  while (used < pending_.size()) {
    size_t step = DecodeOne(std::string_view(pending_).substr(used), false);
    if (step == 0) break;
    used += step;
  }
  pending_.erase(0, used);
}

void TsplDecoder::EndOfStream() {
  size_t used = 0;
  while (used < pending_.size()) {
    size_t step = DecodeOne(std::string_view(pending_).substr(used), true);
    if (step == 0) break;
    used += step;
  }
  pending_.clear();
}

bool TsplDecoder::MayPrint(const std::string& what) {
  if (fault_ == LabelFault::kNone) return true;
  warn_("tspl: line " + std::to_string(line_) + ": " + what + " while the printer is " + FaultName(fault_) +
        ": not printed");
  return false;
}

size_t TsplDecoder::DecodeOne(std::string_view bytes, bool atEnd) {
  unsigned char first = static_cast<unsigned char>(bytes[0]);
  if (first == '\r' || first == '\n') return 1;
  if (first == kEsc) {
    if (bytes.size() < 3) {
      if (!atEnd) return 0;
      warn_("tspl: incomplete ESC command at the end of the data");
      return bytes.size();
    }
    if (bytes[1] == '!' && bytes[2] == '?') {
      reply_(std::string(1, static_cast<char>(LabelStatusByte(fault_))));
    } else {
      warn_("tspl: unknown command " + Shown(bytes.substr(0, 3)));
    }
    return 3;
  }
  // BITMAP's data is binary and follows its fifth comma: the line end cannot be searched for.
  size_t keywordEnd = bytes.find_first_of(" \r\n");
  std::string keyword = Upper(bytes.substr(0, std::min(keywordEnd, bytes.size())));
  if (keyword == "BITMAP") {
    size_t commas = 0, position = keywordEnd;
    while (position != std::string_view::npos && position < bytes.size() && commas < 5) {
      position = bytes.find_first_of(",\n", position + 1);
      if (position == std::string_view::npos || bytes[position] == '\n') break;
      ++commas;
    }
    if (commas < 5) {
      if (position == std::string_view::npos && !atEnd && bytes.size() < 200) return 0;
      ++line_;
      size_t end = bytes.find('\n');
      warn_("tspl: line " + std::to_string(line_) + ": BITMAP without its five parameters: " +
            Shown(bytes.substr(0, end)));
      return end == std::string_view::npos ? bytes.size() : end + 1;
    }
    TsplParameters header = SplitTsplParameters(bytes.substr(keywordEnd + 1, position - keywordEnd - 1));
    int32_t x = 0, y = 0, widthBytes = 0, height = 0, mode = 0;
    bool ok = header.values.size() == 5 && ReadInt(header.values[0], x) && ReadInt(header.values[1], y) &&
              ReadInt(header.values[2], widthBytes) && ReadInt(header.values[3], height) &&
              ReadInt(header.values[4], mode) && widthBytes > 0 && height > 0 &&
              static_cast<int64_t>(widthBytes) * height <= kMaxBitmapBytes && mode >= 0 && mode <= 2;
    if (!ok) {
      ++line_;
      warn_("tspl: line " + std::to_string(line_) + ": BITMAP with bad parameters: " +
            Shown(bytes.substr(0, position)));
      size_t end = bytes.find('\n', position);
      return end == std::string_view::npos ? bytes.size() : end + 1;
    }
    size_t size = static_cast<size_t>(widthBytes) * static_cast<size_t>(height);
    size_t dataStart = position + 1;
    if (bytes.size() < dataStart + size) {
      if (!atEnd) return 0;
      ++line_;
      warn_("tspl: line " + std::to_string(line_) + ": BITMAP data cut short: " +
            std::to_string(bytes.size() - dataStart) + " of " + std::to_string(size) + " bytes");
      return bytes.size();
    }
    ++line_;
    size_t used = dataStart + size;
    // The line end after the data, when there is one, belongs to the command.
    if (used < bytes.size() && bytes[used] == '\r') ++used;
    if (used < bytes.size() && bytes[used] == '\n') ++used;
    if (MayPrint("BITMAP")) sink_.Bitmap(x, y, widthBytes, height, mode, std::string(bytes.substr(dataStart, size)));
    return used;
  }
  size_t end = bytes.find('\n');
  if (end == std::string_view::npos) {
    if (!atEnd && bytes.size() <= kMaxLineBytes) return 0;
    end = bytes.size();
    if (!atEnd) warn_("tspl: a line longer than " + std::to_string(kMaxLineBytes) + " bytes");
  }
  std::string_view line = bytes.substr(0, end);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  ++line_;
  Line(line);
  return end < bytes.size() ? end + 1 : end;
}

void TsplDecoder::Line(std::string_view line) {
  size_t keywordEnd = line.find(' ');
  std::string keyword = Upper(Trim(line.substr(0, keywordEnd)));
  std::string_view rest = keywordEnd == std::string_view::npos ? std::string_view() : line.substr(keywordEnd + 1);
  if (keyword.empty()) return;
  TsplParameters parameters = SplitTsplParameters(rest);
  const std::vector<std::string>& p = parameters.values;
  std::string where = "tspl: line " + std::to_string(line_) + ": ";
  auto bad = [&](const char* why) { warn_(where + why + ": " + Shown(line)); };
  if (!parameters.wellFormed) return bad("a quote left open");
  auto ints = [&](size_t from, size_t count, std::vector<int32_t>& out) {
    out.assign(count, 0);
    for (size_t i = 0; i < count; ++i) {
      if (from + i >= p.size() || parameters.quoted[from + i] || !ReadInt(p[from + i], out[i])) return false;
    }
    return true;
  };
  auto rotationOk = [](int32_t r) { return r == 0 || r == 90 || r == 180 || r == 270; };
  std::vector<int32_t> n;

  if (keyword == "SIZE") {
    int32_t width = 0, height = 0;
    if (p.size() != 2 || !ReadLength(p[0], width) || !ReadLength(p[1], height) || width <= 0 || height <= 0) {
      return bad("SIZE with bad parameters");
    }
    sink_.Size(width, height);
  } else if (keyword == "GAP" || keyword == "BLINE") {
    int32_t a = 0, b = 0;
    if (p.size() != 2 || !ReadLength(p[0], a) || !ReadLength(p[1], b)) return bad("bad parameters");
  } else if (keyword == "OFFSET") {
    int32_t a = 0;
    if (p.size() != 1 || !ReadLength(p[0], a)) return bad("bad parameters");
  } else if (keyword == "SPEED" || keyword == "DENSITY" || keyword == "CODEPAGE") {
    if (p.size() != 1 || p[0].empty()) return bad("bad parameters");
  } else if (keyword == "SET" || keyword == "FORMFEED" || keyword == "HOME") {
    // Settings of the media handling and feeds: nothing on the picture.
  } else if (keyword == "CLS") {
    sink_.Clear();
  } else if (keyword == "DIRECTION") {
    if (p.empty() || p.size() > 2 || !ints(0, p.size(), n) || n[0] < 0 || n[0] > 1 ||
        (n.size() == 2 && (n[1] < 0 || n[1] > 1))) {
      return bad("DIRECTION with bad parameters");
    }
    sink_.Direction(n[0], n.size() == 2 && n[1] == 1);
  } else if (keyword == "TEXT") {
    if ((p.size() != 7 && p.size() != 8) || !parameters.quoted[2] || !parameters.quoted.back() ||
        !ints(0, 2, n)) {
      return bad("TEXT with bad parameters");
    }
    std::vector<int32_t> m;
    if (!ints(3, p.size() - 4, m) || !rotationOk(m[0]) || m[1] < 1 || m[1] > 10 || m[2] < 1 || m[2] > 10) {
      return bad("TEXT with bad parameters");
    }
    if (!MayPrint("TEXT")) return;
    if (!sink_.Text(n[0], n[1], p[2], m[0], m[1], m[2], p.back())) bad("TEXT in a font the printer lacks");
  } else if (keyword == "BAR") {
    if (p.size() != 4 || !ints(0, 4, n) || n[2] < 0 || n[3] < 0) return bad("BAR with bad parameters");
    if (MayPrint("BAR")) sink_.Bar(n[0], n[1], n[2], n[3]);
  } else if (keyword == "BARCODE") {
    std::vector<int32_t> m;
    if ((p.size() != 9 && p.size() != 10) || !parameters.quoted[2] || !parameters.quoted.back() ||
        !ints(0, 2, n) || !ints(3, p.size() - 4, m) || m[0] < 1 || m[1] < 0 || m[1] > 3 || !rotationOk(m[2]) ||
        m[3] < 1 || m[3] > 10) {
      return bad("BARCODE with bad parameters");
    }
    if (!MayPrint("BARCODE")) return;
    if (!sink_.Barcode(n[0], n[1], p[2], m[0], m[1], m[2], m[3], m[4], p.back())) {
      bad("BARCODE of a type not drawn");
    }
  } else if (keyword == "QRCODE") {
    if (p.size() < 7 || p.size() > 9 || !parameters.quoted.back() || !ints(0, 2, n)) {
      return bad("QRCODE with bad parameters");
    }
    std::string level = Upper(p[2]), mode = Upper(p[4]);
    int32_t cell = 0, rotation = 0;
    if (level.size() != 1 || std::string("LMQH").find(level[0]) == std::string::npos ||
        !ReadInt(p[3], cell) || cell < 1 || cell > 10 || !ReadInt(p[5], rotation) || !rotationOk(rotation)) {
      return bad("QRCODE with bad parameters");
    }
    if (mode != "A") return bad("QRCODE in a mode other than automatic (A)");
    if (MayPrint("QRCODE")) sink_.QrCode(n[0], n[1], level[0], cell, rotation, p.back());
  } else if (keyword == "PRINT") {
    if (p.empty() || p.size() > 2 || !ints(0, p.size(), n) || n[0] < 1 || (n.size() == 2 && n[1] < 1)) {
      return bad("PRINT with bad parameters");
    }
    if (MayPrint("PRINT")) sink_.Print(n[0], n.size() == 2 ? n[1] : 1);
  } else {
    bad("unknown command");
  }
}

}  // namespace tovira::emulator
