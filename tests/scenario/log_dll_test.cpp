// Log.dll, our log library: the file of the day beside the host executable, one whole line per call.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/scenario.h"

namespace tovira::test {
namespace {

const std::string kStamp = "[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} ";

TEST(LogDll, WritesTheDaysFileBesideTheHostExecutable) {
  Scenario s;
  RunResult r = s.Run({"writelog 1 \"%s\" \"你好\""});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(std::regex_match(s.LogFileName(), std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2}\\.log")));
  EXPECT_TRUE(s.FileExists(s.LogFileName()));
  EXPECT_FALSE(s.FileExists("cwd/" + s.LogFileName()));
  ASSERT_EQ(s.LogFileLines().size(), 1u);
  // The date in each line is the file's own date.
  EXPECT_EQ(s.LogFileLines()[0].substr(0, 10), s.LogFileName().substr(0, 10));
}

TEST(LogDll, LineHoldsDateTimeLevelAndTheFormattedMessage) {
  Scenario s;
  s.Run({"writelog 1 \"%s\" \"pos加载成功\"", "writelog 4 \"%s : %d\" \"TSC.dll加载失败\" 126",
         "writelog 0 \" %s ：%d\" \"当前打印行高 : \" 28", "writelog 7 \"plain\"",
         "writelog 1 \"端口打印类型%d\" -1", "writelog 1 \"100%% a%nb %q\"", "writelog 1 \"[%-3s|%5d]\" \"ab\" 42",
         "writelog 1 \"%ls %*d %Ld\""});
  std::vector<std::string> lines = s.LogFileLines();
  ASSERT_EQ(lines.size(), 8u);
  const std::string expected[] = {"INFO  pos加载成功", "ERROR TSC.dll加载失败 : 126",
                                  "DETAIL  当前打印行高 :  ：28", "LEVEL7 plain", "INFO  端口打印类型-1",
                                  "INFO  100% a%nb %q", "INFO  [ab |   42]",
                                  // Conversions that would need an argument of another type read none.
                                  "INFO  %ls %*d %Ld"};
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_TRUE(std::regex_match(lines[i].substr(0, 20), std::regex(kStamp))) << lines[i];
    EXPECT_EQ(lines[i].substr(20), expected[i]);
  }
}

TEST(LogDll, JournalsTheFormatAndEachArgument) {
  Scenario s;
  RunResult r = s.Run({"writelog 4 \"%s : %d\" \"a\\\"b\" 126", "writelog 1 \"x%sy%s\" \"1\" \"2\""});
  ExpectLines(r.journal, {"WriteLog(4, \"%s : %d\", \"a\\\"b\", 126)", "WriteLog(1, \"x%sy%s\", \"1\", \"2\")"});
}

TEST(LogDll, WritesAMessageOfAnyLengthWhole) {
  Scenario s;
  std::string longText(20000, 'x');
  longText += "尾";
  s.Run({"writelog 1 \"%s\" \"" + longText + "\""});
  ASSERT_EQ(s.LogFileLines().size(), 1u);
  EXPECT_EQ(s.LogFileLines()[0].substr(20), "INFO  " + longText);
}

TEST(LogDll, LineIsInTheFileWhenTheProcessIsKilledRightAfter) {
  Scenario s;
  s.ExpectExitCode(9);  // the code the host's kill ends with
  s.Run({"writelog 1 \"%s\" \"最后一行\"", "kill"});
  ASSERT_EQ(s.LogFileLines().size(), 1u);
  EXPECT_EQ(s.LogFileLines()[0].substr(20), "INFO  最后一行");
}

TEST(LogDll, ConcurrentWritersNeverInterleaveInsideALine) {
  Scenario s;
  const int threads = 8, perThread = 200;
  s.Run({"writers " + std::to_string(threads) + " " + std::to_string(perThread)});
  std::vector<std::string> lines = s.LogFileLines();
  ASSERT_EQ(lines.size(), static_cast<size_t>(threads * perThread));
  const std::regex shape(kStamp + "INFO  writer ([0-9]+) line ([0-9]+) 0123456789abcdefghijklmnopqrstuvwxyz");
  std::set<std::string> seen;
  for (const std::string& line : lines) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, shape)) << line;
    seen.insert(m[1].str() + "/" + m[2].str());
  }
  EXPECT_EQ(seen.size(), lines.size());
}

}  // namespace
}  // namespace tovira::test
