#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"

namespace tovira::platform {
namespace {

struct ModulePathCase {
  const char* path;
  size_t capacity;
  const char* folder;
};

// The separator of this system stands for '|' below.
std::string Native(const char* text) {
  std::string s = text;
  for (char& c : s) if (c == '|') c = kPathSeparator;
  return s;
}

TEST(FolderOfModulePath, GivesTheFolderOnlyOfAWholePath) {
  const ModulePathCase cases[] = {
      {"|shop|pos.exe", 64, "|shop"},
      {"|pos.exe", 64, ""},            // the root: no folder name before the separator
      {"pos.exe", 64, ""},             // no separator at all
      {"", 64, ""},                    // nothing written: the path could not be read
      {"|shop|pos.exe", 15, "|shop"},  // 13 characters, the terminator and room to spare
      {"|shop|pos.exe", 14, ""},       // fills the buffer: the system may have cut it
      {"|shop|pos.ex", 13, ""},        // cut after "pos.ex" in a buffer of 13
  };
  for (const ModulePathCase& c : cases) {
    EXPECT_EQ(FolderOfModulePath(Native(c.path), c.capacity), Native(c.folder))
        << c.path << " in " << c.capacity;
  }
}

TEST(ExecutableFolder, IsTheFolderOfThisTestProgram) {
  std::string folder = ExecutableFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_NE(folder.back(), kPathSeparator);
}

}  // namespace
}  // namespace tovira::platform
