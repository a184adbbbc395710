// Profile (INI) file reads: one table of cases, run through our reader and, on Windows, through the
// system's own profile functions, so the two are held to each other.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/profile_reader.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace tovira::platform {
namespace {

struct Reader {
  const char* name;
  size_t (*text)(const char*, const char*, const char*, char*, size_t, const char*);
  int32_t (*number)(const char*, const char*, int32_t, const char*);
};

std::vector<Reader> Readers() {
  std::vector<Reader> readers = {{"ours", ReadProfileString, ReadProfileInt}};
#ifdef _WIN32
  readers.push_back({"Windows", ProfileString, ProfileInt});
#endif
  return readers;
}

// The readers held to each other on GBK files: the system's functions read a file in the code page
// of the system, so they join in where that is GBK (936). The test run that sets
// TOVIRA_EXPECT_CODE_PAGE makes sure they do.
std::vector<Reader> GbkReaders() {
  std::vector<Reader> readers = {{"ours", ReadProfileString, ReadProfileInt}};
#ifdef _WIN32
  if (const char* expected = std::getenv("TOVIRA_EXPECT_CODE_PAGE")) {
    EXPECT_EQ(std::to_string(::GetACP()), expected);
  }
  if (::GetACP() == 936) readers.push_back({"Windows", ProfileString, ProfileInt});
#endif
  return readers;
}

// Writes each case's file under a name of its own: the system may keep a file it has read.
std::string WriteCaseFile(const std::optional<std::string>& bytes, int index) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::filesystem::path path = std::filesystem::current_path() /
                               (std::string("ini_") + test->test_suite_name() + "_" + test->name() + "_" +
                                std::to_string(index) + ".ini");
  std::filesystem::remove(path);
  if (bytes) std::ofstream(path, std::ios::binary) << *bytes;
  return path.string();
}

const std::string kComdef =
    "; settings of the receipt printer\r\n"
    "[comdef]\r\n"
    "  com  =  COM3  \r\n"
    ";Baudrate=1200\r\n"
    "Baudrate=9600\r\n"
    "DataBits = 8\r\n"
    "StopBits=\r\n"
    "Parity=\"2\"\r\n"
    "Quoted=\"COM 4\"\r\n"
    "Single='x'\r\n"
    "Open=\"COM5\r\n"
    "Dup=first\r\n"
    "Dup=second\r\n"
    "Eq=a=b\r\n"
    "NoValue\r\n"
    "Tail=COM3 ; port\r\n"
    "[Other]\r\n"
    "Later=1\r\n"
    "[COMDEF]\r\n"
    "Later=2\r\n";

TEST(ProfileString, ReadsLikeTheSystem) {
  struct Case {
    const char* what;
    std::optional<std::string> file;  // none: no file
    const char* section;
    const char* key;
    const char* defaultValue;
    size_t size;
    const char* expected;
  };
  const Case cases[] = {
      {"section and key without case, blanks trimmed", kComdef, "COMDEF", "COM", "", 100, "COM3"},
      {"blanks around the asked names", kComdef, " COMDEF ", " Com ", "", 100, "COM3"},
      {"a comment line is no key", kComdef, "COMDEF", ";Baudrate", "", 100, "1200"},
      {"a commented-out line hides no key", kComdef, "COMDEF", "Baudrate", "", 100, "9600"},
      {"empty value, not the default", kComdef, "COMDEF", "StopBits", "d", 100, ""},
      {"value in double quotes", kComdef, "COMDEF", "Quoted", "", 100, "COM 4"},
      {"value in single quotes", kComdef, "COMDEF", "Single", "", 100, "x"},
      {"an unbalanced quote stays", kComdef, "COMDEF", "Open", "", 100, "\"COM5"},
      {"quoted value cut: the closing quote goes first", kComdef, "COMDEF", "Quoted", "", 6, "COM "},
      {"quoted value just fitting", kComdef, "COMDEF", "Quoted", "", 7, "COM 4"},
      {"first of a duplicate key", kComdef, "COMDEF", "Dup", "", 100, "first"},
      {"equals sign inside the value", kComdef, "COMDEF", "Eq", "", 100, "a=b"},
      {"a line without = gives the default", kComdef, "COMDEF", "NoValue", "d", 100, "d"},
      {"no comment inside a value", kComdef, "COMDEF", "Tail", "", 100, "COM3 ; port"},
      {"only the first section of a name", kComdef, "COMDEF", "Later", "d", 100, "d"},
      {"another section", kComdef, "other", "Later", "", 100, "1"},
      {"missing key", kComdef, "COMDEF", "FlowControl", "dflt", 100, "dflt"},
      {"missing section", kComdef, "NOPE", "COM", "dflt", 100, "dflt"},
      {"missing file", std::nullopt, "COMDEF", "COM", "dflt", 100, "dflt"},
      {"empty default", std::nullopt, "COMDEF", "COM", "", 100, ""},
      {"null default", std::nullopt, "COMDEF", "COM", nullptr, 100, ""},
      {"default loses its trailing blanks", std::nullopt, "COMDEF", "COM", "dflt  ", 100, "dflt"},
      {"default loses its quotes", std::nullopt, "COMDEF", "COM", "\"d\"", 100, "d"},
      {"value cut to the buffer", kComdef, "COMDEF", "COM", "", 3, "CO"},
      {"buffer of one byte", kComdef, "COMDEF", "COM", "", 1, ""},
      {"line feeds only", std::string("[COMDEF]\nCOM=COM7\n"), "COMDEF", "COM", "", 100, "COM7"},
      {"carriage returns only", std::string("[COMDEF]\rX=1\rCOM=COM8"), "COMDEF", "COM", "", 100, "COM8"},
      {"UTF-8 byte order mark", std::string("\xEF\xBB\xBF[COMDEF]\r\nCOM=COM5\r\n"), "COMDEF", "COM",
       "", 100, "COM5"},
      {"blanks around the section name", std::string("  [ COMDEF ] ; note\r\nCOM=COM6\r\n"), "COMDEF",
       "COM", "", 100, "COM6"},
      {"lines before any section", std::string("COM=COM1\r\n[COMDEF]\r\n"), "COMDEF", "COM", "d", 100,
       "d"},
      {"header without its bracket", std::string("[COMDEF]\r\n[Broken\r\nCOM=COM2\r\n"), "COMDEF",
       "COM", "", 100, "COM2"},
      {"bytes above 0x7F as they are", std::string("[COMDEF]\r\nCOM=\xB4\xAE\xBF\xDA\r\n"), "COMDEF",
       "COM", "", 100, "\xB4\xAE\xBF\xDA"},
      {"empty file", std::string(), "COMDEF", "COM", "d", 100, "d"},
  };
  int index = 0;
  for (const Case& c : cases) {
    std::string path = WriteCaseFile(c.file, index++);
    for (const Reader& reader : Readers()) {
      char buffer[128];
      std::memset(buffer, '#', sizeof buffer);
      size_t n = reader.text(c.section, c.key, c.defaultValue, buffer, c.size, path.c_str());
      EXPECT_STREQ(buffer, c.expected) << reader.name << ": " << c.what;
      EXPECT_EQ(n, std::strlen(c.expected)) << reader.name << ": " << c.what;
    }
  }
}

TEST(ProfileString, SecondBytesOfDoubleByteCharactersAreNoDelimiters) {
  struct Case {
    const char* what;
    std::string file;
    const char* section;
    const char* key;
    const char* expected;
  };
  // 乚 is GBK 81 5D ("]" as its second byte), 乕 81 5B ("["), 亅 81 7C ("|"), 丄 81 41 ("A"),
  // 乤 81 61 ("a").
  const Case cases[] = {
      {"a section name with a second byte ]", "[乚]\r\nk=v1\r\n", "乚", "k", "v1"},
      {"a second byte ] is not the last ]", "[a乚z]\r\nk=v2\r\n", "a乚z", "k", "v2"},
      {"a line opening with 乕 is no header", "[s]\r\n乕k=v3\r\n", "s", "乕k", "v3"},
      {"a value ending in 乚", "[s]\r\nk=x乚\r\n", "s", "k", "x乚"},
      {"a key with a second byte |", "[s]\r\n亅=v4\r\n", "s", "亅", "v4"},
      {"a second byte A is not folded", "[s]\r\n丄=v5\r\n", "s", "乤", "d"},
      {"nor in a section name", "[丄]\r\nk=v6\r\n", "乤", "k", "d"},
      {"ASCII still folds beside it", "[s]\r\nK丄=v7\r\n", "S", "k丄", "v7"},
      // A lead byte takes the byte after it, whatever it is: "=" and a line feed then go with it.
      {"a lead byte before =", "[s]\r\nk\x81=v8\r\nk=w8\r\n", "s", "k", "w8"},
      {"a lead byte before a line feed", "[s]\r\nk=a\x81\nj=b\r\n", "s", "j", "d"},
      {"a lead byte before a carriage return", "[s]\r\nk=a\x81\r\nj=b9\r\n", "s", "j", "b9"},
      // 0x80 and 0xFF are characters of one byte.
      {"0x80 before =", "[s]\r\nk\x80=v10\r\n", "s", "k\x80", "v10"},
      {"0xFF before =", "[s]\r\nk\xFF=v11\r\n", "s", "k\xFF", "v11"},
  };
  int index = 0;
  for (const Case& c : cases) {
    std::string path = WriteCaseFile(c.file, index++);
    for (const Reader& reader : GbkReaders()) {
      char buffer[100];
      std::memset(buffer, '#', sizeof buffer);
      reader.text(c.section, c.key, "d", buffer, sizeof buffer, path.c_str());
      EXPECT_STREQ(buffer, c.expected) << reader.name << ": " << c.what;
    }
  }
}

TEST(ProfileInt, ReadsLikeTheSystem) {
  struct Case {
    const char* value;  // the line "Key=" + value in [COMDEF]; nullptr: no such key
    int32_t expected;
  };
  const Case cases[] = {
      {"9600", 9600},        {"  42  ", 42},         {"-5", -5},
      {"+7", 7},             {"12abc", 12},          {"abc", 0},
      {"", -1},              {nullptr, -1},          {"\"2\"", 2},
      {"- 5", 0},            {"-", 0},               {"0x10", 16},
      {"0X10", 0},           {"0o17", 15},           {"0b102", 2},
      {"010", 10},           {"0x", 0},              {"-0x10", -16},
      {"99999999999", 1215752191},                   {"4294967295", -1},
      {"2147483648", -2147483647 - 1},               {"-2147483649", 2147483647},
      {"0000000000000000000000000012", 12},          // 28 characters: read whole
      {"000000000000000000000000000012", 1},         // 30 characters: the 29 first are read
  };
  int index = 0;
  for (const Case& c : cases) {
    std::string file = "[COMDEF]\r\nOther=3\r\n";
    if (c.value != nullptr) file += std::string("Key=") + c.value + "\r\n";
    std::string path = WriteCaseFile(file, index++);
    for (const Reader& reader : Readers()) {
      EXPECT_EQ(reader.number("COMDEF", "Key", -1, path.c_str()), c.expected)
          << reader.name << ": Key=" << (c.value ? c.value : "(none)");
    }
  }
  std::string noFile = WriteCaseFile(std::nullopt, index++);
  std::string noSection = WriteCaseFile(std::string("[Other]\r\nKey=5\r\n"), index++);
  for (const Reader& reader : Readers()) {
    EXPECT_EQ(reader.number("COMDEF", "Key", -1, noFile.c_str()), -1) << reader.name << ": no file";
    EXPECT_EQ(reader.number("COMDEF", "Key", 77, noSection.c_str()), 77) << reader.name << ": no section";
  }
}

}  // namespace
}  // namespace tovira::platform
