// Log.dll's message formatter on its own: what each conversion writes and which arguments it takes,
// which ones are written as they stand, the escaping of control bytes, and the journal's rendering
// of the arguments.
#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cwchar>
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

// What a host passes for "%Lf": Microsoft's long double is a double.
#ifdef _WIN32
using HostLongDouble = double;
#else
using HostLongDouble = long double;
#endif

// Microsoft's ANSI_STRING and UNICODE_STRING, as a host passes them to "%Z" and "%wZ".
struct CountedText {
  unsigned short length;
  unsigned short maximumLength;
  const void* buffer;
};
const CountedText kAnsi = {2, 3, "abc"};
const CountedText kUnicode = {sizeof(wchar_t), 3 * sizeof(wchar_t), L"中文"};

// Each family of conversions, with every length modifier it takes; a "%s" after the conversions
// shows that each took exactly its own arguments.
TEST(LogFormat, ConversionsWriteWhatPrintfWrites) {
  const struct {
    Formatted got;
    const char* message;
  } cases[] = {
      {Format("%d|%i|%u|%x|%X|%o", -7, 8, 9u, 255u, 255u, 8u), "-7|8|9|ff|FF|10"},
      {Format("[%5d|%-5d|%05d|%+d|% d|%.3d|%#x|%#o]", 42, 42, 42, 42, 42, 7, 255u, 8u),
       "[   42|42   |00042|+42| 42|007|0xff|010]"},
      {Format("%hhd|%hd|%ld|%lld|%qd|%Ld|%s", 385, 70000, -3L, -5000000000LL, -6LL, -7LL, "end"),
       "-127|4464|-3|-5000000000|-6|-7|end"},
      {Format("%jd|%zd|%td|%Id|%I32d|%I64d|%s", static_cast<intmax_t>(-1), static_cast<ptrdiff_t>(-2),
              static_cast<ptrdiff_t>(-3), static_cast<ptrdiff_t>(-4), static_cast<int32_t>(-5),
              static_cast<int64_t>(-5000000000LL), "end"),
       "-1|-2|-3|-4|-5|-5000000000|end"},
      {Format("%hhu|%hu|%lu|%llu|%ju|%zu|%Iu|%I32x|%I64X|%s", 257u, 65537u, 3UL, 18446744073709551615ULL,
              static_cast<uintmax_t>(4), static_cast<size_t>(5), static_cast<size_t>(6), static_cast<uint32_t>(255),
              static_cast<uint64_t>(0xABCDEF012345ULL), "end"),
       "1|1|3|18446744073709551615|4|5|6|ff|ABCDEF012345|end"},
      // "*" takes an int before the value: a negative width left-justifies, a negative precision
      // is none.
      {Format("%*d %s", 5, 42, "x"), "   42 x"},
      {Format("[%*d|%-*d|%.*d|%*.*s]", -4, 1, 3, 2, 3, 7, 5, 2, "abc"), "[1   |2  |007|   ab]"},
      {Format("%.*s %s", 2, "abcd", "x"), "ab x"},
      {Format("%.*f|%.*f|%s", -1, 1.5, 1, 2.25, "end"), "1.500000|2.2|end"},
      {Format("%.2f|%e|%g|%E|%G|%F|%lf|%s", 1.005, 1500.0, 0.5, 1.0, 1e-10, 2.0, 3.0, "end"),
       "1.00|1.500000e+03|0.5|1.000000E+00|1E-10|2.000000|3.000000|end"},
      {Format("%Lf|%.1Le|%s", HostLongDouble(2.5), HostLongDouble(1500.0), "end"), "2.500000|1.5e+03|end"},
      {Format("[%s|%5s|%-5s|%.2s|%s|%.3s]", "ab", "ab", "ab", "中文", static_cast<const char*>(nullptr),
              static_cast<const char*>(nullptr)),
       "[ab|   ab|ab   |\xD6\xD0|(null)|(nu]"},
      {Format("[%c%3c%-3c|%hc|%hC|%hs|%hS]", 'a', 'b', 'c', 'd', 'e', "f", "g"), "[a  bc  |d|e|f|g]"},
      // Wide texts and characters, written in GBK; a character GBK lacks as "?".
      {Format("[%ls|%S|%ws|%lS|%5ls|%-4ls|%.3ls|%ls|%s]", L"中文", L"ab", L"c", L"d", L"中", L"e", L"中文",
              static_cast<const wchar_t*>(nullptr), "end"),
       "[中文|ab|c|d|   中|e   |中|(null)|end]"},
      {Format("[%lc|%C|%wc|%lC|%3lc|%ls|%s]", static_cast<wint_t>(L'中'), static_cast<wint_t>(L'a'),
              static_cast<wint_t>(L'b'), static_cast<wint_t>(L'c'), static_cast<wint_t>(L'文'), L"a한b", "end"),
       "[中|a|b|c| 文|a?b|end]"},
      {Format("[%Z|%hZ|%wZ|%lZ|%.1Z|%Z|%s]", &kAnsi, &kAnsi, &kUnicode, &kUnicode, &kAnsi,
              static_cast<const CountedText*>(nullptr), "end"),
       "[ab|ab|中|中|a|(null)|end]"},
      {Format("100%% done"), "100% done"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got.message, c.message);
}

// The faults of hosts' formats that crashed the host: a conversion that reads an argument of a size
// the formatter did not take, or none, left the next "%s" an integer to read as a pointer.
TEST(LogFormat, EveryConversionLeavesTheNextItsOwnArgument) {
  int count = 7;
  signed char small = 7;
  const struct {
    Formatted got;
    const char* message;
  } cases[] = {
      {Format("%*d %s", 100000000, 1, "x"), "%*d x"},
      {Format("%.*s %s", 3, "abcdef", "x"), "abc x"},
      {Format("%I64d %s", static_cast<int64_t>(1) << 40, "x"), "1099511627776 x"},
      {Format("%ls %s", L"宽", "x"), "宽 x"},
      {Format("%n %s", &count, "x"), "%n x"},
      {Format("%hhn%lln %s", &small, &count, "x"), "%hhn%lln x"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got.message, c.message);
  // Nothing is written through the pointer of %n.
  EXPECT_EQ(count, 7);
  EXPECT_EQ(small, 7);
}

// Unknown conversions take no argument (nor does their "*") and say so; a dangling "%" is one.
// A width or precision above the bound is written as it stands but its arguments are still read.
TEST(LogFormat, ConversionsReadAsTheyStand) {
  const std::string unknown = kUnknownConversionNote;
  const struct {
    Formatted got;
    std::string message;
    const char* journal;
  } cases[] = {
      {Format("a%yb %5-d %*k %lp %llc %wd|%d", 3), "a%y" + unknown + "b %5-" + unknown + "d %*k" + unknown + " %lp" +
                                                       unknown + " %llc" + unknown + " %wd" + unknown + "|3",
       ", 3"},
      {Format("%5%|%中|%d", 4), "%5%" + unknown + "|%中" + unknown + "|4", ", 4"},
      {Format("end %"), "end %" + unknown, ""},
      {Format("end %5l"), "end %5l" + unknown, ""},
      {Format("%4097d|%d", 1, 2), "%4097d|2", ", 1, 2"},
      {Format("%*d|%.*s|%d", 4097, 1, 5000, "x", 2), "%*d|%.*s|2", ", 4097, 1, 5000, \"x\", 2"},
      {Format("%*d|%d", INT_MIN, 1, 2), "%*d|2", ", -2147483648, 1, 2"},
      {Format("%.99999999999999999999s|%s", "x", "y"), "%.99999999999999999999s|y", ", \"x\", \"y\""},
      {Format("%5000.1f|%d", 1.5, 2), "%5000.1f|2", ", 1.5, 2"},
      {Format("%5000ls|%d", L"w", 2), "%5000ls|2", ", L\"w\", 2"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.got.message, c.message);
    EXPECT_EQ(c.got.journal, c.journal);
  }
  EXPECT_EQ(Format("%4096d", 1).message.size(), 4096u);
  EXPECT_EQ(Format("%*d", -4096, 1).message.size(), 4096u);
  EXPECT_EQ(Format("%.4096f", 1e308).message.size(), 309u + 1u + 4096u);
}

TEST(LogFormat, JournalShowsEveryArgumentTaken) {
  int count = 0;
  const Formatted f = Format("%*.*d %ls %c %n", 3, -1, 5, L"中", 'a', &count);
  EXPECT_EQ(f.message, "  5 中 a %n");
  char pointer[32];
  std::snprintf(pointer, sizeof pointer, "%p", static_cast<void*>(&count));
  EXPECT_EQ(f.journal, std::string(", 3, -1, 5, L\"中\", 97, ") + pointer);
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
