// What the simulated printers printed: the label pictures and receipt files that the simulated
// libraries leave beside the host, for pages and receipts made through tovira.dll.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "label_scenario.h"
#include "support/gray_image.h"
#include "support/scenario.h"


namespace tovira::test {
namespace {

// Runs of rows holding ink, top to bottom: one a printed line of text.
int InkBands(const GrayImage& g) {
  int bands = 0;
  bool previous = false;
  for (int y = 0; y < g.height; ++y) {
    bool ink = false;
    for (int x = 0; x < g.width && !ink; ++x) {
      ink = g.pixels[static_cast<size_t>(y) * g.width + x] < 128;
    }
    if (ink && !previous) ++bands;
    previous = ink;
  }
  return bands;
}

std::string Println(int x, int fontHeight, int fontStyle, int lineGap, const std::string& text,
                    const char* scale) {
  return "TSCWinPrintln " + std::to_string(x) + " 0 " + std::to_string(fontHeight) + " 0 " +
         std::to_string(fontStyle) + " " + std::to_string(lineGap) + " 0 \"宋体\" \"" + text +
         "\" " + scale;
}

// The demo's seven sample lines, in a given font style.
std::vector<std::string> SamplePage(const std::string& backend, int fontStyle) {
  LabelConfig config;
  config.backend = backend;
  return {"LoadAddress",
          config.Call(),
          "TSCInit",
          Println(10, 28, fontStyle, 0, "7   09/03 09:36 1/2", "0"),
          Println(0, 24, fontStyle, 2, "------------------------------", "0.0266665"),
          Println(10, 32, fontStyle, 0, "草莓果茶大杯", "0.0666665"),
          Println(10, 24, fontStyle, 2, "-加糖加奶油加珍珠加果粒加奶加冰加菜加香蕉加苹果奶加冰加菜加香蕉加苹果",
                  "0.0666665"),
          Println(10, 24, fontStyle, 2, "鲜果茶坊", "0.0666665"),
          Println(10, 24, fontStyle, 2, "-----------------------------", "0.0266665"),
          Println(0, 24, fontStyle, 0, "                谢谢惠顾", "0"),
          "TSCWinPrintPage"};
}

TEST(PrintedLabel, BothLabelLibrariesPrintTheSamePageTheSameWayUp) {
  GrayImage pictures[2];
  for (int i = 0; i < 2; ++i) {
    Scenario s;
    s.Run(SamplePage(i == 0 ? "0" : "1", 0));
    pictures[i] = DecodePng(s.ReadFile("label-1.png"));
  }
  ASSERT_EQ(pictures[0].width, 320);
  ASSERT_EQ(pictures[0].height, 240);
  EXPECT_EQ(InkBands(pictures[0]), 9);
  EXPECT_EQ(pictures[1].width, 320);
  EXPECT_EQ(pictures[1].height, 240);
  EXPECT_TRUE(pictures[1].pixels == pictures[0].pixels) << "the BPLA picture differs";
}

TEST(PrintedLabel, ShowsOnlyWhatTheLabelLibraryAccepted) {
  struct Case {
    const char* backend;
    const char* entry;  // scripted, or nullptr
    std::vector<int32_t> results;
    int lines;  // printed lines of text; -1: no label at all
  };
  const Case cases[] = {
      {"0", nullptr, {}, 3},
      {"0", "printlabel", {0}, -1},
      {"0", "windowsfont", {1, 0, 1}, 2},
      {"1", nullptr, {}, 3},
      {"1", "BPLA_Print", {0}, -1},
      {"1", "BPLA_PrintTruetypeStyle", {1000, 0}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.backend << " " << (c.entry ? c.entry : "-"));
    Scenario s;
    if (c.entry != nullptr) s.Script(c.entry, c.results);
    LabelConfig config;
    config.backend = c.backend;
    s.Run({"LoadAddress", config.Call(), "TSCInit", Println(10, 24, 0, 0, "第一行", "0"),
           Println(10, 24, 0, 0, "第二行", "0"), Println(10, 24, 0, 0, "第三行", "0"),
           "TSCWinPrintPage"});
    if (c.lines < 0) {
      EXPECT_FALSE(s.FileExists("label-1.png"));
    } else {
      EXPECT_EQ(InkBands(DecodePng(s.ReadFile("label-1.png"))), c.lines);
    }
  }
}

// A line whose ink runs off the label gives exactly one warning, in the journal right after the
// printing call and on standard error in UTF-8, naming the picture, the text and the overflow; the
// lines that fit give none. The same through either label library.
TEST(PrintedLabel, ALineThatRunsOffTheLabelGivesOneWarning) {
  for (const char* backend : {"0", "1"}) {
    SCOPED_TRACE(backend);
    Scenario s;
    LabelConfig config;
    config.backend = backend;
    RunResult r = s.Run({"LoadAddress", config.Call(), "TSCInit", Println(10, 24, 0, 0, "第一行", "0"),
                         Println(10, 32, 0, 0, "草莓果茶大杯加糖加奶油加珍珠", "0"),
                         Println(10, 24, 0, 0, "第三行", "0"), "TSCWinPrintPage",
                         "TSCInit", Println(10, 24, 0, 0, "第一行", "0"), "TSCWinPrintPage"});
    std::vector<std::string> warnings = r.Warnings();
    ASSERT_EQ(warnings.size(), 1u) << r.errors;
    const std::string start = "WARNING label-1.png: line \"草莓果茶大杯加糖加奶油加珍珠\" runs off the label: ";
    EXPECT_EQ(warnings[0].rfind(start, 0), 0u) << warnings[0];
    int dots = std::atoi(warnings[0].c_str() + start.size());
    EXPECT_GT(dots, 0);
    EXPECT_EQ(warnings[0].substr(start.size()), std::to_string(dots) + " dots past the right edge");
    // Right after the call that printed the label.
    auto at = std::find(r.journal.begin(), r.journal.end(), warnings[0]);
    ASSERT_NE(at, r.journal.begin());
    EXPECT_TRUE(at[-1].rfind(backend[0] == '0' ? "printlabel(" : "BPLA_Print(", 0) == 0) << at[-1];
    EXPECT_EQ(SplitLines(r.errors),
              std::vector<std::string>{reinterpret_cast<const char*>(
                  u8"WARNING label-1.png: line \"草莓果茶大杯加糖加奶油加珍珠\" runs off the label: ") +
                  std::to_string(dots) + " dots past the right edge"});
    EXPECT_TRUE(s.FileExists("label-2.png"));
  }
}

TEST(PrintedReceipt, IsWrittenAsTextUpToTheCut) {
  Scenario s;
  LabelConfig config;
  s.Script("POS_S_BarcodeQR", {0, 1001});
  s.Run({"LoadAddress", config.Call(), "InItConfig", "PrintDataLine \"合计 12.00\" 0 0 1 1",
         "FreeLine", "PrintBarCode \"A12345\" 73 20 0 2 60 2", "PrintQRCode \"refused\" 1 2 3",
         "PrintQRCode \"https://example.com/r/1\" 1 2 3", "Unloaddll"});
  // Paper 56 mm wide: the text starts at dot 20, one column in.
  EXPECT_EQ(s.ReadFile("receipt-1.txt"), reinterpret_cast<const char*>(
                                             u8" 合计 12.00\n\n[BARCODE {AA12345]\n"
                                             u8"[QRCODE https://example.com/r/1]\n[CUT]\n"));
  EXPECT_FALSE(s.FileExists("receipt-2.txt"));
  // And drawn: 56 mm is not a paper the simulated printer knows, its paper is the 80 mm default.
  GrayImage picture = DecodePng(s.ReadFile("receipt-1.png"));
  EXPECT_EQ(picture.width, 576);
  EXPECT_GT(InkBands(picture), 3);
  EXPECT_EQ(s.ReadFile("print-order.txt"), "receipt-1.png\n");
}

}  // namespace
}  // namespace tovira::test
