// printer.ini beside the host executable: where it is looked for and what is read from it.
#include "config/serial_settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "facade/state.h"
#include "platform/platform.h"

namespace tovira {
namespace {

TEST(IniPathBesideExecutable, KeepsTheFolderUpToItsLastSeparator) {
  struct Case {
    std::string executable;
    char separator;
    const char* expected;  // nullptr: no usable path
  };
  const Case cases[] = {
      {"C:\\POS\\host.exe", '\\', "C:\\POS\\printer.ini"},
      {"C:\\host.exe", '\\', "C:\\printer.ini"},
      {"C:\\POS\\sub/host.exe", '\\', "C:\\POS\\printer.ini"},
      {"/opt/pos/host", '/', "/opt/pos/printer.ini"},
      {"host.exe", '\\', nullptr},
      {"", '\\', nullptr},
  };
  for (const Case& c : cases) {
    char iniPath[256];
    std::memset(iniPath, 'x', sizeof iniPath);
    bool built = IniPathBesideExecutable(c.executable, c.separator, iniPath);
    EXPECT_EQ(built, c.expected != nullptr) << c.executable;
    if (c.expected != nullptr) {
      EXPECT_STREQ(iniPath, c.expected);
    } else {
      EXPECT_EQ(std::string(iniPath, sizeof iniPath), std::string(sizeof iniPath, '\0')) << c.executable;
    }
  }
}

TEST(IniPathBesideExecutable, RefusesAPathThatWouldNotFit) {
  // A folder of 244 bytes with its separator and "printer.ini" fill iniPath to its terminator.
  const std::string fits = "C:\\" + std::string(240, 'f') + "\\";
  const std::string tooLong = "C:\\" + std::string(241, 'f') + "\\";
  char iniPath[256];
  ASSERT_TRUE(IniPathBesideExecutable(fits + "host.exe", '\\', iniPath));
  EXPECT_EQ(std::string(iniPath), fits + "printer.ini");
  EXPECT_EQ(std::strlen(iniPath), 255u);

  std::memset(iniPath, 'x', sizeof iniPath);
  EXPECT_FALSE(IniPathBesideExecutable(tooLong + "host.exe", '\\', iniPath));
  EXPECT_EQ(std::string(iniPath, sizeof iniPath), std::string(sizeof iniPath, '\0'));
}

// The printer.ini beside this test program; only this one test touches that file, so that test
// processes running side by side do not meet on it.
class SerialSettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = platform::ExecutableFolder() + platform::kPathSeparator;
    ini_ = folder_ + "printer.ini";
    std::filesystem::remove(ini_);
  }
  void TearDown() override { std::filesystem::remove(ini_); }

  void Write(const std::string& bytes) { std::ofstream(ini_, std::ios::binary) << bytes; }

  // Runs ReadSerialSettings and checks the path it used and the line it wrote.
  SerialSettings Read() {
    std::memset(g_state.receiptPortName, 'x', sizeof g_state.receiptPortName);
    ::testing::internal::CaptureStdout();
    SerialSettings settings = ReadSerialSettings();
    std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_STREQ(g_state.iniPath, ini_.c_str());
    EXPECT_EQ(output, "配置文件路径： " + ini_ + "\n");
    return settings;
  }

  std::string PortName() const {
    const char* name = g_state.receiptPortName;
    size_t n = strnlen(name, sizeof g_state.receiptPortName);
    // Every byte after the name is zero.
    for (size_t i = n; i < sizeof g_state.receiptPortName; ++i) EXPECT_EQ(name[i], '\0') << i;
    return std::string(name, n);
  }

  std::string folder_;
  std::string ini_;
};

void ExpectSettings(const SerialSettings& s, int32_t baud, int32_t data, int32_t stop, int32_t parity,
                    int32_t flow) {
  EXPECT_EQ(s.baudRate, baud);
  EXPECT_EQ(s.dataBits, data);
  EXPECT_EQ(s.stopBits, stop);
  EXPECT_EQ(s.parity, parity);
  EXPECT_EQ(s.flowControl, flow);
}

TEST_F(SerialSettingsFile, ReadsTheFileAfreshAtEveryCall) {
  // No file: an empty name and five times -1.
  SerialSettings s = Read();
  EXPECT_EQ(PortName(), "");
  ExpectSettings(s, -1, -1, -1, -1, -1);

  Write("[COMDEF]\r\nCOM=COM3\r\n");
  s = Read();
  EXPECT_EQ(PortName(), "COM3");
  ExpectSettings(s, -1, -1, -1, -1, -1);

  // An edit is seen by the next read.
  Write("[COMDEF]\r\nCOM=COM4\r\nBaudrate=9600\r\nDataBits=8\r\nStopBits=1\r\nParity=0\r\nFlowControl=2\r\n");
  s = Read();
  EXPECT_EQ(PortName(), "COM4");
  ExpectSettings(s, 9600, 8, 1, 0, 2);

  // A COM value of 120 bytes is cut to its first 99.
  const std::string longName = std::string(60, 'a') + std::string(60, 'b');
  Write("[COMDEF]\r\nCOM=" + longName + "\r\n");
  Read();
  EXPECT_EQ(PortName(), longName.substr(0, 99));

  // A COM key with an empty value leaves the name all zero.
  Write("[COMDEF]\r\nCOM=\r\nBaudrate=4800\r\n");
  s = Read();
  EXPECT_EQ(PortName(), "");
  ExpectSettings(s, 4800, -1, -1, -1, -1);
}

}  // namespace
}  // namespace tovira
