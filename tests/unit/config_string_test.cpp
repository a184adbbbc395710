#include "config/config_string.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tovira {
namespace {

TEST(SplitText, CutsAtRunsOfDelimitersAndDropsEmptyPieces) {
  struct Case {
    std::string text;
    std::vector<std::string> pieces;
  };
  const Case cases[] = {
      {"Driver|1|80", {"Driver", "1", "80"}},
      {"a||b", {"a", "b"}},
      {"|a|", {"a"}},
      {"", {}},
      {"|||", {}},
      {"no delimiter", {"no delimiter"}},
      {" LPT2 |x", {" LPT2 ", "x"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitText(c.text, "|"), c.pieces) << "text: " << c.text;
}

TEST(SplitText, AcceptsAnySetOfDelimiters) {
  EXPECT_EQ(SplitText(",a;;b,", ",;"), (std::vector<std::string>{"a", "b"}));
}

TEST(ReadLeadingInt32, ReadsLeadingDigitsAndSaturates) {
  struct Case {
    const char* text;
    int32_t value;
  };
  const Case cases[] = {
      {" 12x", 12},         {"-3", -3},           {"+7", 7},
      {"abc", 0},           {"", 0},              {"\t\n\v\f\r 5", 5},
      {"99999999999", 2147483647},                {"-99999999999", -2147483647 - 1},
      {"2147483647", 2147483647},                 {"2147483648", 2147483647},
      {"-2147483648", -2147483647 - 1},           {"- 4", 0},
      {"00000000000000000000042", 42},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadLeadingInt32(c.text), c.value) << "text: " << c.text;
}

}  // namespace
}  // namespace tovira
