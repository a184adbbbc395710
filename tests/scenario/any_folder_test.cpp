// A host installed in a folder of any name, on a Windows of any code page: printer.ini is found,
// the day's log written and the expired logs deleted in the host's own folder. tests/CMakeLists.txt
// runs these cases again under code page 1252 and 936 (the locale that Wine takes it from), naming
// the code page in TOVIRA_EXPECT_ANSI_CODE_PAGE.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "receipt_scenario.h"
#include "support/scenario.h"

namespace tovira::test::receipt {
namespace {

std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// A name as the library shows it on standard output: GBK on Windows (a narrow literal here is GBK),
// the file system's bytes, UTF-8, elsewhere.
struct Name {
  std::string utf8;
  std::string shown;
};

const Name kShopFolder = {Utf8(u8"收银系统"),
#ifdef _WIN32
                          "收银系统"
#else
                          Utf8(u8"收银系统")
#endif
};

// The receipt printer over the serial connection, log files kept ten days.
const std::string kSerialConfig = "Initconfigini \"POS-80|1|80|ALL|LPT2|0|USB-1|10.0.0.5|Gprinter 2120TF|10|\"";
const std::string kIni = "[COMDEF]\r\nCOM=COM3\r\nBaudrate=9600\r\nDataBits=8\r\nStopBits=1\r\nParity=0\r\nFlowControl=2\r\n";

void ExpectTheNamedCodePage() {
  if (const char* expected = std::getenv("TOVIRA_EXPECT_ANSI_CODE_PAGE")) {
    ASSERT_EQ(AnsiCodePage(), static_cast<unsigned>(std::atoi(expected)))
        << "the locale for this code page is missing (scripts/setup.sh generates it)";
  }
}

// Runs a serial opening and a shutdown in s and checks what a host sees in its folder: the
// printer.ini beside it read, its path shown, the day's log written there, the expired log gone.
void ExpectPrinterIniLogAndRetentionWork(Scenario& s, const std::string& shownFolderTail) {
  s.WriteFile("printer.ini", kIni);
  s.WriteFile("2001-01-01.log", "old\n");
  s.WriteFile("cwd/2001-01-01.log", "old, in the current directory\n");
  RunResult r = s.Run({"LoadAddress", kSerialConfig, "InItConfig", "Unloaddll"});
  EXPECT_EQ(r.exitCode, 0);
  ExpectLines(r.results, {"LoadAddress = 1", "Initconfigini", "InItConfig = 1", "Unloaddll = 1"});
  ExpectLines(Starting(r.VendorCalls(), "POS_Open"), {"POS_Open(\"COM3\", 9600, 8, 1, 0, 2) = 3"});

  // The folder as shown: its name in GBK on Windows; the build's path above it is ASCII.
  std::string shown = platform::PathForDisplay(s.Folder());
  ASSERT_GE(shown.size(), shownFolderTail.size());
  EXPECT_EQ(shown.substr(shown.size() - shownFolderTail.size()), shownFolderTail);
  std::string pathLine = "配置文件路径： " + shown + platform::kPathSeparator + "printer.ini\n";
  EXPECT_NE(r.LibraryOutput().find(pathLine), std::string::npos) << r.LibraryOutput();

  EXPECT_NE(s.LogFileText().find("LogDLL卸载完成"), std::string::npos) << "no log beside the host";
  EXPECT_FALSE(s.FileExists("2001-01-01.log"));
  EXPECT_TRUE(s.FileExists("cwd/2001-01-01.log"));
}

TEST(AnyFolder, AHostInAFolderWithAChineseNameFindsItsFiles) {
  ExpectTheNamedCodePage();
  Scenario s(kShopFolder.utf8);
  ExpectPrinterIniLogAndRetentionWork(s, platform::kPathSeparator + kShopFolder.shown);
}

// 乗 is 81 5C in GBK: its second byte is the backslash's. The host's folder is cut at the character
// '\', never inside the name 乗.exe.
TEST(AnyFolder, AHostWhoseNameEndsInAGbkTrailByteLikeABackslashFindsItsFiles) {
  ExpectTheNamedCodePage();
  Scenario s;
  s.NameHost(Utf8(u8"乗"));
  ExpectPrinterIniLogAndRetentionWork(s, "");  // an ASCII folder, named after the test
}

}  // namespace
}  // namespace tovira::test::receipt
