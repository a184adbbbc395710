// printer.ini beside the host executable: where it is looked for and what is read from it.
#include "config/serial_settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/platform.h"

namespace tovira {
namespace {

// The separator of this system stands for '|' in the cases below.
std::string Native(std::string text) {
  for (char& c : text) if (c == '|') c = platform::kPathSeparator;
  return text;
}

TEST(IniFilePath, IsPrinterIniInTheFolderOrNothing) {
  struct Case {
    std::string folder;
    std::string expected;  // empty: no usable path
  };
  const std::string fits(243, 'f');     // with the separator and "printer.ini": 255 bytes
  const std::string tooLong(244, 'f');  // 256 bytes
  const Case cases[] = {
      {"C:|POS", "C:|POS|printer.ini"},
      {"|opt|pos", "|opt|pos|printer.ini"},
      {"", ""},
      {fits, fits + "|printer.ini"},
      {tooLong, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(IniFilePath(Native(c.folder)), Native(c.expected)) << c.folder;
}

// The limit counts the path as the system's narrow functions gave it on a Chinese Windows, two
// bytes a Chinese character, not as the three bytes of its UTF-8 form. 收 is E6 94 B6 in UTF-8.
TEST(IniFilePath, CountsAChineseFolderNameInGbkBytes) {
  std::string fits = "C:|", tooLong = "C:|";
  for (int i = 0; i < 100; ++i) fits += "\xE6\x94\xB6";     // 3 + 200 + 12 bytes in GBK, 315 in UTF-8
  for (int i = 0; i < 121; ++i) tooLong += "\xE6\x94\xB6";  // 3 + 242 + 12 = 257 bytes in GBK
#ifdef _WIN32
  EXPECT_EQ(IniFilePath(Native(fits)), Native(fits + "|printer.ini"));
#else
  // The file system's bytes are the path's bytes.
  EXPECT_EQ(IniFilePath(Native(fits)), "");
#endif
  EXPECT_EQ(IniFilePath(Native(tooLong)), "");
}

// The printer.ini beside this test program; only this one test touches that file, so that test
// processes running side by side do not meet on it.
class SerialSettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = platform::ExecutableFolder();
    ini_ = folder_ + platform::kPathSeparator + "printer.ini";
    std::filesystem::remove(ini_);
  }
  void TearDown() override { std::filesystem::remove(ini_); }

  void Write(const std::string& bytes) { std::ofstream(ini_, std::ios::binary) << bytes; }

  // Runs ReadSerialSettings on folder and checks the path line it wrote.
  SerialSettings Read(const std::string& folder, const std::string& expectedPath) {
    ::testing::internal::CaptureStdout();
    SerialSettings settings = ReadSerialSettings(folder);
    std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(output, "配置文件路径： " + expectedPath + "\n");
    EXPECT_LE(settings.portName.size(), kSerialPortNameMaxBytes);
    return settings;
  }
  SerialSettings Read() { return Read(platform::ExecutableFolder(), ini_); }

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
  EXPECT_EQ(s.portName, "");
  ExpectSettings(s, -1, -1, -1, -1, -1);

  Write("[COMDEF]\r\nCOM=COM3\r\n");
  s = Read();
  EXPECT_EQ(s.portName, "COM3");
  ExpectSettings(s, -1, -1, -1, -1, -1);

  // An edit is seen by the next read.
  Write("[COMDEF]\r\nCOM=COM4\r\nBaudrate=9600\r\nDataBits=8\r\nStopBits=1\r\nParity=0\r\nFlowControl=2\r\n");
  s = Read();
  EXPECT_EQ(s.portName, "COM4");
  ExpectSettings(s, 9600, 8, 1, 0, 2);

  // A COM value of 120 bytes is cut to its first 99.
  const std::string longName = std::string(60, 'a') + std::string(60, 'b');
  Write("[COMDEF]\r\nCOM=" + longName + "\r\n");
  EXPECT_EQ(Read().portName, longName.substr(0, 99));

  // A COM key with an empty value leaves the name all zero.
  Write("[COMDEF]\r\nCOM=\r\nBaudrate=4800\r\n");
  s = Read();
  EXPECT_EQ(s.portName, "");
  ExpectSettings(s, 4800, -1, -1, -1, -1);
}

// A path that filled the system's buffer may have been cut: it gives no folder, and without a
// folder no printer.ini is read, not even the one in the folder the whole path names. A folder of
// its own, so that this test and the one above never meet on a file.
TEST(ReadSerialSettings, ACutExecutablePathReadsNoFile) {
  const std::string folder = platform::ExecutableFolder() + platform::kPathSeparator + "serial_cut";
  std::filesystem::create_directories(folder);
  const std::string ini = folder + platform::kPathSeparator + "printer.ini";
  std::ofstream(ini, std::ios::binary) << "[COMDEF]\r\nCOM=COM3\r\nBaudrate=9600\r\n";
  const std::string whole = folder + platform::kPathSeparator + "host.exe";
  struct Case {
    size_t capacity;
    std::string path;  // what the system wrote into a buffer of capacity characters
    const char* port;
  };
  const Case cases[] = {
      {whole.size() + 1, whole, ""},                         // fills the buffer: may have been cut
      {whole.size() - 3, whole.substr(0, whole.size() - 4), ""},  // cut
      {whole.size() + 2, whole, "COM3"},                     // whole, with room to spare
  };
  for (const Case& c : cases) {
    std::string found = platform::FolderOfModulePath(c.path, c.capacity);
    ::testing::internal::CaptureStdout();
    SerialSettings s = ReadSerialSettings(found);
    std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(s.portName, c.port) << c.capacity;
    EXPECT_EQ(s.baudRate, found.empty() ? -1 : 9600) << c.capacity;
    EXPECT_EQ(output, "配置文件路径： " + (found.empty() ? std::string() : ini) + "\n");
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tovira
