// The open tsclib.dll's printer over a real link: a loopback network peer that answers <ESC>!?.
// What openport reads its name as, the bytes on the wire exactly, the status that stops a label,
// and the faults (a refused port, a stalled or closed printer) within their timeouts.
#include <gtest/gtest.h>

#include <string>
#include <thread>  // std::chrono's clocks; <chrono> itself has a character GBK lacks

#include "drivers/tspl/tsc_driver.h"
#include "drivers/tspl/tspl_encoder.h"
#include "support/loopback_peer.h"

namespace tovira::tspl {
namespace {

using connection::Kind;
using test::LoopbackPeer;

TEST(TscPrinterName, ChoosesTheLink) {
  struct Case {
    const char* name;
    bool valid;
    Kind kind;
    const char* target;
    int32_t baud;
  };
  const Case cases[] = {
      {"127.0.0.1:9101", true, Kind::Network, "127.0.0.1:9101", 9600},
      {"192.168.1.20", true, Kind::Network, "192.168.1.20", 9600},
      {"localhost", true, Kind::Network, "localhost", 9600},
      {"label.shop.lan:9100", true, Kind::Network, "label.shop.lan:9100", 9600},
      {"[::1]:9100", true, Kind::Network, "[::1]:9100", 9600},
      {"COM3", true, Kind::Serial, "COM3", 9600},
      {"com5,115200", true, Kind::Serial, "COM5", 115200},
      {"COM1,abc", false, Kind::Serial, "", 0},
      {"COM1,300", false, Kind::Serial, "", 0},
      {"Gprinter 2120TF", true, Kind::Queue, "Gprinter 2120TF", 9600},
      {"TSC TE200", true, Kind::Queue, "TSC TE200", 9600},
      {"labelhost", true, Kind::Queue, "labelhost", 9600},
      {"COMPUTER LABELS", true, Kind::Queue, "COMPUTER LABELS", 9600},
      {"192.168.1.20:0", true, Kind::Queue, "192.168.1.20:0", 9600},
      {"标签打印机", true, Kind::Queue, "标签打印机", 9600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto target = TargetOfPrinterName(c.name);
    ASSERT_EQ(target.has_value(), c.valid);
    if (!c.valid) continue;
    EXPECT_EQ(target->kind, c.kind);
    EXPECT_EQ(target->name, c.target);
    EXPECT_EQ(target->line.baudRate, c.baud);
  }
}

// The facade's page, as its entries send it.
std::string PageBytes(TscDriver& driver) {
  std::string sent;
  for (std::string bytes : {EncodeSetup({"40", "30", "3", "1", "0", "3", "0"}), EncodeCommand("DIRECTION 1"),
                            EncodeClearBuffer(), EncodeBitmap(10, 5, 1, 2, 0, std::vector<uint8_t>{0x0F, 0xF0}),
                            EncodePrint("1", std::string_view("1"))}) {
    EXPECT_EQ(driver.Send(bytes), 1);
    sent += bytes;
  }
  return sent;
}

TEST(TscPrinter, SendsThePageExactlyAfterAskingTheStatus) {
  LoopbackPeer peer;
  TscDriver driver;
  ASSERT_EQ(driver.OpenPort(peer.Address()), 1);
  EXPECT_EQ(driver.LastStatus(), std::optional<uint8_t>(0));
  std::string page = PageBytes(driver);
  EXPECT_EQ(driver.ClosePort(), 1);
  EXPECT_EQ(peer.AllReceived(), "\x1b!?" + page);
  // Closed: nothing more goes, and the port can be opened again.
  EXPECT_EQ(driver.Send(EncodeClearBuffer()), 0);
  EXPECT_EQ(driver.ClosePort(), 0);
  ASSERT_EQ(driver.OpenPort(peer.Address()), 1);
  EXPECT_EQ(driver.ClosePort(), 1);
  EXPECT_EQ(peer.Connections(), 2);
}

TEST(TscPrinter, APrinterThatCannotPrintDoesNotOpen) {
  struct Case {
    uint8_t status;
    bool opens;
  };
  for (Case c : {Case{0x00, true}, Case{kStatusPrinting, true}, Case{kStatusHeadOpen, false},
                 Case{kStatusPaperOut, false}, Case{kStatusRibbonOut, false}, Case{kStatusPaused, false},
                 Case{kStatusPaperJam, false}, Case{kStatusOtherError, false},
                 Case{kStatusPaperOut | kStatusPrinting, false}}) {
    SCOPED_TRACE(DescribeStatus(c.status));
    LoopbackPeer peer;
    peer.SetLabelStatus(c.status);
    TscDriver driver;
    EXPECT_EQ(driver.OpenPort(peer.Address()), c.opens ? 1 : 0);
    EXPECT_EQ(driver.IsOpen(), c.opens);
    EXPECT_EQ(driver.LastStatus(), std::optional<uint8_t>(c.status));
    EXPECT_EQ(driver.Send(EncodeClearBuffer()), c.opens ? 1 : 0);
    driver.ClosePort();
    // Only the status query went to a printer that cannot print.
    EXPECT_EQ(peer.AllReceived(), c.opens ? std::string("\x1b!?CLS\r\n") : std::string("\x1b!?"));
  }
}

TEST(TscPrinter, APrinterThatDoesNotAnswerTheStatusIsTakenAsReady) {
  LoopbackPeer peer(LoopbackPeer::Mode::NoAnswer);
  TscDriver driver;
  driver.SetTimeouts({.connectMs = 2000, .writeMs = 2000, .statusMs = 200});
  ASSERT_EQ(driver.OpenPort(peer.Address()), 1);
  EXPECT_EQ(driver.LastStatus(), std::nullopt);
  std::string page = PageBytes(driver);
  EXPECT_EQ(driver.ClosePort(), 1);
  EXPECT_EQ(peer.AllReceived(), "\x1b!?" + page);
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(TscPrinter, ARefusedPortFailsAtOnce) {
  uint16_t port;
  {
    LoopbackPeer closed;
    port = closed.Port();
  }
  TscDriver driver;
  driver.SetTimeouts({.connectMs = 1500, .writeMs = 1500, .statusMs = 500});
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(driver.OpenPort("127.0.0.1:" + std::to_string(port)), 0);
  EXPECT_LT(SecondsSince(start), 1.5);
  EXPECT_EQ(driver.Send(EncodeClearBuffer()), 0);
}

// A label larger than every buffer between the driver and a printer that has stopped reading: the
// write that cannot go on fails by the write timeout, and every later entry fails at once.
TEST(TscPrinter, AStalledPrinterFailsWithinTheWriteTimeout) {
  LoopbackPeer peer(LoopbackPeer::Mode::Stall);
  TscDriver driver;
  driver.SetTimeouts({.connectMs = 1000, .writeMs = 800, .statusMs = 200});
  ASSERT_EQ(driver.OpenPort(peer.Address()), 1);
  std::vector<uint8_t> rows(100 * 1000, 0x55);
  std::string bitmap = EncodeBitmap(0, 0, 100, 1000, 0, rows);
  auto start = std::chrono::steady_clock::now();
  int32_t result = 1;
  for (int i = 0; i < 200 && result == 1; ++i) result = driver.Send(bitmap);
  EXPECT_EQ(result, 0);
  EXPECT_LT(SecondsSince(start), 0.8 + 5.0) << "the stall ends by the write timeout";
  auto after = std::chrono::steady_clock::now();
  EXPECT_EQ(driver.Send(EncodePrint("1", std::string_view("1"))), 0);
  EXPECT_LT(SecondsSince(after), 0.2) << "a torn label fails at once";
  EXPECT_EQ(driver.ClosePort(), 0);
}

TEST(TscPrinter, APrinterThatClosesMidLabelFails) {
  LoopbackPeer peer(LoopbackPeer::Mode::CloseAfter, 64);
  TscDriver driver;
  driver.SetTimeouts({.connectMs = 1000, .writeMs = 1000, .statusMs = 500});
  ASSERT_EQ(driver.OpenPort(peer.Address()), 1);
  std::string bitmap = EncodeBitmap(0, 0, 10, 100, 0, std::vector<uint8_t>(1000, 0xAA));
  auto start = std::chrono::steady_clock::now();
  int32_t result = 1;
  for (int i = 0; i < 1000 && result == 1; ++i) {
    result = driver.Send(bitmap);
    if (result == 1) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(result, 0);
  EXPECT_LT(SecondsSince(start), 6.0);
  EXPECT_EQ(driver.Send(EncodeClearBuffer()), 0);
  EXPECT_EQ(driver.ClosePort(), 0);
}

}  // namespace
}  // namespace tovira::tspl
