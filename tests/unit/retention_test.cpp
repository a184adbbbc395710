#include "logging/retention.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace tovira {
namespace {

namespace fs = std::filesystem;

TEST(ReplaceAll, ReplacesEveryOccurrenceAndNeverRescansAReplacement) {
  struct Case {
    const char* text;
    const char* from;
    const char* to;
    const char* result;
  };
  const Case cases[] = {
      {"2024-03-09.log", "-", "", "20240309.log"},
      {"--", "-", "", ""},
      {"aaa", "a", "aa", "aaaaaa"},  // resumes behind each insertion
      {"abab", "ab", "b", "bb"},
      {"no match", "-", "", "no match"},
      {"abc", "", "x", "abc"},  // an empty pattern changes nothing instead of looping
      {"\x81-1-2", "-", "", "\x81-12"},  // the second byte of a double-byte character stays
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReplaceAll(c.text, c.from, c.to), c.result) << c.text << " / " << c.from;
  }
}

TEST(FileDateValue, ReadsTheLeadingSigned64BitNumberWithoutHyphens) {
  struct Case {
    const char* name;
    int64_t value;
  };
  const Case cases[] = {
      {"2024-03-09.log", 20240309},
      {"20240301-5.log", 202403015},
      {"20240301_a.log", 20240301},
      {"abcdefghij.log", 0},
      {" \t+12345678.log", 12345678},
      {"-1-2-3-4-5.log", 12345},  // the hyphens go before the number is read
      {"99999999999999999999.log", INT64_MAX},
  };
  for (const Case& c : cases) EXPECT_EQ(FileDateValue(c.name), c.value) << c.name;
}

// Instants at noon UTC, so the local date is the UTC date in every time zone from UTC-11 to UTC+11.
constexpr int64_t k2024_03_10Noon = 1710072000;
constexpr int64_t k2000_01_05Noon = 947073600;
constexpr int64_t k1970_01_11Noon = 907200;

TEST(CutoffDateValue, IsTheLocalDateNDaysAgoOrNone) {
  struct Case {
    int64_t now;
    int32_t keepDays;
    std::optional<int64_t> cutoff;
  };
  const Case cases[] = {
      {k2024_03_10Noon, 0, 20240310},
      {k2024_03_10Noon, 1, 20240309},
      {k2024_03_10Noon, 10, 20240229},  // across the leap day
      {k2024_03_10Noon, -1, 20240311},
      {k2000_01_05Noon, 10, 19991226},
      {k1970_01_11Noon, 10, 19700101},
      {k1970_01_11Noon, 11, std::nullopt},  // before 1970
      {k2024_03_10Noon, INT32_MAX, std::nullopt},
      {k2024_03_10Noon, INT32_MIN, std::nullopt},  // beyond any calendar
      {INT64_MIN, 1, std::nullopt},              // the subtraction would overflow
      {INT64_MAX, -1, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CutoffDateValue(c.now, c.keepDays), c.cutoff) << c.now << " - " << c.keepDays << " days";
  }
}

// The names of the daily files against one cutoff date, 2024-03-10, seen ten days before 2024-03-20.
struct NameCase {
  const char* name;
  bool expired;
};
constexpr int64_t kCutoff = 20240310;
const NameCase kNameCases[] = {
    {"2024-03-09.log", true},   // the day before the cutoff date
    {"2024-03-10.log", false},  // the cutoff date itself
    {"2024-03-20.log", false},  // today
    {"1999-12-31.log", false},  // the last day of 1999 is never above 20000000
    {"2000-00-00.log", false},
    {"2000-00-01.log", true},
    {"abcdefghij.log", false},  // reads 0
    {"20240301-5.log", false},  // nine digits, above any date
    {"20240301_a.log", true},   // reads as the date before the underscore
    {"2024-3-1.log", false},    // 12 characters
    {"2024-03-009.log", false}, // 15 characters
    {"20240301-.logx", false},  // 14 characters, found by "*.log" through its short name 2024~XXX.LOG
    {"20240301-.LoG", false},   // 13 characters
    {"20240301-x.Log", true},   // the extension in any case
};

TEST(IsExpiredLogName, KeepsEverythingButFourteenCharacterNamesDatedBetween2000AndTheCutoff) {
  for (const NameCase& c : kNameCases) EXPECT_EQ(IsExpiredLogName(c.name, kCutoff), c.expired) << c.name;
}

void Touch(const fs::path& path) { std::ofstream(path) << "x\n"; }

// A fresh folder beside the test executable, named after the running test.
fs::path FreshFolder() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  fs::path folder = fs::path(platform::ExecutableFolder()) / (std::string("retention_") + info->name());
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

TEST(DeleteExpiredLogsIn, DeletesExpiredFilesOnlyAndSkipsFolders) {
  fs::path folder = FreshFolder();
  for (const NameCase& c : kNameCases) Touch(folder / c.name);
  fs::create_directory(folder / "2024-03-08.log");  // a folder with an expired date name
  Touch(folder / "2024-03-07.txt");                 // not a log file
  Touch(folder / "2024-03-06.LOG");                 // the extension matches without regard to case

  DeleteExpiredLogsIn(folder.string(), kCutoff);

  for (const NameCase& c : kNameCases) EXPECT_EQ(fs::exists(folder / c.name), !c.expired) << c.name;
  EXPECT_TRUE(fs::is_directory(folder / "2024-03-08.log"));
  EXPECT_TRUE(fs::exists(folder / "2024-03-07.txt"));
  EXPECT_FALSE(fs::exists(folder / "2024-03-06.LOG"));
  fs::remove_all(folder);
}

TEST(DeleteExpiredLogs, WorksInTheExecutablesFolderNeverInTheCurrentDirectory) {
  fs::path host = platform::ExecutableFolder();
  ASSERT_FALSE(host.empty());
#ifdef _WIN32
  EXPECT_TRUE(fs::exists(host / "tovira_unit_tests.exe"));
#else
  EXPECT_TRUE(fs::exists(host / "tovira_unit_tests"));
#endif
  const char* kName = "2001-02-03.log";
  fs::path elsewhere = FreshFolder();
  Touch(host / kName);
  Touch(elsewhere / kName);
  fs::path previous = fs::current_path();
  fs::current_path(elsewhere);
  EXPECT_EQ(fs::path(platform::ExecutableFolder()), host);

  // No search at all for 0 days or fewer; no date for a cutoff before 1970.
  for (int32_t keepDays : {0, -1, INT32_MIN, INT32_MAX}) {
    DeleteExpiredLogs(host.string(), keepDays);
    EXPECT_TRUE(fs::exists(host / kName)) << keepDays << " days";
  }
  // A path that filled the system's buffer may have been cut, to a folder above the host's or to
  // no folder at all: it gives no folder, and no folder deletes nothing, not here, not in the
  // current directory.
  const std::string whole = (host / "tovira_unit_tests.exe").string();
  DeleteExpiredLogs(platform::FolderOfModulePath(whole, whole.size() + 1), 1);
  DeleteExpiredLogs(platform::FolderOfModulePath(whole.substr(0, host.string().size() + 3), host.string().size() + 4), 1);
  EXPECT_TRUE(fs::exists(host / kName));
  EXPECT_TRUE(fs::exists(elsewhere / kName));

  DeleteExpiredLogs(platform::ExecutableFolder(), 1);
  EXPECT_FALSE(fs::exists(host / kName));
  EXPECT_TRUE(fs::exists(elsewhere / kName));

  fs::current_path(previous);
  fs::remove(host / kName);
  fs::remove_all(elsewhere);
}

// Runs a POSIX shell command in folder: the links below are the file system's own, which a Windows
// program under Wine cannot make. Wine starts /bin/sh as a Unix program but cannot wait for it:
// the command touches a mark at its end, and the mark is waited for. False when the command fails
// or there is no POSIX shell (Windows itself).
bool RunShell(const fs::path& folder, const std::string& command) {
#ifdef _WIN32
  if (::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") == nullptr) return false;
  const fs::path mark = folder / "shell-done.mark";
  fs::remove(mark);
  std::wstring commandLine = L"sh -c \"(" + platform::WidePath(command) + L") && touch shell-done.mark\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(L"Z:\\bin\\sh", commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &process)) {
    return false;
  }
  bool done = false;
  for (int waited = 0; waited < 30000 && !done; waited += 20) {
    ::Sleep(20);
    done = fs::exists(mark);
  }
  fs::remove(mark);
  return done;
#else
  return std::system(("cd '" + folder.string() + "' && (" + command + ")").c_str()) == 0;
#endif
}

// Expired names that are symbolic links: to a file outside the folder, to another file of the
// folder, to a folder outside. Under Wine, deleting such a name deletes what it leads to. None of
// them is deleted, nor anything they lead to; the plain expired file beside them goes.
TEST(DeleteExpiredLogsIn, NeverDeletesThroughASymbolicLink) {
  const fs::path tests = platform::ExecutableFolder();
  const std::string reset = "rm -rf links links_outside";
  if (!RunShell(tests, reset + " && mkdir -p links links_outside/2024-03-04.log"
                               " && echo x > links_outside/2024-03-01.log && echo x > links/keep.txt"
                               " && echo x > links/2024-03-05.log"
                               " && ln -s ../links_outside/2024-03-01.log links/2024-03-02.log"
                               " && ln -s keep.txt links/2024-03-03.log"
                               " && ln -s ../links_outside/2024-03-04.log links/2024-03-04.log")) {
    GTEST_SKIP() << "no POSIX shell to make symbolic links with";
  }

  DeleteExpiredLogsIn((tests / "links").string(), kCutoff);

  EXPECT_TRUE(fs::exists(tests / "links_outside" / "2024-03-01.log"));
  EXPECT_TRUE(fs::is_directory(tests / "links_outside" / "2024-03-04.log"));
  EXPECT_TRUE(fs::exists(tests / "links" / "keep.txt"));
  EXPECT_FALSE(fs::exists(tests / "links" / "2024-03-05.log"));
  // The links themselves are still there: each still leads to its target.
  for (const char* link : {"2024-03-02.log", "2024-03-03.log", "2024-03-04.log"}) {
    EXPECT_TRUE(fs::exists(tests / "links" / link)) << link;
  }
  RunShell(tests, reset);  // the next run starts by removing them anyway
}

}  // namespace
}  // namespace tovira
