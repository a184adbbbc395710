// The scenario harness judges every run on its own: a host that ends with another exit code than
// the test expects, or writes a sanitizer report, fails the test even when every line it printed
// is right.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>

#include "support/scenario.h"

namespace tovira::test {
namespace {

TEST(ScenarioHarness, ARunMustEndWithTheExpectedExitCode) {
  Scenario s;
  EXPECT_NONFATAL_FAILURE(s.Run({"kill"}), "ended with exit code 9, expected 0");
  s.ExpectExitCode(9);
  s.Run({"kill"});
  EXPECT_NONFATAL_FAILURE(s.Run({"TSCInit"}), "ended with exit code 0, expected 9");
}

TEST(ScenarioHarness, ARunMustWriteNoSanitizerReport) {
  const char* const reports[] = {
      "==7==ERROR: AddressSanitizer: heap-use-after-free on address 0x602000000010",
      "==7==ERROR: LeakSanitizer: detected memory leaks",
      "WARNING: ThreadSanitizer: data race (pid=7)",
      "label/line_wrap.cpp:12:5: runtime error: signed integer overflow",
  };
  for (const char* report : reports) {
    SCOPED_TRACE(report);
    Scenario s;
    EXPECT_NONFATAL_FAILURE(s.Run({"complain \"" + std::string(report) + "\""}), report);
  }
  // Other text on standard error is no report.
  Scenario s;
  RunResult r = s.Run({"complain \"fixme: nothing to see\""});
  EXPECT_NE(r.errors.find("fixme: nothing to see"), std::string::npos);
}

}  // namespace
}  // namespace tovira::test
