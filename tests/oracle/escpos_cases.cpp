// The open receipt driver's bytes for the commands that other libraries encode too, one case a
// line ("name hex bytes"), for compare.mjs to hold against @point-of-sale/receipt-printer-encoder
// and receiptline. Each case is the command's bytes alone: the opening ESC @ FS & and the text
// printed are left out.
#include <cstdio>
#include <string>

#include "drivers/escpos/escpos_encoder.h"

namespace {

using tovira::escpos::Encoder;
using tovira::escpos::EncoderSettings;

void Print(const std::string& name, const std::string& bytes) {
  std::printf("%s", name.c_str());
  for (unsigned char c : bytes) std::printf(" %02x", c);
  std::printf("\n");
}

// What out holds after the opening and before the trailing text.
std::string Command(const std::string& out, size_t trailing) {
  return out.substr(4, out.size() - 4 - trailing);
}

}  // namespace

int main() {
  for (int w = 1; w <= 8; ++w) {
    for (int h = 1; h <= 8; ++h) {
      if (w == 1 && h == 1) continue;  // the printer's own size: no command
      Encoder e;
      std::string out;
      e.Text(out, "A", 0, w, h, 0, 0);
      Print("size-" + std::to_string(w) + "-" + std::to_string(h), Command(out, 1));
    }
  }
  struct Style {
    const char* name;
    int font, style;
  };
  for (Style s : {Style{"bold", 0, 0x01}, Style{"underline", 0, 0x02}, Style{"reverse", 0, 0x08}, Style{"font-b", 1, 0}}) {
    Encoder e;
    std::string on, off;
    e.Text(on, "A", 0, 1, 1, s.font, s.style);
    e.Text(off, "B", 0, 1, 1, 0, 0);
    Print(std::string(s.name) + "-on", Command(on, 1));
    Print(std::string(s.name) + "-off", off.substr(0, off.size() - 1));
  }
  {
    Encoder e;
    std::string center, right, left;
    e.SetAlign(1);
    e.Barcode(center, "{A1", 0, 73, 2, 60, 0, 2);
    e.SetAlign(2);
    e.Barcode(right, "{A1", 0, 73, 2, 60, 0, 2);
    e.SetAlign(0);
    e.Barcode(left, "{A1", 0, 73, 2, 60, 0, 2);
    Print("align-center", center.substr(4, 3));
    Print("align-right", right.substr(0, 3));
    Print("align-left", left.substr(0, 3));
  }
  {
    Encoder e;
    std::string out;
    e.Cut(out, 0);
    Print("cut-partial", Command(out, 0));
  }
  {
    Encoder e;
    std::string out;
    e.Barcode(out, "{A12345", 0, 73, 2, 60, 0, 2);
    std::string command = Command(out, 0);
    Print("code128-width", command.substr(0, 3));
    Print("code128-height", command.substr(3, 3));
    Print("code128-hri-below", command.substr(9, 3));
    Print("code128-data", command.substr(12));
  }
  const std::string levels = "lmqh";
  for (const std::string& data : {std::string("https://example.com/qr"), std::string(300, '7')}) {
    for (size_t level = 0; level < levels.size(); ++level) {
      for (int size = 1; size <= 8; ++size) {
        Encoder e;
        std::string out;
        e.QrCode(out, data, {size, static_cast<int32_t>(level)});
        Print("qr-" + std::to_string(data.size()) + "-" + levels[level] + "-" + std::to_string(size), Command(out, 0));
      }
    }
  }
  {
    Encoder e;
    std::string out;
    e.Text(out, "奶茶 合计 24.00 元", 0, 1, 1, 0, 0);
    Print("gbk-text", Command(out, 0));
  }
  return 0;
}
