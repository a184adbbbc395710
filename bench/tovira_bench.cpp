// The benchmarks of tovira.dll and Log.dll, each printing figures measured side by side in one run
// (absolute times on shared machines are noise; the ratios are not). scripts/bench.sh runs them in
// three folders: one with the no-op libraries (bench/noop/) beside tovira.dll, one with our Log.dll
// in place of the no-op one, and one with our Log.dll and the simulated printers (for "paper").
//   tovira_bench facade     PrintDataLine through tovira.dll / the same vendor calls made directly
//   tovira_bench log        one WriteLog line / one bare append of the same bytes to an open file
//   tovira_bench receipt    receipt lines a second through PrintDataLine
//   tovira_bench label      TSCWinPrintln of a 1 MiB and a 100 KiB text with wrapping
//   tovira_bench memory receipt|label   peak memory after 10^4, 10^5 and 10^6 calls
//   tovira_bench paper      time per receipt line and per label page through the simulated
//                           printers (simulator/), at 100, 1,000 and 10,000 lines a receipt
// Each prints table rows, "| what | figure | target |", on standard error: the standard output is
// the library's own (it prints a few lines of its own there).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "binding/entry_tables.h"
#include "logging/log_sink.h"
#include "bench/bench_support.h"
#include "platform/platform.h"
#include "tovira.h"

namespace {

using tovira::bench::BesideMe;
using tovira::bench::Bind;
using tovira::bench::Fail;
using tovira::bench::Fixed;
using tovira::bench::Row;

using Clock = std::chrono::steady_clock;

// GBK texts: the receipt line, the two messages PrintDataLine logs, the label font.
const char* const kReceiptText = "\xb2\xdd\xdd\xae\xb9\xfb\xb2\xe8\xb4\xf3\xb1\xad x2 12.00";
const char* const kReceivedFormat = "\xbd\xd3\xca\xdc\xb5\xbd\xb5\xc4\xca\xfd\xbe\xdd\xca\xc7: %s";
const char* const kLengthFormat = "\xb3\xa4\xb6\xc8\xca\xc7: %d%d%d%d%d";
const char* const kFaceName = "\xcb\xce\xcc\xe5";

// Receipt over USB on 80 mm paper, label 40 mm wide through the TSC library.
const char* const kSettings =
    "Gprinter|4|80|All|3|2|BYUSB3|192.168.1.88|Gprinter 2120TF|3|40|30|3|1|0|||192.168.1.99:9100|4|";

// tovira.dll beside this program, loaded, configured and with the receipt port open.
struct Facade {
  decltype(&LoadAddress) loadAddress = nullptr;
  decltype(&Initconfigini) initconfigini = nullptr;
  decltype(&InItConfig) initConfig = nullptr;
  decltype(&PrintDataLine) printDataLine = nullptr;
  decltype(&TSCInit) tscInit = nullptr;
  decltype(&TSCWinPrintln) tscWinPrintln = nullptr;
  decltype(&TSCWinPrintPage) tscWinPrintPage = nullptr;
  decltype(&Unloaddll) unloaddll = nullptr;

  Facade() {
    tovira::platform::ModuleHandle library = tovira::platform::OpenLibrary(BesideMe("tovira.dll").c_str());
    if (library == nullptr) Fail("tovira.dll does not load");
    Bind(library, "LoadAddress", loadAddress);
    Bind(library, "Initconfigini", initconfigini);
    Bind(library, "InItConfig", initConfig);
    Bind(library, "PrintDataLine", printDataLine);
    Bind(library, "TSCInit", tscInit);
    Bind(library, "TSCWinPrintln", tscWinPrintln);
    Bind(library, "TSCWinPrintPage", tscWinPrintPage);
    Bind(library, "Unloaddll", unloaddll);
    if (loadAddress() != 1) Fail("LoadAddress failed");
    initconfigini(kSettings);
    if (initConfig() != 1) Fail("InItConfig failed");
  }
  ~Facade() { unloaddll(); }
};

tovira::WriteLogEntry LoadWriteLog() {
  tovira::WriteLogEntry writeLog = nullptr;
  Bind(tovira::platform::OpenLibrary(BesideMe("Log.dll").c_str()), "WriteLog", writeLog);
  return writeLog;
}

// Seconds for calls calls of f.
template <typename F>
double Seconds(long calls, F&& f) {
  const Clock::time_point start = Clock::now();
  for (long i = 0; i < calls; ++i) f();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The best of rounds timings of a and of b, taken in turns so both see the same machine.
template <typename A, typename B>
void SideBySide(int rounds, long calls, A&& a, B&& b, double& bestA, double& bestB) {
  bestA = bestB = 1e30;
  for (int r = 0; r < rounds; ++r) {
    bestA = std::min(bestA, Seconds(calls, a));
    bestB = std::min(bestB, Seconds(calls, b));
  }
}

// A file of this folder opened for appending the way Log.dll opens its file.
class BareFile {
 public:
  explicit BareFile(const std::string& path) {
#ifdef _WIN32
    handle_ = ::CreateFileA(path.c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) Fail("cannot open " + path);
#else
    fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) Fail("cannot open " + path);
#endif
  }
  ~BareFile() {
#ifdef _WIN32
    ::CloseHandle(handle_);
#else
    ::close(fd_);
#endif
  }
  void Append(const std::string& bytes) {
#ifdef _WIN32
    DWORD written = 0;
    ::WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
#else
    if (::write(fd_, bytes.data(), bytes.size()) < 0) Fail("write failed");
#endif
  }

 private:
#ifdef _WIN32
  HANDLE handle_;
#else
  int fd_;
#endif
};

// The bytes Log.dll writes for WriteLog(Info, "%s", text).
std::string LogLine(const std::string& text) {
#ifdef _WIN32
  return "2030-01-01 00:00:00 INFO  " + text + "\r\n";
#else
  return "2030-01-01 00:00:00 INFO  " + text + "\n";
#endif
}

// "ratio (a per call / b per call)", each per call in unit (1e9 for ns, 1e6 for us).
std::string RatioOfCalls(double aSeconds, double bSeconds, long calls, double unitsPerSecond, const char* unit,
                         int decimals) {
  return Fixed(aSeconds / bSeconds, 2) + " (" + Fixed(aSeconds / calls * unitsPerSecond, decimals) + " " + unit +
         " / " + Fixed(bSeconds / calls * unitsPerSecond, decimals) + " " + unit + ")";
}

int BenchFacade() {
  Facade facade;
  tovira::platform::ModuleHandle posdll = tovira::platform::OpenLibrary(BesideMe("POSDLL.dll").c_str());
  tovira::vendor::POS_S_SetAlignMode_fn setAlignMode = nullptr;
  tovira::vendor::POS_S_TextOut_fn textOut = nullptr;
  tovira::vendor::POS_FeedLine_fn feedLine = nullptr;
  Bind(posdll, "POS_S_SetAlignMode", setAlignMode);
  Bind(posdll, "POS_S_TextOut", textOut);
  Bind(posdll, "POS_FeedLine", feedLine);
  tovira::WriteLogEntry writeLog = LoadWriteLog();
  facade.printDataLine(kReceiptText, 0, 0, 1, 1);  // the line format is set up once

  // What PrintDataLine calls for one line: its two log messages and three receipt entries.
  // The text is read through a volatile pointer so that its length is measured at run time, as
  // the facade must measure it, not folded by the compiler.
  const char* volatile hostText = kReceiptText;
  auto direct = [&] {
    const char* text = hostText;
    writeLog(1, kReceivedFormat, text);
    writeLog(1, kLengthFormat, static_cast<int>(std::strlen(text)), 0, 0, 1, 1);
    setAlignMode(0);
    textOut(text, 10, 1, 1, 0, 0);
    feedLine();
  };
  auto throughFacade = [&] { facade.printDataLine(kReceiptText, 0, 0, 1, 1); };
  double directSeconds = 0, facadeSeconds = 0;
  const long calls = 1000000;
  SideBySide(7, calls, direct, throughFacade, directSeconds, facadeSeconds);
  Row("facade: PrintDataLine through tovira.dll / the same calls made directly (no-op libraries)",
      RatioOfCalls(facadeSeconds, directSeconds, calls, 1e9, "ns", 1), "<= 1.1");
  return 0;
}

int BenchLog() {
  tovira::WriteLogEntry writeLog = LoadWriteLog();
  const std::string text = std::string("\xbd\xd3\xca\xdc\xb5\xbd\xb5\xc4\xca\xfd\xbe\xdd\xca\xc7: ") + kReceiptText;
  const std::string line = LogLine(text);
  BareFile bare(BesideMe("bare.txt"));
  double logSeconds = 0, bareSeconds = 0;
  const long calls = 50000;
  SideBySide(7, calls, [&] { writeLog(1, "%s", text.c_str()); }, [&] { bare.Append(line); }, logSeconds,
             bareSeconds);
  Row("log: one WriteLog line / one bare append of the same bytes",
      RatioOfCalls(logSeconds, bareSeconds, calls, 1e6, "us", 2), "<= 1.5");
  return 0;
}

int BenchReceipt() {
  Facade facade;
  BareFile bare(BesideMe("bare.txt"));
  const std::string line = LogLine(std::string(kReceivedFormat, std::strlen(kReceivedFormat) - 2) + kReceiptText);
  double receiptSeconds = 0, bareSeconds = 0;
  const long calls = 100000;
  // Each receipt line writes two log lines; the bare side appends two lines of that size.
  SideBySide(3, calls, [&] { facade.printDataLine(kReceiptText, 0, 0, 1, 1); },
             [&] {
               bare.Append(line);
               bare.Append(line);
             },
             receiptSeconds, bareSeconds);
  Row("receipt lines a second through PrintDataLine, with Log.dll writing its file",
      Fixed(calls / receiptSeconds, 0) + " (" + Fixed(receiptSeconds / bareSeconds, 2) +
          " x two bare appends)",
      ">= 50000");
  return 0;
}

// A label text of about bytes bytes: single-byte and double-byte GBK characters mixed.
std::string LabelText(size_t bytes) {
  const std::string piece = "\xB2\xDD\xDD\xAE\xB9\xFB\xB2\xE8 x2 -";  // strawberry fruit tea x2 -
  std::string text;
  while (text.size() + piece.size() <= bytes) text += piece;
  return text;
}

int BenchLabel() {
  Facade facade;
  const std::string small = LabelText(100 * 1024), large = LabelText(1024 * 1024);
  auto println = [&](const std::string& text) {
    facade.tscInit();
    facade.tscWinPrintln(10, 0, 24, 0, 2, 2, 0, kFaceName, text.c_str(), 0.0666665);
  };
  double smallSeconds = 0, largeSeconds = 0;
  SideBySide(3, 1, [&] { println(small); }, [&] { println(large); }, smallSeconds, largeSeconds);
  facade.tscInit();
  Row("label: TSCWinPrintln of a 1 MiB text, wrapped, with Log.dll writing its file",
      Fixed(largeSeconds, 3) + " s", "< 0.5 s");
  Row("label: 1 MiB text / 100 KiB text", Fixed(largeSeconds / smallSeconds, 2) + " (100 KiB: " +
      Fixed(smallSeconds, 3) + " s)", "<= 12");
  return 0;
}

// The peak memory of this process so far, in KiB: the peak working set (and on Windows the peak
// of committed memory too).
std::string PeakMemory(double& peakKib) {
#ifdef _WIN32
  PROCESS_MEMORY_COUNTERS counters{};
  ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters);
  peakKib = static_cast<double>(counters.PeakWorkingSetSize) / 1024;
  return Fixed(peakKib, 0) + " KiB working set, " + Fixed(static_cast<double>(counters.PeakPagefileUsage) / 1024, 0) +
         " KiB committed";
#else
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  peakKib = static_cast<double>(usage.ru_maxrss);
  return Fixed(peakKib, 0) + " KiB resident";
#endif
}

int BenchMemory(const std::string& kind) {
  Facade facade;
  const bool label = kind == "label";
  long done = 0;
  double first = 0, peak = 0;
  for (long milestone : {10000L, 100000L, 1000000L}) {
    if (label) {
      // Pages of 20 lines: the calls counted are the TSCWinPrintln lines.
      for (; done < milestone; done += 20) {
        facade.tscInit();
        for (int line = 0; line < 20; ++line) {
          facade.tscWinPrintln(10, 30 * line, 24, 0, 0, 0, 0, kFaceName, kReceiptText, 0);
        }
        facade.tscWinPrintPage();
      }
    } else {
      for (; done < milestone; ++done) facade.printDataLine(kReceiptText, 0, 0, 1, 1);
    }
    const std::string shown = PeakMemory(peak);
    if (milestone == 10000L) first = peak;
    const std::string what = std::string("peak memory after ") + std::to_string(milestone) +
                             (label ? " label lines (pages of 20)" : " receipt lines");
    Row(what.c_str(), shown + (milestone > 10000L ? " (" + Fixed(peak / first, 2) + " x 10^4)" : ""), "flat");
  }
  return 0;
}

// The simulated printers draw every receipt line and label page into files beside this program:
// the time a line or a page costs must not grow with the receipt or the number of pages. A receipt
// of n lines is n PrintDataLine calls and the cut (the simulated POSDLL.dll's POS_CutPaper,
// called directly: tovira.dll cuts only at Unloaddll), which writes its last picture.
int BenchPaper() {
  Facade facade;
  tovira::platform::ModuleHandle posdll = tovira::platform::OpenLibrary(BesideMe("POSDLL.dll").c_str());
  tovira::vendor::POS_CutPaper_fn cutPaper = nullptr;
  Bind(posdll, "POS_CutPaper", cutPaper);
  auto receipt = [&](long lines) {
    for (long i = 0; i < lines; ++i) facade.printDataLine(kReceiptText, 0, 0, 1, 1);
    cutPaper(1, 50);
  };
  const long sizes[] = {100, 1000, 10000};
  double best[3] = {1e30, 1e30, 1e30};
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 3; ++i) best[i] = std::min(best[i], Seconds(1, [&] { receipt(sizes[i]); }));
  }
  const double perLine100 = best[0] / static_cast<double>(sizes[0]);
  for (int i = 1; i < 3; ++i) {
    const double perLine = best[i] / static_cast<double>(sizes[i]);
    const std::string what = "paper: time per receipt line through the simulated POSDLL.dll, " +
                             std::to_string(sizes[i]) + "-line receipt / 100-line receipt";
    Row(what.c_str(), Fixed(perLine / perLine100, 2) + " (" + Fixed(perLine * 1e3, 2) + " ms / " +
        Fixed(perLine100 * 1e3, 2) + " ms)", i == 2 ? "<= 1.5, < 5 ms a line" : "<= 1.5");
  }

  // Label pages of 8 lines through the simulated tsclib.dll, one picture each.
  auto pages = [&](long count) {
    for (long page = 0; page < count; ++page) {
      facade.tscInit();
      for (int line = 0; line < 8; ++line) {
        facade.tscWinPrintln(10, 30 * line, 24, 0, 0, 0, 0, kFaceName, kReceiptText, 0);
      }
      facade.tscWinPrintPage();
    }
  };
  double hundred = 0, thousand = 0;
  SideBySide(2, 1, [&] { pages(100); }, [&] { pages(1000); }, hundred, thousand);
  Row("paper: time per label page through the simulated tsclib.dll, 1000 pages / 100 pages",
      Fixed(thousand / 1000 / (hundred / 100), 2) + " (" + Fixed(thousand / 1000 * 1e3, 2) + " ms / " +
          Fixed(hundred / 100 * 1e3, 2) + " ms)",
      "<= 1.5");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  if (what == "facade") return BenchFacade();
  if (what == "log") return BenchLog();
  if (what == "receipt") return BenchReceipt();
  if (what == "label") return BenchLabel();
  if (what == "memory" && argc > 2) return BenchMemory(argv[2]);
  if (what == "paper") return BenchPaper();
  std::fprintf(stderr, "usage: tovira_bench facade|log|receipt|label|memory receipt|label|paper\n");
  return 2;
}
