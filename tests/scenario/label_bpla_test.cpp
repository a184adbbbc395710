// Printing a label page through bpladll.dll, over the printer driver or the network, as a host
// sees it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "label_scenario.h"
#include "support/scenario.h"

namespace tovira::test {
namespace {

const std::string kStartBpla = R"(WriteLog(1, "%s : %s", "开始标签打印", "1"))";
const std::string kLineStyle = R"(BPLA_PrintTruetypeStyle("abc", 10, 264, "宋体", 18, 13, [0, 0, 0], 1) = 1000)";

const std::vector<std::string> kDriverOpen = Lines({{kStartBpla, "BPLA_Reset() = 1000"},
                                                    PrinterNameLogs("LabelPrinter"),
                                                    {R"(BPLA_OpenPrinterDriver("LabelPrinter") = 1000)"}});
const std::vector<std::string> kSetup = {
    "BPLA_StartDoc() = 1000",
    "BPLA_Set(2, 0, 0) = 1000",
    "BPLA_SetSensor(1) = 1000",
    "BPLA_SetEnd(112) = 1000",
    "BPLA_StartArea(1, 400, 0, 0, 0, 0, 0, 0) = 1000",
};
const std::vector<std::string> kPrintAndClose = {"BPLA_Print(1, 1, 1) = 1000", "BPLA_EndDoc() = 1000",
                                                 "BPLA_ClosePrinterDriver() = 1000"};

LabelConfig Bpla(const std::string& portType = "4", const std::string& netAddress = "192.168.1.20:9100") {
  LabelConfig config;
  config.backend = "1";
  config.portType = portType;
  config.netAddress = netAddress;
  return config;
}

TEST(BplaPage, PlacesTheWorkedSequenceThroughThePrinterDriver) {
  Scenario s;
  RunResult r = s.Run({"LoadAddress", Bpla().Call(), "TSCInit",
                       R"(TSCWinPrintln 10 0 28 0 2 0 0 "宋体" "7   09/03 09:36 1/2" 0.0)",
                       R"(TSCWinPrintln 0 0 24 0 2 2 0 "宋体" "------------------------------" 0.0266665)",
                       R"(TSCWinPrintln 10 0 24 0 2 2 1 "宋体" "草莓果茶大杯草莓果茶大杯草莓果茶大杯草莓果茶大杯草莓果茶大杯" 0.0666665)",
                       "TSCWinPrintPage", kProbe});
  // Lines stacked at y 0, 30, 56, 80 and 104, counted from the label's 300th dot.
  ExpectLines(PageJournal(r),
              Lines({kDriverOpen, kSetup,
                     {R"(BPLA_PrintTruetypeStyle("7   09/03 09:36 1/2", 10, 258, "宋体", 21, 16, [0, 0, 0], 1) = 1000)",
                      R"(BPLA_PrintTruetypeStyle("------------------------------", 0, 234, "宋体", 18, 13, [0, 0, 0], 1) = 1000)",
                      R"(BPLA_PrintTruetypeStyle("草莓果茶大杯草莓果茶大杯", 10, 208, "宋体", 18, 13, [0, 0, 0], 1) = 1000)",
                      R"(BPLA_PrintTruetypeStyle("草莓果茶大杯草莓果茶大杯", 10, 184, "宋体", 18, 13, [0, 0, 0], 1) = 1000)",
                      R"(BPLA_PrintTruetypeStyle("草莓果茶大杯", 10, 160, "宋体", 18, 13, [0, 0, 0], 1) = 1000)"},
                     kPrintAndClose,
                     {CursorLog(10)}}));
  ExpectLines(PageResults(r), {"TSCWinPrintPage = 1"});
  EXPECT_NE(r.output.find("驱动名称 : LabelPrinter=> TSCWinPrintPage = 1\n"), std::string::npos) << r.output;
}

TEST(BplaPage, AnEmptyPageStillRunsTheWholeJob) {
  Scenario s;
  RunResult r = s.Run({"LoadAddress", Bpla().Call(), "TSCInit", "TSCWinPrintPage"});
  ExpectLines(PageJournal(r), Lines({kDriverOpen, kSetup, kPrintAndClose}));
  ExpectLines(PageResults(r), {"TSCWinPrintPage = 1"});
}

TEST(BplaPage, HeightsForOtherFontSizesAndALineBelowTheEdge) {
  Scenario s;
  RunResult r = s.Run({"LoadAddress", Bpla().Call(), "TSCInit", R"(TSCWinPrintln 0 0 32 0 0 0 0 "宋体" "a" 0.0)",
                       R"(TSCWinPrintln 0 290 25 0 0 0 0 "宋体" "b" 0.0)", "TSCWinPrintPage"});
  ExpectLines(PageJournal(r),
              Lines({kDriverOpen, kSetup,
                     {R"(BPLA_PrintTruetypeStyle("a", 0, 252, "宋体", 24, 18, [0, 0, 0], 1) = 1000)",
                      // (300 - 290) - 37.5 = -27.5, truncated toward zero
                      R"(BPLA_PrintTruetypeStyle("b", 0, -27, "宋体", 19, 14, [0, 0, 0], 1) = 1000)",
                      kPrintAndClose[0],
                      // The simulated printer says that the second line runs off the 240-dot label.
                      R"(WARNING label-1.png: line "b" runs off the label: 69 dots below the bottom edge)"},
                     {kPrintAndClose.begin() + 1, kPrintAndClose.end()}}));
}

TEST(BplaPage, FailingStepsAreLoggedAndReleaseWhatWasAcquired) {
  struct Case {
    const char* name;
    std::string entry;
    std::vector<int32_t> results;
    std::vector<std::string> afterOpen;  // the page's journal after the opening call
    std::string pageResult;
  };
  const std::string endAndClose[] = {"BPLA_EndDoc() = 1000", "BPLA_ClosePrinterDriver() = 1000"};
  auto setupFailing = [&](size_t step, const std::string& failed, const std::string& message) {
    std::vector<std::string> lines(kSetup.begin(), kSetup.begin() + static_cast<long>(step));
    lines.push_back(failed);
    lines.push_back(InfoLog(message));
    lines.insert(lines.end(), std::begin(endAndClose), std::end(endAndClose));
    lines.push_back(CursorLog(34));
    return lines;
  };
  const Case cases[] = {
      {"StartDoc: closed, no job to end", "BPLA_StartDoc", {0},
       {"BPLA_StartDoc() = 0", InfoLog("开启打印作业失败"), "BPLA_ClosePrinterDriver() = 1000", CursorLog(34)},
       "TSCWinPrintPage = 0"},
      {"Set", "BPLA_Set", {1}, setupFailing(1, "BPLA_Set(2, 0, 0) = 1", "标签打印机设置模式失败"), "TSCWinPrintPage = 0"},
      {"SetSensor", "BPLA_SetSensor", {0}, setupFailing(2, "BPLA_SetSensor(1) = 0", "标签打印机设置透明度失败"),
       "TSCWinPrintPage = 0"},
      {"SetEnd", "BPLA_SetEnd", {0}, setupFailing(3, "BPLA_SetEnd(112) = 0", "标签打印机设置打印区域失败"),
       "TSCWinPrintPage = 0"},
      {"StartArea", "BPLA_StartArea", {0},
       setupFailing(4, "BPLA_StartArea(1, 400, 0, 0, 0, 0, 0, 0) = 0", "标签打印机设置打印区域失败"),
       "TSCWinPrintPage = 0"},
      {"Print: logged, ended, closed, not printed", "BPLA_Print", {0},
       Lines({kSetup,
              {kLineStyle, "BPLA_Print(1, 1, 1) = 0", InfoLog("标签打印标签页失败")},
              {std::begin(endAndClose), std::end(endAndClose)},
              {CursorLog(10)}}),
       "TSCWinPrintPage = 0"},
      {"EndDoc: logged, closed, printed", "BPLA_EndDoc", {0},
       Lines({kSetup,
              {kLineStyle, "BPLA_Print(1, 1, 1) = 1000", "BPLA_EndDoc() = 0", InfoLog("结束打印作业失败"),
               "BPLA_ClosePrinterDriver() = 1000", CursorLog(10)}}),
       "TSCWinPrintPage = 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scenario s;
    s.Script(c.entry, c.results);
    RunResult r = s.Run({"LoadAddress", Bpla().Call(), "TSCInit", kLine, "TSCWinPrintPage", kProbe});
    ExpectLines(PageJournal(r), Lines({kDriverOpen, c.afterOpen}));
    ExpectLines(PageResults(r), {c.pageResult});
  }
}

TEST(BplaPage, ARejectedLineStopsTheLinesButTheJobIsFinished) {
  Scenario s;
  s.Script("BPLA_PrintTruetypeStyle", {1000, 0, 1000});
  RunResult r = s.Run({"LoadAddress", Bpla().Call(), "TSCInit", R"(TSCWinPrintln 0 0 24 0 0 0 0 "宋体" "one" 0.0)",
                       R"(TSCWinPrintln 0 0 24 0 0 0 0 "宋体" "two" 0.0)",
                       R"(TSCWinPrintln 0 0 24 0 0 0 0 "宋体" "three" 0.0)", "TSCWinPrintPage", kProbe});
  ExpectLines(PageJournal(r),
              Lines({kDriverOpen, kSetup,
                     {R"(BPLA_PrintTruetypeStyle("one", 0, 264, "宋体", 18, 13, [0, 0, 0], 1) = 1000)",
                      R"(BPLA_PrintTruetypeStyle("two", 0, 240, "宋体", 18, 13, [0, 0, 0], 1) = 0)",
                      InfoLog("行打印失败")},
                     kPrintAndClose,
                     {CursorLog(10)}}));
  ExpectLines(PageResults(r), {"TSCWinPrintPage = 0"});
}

TEST(BplaPage, OpensTheNetworkAddress) {
  struct Case {
    std::string netAddress;
    std::vector<std::string> opening;  // the journal between BPLA_Reset and the setup
    bool opened;
  };
  const std::string address31(31, '1');
  const Case cases[] = {
      {"192.168.1.20:9100",
       {R"(WriteLog(0, "ip:%s;port:%s", "192.168.1.20", "9100"))", R"(BPLA_OpenNetPort("192.168.1.20", 9100) = 1000)"},
       true},
      {"127.0.0.1", {R"(WriteLog(0, "无效的IP和端口号"))", InfoLog(kOpenFailed)}, false},
      {"10.0.0.5:",
       {R"(WriteLog(0, "ip:%s;port:%s", "10.0.0.5", ""))", R"(BPLA_OpenNetPort("10.0.0.5", 0) = 1000)"}, true},
      {"10.0.0.5:91:00",
       {R"(WriteLog(0, "ip:%s;port:%s", "10.0.0.5", "91:00"))", R"(BPLA_OpenNetPort("10.0.0.5", 91) = 1000)"}, true},
      {"10.0.0.5:p9100",
       {R"(WriteLog(0, "ip:%s;port:%s", "10.0.0.5", "p9100"))", R"(BPLA_OpenNetPort("10.0.0.5", 0) = 1000)"}, true},
      {address31 + ":9100",
       {"WriteLog(0, \"ip:%s;port:%s\", \"" + address31 + "\", \"9100\")",
        "BPLA_OpenNetPort(\"" + address31 + "\", 9100) = 1000"},
       true},
      {address31 + "2:9100", {"WriteLog(0, \"ip:%s;port:%s\", \"" + address31 + "2\", \"9100\")", InfoLog(kOpenFailed)},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.netAddress);
    Scenario s;
    RunResult r = s.Run({"LoadAddress", Bpla("3", c.netAddress).Call(), "TSCInit", "TSCWinPrintPage"});
    std::vector<std::string> expected = Lines({{kStartBpla, "BPLA_Reset() = 1000"}, c.opening});
    if (c.opened) {
      expected = Lines({expected, kSetup,
                        {"BPLA_Print(1, 1, 1) = 1000", "BPLA_EndDoc() = 1000", "BPLA_CloseNetPort() = 1000"}});
    }
    ExpectLines(PageJournal(r), expected);
    ExpectLines(PageResults(r), {c.opened ? "TSCWinPrintPage = 1" : "TSCWinPrintPage = 0"});
  }
}

TEST(BplaPage, AnyOtherPortTypeCannotBeOpened) {
  for (const char* portType : {"", "04", "4 ", "5"}) {
    SCOPED_TRACE(std::string("port type \"") + portType + "\"");
    Scenario s;
    RunResult r = s.Run({"LoadAddress", Bpla(portType).Call(), "TSCInit", kLine, "TSCWinPrintPage", kProbe});
    ExpectLines(PageJournal(r), {kStartBpla, "BPLA_Reset() = 1000", InfoLog(kOpenFailed), CursorLog(34)});
    ExpectLines(PageResults(r), {"TSCWinPrintPage = 0"});
  }
}

TEST(BplaPage, AFailedOpeningClosesNothing) {
  Scenario s;
  s.Script("BPLA_OpenPrinterDriver", {1001});
  RunResult r = s.Run({"LoadAddress", Bpla().Call(), "TSCInit", kLine, "TSCWinPrintPage", kProbe});
  ExpectLines(PageJournal(r), Lines({{kStartBpla, "BPLA_Reset() = 1000"},
                                     PrinterNameLogs("LabelPrinter"),
                                     {R"(BPLA_OpenPrinterDriver("LabelPrinter") = 1001)", InfoLog(kOpenFailed),
                                      CursorLog(34)}}));
  ExpectLines(PageResults(r), {"TSCWinPrintPage = 0"});
}

}  // namespace
}  // namespace tovira::test
