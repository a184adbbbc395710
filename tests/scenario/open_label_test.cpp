// Label pages through tovira.dll and the open tsclib.dll (drivers/tspl/) into a loopback label
// printer: the page's TSPL exactly as the printer receives it, and the faults a shop meets (a
// refused port, a printer reporting paper out, a printer that stalls or closes mid-label) within
// their timeouts. With the open bpladll.dll the open stack loads, and a BPLA page prints nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>  // std::chrono's clocks
#include <tuple>
#include <utility>
#include <vector>

#include "label_scenario.h"
#include "support/loopback_peer.h"
#include "support/scenario.h"
#ifdef _WIN32
#include "support/spooled_printer.h"
#endif

namespace tovira::test {
namespace {

// The command lines of a TSPL stream; a BITMAP's line holds its header and the size of its data
// ("BITMAP 10,0,6,20,0,<120 bytes>"), the data skipped by the size its header declares. Empty
// when the stream does not split into whole commands.
std::vector<std::string> CommandLines(const std::string& stream, std::string* problem) {
  std::vector<std::string> lines;
  size_t at = 0;
  if (stream.compare(0, 3, "\x1b!?") == 0) {
    lines.push_back("<ESC>!?");
    at = 3;
  }
  while (at < stream.size()) {
    if (stream.compare(at, 7, "BITMAP ") == 0) {
      int x = 0, y = 0, widthBytes = 0, height = 0, mode = 0, used = 0;
      if (std::sscanf(stream.c_str() + at, "BITMAP %d,%d,%d,%d,%d,%n", &x, &y, &widthBytes, &height, &mode, &used) < 5 ||
          used == 0) {
        *problem = "a BITMAP header that does not read at byte " + std::to_string(at);
        return {};
      }
      size_t size = static_cast<size_t>(widthBytes) * static_cast<size_t>(height);
      size_t end = at + static_cast<size_t>(used) + size;
      if (end + 2 > stream.size() || stream.compare(end, 2, "\r\n") != 0) {
        *problem = "a BITMAP whose data is not widthBytes x height bytes then CR LF at byte " + std::to_string(at);
        return {};
      }
      lines.push_back(stream.substr(at, static_cast<size_t>(used)) + "<" + std::to_string(size) + " bytes>");
      at = end + 2;
      continue;
    }
    size_t end = stream.find("\r\n", at);
    if (end == std::string::npos) {
      *problem = "a command without its line end at byte " + std::to_string(at);
      return {};
    }
    lines.push_back(stream.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

struct OpenLabelScenario : Scenario {
  OpenLabelScenario() {
    UseOpenDriver("tsclib.dll");
    UseOpenDriver("bpladll.dll");
  }
};

TEST(OpenTsclib, PrintsThePageAsTsplIntoTheNetworkPrinter) {
  LoopbackPeer printer;
  OpenLabelScenario s;
  LabelConfig config;
  config.printerName = printer.Address();
  RunResult r = s.Run({"LoadAddress", config.Call(), "TSCInit",
                       R"(TSCWinPrintln 10 0 28 7 2 0 0 "宋体" "7   09/03 09:36 1/2" 0.0)",
                       R"(TSCWinPrintln 10 0 24 9 3 2 1 "黑体" "草莓果茶大杯" 0.0)", "TSCWinPrintPage", "Unloaddll"});
  ExpectLines(PageResults(r), {"TSCWinPrintPage = 1"});
  std::string problem;
  std::vector<std::string> lines = CommandLines(printer.AllReceived(), &problem);
  ASSERT_EQ(problem, "");
  ASSERT_EQ(lines.size(), 10u);
  ExpectLines({lines.begin(), lines.begin() + 7},
              {"<ESC>!?", "SIZE 40 mm,30 mm", "GAP 3 mm,0 mm", "SPEED 3", "DENSITY 1", "DIRECTION 1", "CLS"});
  // Each text one bitmap at its line's place (the ink starts a little right of and below it).
  for (auto [line, x, y] : {std::tuple{7, 10, 0}, std::tuple{8, 10, 30}}) {
    int bx = -1, by = -1;
    ASSERT_EQ(std::sscanf(lines[static_cast<size_t>(line)].c_str(), "BITMAP %d,%d,", &bx, &by), 2) << lines[line];
    EXPECT_GE(bx, x);
    EXPECT_LT(bx, x + 6);
    EXPECT_GE(by, y);
    EXPECT_LT(by, y + 12);
  }
  EXPECT_EQ(lines[9], "PRINT 1,1");
}

TEST(OpenTsclib, ARefusedPortOrAPrinterReportingPaperOutPrintsNothing) {
  uint16_t closedPort;
  {
    LoopbackPeer gone;
    closedPort = gone.Port();
  }
  LoopbackPeer paperOut;
  paperOut.SetLabelStatus(0x04);
  for (std::string name : {"127.0.0.1:" + std::to_string(closedPort), paperOut.Address()}) {
    SCOPED_TRACE(name);
    OpenLabelScenario s;
    LabelConfig config;
    config.printerName = name;
    auto start = std::chrono::steady_clock::now();
    RunResult r = s.Run({"LoadAddress", config.Call(), "TSCInit", kLine, "TSCWinPrintPage", "Unloaddll"});
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ExpectLines(PageResults(r), {"TSCWinPrintPage = 0"});
    EXPECT_NE(s.LogFileText().find(kOpenFailed), std::string::npos) << s.LogFileText();
    EXPECT_LT(seconds, 3.0 + 5.0) << "within the connect timeout (3 s), host start included";
  }
  EXPECT_EQ(paperOut.AllReceived(), "\x1b!?");
}

// A page far larger than every buffer between the driver and a printer that stopped reading, and a
// printer that closes its end after a few bytes: the page fails (its label did not print) within
// the write timeout (5 s), and the host goes on to Unloaddll.
TEST(OpenTsclib, APrinterThatStallsOrClosesMidLabelFailsThePage) {
  std::vector<std::string> calls = {"LoadAddress", "", "TSCInit"};
  // 100 lines of about 135 KB of bitmap each: two characters 250 blanks apart, 96 dots high.
  const std::string wide = "麻" + std::string(250, ' ') + "麻";
  for (int i = 0; i < 100; ++i) calls.push_back("TSCWinPrintln 0 0 96 0 0 0 0 \"宋体\" \"" + wide + "\" 0.0");
  calls.push_back("TSCWinPrintPage");
  calls.push_back("Unloaddll");
  auto run = [&calls](LoopbackPeer& printer, RunResult& r) {
    OpenLabelScenario s;
    LabelConfig config;
    config.printerName = printer.Address();
    calls[1] = config.Call();
    auto start = std::chrono::steady_clock::now();
    r = s.Run(calls);
    std::string log = s.LogFileText();
    return std::make_pair(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), log);
  };
  // The same page into a printer that reads it: what starting the host and drawing cost here.
  LoopbackPeer reading;
  RunResult printed;
  double baseline = run(reading, printed).first;
  ExpectLines(PageResults(printed), {"TSCWinPrintPage = 1"});
  for (auto mode : {LoopbackPeer::Mode::Stall, LoopbackPeer::Mode::CloseAfter}) {
    SCOPED_TRACE(mode == LoopbackPeer::Mode::Stall ? "stall" : "close");
    LoopbackPeer printer(mode, 300);
    RunResult r;
    auto [seconds, log] = run(printer, r);
    ExpectLines(PageResults(r), {"TSCWinPrintPage = 0"});
    EXPECT_NE(log.find("标签打印标签页失败"), std::string::npos);
    EXPECT_LT(seconds - baseline, 1.0 + 5.0 + 2.0) << "beyond the page into a reading printer: the status wait (no "
                                                      "answer while stalled) and the write timeout";
  }
}

#ifdef _WIN32
// A printer name that is no address opens the Windows queue of that name: the page is spooled raw,
// byte for byte, with no status query (a queue is written, never read).
TEST(OpenTsclib, SpoolsThePageRawIntoAWindowsQueue) {
  std::string name = "tovira label queue " + std::to_string(GetCurrentProcessId());
  std::wstring file = L"label-queue-" + std::to_wstring(GetCurrentProcessId()) + L".bin";
  SpooledPrinter queue(std::wstring(name.begin(), name.end()), file.c_str());
  ASSERT_TRUE(queue.Added()) << GetLastError();
  OpenLabelScenario s;
  LabelConfig config;
  config.printerName = name;
  RunResult r = s.Run({"LoadAddress", config.Call(), "TSCInit", kLine, "TSCWinPrintPage", "Unloaddll"});
  ExpectLines(PageResults(r), {"TSCWinPrintPage = 1"});
  std::string problem;
  std::vector<std::string> lines = CommandLines(queue.Printed(), &problem);
  ASSERT_EQ(problem, "");
  ASSERT_EQ(lines.size(), 8u);
  ExpectLines({lines.begin(), lines.begin() + 6},
              {"SIZE 40 mm,30 mm", "GAP 3 mm,0 mm", "SPEED 3", "DENSITY 1", "DIRECTION 1", "CLS"});
  EXPECT_EQ(lines[6].rfind("BITMAP ", 0), 0u);
  EXPECT_EQ(lines[7], "PRINT 1,1");
  DeleteFileW(file.c_str());
}
#endif

TEST(OpenBpladll, TheOpenStackLoadsAndABplaPagePrintsNothing) {
  OpenLabelScenario s;
  LabelConfig config;
  config.backend = "1";
  RunResult r = s.Run({"LoadAddress", config.Call(), "TSCInit", kLine, "TSCWinPrintPage", "Unloaddll"});
  ASSERT_FALSE(r.results.empty());
  EXPECT_EQ(r.results.front(), "LoadAddress = 1");
  ExpectLines(PageResults(r), {"TSCWinPrintPage = 0"});
}

}  // namespace
}  // namespace tovira::test
