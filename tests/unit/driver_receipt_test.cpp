// The open receipt driver over a loopback printer: the bytes of a receipt and the writes they
// take, the status asked at each receipt's first line, a printer that goes away or stalls, the
// settings of printer.ini, and the exported entries of POSDLL.dll.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "binding/entry_tables.h"
#include "drivers/escpos/receipt_driver.h"
#include "platform/platform.h"
#include "support/loopback_peer.h"

namespace tovira::escpos {
namespace {

namespace fs = std::filesystem;
using test::LoopbackPeer;

const std::string kQuery("\x10\x04\x01\x10\x04\x02\x10\x04\x04", 9);
const std::string kStart = "\x1B@\x1C&";

// A folder of the test's own holding printer.ini, empty unless given.
std::string SettingsFolder(const std::string& ini = "") {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  fs::path folder = fs::current_path() / "driver-settings" / (std::string(test->test_suite_name()) + "." + test->name());
  fs::remove_all(folder);
  fs::create_directories(folder);
  if (!ini.empty()) std::ofstream(folder / "printer.ini", std::ios::binary) << ini;
  return folder.string();
}

int32_t OpenNetwork(ReceiptDriver& driver, const LoopbackPeer& peer) {
  return driver.Open(peer.Address().c_str(), 0, 0, 0, 0, kConnectNetwork);
}

TEST(ReceiptDriver, PrintsAReceiptWithOneWriteForEachTextAndFeed) {
  LoopbackPeer peer;
  ReceiptDriver driver(SettingsFolder());
  ASSERT_EQ(OpenNetwork(driver, peer), 1) << driver.LastError();
  // The facade's line setup: nothing of it goes out until a line does.
  EXPECT_EQ(driver.SetMotionUnit(0, 0), kSuccess);
  EXPECT_EQ(driver.SetMode(0), kSuccess);
  EXPECT_EQ(driver.SetRightSpacing(0), kSuccess);
  EXPECT_EQ(driver.SetLineSpacing(0), kSuccess);
  EXPECT_EQ(driver.SetAlignMode(0), kSuccess);
  EXPECT_EQ(driver.TextOut("Tea", 10, 1, 1, 0, 0), kSuccess);
  EXPECT_EQ(driver.FeedLine(), kSuccess);
  EXPECT_EQ(driver.TextOut("Tea", 10, 1, 1, 0, 0), kSuccess);
  EXPECT_EQ(driver.FeedLine(), kSuccess);
  EXPECT_EQ(driver.SetBarcode("{A12", 10, 73, 2, 60, 0, 2), kSuccess);
  EXPECT_EQ(driver.BarcodeQR("hi", 4, 'M', 0), kSuccess);
  EXPECT_EQ(driver.KickOutDrawer(), kSuccess);
  EXPECT_EQ(driver.CutPaper(1, 50), kSuccess);
  EXPECT_EQ(driver.CutPaper(1, 50), kSuccess);  // nothing printed since: no second cut
  EXPECT_EQ(driver.Close(), kSuccess);
  std::string position("\x1B$\x0A\x00", 4);
  std::string expected = kQuery + kStart + position + "Tea" + "\n" + position + "Tea" + "\n" + position +
                         std::string("\x1Dw\x02\x1Dh\x3C\x1D" "f\x00\x1DH\x02\x1Dk\x49\x04{A12", 20) +
                         std::string("\x1D(k\x04\x00\x31\x41\x32\x00\x1D(k\x03\x00\x31\x43\x04\x1D(k\x03\x00\x31\x45\x31"
                                     "\x1D(k\x05\x00\x31\x50\x30hi\x1D(k\x03\x00\x31\x51\x30", 43) +
                         std::string("\x1Bp\x00\x19\xFA", 5) + "\x1DV\x42\x32";
  EXPECT_TRUE(peer.AllReceived() == expected) << peer.AllReceived().size() << " bytes";
}

TEST(ReceiptDriver, WritesEachLinesTextAndFeedOnceAndAPlainLineCostsItsTextAndFeed) {
  LoopbackPeer peer;
  ReceiptDriver driver(SettingsFolder());
  ASSERT_EQ(OpenNetwork(driver, peer), 1);
  EXPECT_EQ(driver.Writes(), 0u);
  ASSERT_EQ(driver.SetAlignMode(0), kSuccess);
  ASSERT_EQ(driver.TextOut("first", 10, 2, 1, 0, 0x01), kSuccess);
  EXPECT_EQ(driver.Writes(), 2u);  // the status query, then the text with its modes
  ASSERT_EQ(driver.FeedLine(), kSuccess);
  EXPECT_EQ(driver.Writes(), 3u);
  for (int line = 0; line < 3; ++line) {
    ASSERT_EQ(driver.SetAlignMode(0), kSuccess);
    ASSERT_EQ(driver.TextOut("plain line", 0, 1, 1, 0, 0), kSuccess);
    ASSERT_EQ(driver.FeedLine(), kSuccess);
  }
  EXPECT_EQ(driver.Writes(), 3u + 3 * 2);
  driver.Close();
  std::string all = peer.AllReceived();
  // After the first plain line has reset the size and the emphasis, each costs its text and LF.
  EXPECT_EQ(all.substr(all.size() - 22), "plain line\nplain line\n");
}

TEST(ReceiptDriver, FirstLineOfAReceiptFailsWhenThePrinterCannotPrint) {
  struct Case {
    const char* name;
    uint8_t printer, cause, paper;
  };
  const Case cases[] = {{"paper end", 0x12, 0x12, LoopbackPeer::kPaperEndSensor},
                        {"cover open", LoopbackPeer::kOfflinePrinter, LoopbackPeer::kCoverOpenCause, 0x12},
                        {"offline", LoopbackPeer::kOfflinePrinter, 0x12, 0x12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackPeer peer;
    peer.SetStatus(c.printer, c.cause, c.paper);
    ReceiptDriver driver(SettingsFolder());
    ASSERT_EQ(OpenNetwork(driver, peer), 1);
    EXPECT_EQ(driver.TextOut("line", 10, 1, 1, 0, 0), kNotReady);
    EXPECT_EQ(driver.FeedLine(), kNotReady);
    EXPECT_NE(driver.RealTimeStatus() & (kStatusOffline | kStatusCoverOpen | kStatusPaperEnd), 0);
    // The printer mended: the next line asks again and prints.
    peer.SetStatus(0x12, 0x12, 0x12);
    EXPECT_EQ(driver.RealTimeStatus(), 0);
    EXPECT_EQ(driver.TextOut("line", 0, 1, 1, 0, 0), kSuccess);
    driver.Close();
    // Nothing but status queries before the line that printed.
    EXPECT_TRUE(peer.AllReceived() == kQuery + kQuery + kQuery + kQuery + kQuery + kStart + "line");
  }
}

TEST(ReceiptDriver, PrinterWithoutAnAnswerIsPrintedTo) {
  LoopbackPeer peer(LoopbackPeer::Mode::NoAnswer);
  ReceiptDriver driver(SettingsFolder());
  ASSERT_EQ(OpenNetwork(driver, peer), 1);
  int64_t start = platform::MonotonicMilliseconds();
  EXPECT_EQ(driver.TextOut("line", 0, 1, 1, 0, 0), kSuccess);
  EXPECT_LT(platform::MonotonicMilliseconds() - start, 2000);  // the 1 s status timeout, once
  EXPECT_EQ(driver.RealTimeStatus(), -1);
  driver.Close();
  EXPECT_TRUE(peer.AllReceived() == kQuery + kStart + "line" + std::string(kQuery));
}

TEST(ReceiptDriver, PrinterThatClosesMidReceiptFailsThatLineAndTheNextReconnects) {
  LoopbackPeer peer(LoopbackPeer::Mode::CloseAfter, kQuery.size() + kStart.size() + 6);
  ReceiptDriver driver(SettingsFolder());
  ASSERT_EQ(OpenNetwork(driver, peer), 1);
  ASSERT_EQ(driver.TextOut("first", 0, 1, 1, 0, 0), kSuccess);
  ASSERT_EQ(driver.FeedLine(), kSuccess);
  peer.Received(1);  // the printer has closed, and the host has been quiet since
  std::this_thread::sleep_for(std::chrono::milliseconds(connection::Connection::kQuietMs + 20));
  EXPECT_EQ(driver.TextOut("second", 0, 1, 1, 0, 0), kFailed);
  EXPECT_EQ(driver.TextOut("third", 0, 1, 1, 0, 0), kSuccess);
  EXPECT_EQ(driver.FeedLine(), kSuccess);
  driver.Close();
  std::vector<std::string> received = peer.Received(2);
  ASSERT_EQ(received.size(), 2u);
  EXPECT_TRUE(received[0] == kQuery + kStart + "first\n");
  // The new link starts with the printer's initialization, mid-receipt with no status query.
  EXPECT_TRUE(received[1] == kStart + "third\n");
}

TEST(ReceiptDriver, BrokenLinkAtTheStartOfAReceiptIsReopenedOnce) {
  LoopbackPeer peer(LoopbackPeer::Mode::CloseAfter, kQuery.size() + kStart.size() + 6 + 4);
  ReceiptDriver driver(SettingsFolder());
  ASSERT_EQ(OpenNetwork(driver, peer), 1);
  ASSERT_EQ(driver.TextOut("first", 0, 1, 1, 0, 0), kSuccess);
  ASSERT_EQ(driver.FeedLine(), kSuccess);
  ASSERT_EQ(driver.CutPaper(1, 50), kSuccess);
  peer.Received(1);  // the printer restarted between two receipts
  std::this_thread::sleep_for(std::chrono::milliseconds(connection::Connection::kQuietMs + 20));
  EXPECT_EQ(driver.TextOut("next receipt", 0, 1, 1, 0, 0), kSuccess);
  driver.Close();
  std::vector<std::string> received = peer.Received(2);
  ASSERT_EQ(received.size(), 2u);
  EXPECT_TRUE(received[1] == kQuery + kStart + "next receipt");
}

TEST(ReceiptDriver, StalledPrinterFailsTheCallWithinTheWriteTimeout) {
  LoopbackPeer peer(LoopbackPeer::Mode::Stall);
  ReceiptDriver driver(SettingsFolder("[ESCPOS]\r\nWriteTimeout=300\r\n"));
  ASSERT_EQ(OpenNetwork(driver, peer), 1);
  EXPECT_EQ(driver.settings().writeTimeoutMs, 300);
  std::string huge(8 << 20, 'x');  // more than the kernels' queues hold
  int64_t start = platform::MonotonicMilliseconds();
  EXPECT_EQ(driver.TextOut(huge.c_str(), 0, 1, 1, 0, 0), kFailed);
  // The status query waits its 1 s for no answer, the text is encoded, the write waits its 300 ms.
  EXPECT_LT(platform::MonotonicMilliseconds() - start, 4000);
  EXPECT_NE(driver.LastError().find("timed out"), std::string::npos) << driver.LastError();
}

TEST(ReceiptDriver, RefusedPortFailsTheOpeningAtOnce) {
  uint16_t port;
  {
    LoopbackPeer gone;
    port = gone.Port();
  }
  ReceiptDriver driver(SettingsFolder());
  int64_t start = platform::MonotonicMilliseconds();
  EXPECT_EQ(driver.Open(("127.0.0.1:" + std::to_string(port)).c_str(), 0, 0, 0, 0, kConnectNetwork), -1);
  EXPECT_LT(platform::MonotonicMilliseconds() - start, 3000);
  EXPECT_EQ(driver.TextOut("x", 0, 1, 1, 0, 0), kNoPort);
  EXPECT_EQ(driver.FeedLine(), kNoPort);
  EXPECT_EQ(driver.RealTimeStatus(), -1);
}

TEST(ReceiptDriver, RefusesWhatItsCommandsCannotCarryAndSendsNothing) {
  LoopbackPeer peer;
  ReceiptDriver driver(SettingsFolder());
  ASSERT_EQ(OpenNetwork(driver, peer), 1);
  EXPECT_EQ(driver.SetBarcode(std::string(256, '1').c_str(), 0, 73, 2, 60, 0, 2), kRefused);
  EXPECT_EQ(driver.SetBarcode("123", 0, 12, 2, 60, 0, 2), kRefused);
  EXPECT_EQ(driver.SetBarcode("", 0, 73, 2, 60, 0, 2), kRefused);
  EXPECT_EQ(driver.BarcodeQR("", 3, 1, 0), kRefused);
  EXPECT_EQ(driver.BarcodeQR(std::string(7090, '1').c_str(), 3, 1, 0), kRefused);
  EXPECT_EQ(driver.TextOut(nullptr, 0, 1, 1, 0, 0), kRefused);
  EXPECT_EQ(driver.SetAlignMode(5), kRefused);
  EXPECT_EQ(driver.SetMode(1), kUnsupported);
  driver.Close();
  EXPECT_EQ(peer.AllReceived(), "");
}

TEST(ReceiptDriver, SettingsComeFromPrinterIniWithDefaultsForBadValues) {
  {
    ReceiptDriver driver(SettingsFolder());
    LoopbackPeer peer;
    ASSERT_EQ(OpenNetwork(driver, peer), 1);
    const DriverSettings& s = driver.settings();
    EXPECT_TRUE(s.encoder.chineseMode);
    EXPECT_FALSE(s.encoder.fullCut);
    EXPECT_FALSE(s.qrImage);
    EXPECT_EQ(s.connectTimeoutMs, 3000);
    EXPECT_EQ(s.writeTimeoutMs, 5000);
  }
  {
    ReceiptDriver driver(SettingsFolder(
        "[COMDEF]\r\nCOM=COM1\r\n[ESCPOS]\r\nChineseMode=off\r\nCut=Full\r\nQRCode=image\r\n"
        "ConnectTimeout=1500\r\nWriteTimeout=20000\r\n"));
    LoopbackPeer peer;
    ASSERT_EQ(OpenNetwork(driver, peer), 1);
    const DriverSettings& s = driver.settings();
    EXPECT_FALSE(s.encoder.chineseMode);
    EXPECT_TRUE(s.encoder.fullCut);
    EXPECT_TRUE(s.qrImage);
    EXPECT_EQ(s.connectTimeoutMs, 1500);
    EXPECT_EQ(s.writeTimeoutMs, 20000);
    ASSERT_EQ(driver.BarcodeQR("hello", 3, 1, 0), kSuccess);
    ASSERT_EQ(driver.CutPaper(1, 0), kSuccess);
    driver.Close();
    std::string all = peer.AllReceived();
    // FS . after ESC @, the QR code as a raster image, the full cut.
    EXPECT_EQ(all.substr(kQuery.size(), 8), std::string("\x1B@\x1C.\x1Dv0\x00", 8));
    EXPECT_EQ(all.substr(all.size() - 4), std::string("\x1DV\x41\x00", 4));
  }
  {
    ReceiptDriver driver(SettingsFolder(
        "[ESCPOS]\r\nChineseMode=maybe\r\nCut=half\r\nQRCode=png\r\nConnectTimeout=5\r\nWriteTimeout=abc\r\n"));
    LoopbackPeer peer;
    ASSERT_EQ(OpenNetwork(driver, peer), 1);
    const DriverSettings& s = driver.settings();
    EXPECT_TRUE(s.encoder.chineseMode);
    EXPECT_FALSE(s.encoder.fullCut);
    EXPECT_FALSE(s.qrImage);
    EXPECT_EQ(s.connectTimeoutMs, 3000);
    EXPECT_EQ(s.writeTimeoutMs, 5000);
  }
}

// The journal names each bad value (TOVIRA_JOURNAL is read once a process, so this test sets it
// first; CTest runs each test in a process of its own).
TEST(ReceiptDriverJournal, BadSettingsGetALineEach) {
  fs::path journal = fs::current_path() / "driver-settings" / "bad-settings-journal.txt";
  fs::create_directories(journal.parent_path());
  fs::remove(journal);
#ifdef _WIN32
  _putenv_s("TOVIRA_JOURNAL", journal.string().c_str());
#else
  setenv("TOVIRA_JOURNAL", journal.string().c_str(), 1);
#endif
  ReceiptDriver driver(SettingsFolder("[ESCPOS]\r\nCut=half\r\nWriteTimeout=99\r\n"));
  LoopbackPeer peer;
  ASSERT_EQ(OpenNetwork(driver, peer), 1);
  std::ifstream in(journal, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text,
            "POSDLL.dll: printer.ini [ESCPOS] Cut = \"half\" is not partial or full; partial is used\n"
            "POSDLL.dll: printer.ini [ESCPOS] WriteTimeout = \"99\" is not a number of milliseconds from 100 to "
            "600000; 5000 is used\n");
}

// The built POSDLL.dll itself: loaded by name like tovira.dll loads it.
TEST(OpenPosdll, ExportsEveryEntryAndTheUnimplementedOnesFail) {
  fs::path library = fs::current_path().parent_path() / "drivers" / "POSDLL.dll";
  platform::ModuleHandle module = platform::OpenLibrary(library.string().c_str());
  ASSERT_NE(module, nullptr) << library.string();
  for (const char* name : kReceiptEntryNames) EXPECT_NE(platform::ResolveEntry(module, name), nullptr) << name;
  ReceiptApi api;
#define TOVIRA_TEST_BIND(name, result, params, args) \
  api.name = reinterpret_cast<vendor::name##_fn>(platform::ResolveEntry(module, #name));
  TOVIRA_RECEIPT_ENTRIES(TOVIRA_TEST_BIND)
#undef TOVIRA_TEST_BIND
  EXPECT_EQ(api.POS_GetVersionInfo(), 0x010000);
  // Without an open port, the working entries fail with their values, never 1001.
  EXPECT_EQ(api.POS_FeedLine(), kNoPort);
  EXPECT_EQ(api.POS_S_TextOut("x", 0, 1, 1, 0, 0), kNoPort);
  EXPECT_EQ(api.POS_RTQueryStatus(), -1);
  EXPECT_EQ(api.POS_Close(), kSuccess);
  for (auto entry : {api.POS_SetCharSetAndCodePage, api.POS_PreDownloadBmpToRAM, api.POS_PreDownloadBmpsToFlash,
                     api.POS_QueryStatusLPT, api.POS_PL_BarcodeQR, api.POS_S_BarcodePDF417, api.POS_PL_BarcodePDF417,
                     api.POS_RTQueryStatusLPT, api.POS_EndSaveFile, api.POS_BeginSaveFile, api.POS_S_SetAreaWidth,
                     api.POS_S_DownloadAndPrintBmp, api.POS_S_PrintBmpInRAM, api.POS_S_PrintBmpInFlash,
                     api.POS_PL_SetArea, api.POS_PL_TextOut, api.POS_PL_DownloadAndPrintBmp, api.POS_PL_PrintBmpInRAM,
                     api.POS_PL_SetBarcode, api.POS_PL_Print, api.POS_PL_Clear, api.POS_WriteFile, api.POS_ReadFile,
                     api.POS_SetHandle}) {
    EXPECT_EQ(entry(), kUnsupported);
  }
  platform::CloseLibrary(module);
}

}  // namespace
}  // namespace tovira::escpos
