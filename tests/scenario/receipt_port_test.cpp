// Opening the receipt port (InItConfig, Add) as a host sees it: the POS_Open call of each kind, the
// log entries at their levels, the driver document, and what an opening leaves for the next calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "receipt_scenario.h"
#include "support/scenario.h"

namespace tovira::test::receipt {
namespace {

const std::string kSerialIni =
    "[COMDEF]\r\nCOM=COM3\r\nBaudrate=9600\r\nDataBits=8\r\nStopBits=1\r\nParity=0\r\nFlowControl=2\r\n";

const std::string kEnter = Text(1, "进入初始化");
const std::string kOpened = Text(1, "端口打开成功");
const std::string kNotOpened = Text(4, "端口打开失败");

std::string PortTypeLog(int portType) { return Log(1, "端口打印类型%d", std::to_string(portType)); }

// The POS_Open line of each kind, and its outcome messages.
struct Kind {
  const char* name;
  int portType;
  std::vector<std::string> before;  // between the port type and POS_Close
  std::string open;                 // the POS_Open call without its result
  std::vector<std::string> success;
  std::string failure;
  bool startsDocument;
};

const Kind kKinds[] = {
    {"serial",
     0,
     {Log(4, "比特率 %d", "9600"), Log(4, "数据位 %d", "8"), Log(4, "停止位 %d", "1"), Log(4, "校验位 %d", "0"),
      Log(4, "控制流 %d", "2")},
     "POS_Open(\"COM3\", 9600, 8, 1, 0, 2)",
     {Log(1, "串口 %s,比特率 %d,数据位 %d,停止位 %d,校验位 %d,控制 %d", "\"COM3\", 9600, 8, 1, 0, 2"),
      Log(1, "串口 %s打开成功", "\"COM3\"")},
     Log(4, "串口 %s打开失败", "\"COM3\""),
     false},
    {"parallel", 1, {}, "POS_Open(\"LPT2\", 0, 0, 0, 0, 18)", {Log(4, "并口 %s打开成功", "\"LPT2\"")},
     Log(1, "并口 %s打开失败", "\"LPT2\""), false},
    {"usb", 2, {}, "POS_Open(\"USB-1\", 0, 0, 0, 0, 19)", {Log(1, "USB %s打开成功", "\"USB-1\"")},
     Log(1, "USB %s打开失败", "\"USB-1\""), false},
    {"network", 3, {}, "POS_Open(\"10.0.0.5\", 0, 0, 0, 0, 21)", {Log(1, "Net %s打开成功", "\"10.0.0.5\"")},
     Log(1, "Net %s打开失败", "\"10.0.0.5\""), false},
    {"driver", 4, {}, "POS_Open(\"POS-80\", 0, 0, 0, 0, 20)", {Log(1, "驱动 %s打开成功", "\"POS-80\"")},
     Log(4, "驱动 %s打开失败", "\"POS-80\""), true},
};

TEST(InItConfig, OpensEachKindWithItsArgumentsAndMessages) {
  for (const Kind& kind : kKinds) {
    for (bool opens : {true, false}) {
      SCOPED_TRACE(std::string(kind.name) + (opens ? " opening" : " failing"));
      Scenario s;
      s.WriteFile("printer.ini", kSerialIni);
      if (!opens) s.Script("POS_Open", {-1});
      // PrintData shows afterwards whether the opening left the driver mode on.
      RunResult r = s.Run({"LoadAddress", Config(kind.portType), Mark("open"), "InItConfig", Mark("after"),
                           "PrintData"});
      ExpectLines(r.results, {"LoadAddress = 1", "Initconfigini", "writelog",
                              std::string("InItConfig = ") + (opens ? "1" : "0"), "writelog", "PrintData"});
      bool document = opens && kind.startsDocument;
      ExpectLines(Between(r, "open", "after"),
                  Lines({{kEnter, PortTypeLog(kind.portType)},
                         kind.before,
                         {"POS_Close() = 1001", kind.open + (opens ? " = 3" : " = -1")},
                         opens ? kind.success : std::vector<std::string>{kind.failure},
                         {opens ? kOpened : kNotOpened},
                         document ? std::vector<std::string>{"POS_StartDoc() = 1001"} : std::vector<std::string>{}}));
      ExpectLines(After(r, "after"),
                  Lines({{Log(4, "初始化打印开始正确加载模式标准模式纸宽度 %d ", "80")},
                         document ? std::vector<std::string>{"POS_StartDoc() = 1001", "POS_EndDoc() = 1001"}
                                  : std::vector<std::string>{}}));
    }
  }
}

TEST(InItConfig, PortTypeOutsideTheKindsOpensNothing) {
  for (int portType : {7, -1}) {
    SCOPED_TRACE(portType);
    // On a fresh library: no port.
    Scenario s;
    RunResult r = s.Run({"LoadAddress", Config(portType), Mark("open"), "InItConfig"});
    ExpectLines(r.results, {"LoadAddress = 1", "Initconfigini", "writelog", "InItConfig = 0"});
    ExpectLines(After(r, "open"), {kEnter, PortTypeLog(portType), kNotOpened});

    // After a driver opening the port stays open, but the driver mode ends: no document at the
    // opening or in PrintData.
    Scenario again;
    r = again.Run({"LoadAddress", Config(4), "InItConfig", Config(portType), Mark("open"), "InItConfig", Mark("data"),
                   "PrintData"});
    ExpectLines(r.results, {"LoadAddress = 1", "Initconfigini", "InItConfig = 1", "Initconfigini", "writelog",
                            "InItConfig = 1", "writelog", "PrintData"});
    ExpectLines(Between(r, "open", "data"), {kEnter, PortTypeLog(portType), kOpened});
    ExpectLines(After(r, "data"), {Log(4, "初始化打印开始正确加载模式标准模式纸宽度 %d ", "80")});
  }
}

TEST(InItConfig, ReopensOverTheDriverAndStartsADocumentEachTime) {
  Scenario s;
  RunResult r = s.Run({"LoadAddress", Config(4), Mark("open"), "InItConfig", "InItConfig"});
  ExpectLines(r.results, {"LoadAddress = 1", "Initconfigini", "writelog", "InItConfig = 1", "InItConfig = 1"});
  const std::vector<std::string> opening = {kEnter, PortTypeLog(4), "POS_Close() = 1001",
                                            "POS_Open(\"POS-80\", 0, 0, 0, 0, 20) = 3",
                                            Log(1, "驱动 %s打开成功", "\"POS-80\""), kOpened, "POS_StartDoc() = 1001"};
  ExpectLines(After(r, "open"), Lines({opening, opening}));
}

TEST(InItConfig, AFailedDriverOpeningEndsTheDriverMode) {
  Scenario s;
  s.Script("POS_Open", {3, -1});
  RunResult r = s.Run({"LoadAddress", Config(4), "InItConfig", Mark("open"), "InItConfig", "PrintData",
                       "PrintDataLine \"x\" 0 0 1 1", "Unloaddll"});
  ExpectLines(r.results, {"LoadAddress = 1", "Initconfigini", "InItConfig = 1", "writelog", "InItConfig = 0",
                          "PrintData", "PrintDataLine = 0", "Unloaddll = 1"});
  ExpectLines(Starting(After(r, "open"), "POS_"),
              {"POS_Close() = 1001", "POS_Open(\"POS-80\", 0, 0, 0, 0, 20) = -1",
               // No document in PrintData. The line format that the first opening left pending is
               // still set up, once.
               "POS_SetMotionUnit(0, 0) = 1001", "POS_SetMode(0) = 1001", "POS_SetRightSpacing(0) = 1001",
               "POS_SetLineSpacing(0) = 1001", "POS_S_SetAlignMode(0) = 1001",
               // The simulated printer refuses the text: its port did not open.
               "POS_S_TextOut(\"x\", 10, 1, 1, 0, 0) = 1002", "POS_FeedLine() = 1001",
               // No document end at shutdown, and no port to close.
               "POS_CutPaper(1, 50) = 1001"});
}

TEST(InItConfig, APortNameOfAHundredBytesFailsWithoutOpening) {
  const std::string fits(99, 'p');
  const std::string tooLong(100, 'q');
  auto config = [](const std::string& lpt) { return "Initconfigini \"POS-80|1|80|ALL|" + lpt + "|1\""; };
  Scenario s;
  RunResult r = s.Run({"LoadAddress", config(fits), Mark("fits"), "InItConfig", config(tooLong), Mark("long"),
                       "InItConfig", Mark("end"), "Unloaddll"});
  ExpectLines(r.results, {"LoadAddress = 1", "Initconfigini", "writelog", "InItConfig = 1", "Initconfigini",
                          "writelog", "InItConfig = 0", "writelog", "Unloaddll = 1"});
  std::vector<std::string> first = Between(r, "fits", "long");
  first.resize(std::min<size_t>(first.size(), 6));
  ExpectLines(first, {kEnter, PortTypeLog(1), "POS_Close() = 1001", "POS_Open(\"" + fits + "\", 0, 0, 0, 0, 18) = 3",
                      Log(4, "并口 %s打开成功", Quoted(fits)), kOpened});
  // The port open before is closed, POS_Open is not called, and the failure names the setting.
  ExpectLines(Between(r, "long", "end"),
              {kEnter, PortTypeLog(1), "POS_Close() = 1001", Log(1, "并口 %s打开失败", Quoted(tooLong)), kNotOpened});
  // No port is left to close at shutdown.
  EXPECT_TRUE(Starting(After(r, "end"), "POS_Close").empty());
}

TEST(InItConfig, HostTextsReachTheLogOnlyAsArguments) {
  Scenario s;
  RunResult r = s.Run({"LoadAddress", "Initconfigini \"%s%n%d|1|80|ALL|LPT2|4\"", Mark("open"), "InItConfig"});
  ExpectLines(r.results, {"LoadAddress = 1", "Initconfigini", "writelog", "InItConfig = 1"});
  ExpectLines(After(r, "open"), {kEnter, PortTypeLog(4), "POS_Close() = 1001",
                                 "POS_Open(\"%s%n%d\", 0, 0, 0, 0, 20) = 3", Log(1, "驱动 %s打开成功", "\"%s%n%d\""),
                                 kOpened, "POS_StartDoc() = 1001"});
  EXPECT_NE(s.LogFileText().find("驱动 %s%n%d打开成功"), std::string::npos);
}

TEST(Add, OpensThePortAfterLoadingAndWrapsItsSums) {
  struct Case {
    const char* what;
    const char* removed;       // a library taken away, or nullptr
    const char* missingEntry;  // a POSDLL.dll entry left out, or nullptr
    std::string call;
    std::string result;
  };
  const Case cases[] = {
      {"loaded", nullptr, nullptr, "Add 7 2", "Add = 9"},
      {"not loaded", "POSDLL.dll", nullptr, "Add 7 2", "Add = 5"},
      // The entries an opening needs are bound, but the binding as a whole failed.
      {"not bound", nullptr, "POS_GetVersionInfo", "Add 7 2", "Add = 5"},
      {"sum wraps", nullptr, nullptr, "Add 2147483647 1", "Add = -2147483648"},
      {"difference wraps", "POSDLL.dll", nullptr, "Add -2147483648 1", "Add = 2147483647"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scenario s;
    if (c.removed != nullptr) s.Remove(c.removed);
    if (c.missingEntry != nullptr) s.UseVariant("POSDLL.dll", c.missingEntry);
    RunResult r = s.Run({Config(1), Mark("add"), c.call});
    ExpectLines(r.results, {"Initconfigini", "writelog", c.result});
    if (c.removed != nullptr) {
      ExpectLines(After(r, "add"), {Log(4, "%s : %d", "\"POSDLL.dll加载失败\", 126")});
    } else if (c.missingEntry != nullptr) {
      ExpectLines(After(r, "add"), {Text(4, std::string("VC_") + c.missingEntry + "加载失败")});
    } else {
      ExpectLines(After(r, "add"), {Text(1, "pos加载成功"), PortTypeLog(1), "POS_Close() = 1001",
                                    "POS_Open(\"LPT2\", 0, 0, 0, 0, 18) = 3", Log(4, "并口 %s打开成功", "\"LPT2\""),
                                    kOpened});
    }
  }
}

TEST(Add, OverTheDriverSetsTheDriverModeButStartsNoDocument) {
  Scenario s;
  RunResult r = s.Run({Config(4), Mark("add"), "Add 7 2", Mark("after"), "PrintData", "PrintDataLine \"x\" 0 0 1 1"});
  ExpectLines(r.results, {"Initconfigini", "writelog", "Add = 9", "writelog", "PrintData", "PrintDataLine = 1"});
  ExpectLines(Between(r, "add", "after"),
              {Text(1, "pos加载成功"), PortTypeLog(4), "POS_Close() = 1001", "POS_Open(\"POS-80\", 0, 0, 0, 0, 20) = 3",
               Log(1, "驱动 %s打开成功", "\"POS-80\""), kOpened});
  // Driver mode: PrintData starts and ends a document. No line format setup is pending.
  ExpectLines(Starting(After(r, "after"), "POS_"),
              {"POS_StartDoc() = 1001", "POS_EndDoc() = 1001", "POS_S_SetAlignMode(0) = 1001",
               "POS_S_TextOut(\"x\", 10, 1, 1, 0, 0) = 1001", "POS_FeedLine() = 1001"});
}

}  // namespace
}  // namespace tovira::test::receipt
