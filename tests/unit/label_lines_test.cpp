// Building a label page in memory: TSCInit, TSCWinPrintln and the vertical cursor.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "label/line_list.h"
#include "logging/log_sink.h"

namespace tovira {
namespace {

struct LogEntry {
  int32_t level;
  std::string format;
  std::string text;  // the formatted message
};
std::vector<LogEntry> g_log;

void TOVIRA_CDECL RecordLog(int32_t level, const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  g_log.push_back({level, format, text});
}

// A fresh page with labelWidth "40" and a log sink that records what is written.
class LabelLines : public ::testing::Test {
 protected:
  void SetUp() override {
    page_ = LabelPage{};
    settings_ = PrinterSettings{};
    settings_.labelWidth = "40";
    BindLogSink(RecordLog);
    g_log.clear();
  }
  void TearDown() override { BindLogSink(nullptr); }

  int32_t Println(int32_t x, int32_t y, int32_t fontHeight, int32_t lineGap, const char* text,
                  double scale) {
    return AppendLabelText(page_, settings_, x, y, fontHeight, 2, lineGap, 0, "宋体", text, scale);
  }

  std::vector<int32_t> LineYs() const {
    std::vector<int32_t> ys;
    for (const LabelLine& line : page_.labelLines) ys.push_back(line.y);
    return ys;
  }

  LabelPage page_;
  PrinterSettings settings_;
};

std::string Repeat(const std::string& piece, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += piece;
  return s;
}

TEST_F(LabelLines, StacksTheWorkedSequence) {
  struct Call {
    int32_t x, fontHeight, lineGap;
    double scale;
    std::string text;
    std::vector<int32_t> ys;  // y of every line this call appends
    int32_t cursorAfter;
  };
  const Call calls[] = {
      {10, 28, 0, 0, "7   09/03 09:36 1/2", {0}, 28},
      {0, 24, 2, 0.0266665, std::string(30, '-'), {30}, 54},
      {10, 24, 2, 0.0666665, Repeat("汉", 30), {56, 80, 104}, 128},
      {0, 24, 0, 0, "tail", {128}, 152},
  };
  size_t seen = 0;
  for (size_t i = 0; i < std::size(calls); ++i) {
    const Call& c = calls[i];
    EXPECT_EQ(Println(c.x, 0, c.fontHeight, c.lineGap, c.text.c_str(), c.scale), 1);
    const std::vector<int32_t> all = LineYs();
    const std::vector<int32_t> ys(all.begin() + static_cast<long>(seen), all.end());
    EXPECT_EQ(ys, c.ys) << "call " << i + 1;
    EXPECT_EQ(page_.lineCursorY, c.cursorAfter) << "call " << i + 1;
    seen = page_.labelLines.size();
  }
  ASSERT_EQ(page_.labelLines.size(), 6u);
  const LabelLine& wrapped = page_.labelLines[3];
  EXPECT_EQ(wrapped.text, Repeat("汉", 12));
  EXPECT_EQ(wrapped.x, 10);
  EXPECT_EQ(wrapped.fontHeight, 24);
  EXPECT_EQ(wrapped.rotation, 0);
  EXPECT_EQ(wrapped.fontStyle, 2);
  EXPECT_EQ(wrapped.underline, 0);
  EXPECT_EQ(wrapped.faceName, "宋体");
  EXPECT_EQ(wrapped.scale, 0.0666665);
  EXPECT_EQ(page_.labelLines[5].scale, 0.0);
}

TEST_F(LabelLines, MovesALineOnlyWhenTheCursorIsBelowItsNextDot) {
  struct Case {
    const char* name;
    int32_t cursor, y, lineGap;
    double scale;
    std::vector<int32_t> ys;
  };
  const Case cases[] = {
      {"cursor at y + 1 stays", 29, 28, 5, 0, {28}},
      {"cursor at y + 2 moves, plus the gap", 30, 28, 5, 0, {35}},
      {"wrapped: cursor at y + 1 stays, first segment gets the gap", 29, 28, 5, 0.0266665, {33}},
      {"wrapped: moved, plus the gap", 30, 28, 5, 0.0266665, {35}},
      {"below the cursor keeps its y", 128, 200, 5, 0, {200}},
      {"below the cursor, wrapped, gets the gap", 128, 200, 5, 0.0266665, {205}},
      // y + 1 wraps to the lowest value, so the cursor is above it.
      {"y + 1 wraps around", 7, 2147483647, 3, 0, {10}},
  };
  for (const Case& c : cases) {
    SetUp();
    page_.lineCursorY = c.cursor;
    Println(0, c.y, 24, c.lineGap, "short", c.scale);
    EXPECT_EQ(LineYs(), c.ys) << c.name;
    EXPECT_EQ(page_.lineCursorY, c.ys.back() + 24) << c.name;
  }
}

TEST_F(LabelLines, LaterSegmentsStackWithoutTheGap) {
  struct Case {
    const char* name;
    int32_t x, fontHeight;
    double scale;
    std::string text;
    std::vector<int32_t> ys;
    int32_t cursorAfter;
  };
  const Case cases[] = {
      {"each below the previous", 10, 24, 0.0666665, Repeat("汉", 30), {507, 531, 555}, 579},
      // The cursor ends one dot below the segment, which is not above y + 1: the next one stays.
      {"font height 1 keeps one y", 0, 1, 1.0, std::string(40, 'a'), {507, 507}, 508},
  };
  for (const Case& c : cases) {
    SetUp();
    page_.lineCursorY = 500;
    Println(c.x, 0, c.fontHeight, 7, c.text.c_str(), c.scale);
    EXPECT_EQ(LineYs(), c.ys) << c.name;
    EXPECT_EQ(page_.lineCursorY, c.cursorAfter) << c.name;
  }
}

TEST_F(LabelLines, EmptyAndNullTexts) {
  struct Case {
    const char* name;
    const char* faceName;
    const char* text;
    double scale;
    size_t lines;
    int32_t cursorAfter;
  };
  const Case cases[] = {
      {"empty, unwrapped: an empty line", "宋体", "", 0, 1, 124},
      {"null, unwrapped: an empty line", nullptr, nullptr, 0, 1, 124},
      {"empty, wrapped: nothing", "宋体", "", 0.0666665, 0, 100},
      {"null, wrapped: nothing", "宋体", nullptr, 0.0666665, 0, 100},
      {"null face name", nullptr, "abc", 0.0666665, 1, 124},
      // Any scale other than 0 wraps, a NaN and a negative one too.
      {"empty, NaN scale: nothing", "宋体", "", __builtin_nan(""), 0, 100},
      {"empty, negative scale: nothing", "宋体", "", -0.5, 0, 100},
  };
  for (const Case& c : cases) {
    SetUp();
    page_.lineCursorY = 100;
    EXPECT_EQ(AppendLabelText(page_, settings_, 0, 100, 24, 0, 0, 0, c.faceName, c.text, c.scale), 1) << c.name;
    ASSERT_EQ(page_.labelLines.size(), c.lines) << c.name;
    EXPECT_EQ(page_.lineCursorY, c.cursorAfter) << c.name;
    for (const LabelLine& line : page_.labelLines) {
      EXPECT_EQ(line.text, c.text ? c.text : "") << c.name;
      EXPECT_EQ(line.faceName, c.faceName ? c.faceName : "") << c.name;
    }
  }
}

TEST_F(LabelLines, ANonNumericLabelWidthKeepsTheWholeText) {
  for (const char* width : {"", "abc"}) {
    SetUp();
    settings_.labelWidth = width;
    Println(10, 0, 24, 0, Repeat("汉", 30).c_str(), 0.0666665);
    ASSERT_EQ(page_.labelLines.size(), 1u) << width;
    EXPECT_EQ(page_.labelLines[0].text, Repeat("汉", 30)) << width;
  }
}

TEST_F(LabelLines, CopiesTheHostTexts) {
  char face[] = "宋体";
  char text[] = "abc";
  Println(0, 0, 24, 0, text, 0);
  AppendLabelText(page_, settings_, 0, 0, 24, 0, 0, 0, face, text, 0.0266665);
  face[0] = 'X';
  text[0] = 'X';
  for (const LabelLine& line : page_.labelLines) {
    EXPECT_EQ(line.text, "abc");
    EXPECT_EQ(line.faceName, "宋体");
  }
}

TEST_F(LabelLines, LogsTheCursorAfterEveryLine) {
  Println(10, 0, 28, 0, "one", 0);
  Println(10, 0, 24, 2, Repeat("汉", 13).c_str(), 0.0666665);
  ASSERT_EQ(g_log.size(), 3u);
  const int32_t cursors[] = {28, 54, 78};
  for (size_t i = 0; i < g_log.size(); ++i) {
    EXPECT_EQ(g_log[i].level, 0);
    EXPECT_EQ(g_log[i].format, " %s ：%d");
    EXPECT_EQ(g_log[i].text, " 当前打印行高 :  ：" + std::to_string(cursors[i]));
  }
}

TEST_F(LabelLines, CursorSumsWrapAround) {
  Println(0, 2147483640, 20, 0, "low", 0);
  EXPECT_EQ(page_.lineCursorY, -2147483636);
}

TEST_F(LabelLines, TSCInitEmptiesThePageAndResetsTheCursor) {
  Println(0, 0, 24, 0, "a", 0);
  Println(0, 0, 24, 0, "b", 0);
  EXPECT_EQ(ClearLabelPage(page_), 1);
  EXPECT_TRUE(page_.labelLines.empty());
  EXPECT_EQ(page_.lineCursorY, 0);
  EXPECT_EQ(g_log.size(), 2u);  // TSCInit itself logs nothing
  // The next page starts at the top again.
  Println(0, 0, 24, 0, "c", 0);
  EXPECT_EQ(LineYs(), (std::vector<int32_t>{0}));
  EXPECT_EQ(ClearLabelPage(page_), 1);
  EXPECT_EQ(ClearLabelPage(page_), 1);
  EXPECT_TRUE(page_.labelLines.empty());
}

}  // namespace
}  // namespace tovira
