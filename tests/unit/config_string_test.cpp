#include "config/config_string.h"
#include "common/decimal.h"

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
      // 亅 is GBK 81 7C: its second byte is the byte of "|", and no delimiter.
      {"亅x", {"亅x"}},
      {"亅|亅||x亅", {"亅", "亅", "x亅"}},
      {"|亅|", {"亅"}},
      {"a\x81|b", {"a\x81|b"}},  // a lead byte takes whatever byte follows it
      {"a\x80|b", {"a\x80", "b"}},  // 0x80 is a character of its own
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

// The nineteen fields in the order of their positions in the string, integers as decimal text.
std::vector<std::string> Fields(const PrinterSettings& s) {
  return {s.receiptDriverName, std::to_string(s.reservedInt1), std::to_string(s.paperWidth),
          s.reservedText3,     s.receiptLptPort,                std::to_string(s.portType),
          s.receiptUsbPort,    s.receiptNetAddress,             s.labelPrinterName,
          std::to_string(s.logKeepDays), s.labelWidth, s.labelHeight, s.labelSpeed, s.labelDensity,
          s.labelBackend,      s.reservedText15,                s.reservedText16,
          s.labelNetAddress,   s.labelPortType};
}

const std::vector<std::string> kNineteenFields = {"drv", "11", "80", "r3", "lpt", "3", "usb", "10.0.0.9",
                                                  "label printer", "7", "41", "31", "4", "2", "1", "r15",
                                                  "r16", "10.0.0.8:9100", "3"};

void ExpectNineteenApplied(const PrinterSettings& s) { EXPECT_EQ(Fields(s), kNineteenFields); }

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
    EXPECT_EQ(Fields(s), (std::vector<std::string>{"Driver", "1", "56", "ALL", "LPT1", "4", "USB-0",
                                                   "127.0.0.1", "Gprinter 2120TF", "10", "40", "30", "3",
                                                   "1", "0", "LPT1", "USB-0", "127.0.0.1", "4"}));
    // The reset writes nothing of its own; the printer name line is the nineteenth piece's.
    EXPECT_EQ(out, "******************" + std::to_string(19 + (extra.size() + 1) / 2) +
                       "\n******************label printer\r\n");
  }
}

}  // namespace
}  // namespace tovira
