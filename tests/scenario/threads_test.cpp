// Host threads calling the library at once: every export runs whole before another begins, so the
// journal shows each label page and each receipt line as one unbroken stretch, and Unloaddll waits
// for a page in progress instead of releasing the libraries under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "label_scenario.h"
#include "support/scenario.h"

namespace tovira::test {
namespace {

bool StartsWithAny(const std::string& line, std::initializer_list<const char*> prefixes) {
  for (const char* prefix : prefixes) {
    if (line.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

// What a label page or a label line writes: tsclib calls, the label's log entries and the simulated
// printer's warnings about the label it printed.
bool IsLabelLine(const std::string& line) {
  return StartsWithAny(line, {"openport(", "setup(", "sendcommand(", "clearbuffer(", "windowsfont(", "printlabel(",
                              "closeport(", R"(WriteLog(1, "%s : %s", "开始标签打印")", R"(WriteLog(1, " %s")",
                              R"(WriteLog(0, " %s%s", "驱动名称 : ")", R"(WriteLog(0, " %s ：%d")", "WARNING label-"});
}

// What a receipt line writes: POSDLL calls and the line's log entries.
bool IsReceiptLine(const std::string& line) {
  return StartsWithAny(line, {"POS_", R"(WriteLog(1, "接受到的数据是: %s")", R"(WriteLog(1, "长度是: )",
                              R"(WriteLog(1, "开始 %s")"});
}

// Finds every stretch of the journal from a line starting with first to the next line starting with
// last and checks that each line inside belongs; returns how many stretches there were.
size_t CheckStretches(const std::vector<std::string>& journal, const std::string& first, const std::string& last,
                      bool (*belongs)(const std::string&)) {
  size_t stretches = 0;
  for (size_t i = 0; i < journal.size(); ++i) {
    if (journal[i].rfind(first, 0) != 0) continue;
    ++stretches;
    size_t j = i + 1;
    for (; j < journal.size() && journal[j].rfind(last, 0) != 0; ++j) {
      if (!belongs(journal[j])) {
        ADD_FAILURE() << "line " << j << " inside the stretch from line " << i << " (" << first
                      << "): " << journal[j];
        return stretches;
      }
    }
    EXPECT_LT(j, journal.size()) << "the stretch from line " << i << " (" << first << ") never ends";
    i = j;
  }
  return stretches;
}

size_t Count(const std::vector<std::string>& lines, const std::string& line) {
  size_t n = 0;
  for (const std::string& l : lines) n += l == line;
  return n;
}

const std::string kPageStart = R"(WriteLog(1, "%s : %s", "开始标签打印")";

// A label page built and printed in one thread while receipt lines print in another.
TEST(Threads, ALabelPageAndReceiptLinesNeverInterleave) {
  const int pages = 30, receiptLines = 20;
  Scenario s;
  std::vector<std::string> label;
  for (int p = 0; p < pages; ++p) {
    label.insert(label.end(), {"TSCInit", R"(TSCWinPrintln 10 0 24 0 0 0 0 "宋体" "第一行" 0.0)",
                               R"(TSCWinPrintln 10 0 24 0 0 0 0 "宋体" "second line" 0.0)",
                               "TSCWinPrintPage"});
  }
  std::vector<std::string> receipt;
  for (int n = 0; n < receiptLines; ++n) receipt.push_back("PrintDataLine \"line " + std::to_string(n) + "\" 0 0 1 1");
  RunResult r = s.Run({"LoadAddress", LabelConfig().Call(), "InItConfig",
                       "parallel " + s.ThreadCalls("label", label) + " " + s.ThreadCalls("receipt", receipt),
                       "Unloaddll"});
  EXPECT_EQ(Count(r.results, "label: TSCWinPrintPage = 1"), static_cast<size_t>(pages));
  EXPECT_EQ(Count(r.results, "receipt: PrintDataLine = 1"), static_cast<size_t>(receiptLines));
  EXPECT_EQ(Count(r.results, "Unloaddll = 1"), 1u);
  EXPECT_EQ(CheckStretches(r.journal, kPageStart, "closeport(", IsLabelLine), static_cast<size_t>(pages));
  EXPECT_EQ(CheckStretches(r.journal, R"(WriteLog(1, "接受到的数据是: %s")", "POS_FeedLine(", IsReceiptLine),
            static_cast<size_t>(receiptLines));
}

// Unloaddll from another thread while pages print: it waits for the page in progress, and the pages
// after it return 0 without reaching a released library.
TEST(Threads, UnloaddllWaitsForThePageInProgress) {
  const int pages = 40;
  Scenario s;
  std::vector<std::string> printing(pages, "TSCWinPrintPage");
  RunResult r = s.Run({"LoadAddress", LabelConfig().Call(), "TSCInit", kLine, kLine, kLine,
                       "parallel " + s.ThreadCalls("pages", printing) +
                           " " + s.ThreadCalls("unload", {"sleep 20", "Unloaddll"})});
  EXPECT_EQ(Count(r.results, "unload: Unloaddll = 1"), 1u);
  const size_t printed = Count(r.results, "pages: TSCWinPrintPage = 1");
  EXPECT_EQ(printed + Count(r.results, "pages: TSCWinPrintPage = 0"), static_cast<size_t>(pages));
  // Every page that began in the journal ran to its end before the unloading began.
  EXPECT_EQ(CheckStretches(r.journal, kPageStart, "closeport(", IsLabelLine), printed);
  EXPECT_EQ(CheckStretches(r.journal, "POS_CutPaper(", R"(WriteLog(1, "%s", "LogDLL卸载完成"))",
                           [](const std::string& line) { return !IsLabelLine(line); }),
            1u);
  size_t unloading = 0;
  while (unloading < r.journal.size() && r.journal[unloading].rfind("POS_CutPaper(", 0) != 0) ++unloading;
  for (size_t i = unloading; i < r.journal.size(); ++i) EXPECT_FALSE(IsLabelLine(r.journal[i])) << r.journal[i];
}

// How many receipt lines began in the journal before each line starting with prefix.
std::vector<long long> ReceiptLinesBefore(const std::vector<std::string>& journal, const std::string& prefix) {
  std::vector<long long> before;
  long long lines = 0;
  for (const std::string& line : journal) {
    if (line.rfind(prefix, 0) == 0) before.push_back(lines);
    lines += line.rfind(R"(WriteLog(1, "接受到的数据是: %s")", 0) == 0;
  }
  return before;
}

// The numbers that the "counted" call lines of thread tag reported, in order, for the calls
// starting with call: each follows its call's own line among the thread's lines.
std::vector<long long> Counted(const std::vector<std::string>& results, const std::string& tag,
                               const std::string& call) {
  std::vector<std::string> thread;
  for (const std::string& line : results) {
    if (line.rfind(tag + ": ", 0) == 0) thread.push_back(line.substr(tag.size() + 2));
  }
  std::vector<long long> counted;
  const std::string mark = "counted = ";
  for (size_t i = 0; i + 1 < thread.size(); ++i) {
    if (thread[i].rfind(call, 0) == 0 && thread[i + 1].rfind(mark, 0) == 0) {
      counted.push_back(std::stoll(thread[i + 1].substr(mark.size())));
    }
  }
  return counted;
}

// One thread prints receipt lines one after another while another prints label pages and then calls
// Unloaddll: each of these calls waits for at most the receipt line in progress when it came, and
// all return while the receipt thread is still printing (its lines fail only once the libraries
// are released). What each waited is counted in receipt lines: those that reached the printer
// before the call, from the journal, less those the receipt thread had begun when the call came.
TEST(Threads, PagesAndUnloaddllGetInWhileAnotherThreadPrintsWithoutABreak) {
  Scenario s;
  const int pages = 20;
  const int limit = 5000;  // ends the receipt thread should its lines keep the other thread out
  std::vector<std::string> label = {"waitrepeats 20"};
  label.insert(label.end(), pages, "counted TSCWinPrintPage");
  label.push_back("counted Unloaddll");
  RunResult r = s.Run({"LoadAddress", LabelConfig().Call(), "InItConfig", "TSCInit", kLine, kLine, kLine,
                       "parallel " +
                           s.ThreadCalls("receipt", {"repeat " + std::to_string(limit) +
                                                     R"( PrintDataLine "receipt line" 0 0 1 1)"}) +
                           " " + s.ThreadCalls("label", label)});
  EXPECT_EQ(Count(r.results, "label: TSCWinPrintPage = 1"), static_cast<size_t>(pages));
  EXPECT_EQ(Count(r.results, "label: Unloaddll = 1"), 1u);
  const auto repeated = std::find_if(r.results.begin(), r.results.end(),
                                     [](const std::string& line) { return line.rfind("receipt: repeat = ", 0) == 0; });
  ASSERT_NE(repeated, r.results.end());
  EXPECT_NE(repeated->find(" calls, last PrintDataLine = 0"), std::string::npos) << *repeated;

  for (const auto& [call, firstLine] : {std::pair<std::string, std::string>{"TSCWinPrintPage", kPageStart},
                                        std::pair<std::string, std::string>{"Unloaddll", "POS_CutPaper("}}) {
    const std::vector<long long> begun = Counted(r.results, "label", call);
    const std::vector<long long> printed = ReceiptLinesBefore(r.journal, firstLine);
    ASSERT_EQ(begun.size(), call == "Unloaddll" ? 1u : static_cast<size_t>(pages)) << call;
    ASSERT_EQ(printed.size(), begun.size()) << call;
    for (size_t i = 0; i < begun.size(); ++i) {
      EXPECT_LE(printed[i] - begun[i], 1) << "receipt lines that got in while " << call << " " << i << " waited";
    }
  }
}

}  // namespace
}  // namespace tovira::test
