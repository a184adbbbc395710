#include "config/config_string.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tovira {
namespace {

TEST(SplitText, CutsAtRunsOfDelimitersAndDropsEmptyPieces) {
  struct Case {
    std::string text;
    std::vector<std::string> pieces;
  };
  const Case cases[] = {
      {"Driver|1|80", {"Driver", "1", "80"}},
      {"a||b", {"a", "b"}},
      {"|a|", {"a"}},
      {"", {}},
      {"|||", {}},
      {"no delimiter", {"no delimiter"}},
      {" LPT2 |x", {" LPT2 ", "x"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitText(c.text, "|"), c.pieces) << "text: " << c.text;
}

TEST(SplitText, AcceptsAnySetOfDelimiters) {
  EXPECT_EQ(SplitText(",a;;b,", ",;"), (std::vector<std::string>{"a", "b"}));
}

TEST(ReadLeadingInt32, ReadsLeadingDigitsAndSaturates) {
  struct Case {
    const char* text;
    int32_t value;
  };
  const Case cases[] = {
      {" 12x", 12},         {"-3", -3},           {"+7", 7},
      {"abc", 0},           {"", 0},              {"\t\n\v\f\r 5", 5},
      {"99999999999", 2147483647},                {"-99999999999", -2147483647 - 1},
      {"2147483647", 2147483647},                 {"2147483648", 2147483647},
      {"-2147483648", -2147483647 - 1},           {"- 4", 0},
      {"00000000000000000000042", 42},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadLeadingInt32(c.text), c.value) << "text: " << c.text;
}

}  // namespace
}  // namespace tovira

namespace tovira {
namespace {

// Nineteen distinct values, one per position, and what each field then holds.
const char* const kNineteen = "drv|11|80|r3|lpt|3|usb|10.0.0.9|label printer|7|41|31|4|2|1|r15|r16|10.0.0.8:9100|3|";

void ExpectNineteenApplied(const PrinterSettings& s) {
  EXPECT_EQ(s.receiptDriverName, "drv");
  EXPECT_EQ(s.reservedInt1, 11);
  EXPECT_EQ(s.paperWidth, 80);
  EXPECT_EQ(s.reservedText3, "r3");
  EXPECT_EQ(s.receiptLptPort, "lpt");
  EXPECT_EQ(s.portType, 3);
  EXPECT_EQ(s.receiptUsbPort, "usb");
  EXPECT_EQ(s.receiptNetAddress, "10.0.0.9");
  EXPECT_EQ(s.labelPrinterName, "label printer");
  EXPECT_EQ(s.logKeepDays, 7);
  EXPECT_EQ(s.labelWidth, "41");
  EXPECT_EQ(s.labelHeight, "31");
  EXPECT_EQ(s.labelSpeed, "4");
  EXPECT_EQ(s.labelDensity, "2");
  EXPECT_EQ(s.labelBackend, "1");
  EXPECT_EQ(s.reservedText15, "r15");
  EXPECT_EQ(s.reservedText16, "r16");
  EXPECT_EQ(s.labelNetAddress, "10.0.0.8:9100");
  EXPECT_EQ(s.labelPortType, "3");
}

std::string Parse(const char* config, PrinterSettings& settings) {
  ::testing::internal::CaptureStdout();
  ParseConfigString(config, settings);
  return ::testing::internal::GetCapturedStdout();
}

TEST(ParseConfigString, StoresEachPositionInItsFieldAndPrintsTheCountAndPrinterName) {
  PrinterSettings s;
  std::string out = Parse(kNineteen, s);
  ExpectNineteenApplied(s);
  EXPECT_EQ(out, "******************19\n******************label printer\r\n");
}

TEST(ParseConfigString, FewerPiecesLeaveTheOtherFieldsAsTheyWere) {
  PrinterSettings s;
  Parse(kNineteen, s);
  std::string out = Parse("Driver|1|56", s);
  EXPECT_EQ(out, "******************3\n");
  EXPECT_EQ(s.receiptDriverName, "Driver");
  EXPECT_EQ(s.reservedInt1, 1);
  EXPECT_EQ(s.paperWidth, 56);
  EXPECT_EQ(s.reservedText3, "r3");
  EXPECT_EQ(s.portType, 3);
  EXPECT_EQ(s.labelPortType, "3");
}

TEST(ParseConfigString, FirstParseOfFewPiecesLeavesEmptyAndZeroFields) {
  PrinterSettings s;
  Parse("a||b", s);
  EXPECT_EQ(s.receiptDriverName, "a");
  EXPECT_EQ(s.reservedInt1, 0);  // "b" has no digits
  EXPECT_EQ(s.paperWidth, 0);
  EXPECT_EQ(s.portType, 0);
  EXPECT_EQ(s.labelBackend, "");
}

TEST(ParseConfigString, NoPiecesChangeNothing) {
  for (const char* config : {"", "|||"}) {
    PrinterSettings s;
    Parse(kNineteen, s);
    EXPECT_EQ(Parse(config, s), "******************0\n") << config;
    ExpectNineteenApplied(s);
  }
}

TEST(ParseConfigString, TwentyOrMorePiecesResetEveryFieldToItsDefault) {
  for (std::string extra : {"x", "x|y|z"}) {
    PrinterSettings s;
    std::string out = Parse((kNineteen + extra).c_str(), s);
    EXPECT_EQ(s.receiptDriverName, "Driver");
    EXPECT_EQ(s.reservedInt1, 1);
    EXPECT_EQ(s.paperWidth, 56);
    EXPECT_EQ(s.reservedText3, "ALL");
    EXPECT_EQ(s.receiptLptPort, "LPT1");
    EXPECT_EQ(s.portType, 4);
    EXPECT_EQ(s.receiptUsbPort, "USB-0");
    EXPECT_EQ(s.receiptNetAddress, "127.0.0.1");
    EXPECT_EQ(s.labelPrinterName, "Gprinter 2120TF");
    EXPECT_EQ(s.logKeepDays, 10);
    EXPECT_EQ(s.labelWidth, "40");
    EXPECT_EQ(s.labelHeight, "30");
    EXPECT_EQ(s.labelSpeed, "3");
    EXPECT_EQ(s.labelDensity, "1");
    EXPECT_EQ(s.labelBackend, "0");
    EXPECT_EQ(s.reservedText15, "LPT1");
    EXPECT_EQ(s.reservedText16, "USB-0");
    EXPECT_EQ(s.labelNetAddress, "127.0.0.1");
    EXPECT_EQ(s.labelPortType, "4");
    // The reset writes nothing of its own; the printer name line is the nineteenth piece's.
    EXPECT_EQ(out, "******************" + std::to_string(19 + (extra.size() + 1) / 2) +
                       "\n******************label printer\r\n");
  }
}

}  // namespace
}  // namespace tovira
