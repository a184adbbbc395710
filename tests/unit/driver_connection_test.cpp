// The connection layer against real counterparts: a loopback TCP peer, files standing for USB
// printers behind the enumeration seam, Wine's own spooler with a printer whose port is a file.
// (Serial and parallel ports, which need a pseudo-terminal pair and port mappings made outside
// the process, are tests/ports/.)
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "drivers/connection/connection.h"
#include "platform/platform.h"
#include "support/loopback_peer.h"

#ifdef _WIN32
#include <windows.h>

#include "support/spooled_printer.h"
#endif

namespace tovira::connection {
namespace {

using test::LoopbackPeer;

Target NetworkTarget(const std::string& address, int32_t writeMs = 5000) {
  Target target;
  target.kind = Kind::Network;
  target.name = address;
  target.timeouts.writeMs = writeMs;
  target.timeouts.statusMs = 300;
  return target;
}

std::string AllBytes() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  return bytes;
}

std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(NetworkAddress, SplitsHostAndPort) {
  struct Case {
    const char* text;
    bool ok;
    const char* host;
    uint16_t port;
  };
  const Case cases[] = {
      {"192.168.1.88", true, "192.168.1.88", 9100}, {"printer.local:9101", true, "printer.local", 9101},
      {"[::1]:9100", true, "::1", 9100},            {"[fe80::1]", true, "fe80::1", 9100},
      {"::1", true, "::1", 9100},  // an IPv6 address without brackets has no port
      {"", false, "", 0},                           {":9100", false, "", 0},
      {"host:", false, "", 0},                      {"host:0", false, "", 0},
      {"host:65536", false, "", 0},                 {"host:91x", false, "", 0},
      {"[::1", false, "", 0},                       {"[::1]x", false, "", 0},
  };
  for (const Case& c : cases) {
    std::string host;
    uint16_t port = 0;
    EXPECT_EQ(ParseNetworkAddress(c.text, host, port), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(host, c.host) << c.text;
      EXPECT_EQ(port, c.port) << c.text;
    }
  }
}

TEST(NetworkLink, DeliversEveryByteToTheLoopbackPrinter) {
  LoopbackPeer peer;
  std::string error;
  auto connection = Connection::Open(NetworkTarget(peer.Address()), error);
  ASSERT_NE(connection, nullptr) << error;
  std::string big(3 << 20, 'x');  // more than the kernel's buffers hold at once
  ASSERT_TRUE(connection->Write(AllBytes()));
  ASSERT_TRUE(connection->Write(big));
  EXPECT_EQ(connection->Writes(), 2u);
  connection->Close();
  EXPECT_TRUE(peer.AllReceived() == AllBytes() + big);
}

TEST(NetworkLink, RefusedPortFailsAtOnce) {
  uint16_t closedPort;
  {
    LoopbackPeer gone;
    closedPort = gone.Port();
  }
  std::string error;
  int64_t start = platform::MonotonicMilliseconds();
  auto connection = Connection::Open(NetworkTarget("127.0.0.1:" + std::to_string(closedPort)), error);
  EXPECT_EQ(connection, nullptr);
  EXPECT_LT(platform::MonotonicMilliseconds() - start, 3000);
  EXPECT_NE(error.find("connect"), std::string::npos) << error;
}

TEST(NetworkLink, StalledPrinterFailsTheWriteWithinTheWriteTimeout) {
  LoopbackPeer peer(LoopbackPeer::Mode::Stall);
  std::string error;
  auto connection = Connection::Open(NetworkTarget(peer.Address(), 500), error);
  ASSERT_NE(connection, nullptr) << error;
  std::string huge(16 << 20, 'x');  // far more than the kernels' queues take
  int64_t start = platform::MonotonicMilliseconds();
  EXPECT_FALSE(connection->Write(huge));
  int64_t took = platform::MonotonicMilliseconds() - start;
  EXPECT_GE(took, 450);
  EXPECT_LT(took, 2500);
  EXPECT_NE(connection->LastError().find("timed out"), std::string::npos) << connection->LastError();
  // The failed link is closed; the next call opens a fresh one.
  EXPECT_EQ(connection->Prepare(false), Connection::Readiness::Reopened);
  EXPECT_EQ(peer.Connections(2), 2);
}

TEST(NetworkLink, ALinkThePrinterClosedIsReopenedOnceOrReported) {
  for (bool reopen : {true, false}) {
    SCOPED_TRACE(reopen ? "re-opened" : "reported");
    LoopbackPeer peer(LoopbackPeer::Mode::CloseAfter, 4);
    std::string error;
    auto connection = Connection::Open(NetworkTarget(peer.Address()), error);
    ASSERT_NE(connection, nullptr) << error;
    ASSERT_TRUE(connection->Write("1234"));
    peer.Received();  // the printer has closed its end, and the link has been quiet since
    std::this_thread::sleep_for(std::chrono::milliseconds(Connection::kQuietMs + 20));
    EXPECT_EQ(connection->Prepare(reopen), reopen ? Connection::Readiness::Reopened : Connection::Readiness::Failed);
    // Reported: the next call opens a fresh link.
    if (!reopen) {
      EXPECT_EQ(connection->Prepare(false), Connection::Readiness::Reopened);
    }
    EXPECT_EQ(connection->Prepare(false), Connection::Readiness::Ready);
    ASSERT_TRUE(connection->Write("abc"));
    connection->Close();
    std::vector<std::string> received = peer.Received(2);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0], "1234");
    EXPECT_EQ(received[1], "abc");
  }
}

TEST(NetworkLink, StatusQueryEmptiesTheReceiveBufferFirstAndWaitsAShortTime) {
  LoopbackPeer peer;
  std::string error;
  auto connection = Connection::Open(NetworkTarget(peer.Address()), error);
  ASSERT_NE(connection, nullptr) << error;
  const std::string query("\x10\x04\x01\x10\x04\x02\x10\x04\x04", 9);
  uint8_t reply[3] = {};
  // Only the first answer is read: the other two stay in the receive buffer...
  ASSERT_EQ(connection->Query(query, reply, 1), 1);
  EXPECT_EQ(reply[0], 0x12);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // ... and are thrown away before the next query, whose answers are the printer's new state.
  peer.SetStatus(0x12, 0x12, LoopbackPeer::kPaperEndSensor);
  ASSERT_EQ(connection->Query(query, reply, 3), 3);
  EXPECT_EQ(reply[2], LoopbackPeer::kPaperEndSensor);
  EXPECT_EQ(reply[0], 0x12);
  EXPECT_EQ(reply[1], 0x12);
}

TEST(NetworkLink, PrinterThatDoesNotAnswerCostsTheStatusTimeoutOnly) {
  LoopbackPeer peer(LoopbackPeer::Mode::NoAnswer);
  std::string error;
  auto connection = Connection::Open(NetworkTarget(peer.Address()), error);
  ASSERT_NE(connection, nullptr) << error;
  uint8_t reply[3] = {};
  int64_t start = platform::MonotonicMilliseconds();
  EXPECT_EQ(connection->Query("\x10\x04\x01", reply, 3), 0);
  int64_t took = platform::MonotonicMilliseconds() - start;
  EXPECT_GE(took, 250);
  EXPECT_LT(took, 1500);
}

// The USB enumeration replaced by two files standing for two printers.
std::vector<std::string> TwoUsbPrinters() {
  return {(std::filesystem::current_path() / "usb-first.bin").string(),
          (std::filesystem::current_path() / "usb-vid_0416&pid_5011-second.bin").string()};
}
std::vector<std::string> NoUsbPrinters() { return {}; }

TEST(UsbLink, ChoosesTheDeviceByNameAndWritesIt) {
  struct Case {
    const char* name;
    int32_t chosen;  // 0 first, 1 second, -1 none
  };
  const Case cases[] = {{"", 0}, {"USB", 0}, {"USB001", 0}, {"USB002", 1}, {"BYUSB2", 1},
                        {"VID_0416&PID_5011", 1}, {"USB003", -1}};
  UsbEnumerator system = SetUsbEnumerator(&TwoUsbPrinters);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> paths = TwoUsbPrinters();
    for (const std::string& path : paths) std::ofstream(path, std::ios::binary);  // present and empty
    Target target;
    target.kind = Kind::Usb;
    target.name = c.name;
    std::string error;
    auto connection = Connection::Open(target, error);
    if (c.chosen < 0) {
      EXPECT_EQ(connection, nullptr);
      EXPECT_NE(error.find("no USB printer"), std::string::npos) << error;
      continue;
    }
    ASSERT_NE(connection, nullptr) << error;
    ASSERT_TRUE(connection->Write(AllBytes()));
    ASSERT_TRUE(connection->Write("end"));
    connection->Close();
    EXPECT_EQ(Slurp(paths[c.chosen]), AllBytes() + "end");
    EXPECT_EQ(Slurp(paths[1 - c.chosen]), "");
  }
  SetUsbEnumerator(&NoUsbPrinters);
  Target target;
  target.kind = Kind::Usb;
  std::string error;
  EXPECT_EQ(Connection::Open(target, error), nullptr);
  SetUsbEnumerator(system);
}

TEST(UsbLink, TheSystemEnumerationRuns) {
  // Wine enumerates no USB printers, and a test machine has none: the real enumeration runs and
  // finds nothing, and an opening then fails with its reason.
  EXPECT_TRUE(SystemUsbPrinters().empty());
  Target target;
  target.kind = Kind::Usb;
  target.name = "USB001";
  std::string error;
  EXPECT_EQ(Connection::Open(target, error), nullptr);
  EXPECT_EQ(error, "no USB printer found for \"USB001\"");
}

TEST(DevicePath, NamesPortsTheSystemWay) {
#ifdef _WIN32
  EXPECT_EQ(DevicePath(Kind::Serial, "COM3"), "\\\\.\\COM3");
  EXPECT_EQ(DevicePath(Kind::Parallel, "lpt1"), "\\\\.\\LPT1");
  EXPECT_EQ(DevicePath(Kind::Serial, "COM12"), "\\\\.\\COM12");
#else
  EXPECT_EQ(DevicePath(Kind::Serial, "COM3"), "/dev/ttyS2");
  EXPECT_EQ(DevicePath(Kind::Parallel, "lpt1"), "/dev/lp0");
#endif
  EXPECT_EQ(DevicePath(Kind::Serial, "/dev/ttyUSB0"), "/dev/ttyUSB0");
  EXPECT_EQ(DevicePath(Kind::Serial, "COMX"), "COMX");
  EXPECT_EQ(DevicePath(Kind::Parallel, "COM1"), "COM1");
}

// Wine's spooler can neither pause a printer nor take it offline (SetPrinterW fails or keeps Status
// 0), so the spooler's words are checked as the status bits they come in.
TEST(QueueProblem, NamesWhatTheSpoolerSaysOfThePrinter) {
  EXPECT_EQ(QueueProblemText(0, 0), "");
  EXPECT_EQ(QueueProblemText(0x1, 0), "paused");
  EXPECT_EQ(QueueProblemText(0x2 | 0x80, 0), "in error, offline");
  EXPECT_EQ(QueueProblemText(0x10, 0x400), "out of paper, set to work offline");
  EXPECT_EQ(QueueProblemText(0x400 /* printing */ | 0x4000 /* busy */, 0x40 /* local */), "");
}

TEST(SerialLine, WriteTimeoutGrowsWithTheBytesTimeOnTheLine) {
  SerialLine line{9600, 8, 1, 0, 0};
  EXPECT_EQ(SerialWriteTimeout(line, 0, 5000), 5000);
  EXPECT_EQ(SerialWriteTimeout(line, 9600, 5000), 15000);  // 10 bits a byte at 9600 bits a second
  line.parity = 2;
  line.stopBits = 2;
  EXPECT_EQ(SerialWriteTimeout(line, 9600, 5000), 17000);
}

#ifdef _WIN32
TEST(QueueLink, SpoolsRawBytesThroughWinesSpooler) {
  std::wstring name = L"tovira escpos test " + std::to_wstring(GetCurrentProcessId());
  test::SpooledPrinter printer(name);
  ASSERT_TRUE(printer.Added()) << GetLastError();
  Target target;
  target.kind = Kind::Queue;
  target.name = "tovira escpos test " + std::to_string(GetCurrentProcessId());
  std::string error;
  auto connection = Connection::Open(target, error);
  ASSERT_NE(connection, nullptr) << error;
  EXPECT_FALSE(connection->InDocument());
  ASSERT_TRUE(connection->Write(AllBytes()));  // starts a document
  EXPECT_TRUE(connection->InDocument());
  ASSERT_TRUE(connection->Write("second write, same document"));
  ASSERT_TRUE(connection->EndDocument());
  connection->Close();
  EXPECT_EQ(printer.Printed(), AllBytes() + "second write, same document");
}

TEST(QueueLink, UnknownQueueFailsWithTheSystemsReason) {
  Target target;
  target.kind = Kind::Queue;
  target.name = "no such printer here";
  std::string error;
  EXPECT_EQ(Connection::Open(target, error), nullptr);
  EXPECT_NE(error.find("error 1801"), std::string::npos) << error;
}

#endif

}  // namespace
}  // namespace tovira::connection
