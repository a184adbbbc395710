// Log.dll, our log library: the file of the day beside the host executable, one whole line per call.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/process.h"
#include "support/scenario.h"

namespace tovira::test {
namespace {

const std::string kStamp = "[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} ";

// The lines of a log file without their stamps (the first 20 bytes).
std::vector<std::string> Messages(const std::vector<std::string>& lines) {
  std::vector<std::string> messages;
  for (const std::string& line : lines) messages.push_back(line.size() > 20 ? line.substr(20) : "<short> " + line);
  return messages;
}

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
         "writelog 1 \"端口打印类型%d\" -1", "writelog 1 \"100%% a%nb %q\" \"p\"",
         "writelog 1 \"[%-3s|%5d]\" \"ab\" 42", "writelog 1 \"%*d %s\" 5 42 \"x\"",
         "writelog 1 \"%.*s %s\" 2 \"abc\" \"x\"", "writelog 1 \"%y %s\" \"x\""});
  std::vector<std::string> lines = s.LogFileLines();
  ASSERT_EQ(lines.size(), 10u);
  // %n takes its pointer and is written as it stands; "*" takes an int; an unknown conversion
  // takes nothing and says so.
  const std::string expected[] = {"INFO  pos加载成功", "ERROR TSC.dll加载失败 : 126",
                                  "DETAIL  当前打印行高 :  ：28", "LEVEL7 plain", "INFO  端口打印类型-1",
                                  "INFO  100% a%nb %q(未知格式)", "INFO  [ab |   42]", "INFO     42 x",
                                  "INFO  ab x", "INFO  %y(未知格式) x"};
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

// The lines of the host's "writers" command: count of them, each whole ("writer W line N" and the
// alphabet, W matching writerPattern), and no writer's line twice.
void ExpectEveryLineWholeAndOnce(const std::vector<std::string>& lines, int count, const std::string& writerPattern) {
  ASSERT_EQ(lines.size(), static_cast<size_t>(count));
  const std::regex shape(kStamp + "INFO  writer (" + writerPattern + ") line ([0-9]+) 0123456789abcdefghijklmnopqrstuvwxyz");
  std::set<std::string> seen;
  for (const std::string& line : lines) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, shape)) << line;
    seen.insert(m[1].str() + "/" + m[2].str());
  }
  EXPECT_EQ(seen.size(), lines.size());
}

TEST(LogDll, ConcurrentWritersNeverInterleaveInsideALine) {
  Scenario s;
  const int threads = 8, perThread = 200;
  s.Run({"writers " + std::to_string(threads) + " " + std::to_string(perThread)});
  ExpectEveryLineWholeAndOnce(s.LogFileLines(), threads * perThread, "[0-9]+");
}

TEST(LogDll, HugeWidthOrPrecisionIsWrittenAsItStandsAndTheHostGoesOn) {
  Scenario s;
  RunResult r = s.Run({"writelog 1 \"%1000000000d\" 5", "writelog 1 \"%s|%.99999d\" \"a\" 5",
                       "writelog 1 \"%.5000s|%d\" \"abc\" 5", "writelog 1 \"%4096d|\" 5", "writelog 1 \"after\""});
  EXPECT_EQ(r.exitCode, 0);
  // A conversion beyond the bound still takes its argument, so the next one gets its own.
  ExpectLines(Messages(s.LogFileLines()), {"INFO  %1000000000d", "INFO  a|%.99999d", "INFO  %.5000s|5",
                                           "INFO  " + std::string(4095, ' ') + "5|", "INFO  after"});
  EXPECT_EQ(r.LogCalls()[2], "WriteLog(1, \"%.5000s|%d\", \"abc\", 5)");
}

TEST(LogDll, ControlBytesOfTheMessageAreEscapedSoOneCallIsOneLine) {
  Scenario s;
  s.Run({"writelog 1 \"%s\" \"a\\r\\n2030-01-01 00:00:00 ERROR forged\\x01\\x7f中文\\\\\"",
         "writelog 4 \"x\\ty\\n\""});
  ExpectLines(Messages(s.LogFileLines()),
              {"INFO  a\\r\\n2030-01-01 00:00:00 ERROR forged\\x01\\x7F中文\\", "ERROR x\\x09y\\n"});
}

TEST(LogDll, DateChangeWhileTheFileIsOpenStartsTheNewDaysFile) {
  SetEnvironment("TOVIRA_LOG_CLOCK", "2030-12-31 23:59:58");
  Scenario s;
  s.Run({"writelog 1 \"%s\" \"old year\"", "sleep 2500", "writelog 1 \"%s\" \"new year\""});
  std::vector<std::string> oldDay = SplitLines(s.ReadFile("2030-12-31.log"));
  std::vector<std::string> newDay = SplitLines(s.ReadFile("2031-01-01.log"));
  ASSERT_EQ(oldDay.size(), 1u);
  ASSERT_EQ(newDay.size(), 1u);
  EXPECT_EQ(oldDay[0], "2030-12-31 23:59:58 INFO  old year");
  EXPECT_EQ(newDay[0].substr(0, 18), "2031-01-01 00:00:0");
  EXPECT_EQ(newDay[0].substr(19), " INFO  new year");
}

// The file deleted or moved away while the host runs: a line written a second later goes to a new
// file of the day's name; the moved file keeps what it had.
TEST(LogDll, FileDeletedOrMovedWhileTheHostRunsIsRecreated) {
  SetEnvironment("TOVIRA_LOG_CLOCK", "2030-06-01 12:00:00");
  for (const std::string& action : {"removefile 2030-06-01.log", "movefile 2030-06-01.log moved.log"}) {
    SCOPED_TRACE(action);
    Scenario s;
    RunResult r = s.Run({"writelog 1 \"before\"", action, "sleep 1100", "writelog 1 \"after\""});
    EXPECT_EQ(r.results[1], action + " = done");
    ExpectLines(Messages(SplitLines(s.ReadFile("2030-06-01.log"))), {"INFO  after"});
    if (action.rfind("movefile", 0) == 0) {
      ExpectLines(Messages(SplitLines(s.ReadFile("moved.log"))), {"INFO  before"});
    }
  }
}

// A full disk, simulated by a file-size limit: a line the system takes only in part is cut off
// again, the lines lost are counted, and the first line written afterwards says how many.
TEST(LogDll, LinesCutByAFullDiskAreRemovedAndCounted) {
#ifdef _WIN32
  GTEST_SKIP() << "the file-size limit that simulates a full disk exists on the native build only";
#else
  Scenario s;
  const std::string first = "first " + std::string(200, 'a');  // a line of 20 + 6 + 206 + 1 bytes
  const std::string big(300, 'b');
  RunResult r = s.Run({"writelog 1 \"%s\" \"" + first + "\"", "filelimit 283", "writelog 1 \"%s\" \"" + big + "\"",
                       "writelog 1 \"%s\" \"" + big + "\"", "filelimit off", "writelog 1 \"back\""});
  EXPECT_EQ(r.exitCode, 0);
  const std::string text = s.LogFileText();
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  ExpectLines(Messages(SplitLines(text)), {"INFO  " + first, "ERROR 日志文件写入失败，丢失 2 行", "INFO  back"});
#endif
}

// Several processes appending to the same day's file at once, each with several threads: every
// line is there, whole, exactly once. (Under Wine the processes take turns at the file's lock.)
TEST(LogDll, SeveralProcessesWritingAtOnceLoseNoLine) {
  Scenario s;
  const int processes = 4, threads = 2, perThread = 2500;
  std::vector<std::thread> runs;
  std::vector<int> exitCodes(processes, -1);
  for (int p = 0; p < processes; ++p) {
    const std::string calls = "calls" + std::to_string(p) + ".txt";
    s.WriteFile(calls, "writers " + std::to_string(threads) + " " + std::to_string(perThread) + " p" +
                           std::to_string(p) + "-\n");
    runs.emplace_back([&s, &exitCodes, p, calls] {
      const std::string folder = s.Folder() + "/";
      exitCodes[p] = RunProcess(folder + ExecutableName("scenario_host"), {folder + calls}, folder + "cwd",
                                folder + "stdout" + std::to_string(p) + ".txt",
                                folder + "stderr" + std::to_string(p) + ".txt");
    });
  }
  for (std::thread& run : runs) run.join();
  for (int code : exitCodes) EXPECT_EQ(code, 0);

  ExpectEveryLineWholeAndOnce(s.LogFileLines(), processes * threads * perThread, "p[0-9]+-[0-9]+");
}

// The milliseconds a "stopwatch" result line shows.
long StopwatchMs(const std::string& result) {
  const size_t at = result.rfind("= ");
  return at == std::string::npos ? -1 : std::stol(result.substr(at + 2));
}

// A process that holds the file's lock between processes and dies holding it, or keeps it far
// too long, holds up the next line of another process only briefly. The host writes a line (so
// that it has the lock's shared memory, which then outlives the holder), runs the test aid that
// takes the lock, and times its next line.
TEST(LogDll, AHolderThatDiedOrHangsHoldsTheOthersUpOnlyBriefly) {
#ifndef _WIN32
  GTEST_SKIP() << "appends of several processes take no lock on the native build";
#else
  SetEnvironment("TOVIRA_LOG_CLOCK", "2030-06-01 12:00:00");
  const struct {
    std::vector<std::string> holder;  // the calls that leave the aid holding the lock
    long longestMs;                   // the longest the next line may wait
  } cases[] = {
      // Died: another process finds out within a few checks.
      {{"run log_lock_holder.exe 2030-06-01.log 0"}, 500},
      // Still running 5 s later: its hold ends after about a second.
      {{"start log_lock_holder.exe 2030-06-01.log 5000", "waitfile 2030-06-01.log.held"}, 3500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.holder[0]);
    Scenario s;
    s.CopyProgram("log_lock_holder");
    std::vector<std::string> calls = {"writelog 1 \"before\""};
    calls.insert(calls.end(), c.holder.begin(), c.holder.end());
    calls.insert(calls.end(), {"stopwatch", "writelog 1 \"after\"", "stopwatch"});
    RunResult r = s.Run(calls);
    EXPECT_EQ(r.results[1], c.holder[0] + (c.holder.size() == 1 ? " = 9" : " = started"));
    EXPECT_LT(StopwatchMs(r.results.back()), c.longestMs) << r.results.back();
    ExpectLines(Messages(SplitLines(s.ReadFile("2030-06-01.log"))), {"INFO  before", "INFO  after"});
  }
#endif
}

}  // namespace
}  // namespace tovira::test
