// Loading the four run-time libraries and binding their entries, as a host sees it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scenario.h"

namespace tovira::test {
namespace {

const std::string kLoadSuccess = "WriteLog(1, \"%s\", \"pos加载成功\")";

TEST(LoadAddress, LoadsEveryLibraryAndLogsSuccess) {
  Scenario s;
  RunResult r = s.Run({"LoadAddress"});
  ExpectLines(r.results, {"LoadAddress = 1"});
  ExpectLines(r.journal, {kLoadSuccess});
  EXPECT_NE(s.LogFileText().find("pos加载成功"), std::string::npos);
}

}  // namespace
}  // namespace tovira::test
