// Receipt text output as a host sees it: PrintDataLine with its log entries, origin and one-time
// line format setup after a driver opening; PrintData; FreeLine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "receipt_scenario.h"
#include "support/scenario.h"

namespace tovira::test::receipt {
namespace {

const std::vector<std::string> kSetup = {Log(1, "开始 %s", "\"打印\""), "POS_SetMotionUnit(0, 0) = 1001",
                                         "POS_SetMode(0) = 1001", "POS_SetRightSpacing(0) = 1001",
                                         "POS_SetLineSpacing(0) = 1001"};

// The entries of one printed line without the setup.
std::vector<std::string> LineEntries(const std::string& text, const std::string& lengths, int origin,
                                     const std::string& textOutArguments) {
  return {Log(1, "接受到的数据是: %s", Quoted(text)), Log(1, "长度是: %d%d%d%d%d", lengths),
          "POS_S_SetAlignMode(0) = 1001",
          "POS_S_TextOut(" + Quoted(text) + ", " + std::to_string(origin) + ", " + textOutArguments + ") = 1001",
          "POS_FeedLine() = 1001"};
}

TEST(PrintDataLine, PrintsAtTheOriginOfThePaperWidth) {
  Scenario s;
  RunResult r = s.Run({"LoadAddress", Config(1, 80), "InItConfig", "PrintDataLine \"w80\" 1 2 3 4", Config(1, 56),
                       "PrintDataLine \"w56\" 1 2 3 4", Config(1, 58), "PrintDataLine \"w58\" 1 2 3 4", Config(1, 81),
                       "PrintDataLine \"w81\" 1 2 3 4", "Initconfigini \"POS-80|1|none\"", "PrintDataLine \"w0\" 1 2 3 4"});
  EXPECT_EQ(Starting(r.results, "PrintDataLine = 1").size(), 5u);
  // The text, the origin, the width and height multiples, the font type and style.
  ExpectLines(Starting(r.VendorCalls(), "POS_S_TextOut"),
              {"POS_S_TextOut(\"w80\", 10, 3, 4, 1, 2) = 1001", "POS_S_TextOut(\"w56\", 20, 3, 4, 1, 2) = 1001",
               "POS_S_TextOut(\"w58\", 20, 3, 4, 1, 2) = 1001", "POS_S_TextOut(\"w81\", 20, 3, 4, 1, 2) = 1001",
               "POS_S_TextOut(\"w0\", 20, 3, 4, 1, 2) = 1001"});
}

TEST(PrintDataLine, SetsTheLineFormatUpOnceAfterADriverOpening) {
  Scenario s;
  RunResult r = s.Run({"LoadAddress", Config(4), "InItConfig", Mark("first"), "PrintDataLine \"中文 one\" 0 1 2 3",
                       Mark("second"), "PrintDataLine \"two\" 0 1 2 3"});
  ExpectLines(r.results, {"LoadAddress = 1", "Initconfigini", "InItConfig = 1", "writelog", "PrintDataLine = 1",
                          "writelog", "PrintDataLine = 1"});
  const std::vector<std::string> first = LineEntries("中文 one", "8, 0, 1, 2, 3", 10, "2, 3, 0, 1");
  ExpectLines(Between(r, "first", "second"),
              Lines({{first[0], first[1]}, kSetup, {first.begin() + 2, first.end()}}));
  ExpectLines(After(r, "second"), LineEntries("two", "3, 0, 1, 2, 3", 10, "2, 3, 0, 1"));
}

TEST(PrintDataLine, NeverSetsTheLineFormatUpAfterOtherKinds) {
  Scenario s;
  s.WriteFile("printer.ini", "[COMDEF]\r\nCOM=COM3\r\n");
  RunResult r = s.Run({"LoadAddress", Config(0), "InItConfig", "PrintDataLine \"a\" 0 0 1 1", Config(1), "InItConfig",
                       "PrintDataLine \"b\" 0 0 1 1", Config(2), "InItConfig", "PrintDataLine \"c\" 0 0 1 1", Config(3),
                       "InItConfig", "PrintDataLine \"d\" 0 0 1 1"});
  EXPECT_EQ(Starting(r.results, "InItConfig = 1").size(), 4u);
  EXPECT_EQ(Starting(r.results, "PrintDataLine = 1").size(), 4u);
  EXPECT_TRUE(Starting(r.VendorCalls(), "POS_SetMotionUnit").empty());
  EXPECT_TRUE(Starting(r.VendorCalls(), "POS_StartDoc").empty());
  EXPECT_TRUE(Starting(r.LogCalls(), "WriteLog(1, \"开始 %s\"").empty());
}

TEST(PrintDataLine, RetriesAFailedSetupAtTheNextLine) {
  Scenario s;
  s.Script("POS_SetMotionUnit", {0, 1001});
  RunResult r = s.Run({"LoadAddress", Config(4), "InItConfig", Mark("first"), "PrintDataLine \"one\" 0 0 1 1",
                       Mark("second"), "PrintDataLine \"two\" 0 0 1 1", Mark("third"), "PrintDataLine \"three\" 0 0 1 1"});
  ExpectLines(r.results, {"LoadAddress = 1", "Initconfigini", "InItConfig = 1", "writelog", "PrintDataLine = 0",
                          "writelog", "PrintDataLine = 1", "writelog", "PrintDataLine = 1"});
  // Nothing is printed after the refused motion unit.
  ExpectLines(Between(r, "first", "second"),
              {Log(1, "接受到的数据是: %s", "\"one\""), Log(1, "长度是: %d%d%d%d%d", "3, 0, 0, 1, 1"),
               Log(1, "开始 %s", "\"打印\""), "POS_SetMotionUnit(0, 0) = 0"});
  const std::vector<std::string> second = LineEntries("two", "3, 0, 0, 1, 1", 10, "1, 1, 0, 0");
  ExpectLines(Between(r, "second", "third"), Lines({{second[0], second[1]}, kSetup, {second.begin() + 2, second.end()}}));
  ExpectLines(After(r, "third"), LineEntries("three", "5, 0, 0, 1, 1", 10, "1, 1, 0, 0"));
}

// Only the text output is judged: a refused text makes the line false, yet the alignment, the text
// and the feed are still all called; a refused alignment or feed leaves the line true.
TEST(PrintDataLine, IsFalseWhenTheTextIsRefused) {
  struct Case {
    const char* what;
    std::string entry;
    int32_t refusal;
    const char* result;
  };
  const Case cases[] = {
      {"text refused", "POS_S_TextOut", 0, "PrintDataLine = 0"},
      {"text gives another code", "POS_S_TextOut", 1002, "PrintDataLine = 0"},
      {"alignment refused", "POS_S_SetAlignMode", 0, "PrintDataLine = 1"},
      {"feed refused", "POS_FeedLine", 0, "PrintDataLine = 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scenario s;
    s.Script(c.entry, {c.refusal, 1001});
    RunResult r = s.Run({"LoadAddress", Config(1), "InItConfig", Mark("line"), "PrintDataLine \"a\" 0 0 1 1",
                         "PrintDataLine \"b\" 0 0 1 1"});
    ExpectLines(Starting(r.results, "PrintDataLine"), {c.result, "PrintDataLine = 1"});
    std::vector<std::string> first = LineEntries("a", "1, 0, 0, 1, 1", 10, "1, 1, 0, 0");
    for (std::string& entry : first) {
      if (entry.rfind(c.entry + "(", 0) == 0) entry.replace(entry.rfind("1001"), 4, std::to_string(c.refusal));
    }
    ExpectLines(After(r, "line"), Lines({first, LineEntries("b", "1, 0, 0, 1, 1", 10, "1, 1, 0, 0")}));
  }
}

TEST(PrintDataLine, PassesTextsAsTheyAre) {
  struct Case {
    const char* what;
    std::string call;
    std::string result;
    std::vector<std::string> journal;
  };
  const Case cases[] = {
      {"empty text", "PrintDataLine \"\" 5 6 7 8", "PrintDataLine = 1",
       LineEntries("", "0, 5, 6, 7, 8", 10, "7, 8, 5, 6")},
      {"a format in the text", "PrintDataLine \"%s%n%d\" 0 0 1 1", "PrintDataLine = 1",
       LineEntries("%s%n%d", "6, 0, 0, 1, 1", 10, "1, 1, 0, 0")},
      {"null text", "PrintDataLine NULL 0 0 1 1", "PrintDataLine = 0", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scenario s;
    RunResult r = s.Run({"LoadAddress", Config(1), "InItConfig", Mark("line"), c.call});
    ExpectLines(r.results, {"LoadAddress = 1", "Initconfigini", "InItConfig = 1", "writelog", c.result});
    ExpectLines(After(r, "line"), c.journal);
  }
}

TEST(PrintData, LogsThePaperWidthAndWrapsADocumentInDriverMode) {
  struct Case {
    int portType;
    std::vector<std::string> journal;
  };
  const std::string widthLog = Log(4, "初始化打印开始正确加载模式标准模式纸宽度 %d ", "58");
  const Case cases[] = {
      {4, {widthLog, "POS_StartDoc() = 1001", "POS_EndDoc() = 1001"}},
      {1, {widthLog}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.portType);
    Scenario s;
    RunResult r = s.Run({"LoadAddress", Config(c.portType, 58), "InItConfig", Mark("data"), "PrintData"});
    ExpectLines(r.results, {"LoadAddress = 1", "Initconfigini", "InItConfig = 1", "writelog", "PrintData"});
    ExpectLines(After(r, "data"), c.journal);
  }
}

TEST(FreeLine, PassesTheLibrarysResultThrough) {
  Scenario s;
  s.Script("POS_FeedLine", {7, -3, 1001});
  RunResult r = s.Run({"LoadAddress", Mark("feed"), "FreeLine", "FreeLine", "FreeLine"});
  ExpectLines(r.results, {"LoadAddress = 1", "writelog", "FreeLine = 7", "FreeLine = -3", "FreeLine = 1001"});
  ExpectLines(After(r, "feed"), {"POS_FeedLine() = 7", "POS_FeedLine() = -3", "POS_FeedLine() = 1001"});
}

}  // namespace
}  // namespace tovira::test::receipt
