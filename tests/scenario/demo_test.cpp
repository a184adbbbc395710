// printdemo run as a shop would run it: in a folder of its own with tovira.dll and the printer
// libraries beside it, started from another current directory, with no input.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "render/label_picture.h"
#include "support/gray_image.h"
#include "support/scenario.h"

namespace tovira::test {
namespace {

const char* const kSampleConfig = "Gprinter|4|40|All|3|4|BYUSB3|192.168.1.88|Gprinter 2120TF|3|40|30|3|1|1|1|1|1|4|";

// The sample page as bpladll.dll receives it: seven lines, the fourth wrapped into three, stacked
// from the top of the 30 mm label.
const std::vector<std::string> kBplaPage = {
    "BPLA_Reset() = 1000",
    "BPLA_OpenPrinterDriver(\"Gprinter 2120TF\") = 1000",
    "BPLA_StartDoc() = 1000",
    "BPLA_Set(2, 0, 0) = 1000",
    "BPLA_SetSensor(1) = 1000",
    "BPLA_SetEnd(112) = 1000",
    "BPLA_StartArea(1, 400, 0, 0, 0, 0, 0, 0) = 1000",
    "BPLA_PrintTruetypeStyle(\"7   09/03 09:36 1/2\", 10, 258, \"宋体\", 21, 16, [0, 0, 0], 1) = 1000",
    "BPLA_PrintTruetypeStyle(\"------------------------------\", 0, 234, \"宋体\", 18, 13, [0, 0, 0], 1) = 1000",
    "BPLA_PrintTruetypeStyle(\"草莓果茶大杯\", 10, 198, \"宋体\", 24, 18, [0, 0, 0], 1) = 1000",
    "BPLA_PrintTruetypeStyle(\"-加糖加奶油加珍珠加果粒\", 10, 176, \"宋体\", 18, 13, [0, 0, 0], 1) = 1000",
    "BPLA_PrintTruetypeStyle(\"加奶加冰加菜加香蕉加苹果\", 10, 152, \"宋体\", 18, 13, [0, 0, 0], 1) = 1000",
    "BPLA_PrintTruetypeStyle(\"奶加冰加菜加香蕉加苹果\", 10, 128, \"宋体\", 18, 13, [0, 0, 0], 1) = 1000",
    "BPLA_PrintTruetypeStyle(\"鲜果茶坊\", 10, 102, \"宋体\", 18, 13, [0, 0, 0], 1) = 1000",
    "BPLA_PrintTruetypeStyle(\"-----------------------------\", 10, 76, \"宋体\", 18, 13, [0, 0, 0], 1) = 1000",
    "BPLA_PrintTruetypeStyle(\"                谢谢惠顾\", 0, 52, \"宋体\", 18, 13, [0, 0, 0], 1) = 1000",
    "BPLA_Print(1, 1, 1) = 1000",
    "BPLA_EndDoc() = 1000",
    "BPLA_ClosePrinterDriver() = 1000",
};

// A band of picture rows with ink, and the leftmost and rightmost ink columns in it.
struct InkBand {
  int top, bottom, left, right;
};

struct Picture {
  int width = 0, height = 0;
  std::vector<InkBand> bands;  // top to bottom, each separated from the next by blank rows
  bool inkOnEdge = false;      // ink in the top or bottom row or the right column: cut off
};

// Decodes a grayscale PNG and finds its lines of ink (pixels darker than mid-gray).
Picture ReadPicture(const std::string& png) {
  Picture p;
  GrayImage image = DecodePng(png);
  if (image.width == 0) return Picture{};
  p.width = image.width;
  p.height = image.height;
  auto ink = [&](int x, int y) { return image.At(x, y) < 128; };
  for (int y = 0; y < p.height; ++y) {
    int left = p.width, right = -1;
    for (int x = 0; x < p.width; ++x) {
      if (!ink(x, y)) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      if (y == 0 || y == p.height - 1 || x == p.width - 1) p.inkOnEdge = true;
    }
    if (right < 0) continue;
    if (!p.bands.empty() && p.bands.back().bottom == y - 1) {
      InkBand& band = p.bands.back();
      band.bottom = y;
      band.left = std::min(band.left, left);
      band.right = std::max(band.right, right);
    } else {
      p.bands.push_back({y, y, left, right});
    }
  }
  return p;
}

// The picture of the sample label as a person expects it: 40 x 30 mm, nine lines of text (the
// long line wrapped into three) stacked without touching, the two rules of hyphens as thin lines in
// their places, the wrapped lines reaching across most of the label without running off it, and
// the caption indented by its blanks.
void ExpectSampleLabelPicture(const Picture& p) {
  EXPECT_EQ(p.width, 40 * render::kDotsPerMm);
  EXPECT_EQ(p.height, 30 * render::kDotsPerMm);
  EXPECT_FALSE(p.inkOnEdge);
  ASSERT_EQ(p.bands.size(), 9u);
  for (size_t i = 0; i < p.bands.size(); ++i) {
    int rows = p.bands[i].bottom - p.bands[i].top + 1;
    bool rule = i == 1 || i == 7;
    if (rule) {
      EXPECT_LE(rows, 4) << "line " << i;
    } else {
      EXPECT_GT(rows, 8) << "line " << i;
    }
  }
  for (size_t i : {3, 4, 5}) EXPECT_GT(p.bands[i].right, p.width / 2) << "wrapped line " << i;
  EXPECT_GT(p.bands[8].left, p.width / 4);
}

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(Printdemo, ConfiguresOpensTheReceiptPrinterAndPrintsTheSampleLabel) {
  struct Case {
    const char* name;
    int32_t posOpen;  // what the receipt driver's opening returns
    std::vector<std::string> output;
    std::vector<std::string> calls;
  };
  const std::string path = std::string("path") + kSampleConfig;
  const Case cases[] = {
      {"receipt driver opens", 3,
       {"flag_load1", path, "******************19", "******************Gprinter 2120TF", "flag_load1",
        "驱动名称 : Gprinter 2120TF"},
       Concat({"POS_Close() = 1001", "POS_Open(\"Gprinter\", 0, 0, 0, 0, 20) = 3", "POS_StartDoc() = 1001"},
              kBplaPage)},
      {"receipt driver fails: the label still prints", -1,
       {"flag_load1", path, "******************19", "******************Gprinter 2120TF", "flag_load1",
        "InItConfig failed", "驱动名称 : Gprinter 2120TF"},
       Concat({"POS_Close() = 1001", "POS_Open(\"Gprinter\", 0, 0, 0, 0, 20) = -1"}, kBplaPage)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scenario s;
    s.Script("POS_Open", {c.posOpen});
    RunResult r = s.RunProgram("printdemo", {});
    EXPECT_EQ(r.exitCode, 0);
    std::vector<std::string> lines = SplitLines(r.output);
#ifdef _WIN32
    // Windows' "pause" writes its prompt, without a line end, after the library's last text.
    if (!lines.empty() && lines.back().rfind(c.output.back(), 0) == 0) lines.back() = c.output.back();
#endif
    ExpectLines(lines, c.output);
    ExpectLines(r.VendorCalls(), c.calls);
    EXPECT_FALSE(s.FileExists("label-2.png"));
    ExpectSampleLabelPicture(ReadPicture(s.ReadFile("label-1.png")));
    // Every line of the sample label fits it: the simulated printer has nothing to warn of.
    EXPECT_TRUE(r.Warnings().empty());
    EXPECT_EQ(r.errors.find("WARNING"), std::string::npos) << r.errors;
  }
}

// sampleorder prints a whole order: one receipt over the receipt printer's driver, with its
// barcode and QR code, two cup labels through the TSC library, and the cut at Unloaddll.
TEST(Sampleorder, PrintsTheReceiptAndBothCupLabelsAndCutsAtTheEnd) {
  Scenario s;
  RunResult r = s.RunProgram("sampleorder", {});
  EXPECT_EQ(r.exitCode, 0);
  std::vector<std::string> lines = SplitLines(r.output);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("sampleorder: order 20250601-0042 printed"), std::string::npos) << r.output;

  // The calls that make the order, in their order.
  std::vector<std::string> order;
  for (const std::string& call : r.VendorCalls()) {
    for (const char* entry : {"POS_Open(", "POS_StartDoc(", "POS_S_SetBarcode(", "POS_S_BarcodeQR(",
                              "POS_CutPaper(", "POS_EndDoc(", "openport(", "printlabel("}) {
      if (call.rfind(entry, 0) == 0) order.push_back(call);
    }
  }
  ExpectLines(order, {"POS_Open(\"POS-80\", 0, 0, 0, 0, 20) = 3", "POS_StartDoc() = 1001",
                      "POS_S_SetBarcode(\"{A20250601-0042\", 40, 73, 2, 80, 0, 2, 15) = 1001",
                      "POS_S_BarcodeQR(3, \"https://example.com/o/20250601-0042\", 4, 1, 0, 0, 35, 0) = 1001",
                      "openport(\"Label-40x30\") = 1", "printlabel(\"1\", \"1\") = 1",
                      "openport(\"Label-40x30\") = 1", "printlabel(\"1\", \"1\") = 1",
                      "POS_CutPaper(1, 50) = 1001", "POS_EndDoc() = 1001"});
  EXPECT_NE(std::find(r.VendorCalls().begin(), r.VendorCalls().end(),
                      "POS_S_TextOut(\"鲜果茶坊\", 10, 2, 2, 0, 0) = 1001"),
            r.VendorCalls().end());

  EXPECT_EQ(s.ReadFile("print-order.txt"), "receipt-1.png\nlabel-1.png\nlabel-2.png\n");
  GrayImage receipt = DecodePng(s.ReadFile("receipt-1.png"));
  EXPECT_EQ(receipt.width, 576);  // 80 mm paper
  EXPECT_GT(receipt.height, 500);
  std::string text = s.ReadFile("receipt-1.txt");
  EXPECT_EQ(text.rfind("[CUT]\n"), text.size() - 6);
  for (const char* name : {"label-1.png", "label-2.png"}) {
    Picture label = ReadPicture(s.ReadFile(name));
    EXPECT_EQ(label.width, 320) << name;
    EXPECT_EQ(label.bands.size(), 4u) << name;
    EXPECT_FALSE(label.inkOnEdge) << name;
  }
  EXPECT_FALSE(s.FileExists("label-3.png"));
  EXPECT_TRUE(r.Warnings().empty());
}

// The library is found beside the program, by a path computed at run time: not the build's
// output folder, not the current directory.
TEST(Printdemo, SaysWhenTheLibraryBesideItCannotBeLoaded) {
  Scenario s;
  s.PlaceLibraryIn("cwd");
  s.ExpectExitCode(1);
  RunResult r = s.RunProgram("printdemo", {});
  EXPECT_EQ(r.output.find("flag_load"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("tovira.dll could not be loaded from"), std::string::npos) << r.output;
#ifndef _WIN32
  EXPECT_NE(r.output.find(s.Folder() + "/tovira.dll"), std::string::npos) << r.output;
#endif
  EXPECT_TRUE(r.journal.empty());
}

// A tovira.dll that loads but lacks the exports (here another library under that name): the demo
// names every entry it misses, calls nothing and ends with a non-zero code.
TEST(Printdemo, NamesTheEntriesTheLibraryLacks) {
  Scenario s;
  s.WriteFile("tovira.dll", s.ReadFile("Log.dll"));
  s.ExpectExitCode(2);
  RunResult r = s.RunProgram("printdemo", {});
  ExpectLines(SplitLines(r.output),
              {"tovira.dll has no entry LoadAddress", "tovira.dll has no entry TSCInit",
               "tovira.dll has no entry TSCWinPrintln", "tovira.dll has no entry TSCWinPrintPage",
               "tovira.dll has no entry Initconfigini", "tovira.dll has no entry InItConfig"});
  EXPECT_TRUE(r.journal.empty());
}

}  // namespace
}  // namespace tovira::test
