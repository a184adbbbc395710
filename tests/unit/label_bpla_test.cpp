// The BPLA output's pure parts: where a line is placed, and how a network address is split.
#include <gtest/gtest.h>

#include <string>

#include "label/bpla_page.h"

namespace tovira {
namespace {

TEST(PlaceBplaLine, CountsFromTheOtherEdgeAndTruncatesTowardZero) {
  struct Case {
    int32_t labelHeight, x, y, fontHeight;
    BplaPlacement expected;
  };
  const Case cases[] = {
      {30, 10, 56, 24, {10, 208, 18, 13}},   // (300 - 56) - 36; 18.72; 13.92
      {30, 0, 290, 25, {0, -27, 19, 14}},    // -27.5 toward zero, not -28
      {30, 0, 0, 28, {0, 258, 21, 16}},      // 21.84, 16.24
      {30, 0, 0, 32, {0, 252, 24, 18}},      // 24.96, 18.56
      // 0.58 as a double is a little under 0.58: the products are whole once rounded to double.
      {30, 0, 0, 150, {0, 75, 117, 87}},
      {30, 0, 0, 250, {0, -75, 195, 145}},
      {30, 0, 0, 300, {0, -150, 234, 174}},
      {0, 5, 0, 0, {5, 0, 0, 0}},
      // labelHeight * 10 - y wraps on 32 bits, then the fraction is subtracted in doubles.
      {214748365, 0, 0, 0, {0, -2147483646, 0, 0}},
      {0, 0, -2147483647 - 1, 0, {0, -2147483647 - 1, 0, 0}},
      // A result beyond the 32-bit range is clamped.
      {0, 0, 2147483647, 2147483647, {0, -2147483647 - 1, 1675037244, 1245540515}},
  };
  for (const Case& c : cases) {
    LabelLine line;
    line.x = c.x;
    line.y = c.y;
    line.fontHeight = c.fontHeight;
    const BplaPlacement p = PlaceBplaLine(line, c.labelHeight);
    const std::string at = "height " + std::to_string(c.labelHeight) + ", y " + std::to_string(c.y) +
                           ", font " + std::to_string(c.fontHeight);
    EXPECT_EQ(p.x, c.expected.x) << at;
    EXPECT_EQ(p.y, c.expected.y) << at;
    EXPECT_EQ(p.height1, c.expected.height1) << at;
    EXPECT_EQ(p.height2, c.expected.height2) << at;
  }
}

TEST(SplitNetAddress, SplitsAtTheFirstColon) {
  struct Case {
    std::string text;
    bool found;
    std::string address, portText;
  };
  const Case cases[] = {
      {"192.168.1.20:9100", true, "192.168.1.20", "9100"},
      {"127.0.0.1", false, "", ""},
      {"10.0.0.5:", true, "10.0.0.5", ""},
      {"10.0.0.5:91:00", true, "10.0.0.5", "91:00"},
      {":9100", true, "", "9100"},
      {"", false, "", ""},
      {"打印机:9100", true, "打印机", "9100"},
      {"a\x81:9100", false, "", ""},  // the byte after a lead byte is never the colon
  };
  for (const Case& c : cases) {
    const NetAddressParts parts = SplitNetAddress(c.text);
    EXPECT_EQ(parts.found, c.found) << c.text;
    EXPECT_EQ(parts.address, c.address) << c.text;
    EXPECT_EQ(parts.portText, c.portText) << c.text;
  }
}

}  // namespace
}  // namespace tovira
