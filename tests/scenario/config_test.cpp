// Initconfigini as a host sees it: what it logs and writes to standard output.
#include <gtest/gtest.h>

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

TEST(Initconfigini, WorksBeforeLoadAddressWithItsLogDropped) {
  Scenario s;
  RunResult r = s.Run({"Initconfigini \"a|b|c|d|e|f|g|h|Printer 1\""});
  ExpectLines(r.journal, {});
  EXPECT_EQ(r.LibraryOutput(), "******************9\n******************Printer 1\r\n");
}

}  // namespace
}  // namespace tovira::test
