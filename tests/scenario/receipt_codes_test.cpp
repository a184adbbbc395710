// Receipt barcodes and QR codes as a host sees it: the data handed over, the log entries in their
// order, and the line feed only after an accepted code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "receipt_scenario.h"
#include "support/scenario.h"

namespace tovira::test::receipt {
namespace {

// The log entries of a barcode: the data length, then type, origin, HRI font, height, module
// width and HRI position, then the host's text.
std::vector<std::string> BarcodeLogs(const std::string& text, int length) {
  std::vector<std::string> logs;
  for (int n : {length, 73, 10, 1, 60, 2, 3}) logs.push_back(Log(1, "接受到的数据长度是: %d", std::to_string(n)));
  logs.push_back(Log(1, "接受到的数据长度是: %s", Quoted(text)));
  return logs;
}

TEST(PrintBarCode, HandsTheTextAfterTheCodeSetSelector) {
  const std::string fits(97, '9');
  const std::string tooLong(98, '8');
  struct Case {
    const char* what;
    std::string text;  // the call's argument as written
    std::string result;
    std::vector<std::string> journal;
  };
  const Case cases[] = {
      {"five bytes", "\"12345\"", "1",
       Lines({BarcodeLogs("12345", 7),
              {"POS_S_SetBarcode(\"{A12345\", 10, 73, 2, 60, 1, 3, 7) = 1001", "POS_FeedLine() = 1001"}})},
      // The simulated printer prints no barcode without data, and none wider than its paper.
      {"empty text", "\"\"", "0",
       Lines({BarcodeLogs("", 2),
              {"POS_S_SetBarcode(\"{A\", 10, 73, 2, 60, 1, 3, 2) = 1003",
               "WARNING receipt printer: barcode \"{A\" is not printed: it holds no data characters"}})},
      {"97 bytes are handed over", Quoted(fits), "0",
       Lines({BarcodeLogs(fits, 99),
              {"POS_S_SetBarcode(\"{A" + fits + "\", 10, 73, 2, 60, 1, 3, 99) = 1003",
               "WARNING receipt printer: barcode \"{A" + fits + "\" is not printed: its bars end at dot 1180, past the 576 dots of the paper"}})},
      {"98 bytes do not", Quoted(tooLong), "0", {Log(4, "条码数据过长: %d", "98")}},
      {"a format in the text", "\"%s%n\"", "1",
       Lines({BarcodeLogs("%s%n", 6), {"POS_S_SetBarcode(\"{A%s%n\", 10, 73, 2, 60, 1, 3, 6) = 1001", "POS_FeedLine() = 1001"}})},
      {"null text", "NULL", "0", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scenario s;
    // Text, barcode type, origin, HRI font, module width, height, HRI position.
    RunResult r = s.Run({"LoadAddress", Config(1), "InItConfig", Mark("code"), "PrintBarCode " + c.text + " 73 10 1 2 60 3"});
    ExpectLines(r.results, {"LoadAddress = 1", "Initconfigini", "InItConfig = 1", "writelog", "PrintBarCode = " + c.result});
    ExpectLines(After(r, "code"), c.journal);
  }
}

TEST(PrintQRCode, HandsThePortTheTextAndItsLength) {
  struct Case {
    const char* what;
    bool open;
    std::string text;
    std::string result;
    std::vector<std::string> journal;
  };
  const Case cases[] = {
      {"open port", true, "\"0123456789\"", "1",
       {"POS_S_BarcodeQR(3, \"0123456789\", 2, 3, 1, 0, 10, 0) = 1001", "POS_FeedLine() = 1001"}},
      // The simulated printer prints nothing while its port is not open.
      {"no port", false, "\"qr\"", "0",
       {"POS_S_BarcodeQR(-1, \"qr\", 2, 3, 1, 0, 2, 0) = 1002",
        "WARNING receipt printer: POS_S_BarcodeQR prints nothing: the port is not open (no POS_Open gave a handle "
        "since the last POS_Close)"}},
      {"null text", true, "NULL", "0", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scenario s;
    std::vector<std::string> calls = {"LoadAddress", Config(1)};
    if (c.open) calls.push_back("InItConfig");
    calls.insert(calls.end(), {Mark("code"), "PrintQRCode " + c.text + " 1 2 3"});
    RunResult r = s.Run(calls);
    EXPECT_EQ(r.results.back(), "PrintQRCode = " + c.result);
    // No log entry of its own.
    ExpectLines(After(r, "code"), c.journal);
  }
}

TEST(Codes, FeedNoLineWhenTheLibraryRefusesTheCode) {
  Scenario s;
  s.Script("POS_S_SetBarcode", {1000});
  s.Script("POS_S_BarcodeQR", {0});
  RunResult r = s.Run({"LoadAddress", Mark("code"), "PrintBarCode \"12345\" 73 10 1 2 60 3", "PrintQRCode \"qr\" 1 2 3"});
  ExpectLines(r.results, {"LoadAddress = 1", "writelog", "PrintBarCode = 0", "PrintQRCode = 0"});
  ExpectLines(Starting(After(r, "code"), "POS_"),
              {"POS_S_SetBarcode(\"{A12345\", 10, 73, 2, 60, 1, 3, 7) = 1000",
               "POS_S_BarcodeQR(-1, \"qr\", 2, 3, 1, 0, 2, 0) = 0"});
}

}  // namespace
}  // namespace tovira::test::receipt
