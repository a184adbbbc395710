// The label layout does not depend on the host: the wrapping and the BPLA placement come out the
// same whatever x87 precision the calling thread runs at (64-bit as in a MinGW-built host, 53-bit as
// in an MSVC-built one). Every case sits on a boundary where a wider intermediate tips the result.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "label_scenario.h"
#include "support/scenario.h"

namespace tovira::test {
namespace {

const char* const kPrecisions[] = {"53", "64"};

// The host's report of the precision it set: the x87 control on the 32-bit build, none on x86-64.
std::string PrecisionResult(const std::string& bits) {
#if defined(__i386__)
  return "FpuPrecision " + bits + " = " + bits;
#else
  return "FpuPrecision " + bits + " = none";
#endif
}

// The journal lines of one vendor entry, in order.
std::vector<std::string> CallsOf(const RunResult& r, const std::string& entry) {
  std::vector<std::string> calls;
  for (const std::string& line : r.VendorCalls()) {
    if (line.rfind(entry + "(", 0) == 0) calls.push_back(line);
  }
  return calls;
}

// Runs the host: the library loaded and configured, the precision set, then the page.
RunResult RunAtPrecision(const std::string& bits, const LabelConfig& config, const std::vector<std::string>& page) {
  std::vector<std::string> calls = {"LoadAddress", config.Call(), "FpuPrecision " + bits, "TSCInit"};
  calls.insert(calls.end(), page.begin(), page.end());
  calls.push_back("TSCWinPrintPage");
  Scenario s;
  RunResult r = s.Run(calls);
  EXPECT_EQ(r.results.at(2), PrecisionResult(bits));
  EXPECT_EQ(r.results.back(), "TSCWinPrintPage = 1");
  return r;
}

TEST(LabelPrecision, WrappingAtTheRoomAndAtTwiceTheBaseMeasure) {
  for (const char* bits : kPrecisions) {
    SCOPED_TRACE(std::string("x87 precision ") + bits);
    // f = 2.5, a single-byte character 3.125: twelve of them are exactly the room of 37.5, which does
    // not stop the segment, so the thirteenth is taken too.
    // f = 20: 2 f is exactly the width of 40, not above it, so the text is measured, one
    // character a segment.
    RunResult r = RunAtPrecision(bits, LabelConfig(),
                                 {R"(TSCWinPrintln 0 0 25 0 0 0 0 "宋体" ")" + std::string(30, 'a') + R"(" 0.1)",
                                  R"(TSCWinPrintln 0 100 200 0 0 0 0 "宋体" "abc" 0.1)"});
    const std::string a13(13, 'a');
    ExpectLines(CallsOf(r, "windowsfont"),
                {R"(windowsfont(0, 0, 25, 0, 0, 0, "宋体", ")" + a13 + R"(") = 1)",
                 R"(windowsfont(0, 25, 25, 0, 0, 0, "宋体", ")" + a13 + R"(") = 1)",
                 R"(windowsfont(0, 50, 25, 0, 0, 0, "宋体", "aaaa") = 1)",
                 R"(windowsfont(0, 100, 200, 0, 0, 0, "宋体", "a") = 1)",
                 R"(windowsfont(0, 300, 200, 0, 0, 0, "宋体", "b") = 1)",
                 R"(windowsfont(0, 500, 200, 0, 0, 0, "宋体", "c") = 1)"});
  }
}

TEST(LabelPrecision, BplaHeightsJustBelowAWholeNumber) {
  for (const char* bits : kPrecisions) {
    SCOPED_TRACE(std::string("x87 precision ") + bits);
    LabelConfig config;
    config.backend = "1";
    // 0.58 as a double is a little under 0.58: the products are 87, 145 and 174 once rounded to
    // double, a hair under them when kept wider.
    RunResult r = RunAtPrecision(bits, config,
                                 {R"(TSCWinPrintln 0 0 150 0 0 0 0 "宋体" "a" 0.0)",
                                  R"(TSCWinPrintln 0 150 250 0 0 0 0 "宋体" "b" 0.0)",
                                  R"(TSCWinPrintln 0 400 300 0 0 0 0 "宋体" "c" 0.0)"});
    ExpectLines(CallsOf(r, "BPLA_PrintTruetypeStyle"),
                {R"(BPLA_PrintTruetypeStyle("a", 0, 75, "宋体", 117, 87, [0, 0, 0], 1) = 1000)",
                 R"(BPLA_PrintTruetypeStyle("b", 0, -225, "宋体", 195, 145, [0, 0, 0], 1) = 1000)",
                 R"(BPLA_PrintTruetypeStyle("c", 0, -550, "宋体", 234, 174, [0, 0, 0], 1) = 1000)"});
  }
}

}  // namespace
}  // namespace tovira::test
