// Initconfigini as a host sees it: what it logs and writes to standard output.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/scenario.h"

namespace tovira::test {
namespace {

TEST(Initconfigini, LogsItsEntryAndTheTextAndPrintsTheCount) {
  Scenario s;
  RunResult r = s.Run({"LoadAddress", "Initconfigini \"Driver|1|80\"", "Initconfigini \"%s%n%d|x\""});
  ExpectLines(r.LogCalls(), {"WriteLog(1, \"%s\", \"pos加载成功\")", "WriteLog(1, \"读取ini的配置文件\")",
                             "WriteLog(1, \" 读取配置文件的数据是%s\", \"Driver|1|80\")",
                             "WriteLog(1, \"读取ini的配置文件\")",
                             "WriteLog(1, \" 读取配置文件的数据是%s\", \"%s%n%d|x\")"});
  EXPECT_EQ(r.LibraryOutput(), "******************3\n******************2\n");
}

TEST(Initconfigini, ADoubleByteCharacterEndingInTheDelimiterByteStaysWhole) {
  Scenario s;
  // 亅 is GBK 81 7C, its second byte that of "|": the driver name is all of "亅x".
  RunResult r = s.Run({"LoadAddress", "Initconfigini \"Driver|1|56|ALL|LPT1|4\"", "Initconfigini \"亅x\"",
                       "InItConfig"});
  EXPECT_EQ(r.LibraryOutput().rfind("******************6\n******************1\n", 0), 0u) << r.LibraryOutput();
  std::vector<std::string> calls = r.VendorCalls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "POS_Open(\"亅x\", 0, 0, 0, 0, 20) = 3"), calls.end());
}

TEST(Initconfigini, WorksBeforeLoadAddressWithItsLogDropped) {
  Scenario s;
  RunResult r = s.Run({"Initconfigini \"a|b|c|d|e|f|g|h|Printer 1\""});
  ExpectLines(r.journal, {});
  EXPECT_EQ(r.LibraryOutput(), "******************9\n******************Printer 1\r\n");
}

TEST(Initconfigini, NullTextLogsItsEntryAndChangesNothing) {
  Scenario s;
  // labelBackend "7" selects no label library; the page's first log line shows the setting in force.
  RunResult r = s.Run({"LoadAddress", "Initconfigini \"a|1|2|b|c|0|d|e|f|0|40|30|3|1|7\"",
                       "Initconfigini NULL", "TSCWinPrintPage"});
  ExpectLines(r.results, {"LoadAddress = 1", "Initconfigini", "Initconfigini", "TSCWinPrintPage = 0"});
  ExpectLines(r.LogCalls(), {"WriteLog(1, \"%s\", \"pos加载成功\")", "WriteLog(1, \"读取ini的配置文件\")",
                             "WriteLog(1, \" 读取配置文件的数据是%s\", \"a|1|2|b|c|0|d|e|f|0|40|30|3|1|7\")",
                             "WriteLog(1, \"读取ini的配置文件\")",
                             "WriteLog(1, \"%s : %s\", \"开始标签打印\", \"7\")"});
  EXPECT_EQ(r.LibraryOutput(), "******************15\n******************f\r\n");
}

}  // namespace
}  // namespace tovira::test
