// Unloaddll as a host sees it: the receipt job finished, every library released in order with its
// messages, expired logs deleted beside the host, Log.dll last.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/scenario.h"

namespace tovira::test {
namespace {

// Ten settings: the receipt printer over its printer driver "Driver", log files kept ten days.
const std::string kDriverConfig = "Initconfigini \"Driver|1|80|ALL|LPT1|4|USB-0|127.0.0.1|Gprinter 2120TF|10|\"";

std::string Log(const std::string& text) { return "WriteLog(1, \"%s\", \"" + text + "\")"; }

const std::vector<std::string> kReleaseAll = {
    Log("进入posdll卸载程序"), Log("开始卸载Posdll"),   Log("开始卸载Tscdll"),
    Log("开始卸载BPALdll"),    Log("打印机dll卸载完成"), Log("卸载posdll成功"),
    Log("进入Log卸载程序"),    Log("LogDLL卸载完成"),
};

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The journal from the shutdown's first trace on: its paper cut, or its first message; the whole
// journal when it has neither.
std::vector<std::string> ShutdownPart(const std::vector<std::string>& journal) {
  for (size_t i = 0; i < journal.size(); ++i) {
    if (journal[i].rfind("POS_CutPaper(", 0) == 0 || journal[i] == Log("卸载pos函数开始")) {
      return std::vector<std::string>(journal.begin() + static_cast<std::ptrdiff_t>(i), journal.end());
    }
  }
  return journal;
}

TEST(Unloaddll, AfterAFullLoadAndAnOpenDriverPortFinishesTheJobAndReleasesEverythingInOrder) {
  Scenario s;
  RunResult r = s.Run({"LoadAddress", kDriverConfig, "InItConfig", "Unloaddll", "Unloaddll", "loaded POSDLL.dll",
                       "loaded tsclib.dll", "loaded bpladll.dll", "loaded Log.dll"});
  // Every library has been released: none is left in the process.
  ExpectLines(r.results, {"LoadAddress = 1", "Initconfigini", "InItConfig = 1", "Unloaddll = 1", "Unloaddll = 0",
                          "loaded POSDLL.dll = no", "loaded tsclib.dll = no", "loaded bpladll.dll = no",
                          "loaded Log.dll = no"});
  // The second Unloaddll calls nothing and logs nothing.
  ExpectLines(ShutdownPart(r.journal), Concat({"POS_CutPaper(1, 50) = 1001", "POS_EndDoc() = 1001",
                                               Log("卸载pos函数开始"), "POS_Close() = 1001", Log("端口关闭成功")},
                                              kReleaseAll));
  // Every message reached the log file before Log.dll went.
  EXPECT_NE(s.LogFileText().find("LogDLL卸载完成"), std::string::npos);
}

TEST(Unloaddll, SkipsWhatIsNotLoadedOrBound) {
  struct Case {
    const char* name;
    std::function<void(Scenario&)> prepare;
    std::vector<std::string> calls;
    std::vector<std::string> results;
    std::vector<std::string> shutdown;
  };
  const Case cases[] = {
      {"no port open: the paper is cut, the port not closed",
       [](Scenario&) {}, {"LoadAddress", "Unloaddll"}, {"LoadAddress = 1", "Unloaddll = 1"},
       Concat({"POS_CutPaper(1, 50) = 1001", Log("卸载pos函数开始")}, kReleaseAll)},
      {"a failed opening leaves no port to close",
       [](Scenario& s) { s.Script("POS_Open", {-1}); }, {"LoadAddress", kDriverConfig, "InItConfig", "Unloaddll"},
       {"LoadAddress = 1", "Initconfigini", "InItConfig = 0", "Unloaddll = 1"},
       Concat({"POS_CutPaper(1, 50) = 1001", Log("卸载pos函数开始")}, kReleaseAll)},
      {"loading stopped at POSDLL.dll",
       [](Scenario& s) { s.Remove("POSDLL.dll"); }, {"LoadAddress", "Unloaddll"}, {"LoadAddress = 0", "Unloaddll = 1"},
       {Log("卸载pos函数开始"), Log("进入posdll卸载程序"), Log("开始卸载Tscdll"), Log("开始卸载BPALdll"),
        Log("打印机dll卸载完成"), Log("卸载posdll成功"), Log("进入Log卸载程序"), Log("LogDLL卸载完成")}},
      {"POSDLL.dll loaded, its entries unbound",
       [](Scenario& s) { s.UseVariant("POSDLL.dll", "POS_Open"); }, {"LoadAddress", "Unloaddll"},
       {"LoadAddress = 0", "Unloaddll = 1"}, Concat({Log("卸载pos函数开始")}, kReleaseAll)},
      {"Log.dll missing: nothing is logged, the result is 0",
       [](Scenario& s) { s.Remove("Log.dll"); }, {"LoadAddress", "Unloaddll"}, {"LoadAddress = 0", "Unloaddll = 0"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scenario s;
    c.prepare(s);
    RunResult r = s.Run(c.calls);
    ExpectLines(r.results, c.results);
    ExpectLines(ShutdownPart(r.journal), c.shutdown);
  }
}

TEST(Unloaddll, WithoutLoadAddressCallsNothingAndStillDeletesExpiredLogs) {
  struct Case {
    std::vector<std::string> calls;
    bool expiredDeleted;  // 0 days kept before any configuration: nothing goes
  };
  const Case cases[] = {
      {{"Unloaddll"}, false},
      {{kDriverConfig, "Unloaddll"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.calls.front());
    Scenario s;
    s.WriteFile("2001-01-01.log", "old\n");
    RunResult r = s.Run(c.calls);
    ASSERT_FALSE(r.results.empty());
    EXPECT_EQ(r.results.back(), "Unloaddll = 0");
    ExpectLines(r.journal, {});
    EXPECT_EQ(s.FileExists("2001-01-01.log"), !c.expiredDeleted);
  }
}

TEST(Unloaddll, DeletesExpiredLogsBesideTheHostOnly) {
  Scenario s;
  s.PlaceLibraryIn("lib");
  for (const char* folder : {"", "cwd/", "lib/"}) {
    for (const char* name : {"2001-01-01.log", "2001-01-02.txt", "1999-12-31.log"}) {
      s.WriteFile(std::string(folder) + name, "old\n");
    }
  }
  s.WriteFile("2001-01-03.log/keep.txt", "a folder with a date name\n");
  RunResult r = s.Run({"LoadAddress", kDriverConfig, "Unloaddll"});
  ExpectLines(r.results, {"LoadAddress = 1", "Initconfigini", "Unloaddll = 1"});
  EXPECT_FALSE(s.FileExists("2001-01-01.log"));
  EXPECT_TRUE(s.FileExists(s.LogFileName()));  // today's
  EXPECT_TRUE(s.FileExists("2001-01-02.txt"));
  EXPECT_TRUE(s.FileExists("1999-12-31.log"));
  EXPECT_TRUE(s.FileExists("2001-01-03.log/keep.txt"));
  for (const char* folder : {"cwd/", "lib/"}) {
    EXPECT_TRUE(s.FileExists(std::string(folder) + "2001-01-01.log")) << folder;
  }
}

TEST(Unloaddll, SecondCallRunsTheRetentionAgain) {
  Scenario s;
  RunResult r = s.Run({"LoadAddress", kDriverConfig, "Unloaddll", "makefile 2001-01-01.log", "Unloaddll"});
  ExpectLines(r.results, {"LoadAddress = 1", "Initconfigini", "Unloaddll = 1", "makefile 2001-01-01.log",
                          "Unloaddll = 0"});
  EXPECT_FALSE(s.FileExists("2001-01-01.log"));
}

// Unloaddll keeps the port handle, the driver flag and the settings: after a fresh LoadAddress the
// next shutdown ends the document and closes the port again.
TEST(Unloaddll, KeepsThePortAndTheSettingsForTheNextLoad) {
  Scenario s;
  RunResult r = s.Run({"LoadAddress", kDriverConfig, "InItConfig", "Unloaddll", "LoadAddress", "Unloaddll"});
  ExpectLines(r.results, {"LoadAddress = 1", "Initconfigini", "InItConfig = 1", "Unloaddll = 1", "LoadAddress = 1",
                          "Unloaddll = 1"});
  std::vector<std::string> once = Concat({"POS_CutPaper(1, 50) = 1001", "POS_EndDoc() = 1001",
                                          Log("卸载pos函数开始"), "POS_Close() = 1001", Log("端口关闭成功")},
                                         kReleaseAll);
  ExpectLines(ShutdownPart(r.journal), Concat(Concat(once, {Log("pos加载成功")}), once));
}

}  // namespace
}  // namespace tovira::test
