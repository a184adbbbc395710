// Log.dll's message formatter on its own: what each conversion writes, which ones are written as
// they stand, the escaping of control bytes, and the journal's rendering of the arguments.
#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

#include "log/log_format.h"

namespace tovira::log_dll {
namespace {

// The message and the journal's arguments of one call.
struct Formatted {
  std::string message;
  std::string journal;
};

Formatted Format(const char* format, ...) {
  Formatted f;
  va_list args;
  va_start(args, format);
  FormatLogMessage(f.message, format, args, &f.journal);
  va_end(args);
  return f;
}

TEST(LogFormat, ConversionsWriteWhatPrintfWrites) {
  const struct {
    Formatted got;
    const char* message;
  } cases[] = {
      {Format("%d|%i|%u|%x|%X|%o", -7, 8, 9u, 255u, 255u, 8u), "-7|8|9|ff|FF|10"},
      {Format("[%5d|%-5d|%05d|%+d|%.3d]", 42, 42, 42, 42, 7), "[   42|42   |00042|+42|007]"},
      {Format("%lld|%llu|%ld|%hd|%hhu", -5000000000LL, 18446744073709551615ULL, -3L, 70000, 257),
       "-5000000000|18446744073709551615|-3|4464|1"},
      {Format("[%s|%5s|%-5s|%.2s|%s]", "ab", "ab", "ab", "中文", static_cast<const char*>(nullptr)),
       "[ab|   ab|ab   |\xD6\xD0|(null)]"},
      {Format("%c%3c%-3c|", 'a', 'b', 'c'), "a  bc  |"},
      {Format("%.2f|%e|%g|%Lf", 1.005, 1500.0, 0.5, 2.5L), "1.00|1.500000e+03|0.5|2.500000"},
      {Format("100%% done"), "100% done"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got.message, c.message);
}

// Unknown conversions, %n, %* and a dangling % are written as they stand and read no argument;
// a width or precision above the bound is written as it stands but its argument is still read.
TEST(LogFormat, ConversionsReadAsTheyStand) {
  const struct {
    Formatted got;
    const char* message;
    const char* journal;
  } cases[] = {
      {Format("a%nb %q %ls %Ld %5-d|%d", 3), "a%nb %q %ls %Ld %5-d|3", ", 3"},
      {Format("%*d|%d", 4), "%*d|4", ", 4"},
      {Format("end %"), "end %", ""},
      {Format("end %5l"), "end %5l", ""},
      {Format("%4097d|%d", 1, 2), "%4097d|2", ", 1, 2"},
      {Format("%.99999999999999999999s|%s", "x", "y"), "%.99999999999999999999s|y", ", \"x\", \"y\""},
      {Format("%5000.1f|%d", 1.5, 2), "%5000.1f|2", ", 1.5, 2"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.got.message, c.message);
    EXPECT_EQ(c.got.journal, c.journal);
  }
  EXPECT_EQ(Format("%4096d", 1).message.size(), 4096u);
  EXPECT_EQ(Format("%.4096f", 1e308).message.size(), 309u + 1u + 4096u);
}

TEST(LogFormat, ControlBytesAreEscapedAndGbkBytesKept) {
  Formatted f = Format("\t%s\r\n", "a\nb\x01\x1F\x7F\x80\xFF中\\");
  EXPECT_EQ(f.message, "\\x09a\\nb\\x01\\x1F\\x7F\x80\xFF中\\\\r\\n");
  // The journal shows the argument in its own escaping.
  EXPECT_EQ(f.journal, ", \"a\\x0Ab\\x01\\x1F\\x7F\x80\xFF中\\\\\"");
}

// Appends the message to out, with no journal.
void AppendMessage(std::string& out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  FormatLogMessage(out, format, args, nullptr);
  va_end(args);
}

TEST(LogFormat, AppendsToWhatTheBufferHolds) {
  std::string out = "kept ";
  AppendMessage(out, "%s %d", "plain", 1);
  EXPECT_EQ(out, "kept plain 1");
}

}  // namespace
}  // namespace tovira::log_dll
