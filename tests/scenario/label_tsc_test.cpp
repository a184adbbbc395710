// Printing a label page through tsclib.dll, and choosing the label library, as a host sees it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "label_scenario.h"
#include "support/scenario.h"

namespace tovira::test {
namespace {

const std::string kStartTsc = R"(WriteLog(1, "%s : %s", "开始标签打印", "0"))";
const std::vector<std::string> kSetupToClear = {
    R"(setup("40", "30", "3", "1", "0", "3", "0") = 1)",
    R"(sendcommand("DIRECTION 1") = 1)",
    "clearbuffer() = 1",
};
const std::string kLineFont = R"(windowsfont(10, 0, 24, 0, 2, 0, "宋体", "abc") = 1)";

TEST(TscPage, SendsEveryLineInOrderAndClosesThePrinter) {
  Scenario s;
  RunResult r = s.Run({"LoadAddress", LabelConfig().Call(), "TSCInit",
                       R"(TSCWinPrintln 10 0 28 7 2 0 0 "宋体" "7   09/03 09:36 1/2" 0.0)",
                       R"(TSCWinPrintln 10 0 24 9 3 2 1 "黑体" "草莓果茶大杯" 0.0666665)",
                       "TSCWinPrintPage", kProbe});
  ExpectLines(PageJournal(r), Lines({{kStartTsc},
                                     PrinterNameLogs("LabelPrinter"),
                                     {R"(openport("LabelPrinter") = 1)"},
                                     kSetupToClear,
                                     {R"(windowsfont(10, 0, 28, 0, 2, 0, "宋体", "7   09/03 09:36 1/2") = 1)",
                                      R"(windowsfont(10, 30, 24, 0, 3, 1, "黑体", "草莓果茶大杯") = 1)",
                                      R"(printlabel("1", "1") = 1)", "closeport() = 1", CursorLog(10)}}));
  ExpectLines(PageResults(r), {"TSCWinPrintPage = 1"});
  // The name goes to standard output without a line end, ahead of the host's own line.
  EXPECT_NE(r.output.find("驱动名称 : LabelPrinter=> TSCWinPrintPage = 1\n"), std::string::npos) << r.output;
}

TEST(TscPage, AnEmptyPagePrintsABlankLabel) {
  Scenario s;
  RunResult r = s.Run({"LoadAddress", LabelConfig().Call(), "TSCInit", "TSCWinPrintPage"});
  ExpectLines(PageJournal(r), Lines({{kStartTsc},
                                     PrinterNameLogs("LabelPrinter"),
                                     {R"(openport("LabelPrinter") = 1)"},
                                     kSetupToClear,
                                     {R"(printlabel("1", "1") = 1)", "closeport() = 1"}}));
  ExpectLines(PageResults(r), {"TSCWinPrintPage = 1"});
}

TEST(TscPage, FailuresAreLoggedAndOnlyAPrintedLabelCountsAsPrinted) {
  struct Case {
    const char* name;
    std::string entry;
    std::vector<int32_t> results;
    std::vector<std::string> afterNameLogs;  // the page's journal after the printer name entries
    std::string pageResult;
  };
  const Case cases[] = {
      {"openport fails", "openport", {0},
       {R"(openport("LabelPrinter") = 0)", InfoLog(kOpenFailed), CursorLog(34)}, "TSCWinPrintPage = 0"},
      {"openport gives another value than 1", "openport", {2},
       {R"(openport("LabelPrinter") = 2)", InfoLog(kOpenFailed), CursorLog(34)}, "TSCWinPrintPage = 0"},
      {"setup fails: logged, the label still prints", "setup", {0},
       {R"(openport("LabelPrinter") = 1)", R"(setup("40", "30", "3", "1", "0", "3", "0") = 0)",
        InfoLog("标签打印机设置打印区域失败"), R"(sendcommand("DIRECTION 1") = 1)", "clearbuffer() = 1", kLineFont,
        R"(printlabel("1", "1") = 1)", "closeport() = 1", CursorLog(10)},
       "TSCWinPrintPage = 1"},
      {"printlabel fails: closed, cursor reset, not printed", "printlabel", {0},
       Lines({{R"(openport("LabelPrinter") = 1)"}, kSetupToClear,
              {kLineFont, R"(printlabel("1", "1") = 0)", InfoLog("标签打印标签页失败"), "closeport() = 1",
               CursorLog(10)}}),
       "TSCWinPrintPage = 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scenario s;
    s.Script(c.entry, c.results);
    RunResult r = s.Run({"LoadAddress", LabelConfig().Call(), "TSCInit", kLine, "TSCWinPrintPage", kProbe});
    ExpectLines(PageJournal(r), Lines({{kStartTsc}, PrinterNameLogs("LabelPrinter"), c.afterNameLogs}));
    ExpectLines(PageResults(r), {c.pageResult});
  }
}

TEST(TscPage, TwoPagesWithoutTSCInitPrintTheSameLines) {
  Scenario s;
  RunResult r = s.Run({"LoadAddress", LabelConfig().Call(), "TSCInit", kLine, "TSCWinPrintPage",
                       "TSCWinPrintPage"});
  const std::vector<std::string> page = Lines({PrinterNameLogs("LabelPrinter"),
                                               {R"(openport("LabelPrinter") = 1)"},
                                               kSetupToClear,
                                               {kLineFont, R"(printlabel("1", "1") = 1)", "closeport() = 1"}});
  ExpectLines(PageJournal(r), Lines({{kStartTsc}, page, {kStartTsc}, page}));
  ExpectLines(PageResults(r), {"TSCWinPrintPage = 1", "TSCWinPrintPage = 1"});
}

TEST(TscPage, ValuesLongerThanTheirBuffersAreCutAtWholeCharacters) {
  auto repeat = [](const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
  };
  LabelConfig config;
  config.printerName = "P" + repeat("汉", 70);  // 141 bytes: 127 fit
  config.width = "1234567890123456789012345";
  config.height = repeat("汉", 12);             // 24 bytes: the 10th character would straddle 19
  const std::string face = repeat("宋体", 12);   // 48 bytes: 19 characters fit in 39
  const std::string text = "a" + repeat("汉", 200);
  Scenario s;
  RunResult r = s.Run({"LoadAddress", config.Call(), "TSCInit",
                       "TSCWinPrintln 0 0 24 0 0 0 0 \"" + face + "\" \"" + text + "\" 0.0", "TSCWinPrintPage"});
  const std::string cutName = "P" + repeat("汉", 63);
  ExpectLines(PageJournal(r),
              Lines({{kStartTsc},
                     PrinterNameLogs(config.printerName, cutName),
                     {"openport(\"" + cutName + "\") = 1",
                      "setup(\"1234567890123456789\", \"" + repeat("汉", 9) + "\", \"3\", \"1\", \"0\", \"3\", \"0\") = 1",
                      R"(sendcommand("DIRECTION 1") = 1)", "clearbuffer() = 1",
                      "windowsfont(0, 0, 24, 0, 0, 0, \"" + repeat("宋体", 9) + "宋\", \"a" + repeat("汉", 127) +
                          "\") = 1",
                      R"(printlabel("1", "1") = 1)",
                      // The simulated printer: 128 characters cannot fit the 40-mm label.
                      "WARNING label-1.png: line \"a" + repeat("汉", 127) +
                          "\" runs off the label: 2109 dots past the right edge",
                      "closeport() = 1"}}));
  ExpectLines(PageResults(r), {"TSCWinPrintPage = 1"});
}

TEST(LabelPage, OnlyExactlyZeroOrOneSelectsALibrary) {
  for (const char* backend : {"2", "00", " 0", "1 "}) {
    SCOPED_TRACE(backend);
    LabelConfig config;
    config.backend = backend;
    Scenario s;
    RunResult r = s.Run({"LoadAddress", config.Call(), "TSCInit", kLine, "TSCWinPrintPage"});
    ExpectLines(PageJournal(r), {std::string(R"(WriteLog(1, "%s : %s", "开始标签打印", ")") + backend + "\")"});
    ExpectLines(PageResults(r), {"TSCWinPrintPage = 0"});
  }
  // Before any configuration the setting is empty.
  Scenario s;
  RunResult r = s.Run({"LoadAddress", "TSCInit", kLine, "TSCWinPrintPage"});
  ExpectLines(PageJournal(r), {R"(WriteLog(1, "%s : %s", "开始标签打印", ""))"});
  ExpectLines(PageResults(r), {"TSCWinPrintPage = 0"});
}

TEST(LabelPage, UnboundEntriesMakeNoCall) {
  struct Case {
    const char* name;
    std::string backend, library, missingEntry;
    bool load;
  };
  const Case cases[] = {
      {"TSC before LoadAddress", "0", "", "", false},
      {"BPLA before LoadAddress", "1", "", "", false},
      {"tsclib without windowsfont", "0", "tsclib.dll", "windowsfont", true},
      {"bpladll without BPLA_PrintTruetypeStyle", "1", "bpladll.dll", "BPLA_PrintTruetypeStyle", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scenario s;
    if (!c.library.empty()) s.UseVariant(c.library, c.missingEntry);
    LabelConfig config;
    config.backend = c.backend;
    std::vector<std::string> calls = {config.Call(), "TSCInit", kLine, "TSCWinPrintPage"};
    if (c.load) calls.insert(calls.begin(), "LoadAddress");
    RunResult r = s.Run(calls);
    ExpectLines(r.VendorCalls(), {});
    ExpectLines(PageResults(r), {"TSCWinPrintPage = 0"});
  }
}

}  // namespace
}  // namespace tovira::test
