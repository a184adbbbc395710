// GBK character boundaries: an ASCII delimiter is found only where it is a character of its own.
#include "platform/gbk.h"

#include <gtest/gtest.h>

#include <string>

namespace tovira::platform {
namespace {

constexpr size_t npos = std::string_view::npos;

TEST(GbkText, FindsDelimitersOnlyWhereACharacterStarts) {
  struct Case {
    const char* what;
    std::string text;
    const char* set;
    size_t first, firstNot, last;
  };
  const Case cases[] = {
      {"ASCII", "ab|cd|", "|", 2, 0, 5},
      {"亅 (81 7C) is no delimiter", "亅x", "|", npos, 0, npos},
      {"亅 then a delimiter", "亅|x", "|", 2, 0, 2},
      {"delimiters, then 亅", "||亅|", "|", 0, 2, 4},
      {"乚 (81 5D) and 乕 (81 5B)", "[乚乕]", "[]", 0, 1, 5},
      {"any byte after a lead byte belongs to it", "a\x81:b:", ":", 4, 0, 4},
      {"0x80 and 0xFF are single bytes", "\x80:\xFF:", ":", 1, 0, 3},
      {"a lead byte that ends the text", "a:\x81", ":", 1, 0, 1},
      {"empty", "", "|", npos, npos, npos},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindGbkCharOf(c.text, c.set), c.first) << c.what;
    EXPECT_EQ(FindGbkCharNotOf(c.text, c.set), c.firstNot) << c.what;
    EXPECT_EQ(FindLastGbkCharOf(c.text, c.set), c.last) << c.what;
  }
  // From a position on: the search resumes at a character boundary.
  EXPECT_EQ(FindGbkCharOf("|亅|", "|", 1), 3u);
  EXPECT_EQ(FindGbkCharNotOf("||亅", "|", 1), 2u);
}

TEST(GbkPrefixLength, CutsAtTheLastWholeCharacter) {
  struct Case {
    std::string text;
    size_t maxBytes, length;
  };
  const std::string han10 = "汉汉汉汉汉汉汉汉汉汉";
  const Case cases[] = {
      {"abc", 19, 3},
      {std::string(25, 'a'), 19, 19},
      {han10, 19, 18},        // the 10th character would straddle the limit
      {"a" + han10, 19, 19},
      {"abc\x81", 3, 3},      // a lone lead byte at the end is one character
      {"abc\x81", 4, 4},
      {"ab\x80\x81x", 4, 3},  // 0x80 is a character of its own, 0x81 starts one of two bytes
      {"", 19, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(GbkPrefixLength(c.text, c.maxBytes), c.length) << c.text;
}

}  // namespace
}  // namespace tovira::platform
