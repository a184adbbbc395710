// tovira.dll over the open ESC/POS POSDLL.dll and a loopback network printer, as a host sees it:
// the bytes of a receipt, and the faults a shop meets (a refused port, a stalled printer, one that
// closes mid-receipt, paper end), each failing the call the host sees within its timeout.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "receipt_scenario.h"
#include "support/loopback_peer.h"
#include "support/scenario.h"

#ifdef _WIN32
#include <windows.h>

#include "support/spooled_printer.h"
#endif

namespace tovira::test::receipt {
namespace {

const std::string kQuery("\x10\x04\x01\x10\x04\x02\x10\x04\x04", 9);
const std::string kStart = "\x1B@\x1C&";
const std::string kAtTen("\x1B$\x0A\x00", 4);  // the origin of every line on 80 mm paper
const std::string kCut = "\x1DV\x42\x32";      // Unloaddll's POS_CutPaper(1, 50)

// The receipt settings with a network printer at address.
std::string NetworkConfig(const std::string& address) {
  return "Initconfigini \"POS-80|1|80|ALL|LPT2|3|USB-1|" + address + "\"";
}

// The journal lines of the open driver (its reasons for a failed call).
std::vector<std::string> DriverLines(const RunResult& r) { return Starting(r.journal, "POSDLL.dll: "); }

TEST(OpenDriver, PrintsAReceiptToTheNetworkPrinter) {
  LoopbackPeer printer;
  Scenario s;
  s.UseOpenReceiptDriver();
  RunResult r = s.Run({"LoadAddress", NetworkConfig(printer.Address()), "InItConfig",
                       "PrintDataLine \"奶茶 x2  24.00\" 0 0 1 1", "PrintDataLine \"合计 24.00\" 0 1 2 2",
                       "PrintDataLine \"合计 24.00\" 0 1 2 2", "PrintBarCode \"A1234\" 73 20 0 2 60 2",
                       "PrintQRCode \"https://example.com/o/1\" 0 4 1", "FreeLine", "Unloaddll"});
  ExpectLines(r.results, {"LoadAddress = 1", "Initconfigini", "InItConfig = 1", "PrintDataLine = 1",
                          "PrintDataLine = 1", "PrintDataLine = 1", "PrintBarCode = 1", "PrintQRCode = 1",
                          "FreeLine = 1001", "Unloaddll = 1"});
  std::string url = "https://example.com/o/1";
  std::string expected =
      kQuery + kStart + kAtTen + "\xC4\xCC\xB2\xE8 x2  24.00" + "\n" +
      // Size 2 x 2 and bold are sent once; the second identical line costs its text and feed.
      kAtTen + "\x1D!\x11\x1B" "E\x01" + "\xBA\xCF\xBC\xC6 24.00" + "\n" + kAtTen + "\xBA\xCF\xBC\xC6 24.00" + "\n" +
      std::string("\x1B$\x14\x00\x1Dw\x02\x1Dh\x3C\x1D" "f\x00\x1DH\x02\x1Dk\x49\x07{AA1234", 27) + "\n" +
      std::string("\x1D(k\x04\x00\x31\x41\x32\x00\x1D(k\x03\x00\x31\x43\x04\x1D(k\x03\x00\x31\x45\x31\x1D(k", 28) +
      static_cast<char>(url.size() + 3) + std::string("\x00\x31\x50\x30", 4) + url +
      std::string("\x1D(k\x03\x00\x31\x51\x30", 8) + "\n" + "\n" + kCut;
  EXPECT_TRUE(printer.AllReceived() == expected) << printer.AllReceived().size() << " of " << expected.size();
  ExpectLines(DriverLines(r), {"POSDLL.dll: " + printer.Address() + ": the printer reports ready (status 0)"});
  std::vector<std::string> log = r.LogCalls();
  EXPECT_NE(std::find(log.begin(), log.end(), Log(1, "Net %s打开成功", Quoted(printer.Address()))), log.end());
}

TEST(OpenDriver, RefusedPortMakesInItConfigFalseAtOnce) {
  uint16_t closedPort;
  {
    LoopbackPeer gone;
    closedPort = gone.Port();
  }
  std::string address = "127.0.0.1:" + std::to_string(closedPort);
  Scenario s;
  s.UseOpenReceiptDriver();
  int64_t start = platform::MonotonicMilliseconds();
  RunResult r = s.Run({"LoadAddress", NetworkConfig(address), "InItConfig", "PrintDataLine \"x\" 0 0 1 1", "Unloaddll"});
  int64_t took = platform::MonotonicMilliseconds() - start;
  ExpectLines(r.results, {"LoadAddress = 1", "Initconfigini", "InItConfig = 0", "PrintDataLine = 0", "Unloaddll = 1"});
  EXPECT_LT(took, 3000 + 5000);  // the connect timeout, and the host's own start and end
  std::vector<std::string> log = r.LogCalls();
  EXPECT_NE(std::find(log.begin(), log.end(), Log(1, "Net %s打开失败", Quoted(address))), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), Text(4, "端口打开失败")), log.end());
  ASSERT_FALSE(DriverLines(r).empty());
  EXPECT_NE(DriverLines(r)[0].find("POS_Open = -1: connect"), std::string::npos) << DriverLines(r)[0];
}

TEST(OpenDriver, StalledPrinterFailsTheLineWithinTheWriteTimeout) {
  LoopbackPeer printer(LoopbackPeer::Mode::Stall);
  Scenario s;
  s.UseOpenReceiptDriver();
  s.WriteFile("printer.ini", "[ESCPOS]\r\nWriteTimeout=500\r\n");
  // A text longer than the kernels' queues hold: the printer takes none of it.
  std::string huge(8 << 20, 'x');
  int64_t start = platform::MonotonicMilliseconds();
  RunResult r = s.Run({"LoadAddress", NetworkConfig(printer.Address()), "InItConfig",
                       "PrintDataLine \"" + huge + "\" 0 0 1 1", "Unloaddll"});
  int64_t took = platform::MonotonicMilliseconds() - start;
  ExpectLines(r.results, {"LoadAddress = 1", "Initconfigini", "InItConfig = 1", "PrintDataLine = 0", "Unloaddll = 1"});
  // The status query's 1 s, the write's 0.5 s, the feed's reconnection and write, the host's start.
  EXPECT_LT(took, 60000);  // the sanitizer builds log the 8 MB text slowly
  // The printer never answers its status; the text's write then runs out of time.
  std::vector<std::string> driver = DriverLines(r);
  ASSERT_GE(driver.size(), 2u);
  EXPECT_EQ(driver[0], "POSDLL.dll: " + printer.Address() + ": the printer does not answer its status; printing on");
  EXPECT_NE(driver[1].find("POS_S_TextOut = 1002: write timed out after 500 ms"), std::string::npos) << driver[1];
}

TEST(OpenDriver, PrinterThatClosesMidReceiptFailsThatLineAndTheNextReconnects) {
  // The printer takes the first line (status query, opening, origin, "one", feed) and closes.
  LoopbackPeer printer(LoopbackPeer::Mode::CloseAfter, kQuery.size() + kStart.size() + kAtTen.size() + 4);
  Scenario s;
  s.UseOpenReceiptDriver();
  RunResult r = s.Run({"LoadAddress", NetworkConfig(printer.Address()), "InItConfig", "PrintDataLine \"one\" 0 0 1 1",
                       "sleep 500", "PrintDataLine \"two\" 0 0 1 1", "PrintDataLine \"three\" 0 0 1 1", "Unloaddll"});
  ExpectLines(r.results, {"LoadAddress = 1", "Initconfigini", "InItConfig = 1", "PrintDataLine = 1", "sleep",
                          "PrintDataLine = 0", "PrintDataLine = 1", "Unloaddll = 1"});
  std::vector<std::string> received = printer.Received(2);
  ASSERT_EQ(received.size(), 2u);
  EXPECT_TRUE(received[0] == kQuery + kStart + kAtTen + "one\n");
  // The failed line's feed opened the new link; it starts with the printer's initialization.
  EXPECT_TRUE(received[1] == kStart + "\n" + kAtTen + "three\n" + kCut);
  ExpectLines(DriverLines(r), {"POSDLL.dll: " + printer.Address() + ": the printer reports ready (status 0)",
                               "POSDLL.dll: POS_S_TextOut = 1002: the printer closed the connection"});
}

TEST(OpenDriver, PaperEndMakesPrintDataLineFalseAndSendsNothing) {
  LoopbackPeer printer;
  printer.SetStatus(0x12, 0x12, LoopbackPeer::kPaperEndSensor);
  Scenario s;
  s.UseOpenReceiptDriver();
  RunResult r = s.Run({"LoadAddress", NetworkConfig(printer.Address()), "InItConfig", "PrintDataLine \"one\" 0 0 1 1",
                       "PrintBarCode \"A1\" 73 20 0 2 60 2", "FreeLine", "Unloaddll"});
  ExpectLines(r.results, {"LoadAddress = 1", "Initconfigini", "InItConfig = 1", "PrintDataLine = 0",
                          "PrintBarCode = 0", "FreeLine = 1003", "Unloaddll = 1"});
  // Each call asked the printer, and sent nothing; the cut of an empty receipt sends nothing.
  EXPECT_TRUE(printer.AllReceived() == kQuery + kQuery + kQuery + kQuery);
  std::vector<std::string> driver = DriverLines(r);
  ASSERT_FALSE(driver.empty());
  EXPECT_EQ(driver[0],
            "POSDLL.dll: POS_S_TextOut = 1003: the printer reports status 4 (1 offline, 2 cover open, 4 paper end)");
}

#ifdef _WIN32
// Over a Windows printer by name: the facade's document from InItConfig to Unloaddll is one raw
// spool document of Wine's own spooler, whose port is a file.
TEST(OpenDriver, PrintsThroughTheWindowsSpoolerAsOneRawDocument) {
  std::string name = "tovira open driver " + std::to_string(GetCurrentProcessId());
  SpooledPrinter printer(std::wstring(name.begin(), name.end()), L"open-driver-queue.bin");
  ASSERT_TRUE(printer.Added()) << GetLastError();
  Scenario s;
  s.UseOpenReceiptDriver();
  RunResult r = s.Run({"LoadAddress", "Initconfigini \"" + name + "|1|80|ALL|LPT2|4|USB-1|10.0.0.5\"", "InItConfig",
                       "PrintDataLine \"one\" 0 0 1 1", "PrintDataLine \"奶茶\" 0 1 1 1", "Unloaddll"});
  ExpectLines(r.results, {"LoadAddress = 1", "Initconfigini", "InItConfig = 1", "PrintDataLine = 1",
                          "PrintDataLine = 1", "Unloaddll = 1"});
  EXPECT_TRUE(printer.Printed() == kStart + kAtTen + "one\n" + kAtTen + "\x1B" "E\x01" "\xC4\xCC\xB2\xE8\n" + kCut)
      << printer.Printed().size() << " bytes";
  EXPECT_EQ(DriverLines(r), std::vector<std::string>{});
}

TEST(OpenDriver, UnknownWindowsPrinterMakesInItConfigFalse) {
  Scenario s;
  s.UseOpenReceiptDriver();
  RunResult r = s.Run({"LoadAddress", "Initconfigini \"no such printer|1|80|ALL|LPT2|4|USB-1|10.0.0.5\"", "InItConfig"});
  ExpectLines(r.results, {"LoadAddress = 1", "Initconfigini", "InItConfig = 0"});
  ExpectLines(DriverLines(r), {"POSDLL.dll: POS_Open = -1: printer \"no such printer\": error 1801"});
}
#endif

}  // namespace
}  // namespace tovira::test::receipt
