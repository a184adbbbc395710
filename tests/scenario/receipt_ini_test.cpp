// printer.ini as a host sees it: read beside the host executable only, afresh at every serial
// opening, its path shown on standard output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "receipt_scenario.h"
#include "support/scenario.h"

namespace tovira::test::receipt {
namespace {

const std::string kIni = "[COMDEF]\r\nCOM=COM3\r\nBaudrate=9600\r\nDataBits=8\r\nStopBits=1\r\nParity=0\r\nFlowControl=2\r\n";
const std::string kMissing = "POS_Open(\"\", -1, -1, -1, -1, -1) = 3";

std::string PathLine(const Scenario& s) {
  return "配置文件路径： " + s.Folder() + platform::kPathSeparator + "printer.ini\n";
}

TEST(SerialSettings, AreReadBesideTheHostExecutableOnly) {
  struct Case {
    const char* where;  // the file's place in the scenario folder
    bool libraryInSubfolder;
    std::string open;
  };
  const Case cases[] = {
      {"printer.ini", false, "POS_Open(\"COM3\", 9600, 8, 1, 0, 2) = 3"},
      {"printer.ini", true, "POS_Open(\"COM3\", 9600, 8, 1, 0, 2) = 3"},
      {"lib/printer.ini", true, kMissing},  // beside tovira.dll, in another folder
      {"cwd/printer.ini", false, kMissing},  // in the host's current directory
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.where) + (c.libraryInSubfolder ? ", library in lib/" : ""));
    Scenario s;
    if (c.libraryInSubfolder) s.PlaceLibraryIn("lib");
    s.WriteFile(c.where, kIni);
    RunResult r = s.Run({"LoadAddress", Config(0), "InItConfig"});
    ExpectLines(r.results, {"LoadAddress = 1", "Initconfigini", "InItConfig = 1"});
    ExpectLines(Starting(r.VendorCalls(), "POS_Open"), {c.open});
    EXPECT_NE(r.LibraryOutput().find(PathLine(s)), std::string::npos) << r.LibraryOutput();
  }
}

TEST(SerialSettings, MissingKeysGiveMinusOne) {
  Scenario s;
  s.WriteFile("printer.ini", "[COMDEF]\r\nCOM=COM3\r\n");
  s.Script("POS_Open", {-1});
  RunResult r = s.Run({"LoadAddress", Config(0), Mark("open"), "InItConfig"});
  ExpectLines(r.results, {"LoadAddress = 1", "Initconfigini", "writelog", "InItConfig = 0"});
  ExpectLines(After(r, "open"),
              {Text(1, "进入初始化"), Log(1, "端口打印类型%d", "0"), Log(4, "比特率 %d", "-1"), Log(4, "数据位 %d", "-1"),
               Log(4, "停止位 %d", "-1"), Log(4, "校验位 %d", "-1"), Log(4, "控制流 %d", "-1"), "POS_Close() = 1001",
               "POS_Open(\"COM3\", -1, -1, -1, -1, -1) = -1", Log(4, "串口 %s打开失败", "\"COM3\""),
               Text(4, "端口打开失败")});
}

TEST(SerialSettings, ALongPortNameIsCutTo99Bytes) {
  const std::string name = std::string(100, 'c') + std::string(20, 'd');
  Scenario s;
  s.WriteFile("printer.ini", "[COMDEF]\r\nCOM=" + name + "\r\nBaudrate=9600\r\n");
  RunResult r = s.Run({"LoadAddress", Config(0), "InItConfig"});
  ExpectLines(r.results, {"LoadAddress = 1", "Initconfigini", "InItConfig = 1"});
  ExpectLines(Starting(r.VendorCalls(), "POS_Open"),
              {"POS_Open(\"" + name.substr(0, 99) + "\", 9600, -1, -1, -1, -1) = 3"});
}

TEST(SerialSettings, EverySerialOpeningReadsTheFileAgain) {
  Scenario s;
  s.WriteFile("printer.ini", kIni);
  RunResult r = s.Run({"LoadAddress", Config(0), "InItConfig", "InItConfig"});
  ExpectLines(r.results, {"LoadAddress = 1", "Initconfigini", "InItConfig = 1", "InItConfig = 1"});
  // The path line, twice, and no other.
  std::string output = r.LibraryOutput();
  size_t first = output.find("配置文件路径");
  ASSERT_NE(first, std::string::npos) << output;
  EXPECT_EQ(output.substr(first), PathLine(s) + PathLine(s)) << output;
  ExpectLines(Starting(r.VendorCalls(), "POS_Open"),
              {"POS_Open(\"COM3\", 9600, 8, 1, 0, 2) = 3", "POS_Open(\"COM3\", 9600, 8, 1, 0, 2) = 3"});
}

}  // namespace
}  // namespace tovira::test::receipt
