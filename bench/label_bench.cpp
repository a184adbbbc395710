// The open label driver's benchmarks: run by scripts/bench.sh beside tovira.dll, the open
// tsclib.dll and bpladll.dll, and the no-op POSDLL.dll and Log.dll, printing README table rows on
// standard error. Label pages go through tovira.dll and the open tsclib.dll into a loopback label
// printer in this process (the tests' LoopbackPeer), which reads every byte and answers <ESC>!?.
//   label_bench   the demo label's bytes on the wire against a whole-label bitmap; label pages a
//                 second; the time of one page and the share of text drawing in it
// Texts are GBK byte escapes (this source keeps the compiler's own character set, for <chrono>).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "platform/platform.h"
#include "support/loopback_peer.h"
#include "tovira.h"

namespace {

using tovira::bench::BesideMe;
using tovira::bench::Bind;
using tovira::bench::Fail;
using tovira::bench::Fixed;
using tovira::bench::Row;

using Clock = std::chrono::steady_clock;

// The demo's label (demo/printdemo.cpp): seven lines, wrapped as the demo wraps them, in SimSun.
struct DemoLine {
  int x, fontHeight, lineGap;
  const char* text;
  double scale;
};
const char* const kFace = "\xcb\xce\xcc\xe5";  // 宋体
const DemoLine kDemoLines[] = {
    {10, 28, 0, "7   09/03 09:36 1/2", 0},
    {0, 24, 2, "------------------------------", 0.0266665},
    {10, 32, 0, "\xb2\xdd\xdd\xae\xb9\xfb\xb2\xe8\xb4\xf3\xb1\xad", 0.0666665},  // 草莓果茶大杯
    {10, 24, 2,
     "-\xbc\xd3\xcc\xc7\xbc\xd3\xc4\xcc\xd3\xcd\xbc\xd3\xd5\xe4\xd6\xe9\xbc\xd3\xb9\xfb\xc1\xa3\xbc\xd3\xc4\xcc"
     "\xbc\xd3\xb1\xf9\xbc\xd3\xb2\xcb\xbc\xd3\xcf\xe3\xbd\xb6\xbc\xd3\xc6\xbb\xb9\xfb\xc4\xcc\xbc\xd3\xb1\xf9"
     "\xbc\xd3\xb2\xcb\xbc\xd3\xcf\xe3\xbd\xb6\xbc\xd3\xc6\xbb\xb9\xfb",
     0.0666665},                                                     // -加糖加奶油加珍珠...
    {10, 24, 2, "\xcf\xca\xb9\xfb\xb2\xe8\xb7\xbb", 0.0666665},    // 鲜果茶坊
    {10, 24, 2, "-----------------------------", 0.0266665},
    {0, 24, 0, "                \xd0\xbb\xd0\xbb\xbb\xdd\xb9\xcb", 0},  // 谢谢惠顾
};

struct Facade {
  decltype(&LoadAddress) loadAddress = nullptr;
  decltype(&Initconfigini) initconfigini = nullptr;
  decltype(&TSCInit) tscInit = nullptr;
  decltype(&TSCWinPrintln) tscWinPrintln = nullptr;
  decltype(&TSCWinPrintPage) tscWinPrintPage = nullptr;
  decltype(&Unloaddll) unloaddll = nullptr;

  explicit Facade(const std::string& printer) {
    tovira::platform::ModuleHandle library = tovira::platform::OpenLibrary(BesideMe("tovira.dll").c_str());
    if (library == nullptr) Fail("tovira.dll does not load");
    Bind(library, "LoadAddress", loadAddress);
    Bind(library, "Initconfigini", initconfigini);
    Bind(library, "TSCInit", tscInit);
    Bind(library, "TSCWinPrintln", tscWinPrintln);
    Bind(library, "TSCWinPrintPage", tscWinPrintPage);
    Bind(library, "Unloaddll", unloaddll);
    if (loadAddress() != 1) Fail("LoadAddress failed");
    // The demo's label, 40 x 30 mm, through the TSC library to the loopback printer.
    std::string settings = "Gprinter|4|80|All|3|2|BYUSB3|192.168.1.88|" + printer + "|3|40|30|3|1|0|||" + printer + "|3|";
    initconfigini(settings.c_str());
  }
  // One demo page; with blank texts (one blank each) the same calls draw no ink and send no bitmap.
  void Page(bool withText) {
    tscInit();
    for (const DemoLine& line : kDemoLines) {
      tscWinPrintln(line.x, 0, line.fontHeight, 0, 2, line.lineGap, 0, kFace, withText ? line.text : " ", line.scale);
    }
    if (tscWinPrintPage() != 1) Fail("TSCWinPrintPage failed");
  }
};

// The size of the same page with its bitmaps replaced by one BITMAP of the whole label.
size_t WholeLabelSize(const std::string& page, int widthDots, int heightDots) {
  size_t size = 0, at = 0;
  while (at < page.size()) {
    if (page.compare(at, 7, "BITMAP ") == 0) {
      int x, y, widthBytes, height, mode, used = 0;
      if (std::sscanf(page.c_str() + at, "BITMAP %d,%d,%d,%d,%d,%n", &x, &y, &widthBytes, &height, &mode, &used) < 5) {
        Fail("a BITMAP that does not read");
      }
      at += static_cast<size_t>(used) + static_cast<size_t>(widthBytes) * height + 2;
      continue;
    }
    size_t end = page.find("\r\n", at);
    if (end == std::string::npos) Fail("a command without its line end");
    std::string line = page.substr(at, end + 2 - at);
    if (line.rfind("PRINT ", 0) == 0) {
      std::string whole = "BITMAP 0,0," + std::to_string((widthDots + 7) / 8) + "," + std::to_string(heightDots) + ",0,";
      size += whole.size() + static_cast<size_t>((widthDots + 7) / 8) * heightDots + 2;
    }
    size += line.size();
    at = end + 2;
  }
  return size;
}

}  // namespace

int main() {
  tovira::test::LoopbackPeer printer;
  Facade facade(printer.Address());

  // One page alone: its bytes on the wire, without the status query.
  facade.Page(true);
  std::string page = printer.AllReceived();
  if (page.compare(0, 3, "\x1b!?") != 0) Fail("the page did not begin with the status query");
  page.erase(0, 3);
  size_t whole = WholeLabelSize(page, 40 * 8, 30 * 8);
  Row("label: the demo label's bytes on the wire / the same page as one whole-label bitmap (40 x 30 mm)",
      Fixed(static_cast<double>(page.size()) / static_cast<double>(whole), 3) + " (" + std::to_string(page.size()) +
          " / " + std::to_string(whole) + " bytes)",
      "<= 1/3");

  // Pages a second, and the share of drawing: pages with the demo's texts and the same pages with
  // blank texts, in turns, the best of five rounds each.
  const int kPages = 200;
  double withText = 1e30, blank = 1e30;
  for (int round = 0; round < 5; ++round) {
    for (bool text : {true, false}) {
      Clock::time_point start = Clock::now();
      for (int i = 0; i < kPages; ++i) facade.Page(text);
      double seconds = std::chrono::duration<double>(Clock::now() - start).count();
      (text ? withText : blank) = std::min(text ? withText : blank, seconds);
    }
  }
  Row("label: demo pages a second through tovira.dll + the open tsclib.dll into a loopback printer",
      Fixed(kPages / withText, 0), ">= 100");
  Row("label: one demo page, and the share of drawing its texts",
      Fixed(withText / kPages * 1e3, 2) + " ms, drawing " + Fixed(100.0 * (withText - blank) / withText, 0) + "%",
      "");
  facade.unloaddll();
  return 0;
}
