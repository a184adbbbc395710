// Cutting label texts into width-fitting segments, and the GBK-aware copies into fixed buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/int32_math.h"
#include "label/label_text.h"
#include "label/line_wrap.h"

namespace tovira {
namespace {

std::string Repeat(const std::string& piece, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += piece;
  return s;
}

// Cuts the whole text the way TSCWinPrintln does: from offset 0 until no segment is left.
std::vector<std::string> Cut(int32_t labelWidth, int32_t x, int32_t fontHeight, double scale,
                             const std::string& text) {
  std::vector<std::string> segments;
  char segment[kSegmentMaxBytes + 1] = {};
  size_t offset = 0;
  while (NextLineSegment(x, offset, fontHeight, scale, text, labelWidth, segment) == 1) {
    segments.emplace_back(segment);
    std::memset(segment, 0, sizeof segment);
    if (segments.size() > text.size()) break;  // no progress: fail below instead of looping
  }
  EXPECT_EQ(offset, text.size());
  return segments;
}

std::vector<size_t> Lengths(const std::vector<std::string>& segments) {
  std::vector<size_t> lengths;
  for (const std::string& s : segments) lengths.push_back(s.size());
  return lengths;
}

const std::string kHan = "汉";  // one double-byte GBK character

TEST(NextLineSegment, CutsByTheFixedWidthModel) {
  struct Case {
    const char* name;
    int32_t labelWidth, x, fontHeight;
    double scale;
    std::string text;
    std::vector<size_t> lengths;  // bytes of each segment
  };
  const Case cases[] = {
      // L = 35.733344: 11 characters (35.199912) are not above it, so the 12th is still taken.
      {"30 double-byte characters", 40, 10, 24, 0.0666665, Repeat(kHan, 30), {24, 24, 12}},
      {"50 single-byte characters", 40, 10, 24, 0.0666665, std::string(50, 'a'), {18, 18, 14}},
      {"30 hyphens fit one line", 40, 0, 24, 0.0266665, std::string(30, '-'), {30}},
      // 2 + 9 double-byte = 32.799918 is not above L, so a 10th is taken.
      {"mixed widths", 40, 10, 24, 0.0666665, "ab" + Repeat(kHan, 20), {22, 20}},
      // f = 24 fits W = 40 but 2 f = 43.2 does not: nothing is measured.
      {"whole-text rule", 40, 0, 24, 0.9, std::string(200, 'a'), {200}},
      {"whole-text rule, W = 0", 0, 10, 24, 0.0666665, Repeat(kHan, 40), {80}},
      // A room below zero still gives every segment its first character.
      {"negative room", 40, 1000, 24, 0.0666665, "a" + kHan + "b", {1, 2, 1}},
      {"lone lead byte at the end", 40, 10, 24, 0.0666665, "ab\x81", {3}},
      {"lone lead byte, negative room", 40, 1000, 24, 0.0666665, "ab\x81", {1, 1, 1}},
      // f = 4, each character 5, L = (40 - 4) - 4 * 4 = 20: a sum of exactly 20 takes one more.
      {"sum equal to the room", 40, 4, 4, 1.0, std::string(12, 'a'), {5, 5, 2}},
      // The same with a scale that is not exact in binary: f = 2.5 and twelve characters make
      // the room of 37.5 only when every step is rounded to double.
      {"sum equal to the room, rounded to double", 40, 0, 25, 0.1, std::string(30, 'a'), {13, 13, 4}},
      // 2 f = 40 is not above W = 40 once rounded to double: the text is measured.
      {"twice the base measure equal to the width", 40, 0, 200, 0.1, "abc", {1, 1, 1}},
      {"empty text", 40, 10, 24, 0.0666665, "", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> segments = Cut(c.labelWidth, c.x, c.fontHeight, c.scale, c.text);
    EXPECT_EQ(Lengths(segments), c.lengths) << c.name;
    std::string joined;
    for (const std::string& s : segments) joined += s;
    EXPECT_EQ(joined, c.text) << c.name;
  }
}

TEST(NextLineSegment, NeverExceedsTheSegmentBufferNorSplitsACharacter) {
  struct Case {
    const char* name;
    double scale;
    std::string text;
    std::vector<size_t> lengths;
  };
  const Case cases[] = {
      // Whole-text rule (2 f > W): a long text comes out as full pieces, nothing lost.
      {"whole text, double-byte at the limit", 0.9, Repeat(kHan, 200), {254, 146}},
      {"whole text, ends exactly at the limit", 0.9, "a" + Repeat(kHan, 200), {255, 146}},
      {"whole text, single-byte", 0.9, std::string(600, 'a'), {255, 255, 90}},
      // A room that holds thousands of characters.
      {"measured, double-byte at the limit", 0.00001, Repeat(kHan, 200), {254, 146}},
      {"measured, ends exactly at the limit", 0.00001, "a" + Repeat(kHan, 200), {255, 146}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> segments = Cut(40, 0, 24, c.scale, c.text);
    EXPECT_EQ(Lengths(segments), c.lengths) << c.name;
    std::string joined;
    for (const std::string& s : segments) joined += s;
    EXPECT_EQ(joined, c.text) << c.name;
  }
}

TEST(NextLineSegment, AtTheEndLeavesOffsetAndBufferAlone) {
  char segment[kSegmentMaxBytes + 1];
  std::memset(segment, 'z', sizeof segment);
  for (size_t start : {size_t{3}, size_t{4}}) {
    size_t offset = start;
    EXPECT_EQ(NextLineSegment(10, offset, 24, 0.0666665, "abc", 40, segment), 0);
    EXPECT_EQ(offset, start);
    EXPECT_EQ(segment[0], 'z');
  }
}

TEST(CopyGbkText, ZeroFillsAndKeepsTheNul) {
  char buffer[20];
  std::memset(buffer, 'z', sizeof buffer);
  CopyGbkText(buffer, Repeat(kHan, 12));
  EXPECT_EQ(std::string(buffer), Repeat(kHan, 9));
  for (size_t i = 18; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], '\0') << i;

  CopyGbkText(buffer, "ab");
  EXPECT_EQ(std::string(buffer), "ab");
  for (size_t i = 2; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], '\0') << i;
}

TEST(TruncateToInt32, TruncatesTowardZeroAndClamps) {
  struct Case {
    double value;
    int32_t result;
  };
  const Case cases[] = {
      {-27.5, -27},       {18.72, 18},         {-0.9, 0},
      {2147483647.9, 2147483647},              {1e12, 2147483647},
      {-2147483648.9, -2147483647 - 1},        {-1e12, -2147483647 - 1},
      {__builtin_nan(""), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(TruncateToInt32(c.value), c.result) << c.value;
}

}  // namespace
}  // namespace tovira
