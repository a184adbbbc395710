// Loading the four run-time libraries and binding their entries, as a host sees it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "binding/entry_tables.h"
#include "support/scenario.h"

namespace tovira::test {
namespace {

const std::string kLoadSuccess = "WriteLog(1, \"%s\", \"pos加载成功\")";
const std::vector<std::string> kLibraries = {"bpladll.dll", "Log.dll", "tsclib.dll", "POSDLL.dll"};

std::vector<std::string> LoadedQueries() {
  std::vector<std::string> calls;
  for (const std::string& library : kLibraries) calls.push_back("loaded " + library);
  return calls;
}

// The results of the LoadAddress call and of the loaded queries after it.
std::vector<std::string> LoadResults(bool result, const std::vector<bool>& loaded) {
  std::vector<std::string> lines = {std::string("LoadAddress = ") + (result ? "1" : "0")};
  for (size_t i = 0; i < kLibraries.size(); ++i) {
    lines.push_back("loaded " + kLibraries[i] + (loaded[i] ? " = yes" : " = no"));
  }
  return lines;
}

RunResult RunLoad(Scenario& s) {
  std::vector<std::string> calls = {"LoadAddress"};
  for (const std::string& query : LoadedQueries()) calls.push_back(query);
  return s.Run(calls);
}

TEST(LoadAddress, LoadsEveryLibraryAndLogsSuccess) {
  Scenario s;
  RunResult r = RunLoad(s);
  ExpectLines(r.results, LoadResults(true, {true, true, true, true}));
  ExpectLines(r.journal, {kLoadSuccess});
  EXPECT_NE(s.LogFileText().find("INFO  pos加载成功"), std::string::npos);
}

TEST(LoadAddress, SecondCallLoadsAndBindsAgain) {
  Scenario s;
  RunResult r = s.Run({"LoadAddress", "LoadAddress"});
  ExpectLines(r.results, {"LoadAddress = 1", "LoadAddress = 1"});
  ExpectLines(r.journal, {kLoadSuccess, kLoadSuccess});
}

// A library or an entry that is missing stops the load where it is met; what was loaded before
// stays loaded, and the failure reaches the log only where the sink is bound by then.
struct LoadFailure {
  const char* name;
  const char* removed;        // a library taken away, or nullptr
  const char* variantOf;      // a library built without one export, or nullptr
  const char* missingEntry;
  std::vector<bool> loaded;   // bpladll, Log, tsclib, POSDLL after the call
  std::vector<std::string> journal;
};

void PrintTo(const LoadFailure& c, std::ostream* os) { *os << c.name; }

class LoadAddressFailure : public ::testing::TestWithParam<LoadFailure> {};

TEST_P(LoadAddressFailure, StopsAtTheFirstMissingPiece) {
  const LoadFailure& c = GetParam();
  Scenario s;
  if (c.removed != nullptr) s.Remove(c.removed);
  if (c.variantOf != nullptr) s.UseVariant(c.variantOf, c.missingEntry);
  RunResult r = RunLoad(s);
  ExpectLines(r.results, LoadResults(false, c.loaded));
  ExpectLines(r.journal, c.journal);
}

INSTANTIATE_TEST_SUITE_P(
    Libraries, LoadAddressFailure,
    ::testing::Values(
        LoadFailure{"NoBpladll", "bpladll.dll", nullptr, nullptr, {false, false, false, false}, {}},
        LoadFailure{"NoLogDll", "Log.dll", nullptr, nullptr, {true, false, false, false}, {}},
        LoadFailure{"NoTsclib", "tsclib.dll", nullptr, nullptr, {true, true, false, false},
                    {"WriteLog(4, \"%s : %d\", \"TSC.dll加载失败\", 126)"}},
        LoadFailure{"NoPosdll", "POSDLL.dll", nullptr, nullptr, {true, true, true, false},
                    {"WriteLog(4, \"%s : %d\", \"POSDLL.dll加载失败\", 126)"}},
        LoadFailure{"BpladllWithoutFirstEntry", nullptr, "bpladll.dll", "BPLA_SetSaveFile",
                    {true, true, true, false}, {}},
        LoadFailure{"BpladllWithoutLastEntry", nullptr, "bpladll.dll", "BPLA_PrintQR",
                    {true, true, true, false}, {}},
        LoadFailure{"TsclibWithoutWindowsfont", nullptr, "tsclib.dll", "windowsfont",
                    {true, true, true, false}, {}},
        LoadFailure{"TsclibWithoutOpenport", nullptr, "tsclib.dll", "openport",
                    {true, true, true, false}, {}}),
    [](const ::testing::TestParamInfo<LoadFailure>& param) { return std::string(param.param.name); });

// Every receipt entry in turn: the load fails with the message naming that entry.
class LoadAddressWithoutReceiptEntry : public ::testing::TestWithParam<const char*> {};

TEST_P(LoadAddressWithoutReceiptEntry, LogsTheMissingEntry) {
  Scenario s;
  s.UseVariant("POSDLL.dll", GetParam());
  RunResult r = RunLoad(s);
  ExpectLines(r.results, LoadResults(false, {true, true, true, true}));
  ExpectLines(r.journal, {std::string("WriteLog(4, \"%s\", \"VC_") + GetParam() + "加载失败\")"});
}

INSTANTIATE_TEST_SUITE_P(Entries, LoadAddressWithoutReceiptEntry, ::testing::ValuesIn(kReceiptEntryNames),
                         [](const ::testing::TestParamInfo<const char*>& param) { return std::string(param.param); });

// Entries are bound one by one up to the missing one: without only the last receipt entry the
// load fails, yet every other entry is bound. The printing exports still refuse to work after a
// failed load, and the shutdown, which skips only unbound entries, reaches the bound ones.
TEST(LoadAddress, WithoutOnlyTheLastReceiptEntryEveryOtherEntryIsBound) {
  Scenario s;
  s.UseVariant("POSDLL.dll", "POS_GetVersionInfo");
  RunResult r = s.Run({"LoadAddress", "Initconfigini \"POS-80|1|80|ALL|LPT1|4\"", "InItConfig", "FreeLine",
                       "PrintDataLine \"abc\" 0 0 1 1", "TSCWinPrintPage", "Unloaddll"});
  ExpectLines(r.results, {"LoadAddress = 0", "Initconfigini", "InItConfig = 0", "FreeLine = 0",
                          "PrintDataLine = 0", "TSCWinPrintPage = 0", "Unloaddll = 1"});
  ExpectLines(r.VendorCalls(), {"POS_CutPaper(1, 50) = 1001"});
  EXPECT_NE(std::find(r.journal.begin(), r.journal.end(), "WriteLog(1, \"%s\", \"开始卸载Posdll\")"),
            r.journal.end());
}

// Unloaddll stops the printing exports; the next successful load makes them work again.
TEST(LoadAddress, AfterUnloaddllEnablesPrintingAgain) {
  Scenario s;
  RunResult r = s.Run({"LoadAddress", "Unloaddll", "InItConfig", "LoadAddress", "FreeLine"});
  ExpectLines(r.results, {"LoadAddress = 1", "Unloaddll = 1", "InItConfig = 0", "LoadAddress = 1",
                          "FreeLine = 1001"});
}

TEST(LoadAddress, LogDllWithoutWriteLogLoadsButLogsNothing) {
  Scenario s;
  s.UseVariant("Log.dll", "WriteLog");
  RunResult r = s.Run({"LoadAddress", "Initconfigini \"Driver|1|80\"", "Print2dData", "TSCInit"});
  ExpectLines(r.results, {"LoadAddress = 1", "Initconfigini", "Print2dData", "TSCInit = 1"});
  ExpectLines(r.journal, {});
  EXPECT_FALSE(s.FileExists(s.LogFileName()));
}

}  // namespace
}  // namespace tovira::test
