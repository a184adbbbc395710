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

// A receipt of 2,000 lines through tovira.dll: its text file holds every line, and so do its four
// pictures (533 lines of 30 dots each at most), band by band, listed in print order.
TEST(PrintedReceipt, OfTwoThousandLinesHoldsEveryLineInItsTextAndItsPictures) {
  Scenario s;
  LabelConfig config;
  std::vector<std::string> calls = {"LoadAddress", config.Call(), "InItConfig"};
  std::string text;
  for (int i = 1; i <= 2000; ++i) {
    calls.push_back("PrintDataLine \"Line " + std::to_string(i) + "\" 0 0 1 1");
    text += " Line " + std::to_string(i) + "\n";  // paper 56 mm wide: from dot 20, one column in
  }
  calls.push_back("Unloaddll");
  s.Run(calls);
  EXPECT_EQ(s.ReadFile("receipt-1.txt"), text + "[CUT]\n");
  int bands = 0;
  std::string order;
  for (const char* name : {"receipt-1.png", "receipt-1-2.png", "receipt-1-3.png", "receipt-1-4.png"}) {
    GrayImage picture = DecodePng(s.ReadFile(name));
    EXPECT_EQ(picture.width, 576) << name;
    EXPECT_LE(picture.height, 16000) << name;
    bands += InkBands(picture);
    order += std::string(name) + "\n";
  }
  EXPECT_EQ(bands, 2000);
  EXPECT_FALSE(s.FileExists("receipt-1-5.png"));
  EXPECT_EQ(s.ReadFile("print-order.txt"), order);
}

// What the simulated receipt printer cannot print it refuses: the entry fails, a warning follows
// the call in the journal and on standard error, and nothing of it is drawn or written.
TEST(PrintedReceipt, WhatThePrinterCannotPrintFailsWithAWarningAndLeavesNoTrace) {
  LabelConfig config;
  const std::string closed = "the port is not open (no POS_Open gave a handle since the last POS_Close)";
  const std::string x3000(3000, 'x'), nines(97, '9');
  struct Case {
    const char* what;
    std::vector<std::string> prepare;  // the calls before the marked one
    std::string call;
    std::string result;
    std::string entryCall;  // the journal's line of the refused call
    std::string warning;
  };
  const Case cases[] = {
      {"QR code of 3000 bytes", {config.Call(), "InItConfig"}, "PrintQRCode \"" + x3000 + "\" 0 4 3", "PrintQRCode = 0",
       "POS_S_BarcodeQR(3, \"" + x3000 + "\", 4, 3, 0, 0, 3000, 0) = 1003",
       "WARNING receipt printer: QR code \"" + x3000 +
           "\" is not printed: its 3000 bytes fit in no QR code at error correction level H"},
      {"QR code wider than the paper", {config.Call(), "InItConfig"}, "PrintQRCode \"https://example.com\" 10 16 1",
       "PrintQRCode = 0", "POS_S_BarcodeQR(3, \"https://example.com\", 16, 1, 10, 0, 19, 0) = 1003",
       "WARNING receipt printer: QR code \"https://example.com\" is not printed: its modules end at dot 976, past "
       "the 576 dots of the paper"},
      {"empty QR code", {config.Call(), "InItConfig"}, "PrintQRCode \"\" 0 4 1", "PrintQRCode = 0",
       "POS_S_BarcodeQR(3, \"\", 4, 1, 0, 0, 0, 0) = 1003",
       "WARNING receipt printer: QR code \"\" is not printed: it holds no data"},
      {"barcode of 97 bytes", {config.Call(), "InItConfig"}, "PrintBarCode \"" + nines + "\" 73 10 1 2 60 3",
       "PrintBarCode = 0", "POS_S_SetBarcode(\"{A" + nines + "\", 10, 73, 2, 60, 1, 3, 99) = 1003",
       "WARNING receipt printer: barcode \"{A" + nines + "\" is not printed: its bars end at dot 1180, past the 576 "
       "dots of the paper"},
      {"empty barcode", {config.Call(), "InItConfig"}, "PrintBarCode \"\" 73 10 1 2 60 3", "PrintBarCode = 0",
       "POS_S_SetBarcode(\"{A\", 10, 73, 2, 60, 1, 3, 2) = 1003",
       "WARNING receipt printer: barcode \"{A\" is not printed: it holds no data characters"},
      {"text without an opening", {config.Call()}, "PrintDataLine \"a\" 0 0 1 1", "PrintDataLine = 0",
       "POS_S_TextOut(\"a\", 20, 1, 1, 0, 0) = 1002", "WARNING receipt printer: POS_S_TextOut prints nothing: " + closed},
      {"QR code after the port closed", {config.Call(), "InItConfig", "PrintDataLine \"a\" 0 0 1 1", "InItConfig"},
       "PrintQRCode \"qr\" 0 4 1", "PrintQRCode = 0", "POS_S_BarcodeQR(-1, \"qr\", 4, 1, 0, 0, 2, 0) = 1002",
       "WARNING receipt printer: POS_S_BarcodeQR prints nothing: " + closed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scenario s;
    s.Script("POS_Open", {3, -1});  // the second opening fails
    std::vector<std::string> calls = {"LoadAddress"};
    calls.insert(calls.end(), c.prepare.begin(), c.prepare.end());
    calls.insert(calls.end(), {"writelog 1 \"refused\"", c.call, c.call});
    RunResult r = s.Run(calls);
    EXPECT_EQ(r.results[r.results.size() - 2], c.result);
    EXPECT_EQ(r.results.back(), c.result);
    std::vector<std::string> after(std::find(r.journal.begin(), r.journal.end(), "WriteLog(1, \"refused\")"),
                                   r.journal.end());
    auto at = std::find(after.begin(), after.end(), c.entryCall);
    ASSERT_NE(at, after.end());
    ASSERT_NE(at + 1, after.end());
    EXPECT_EQ(at[1], c.warning);
    // No line is fed for a refused code; a code is warned of each time, a closed port once.
    EXPECT_EQ(std::count(after.begin(), after.end(), c.entryCall), 2);
    EXPECT_EQ(std::count(after.begin(), after.end(), c.warning), c.warning.find("port") != std::string::npos ? 1 : 2);
    EXPECT_EQ(std::count(after.begin(), after.end(), "POS_FeedLine() = 1001"),
              c.call.rfind("PrintDataLine", 0) == 0 ? 2 : 0);
    EXPECT_NE(r.errors.find(c.warning.substr(0, 40)), std::string::npos) << r.errors;
    // Only the line printed before the refusal, if any, is on paper.
    std::string text = s.ReadFile("receipt-1.txt");
    EXPECT_EQ(text.find("QRCODE"), std::string::npos);
    EXPECT_EQ(text.find("BARCODE"), std::string::npos);
  }
}

// A receipt never cut: the text file holds every line fed; the picture, when the host dies, every
// line up to at most a second before its last one, and when the host ends without Unloaddll
// (the library is unloaded at the process's end), every line.
TEST(PrintedReceipt, NeverCutStillShowsWhatWasPrinted) {
  LabelConfig config;
  for (bool dies : {true, false}) {
    SCOPED_TRACE(dies ? "the host dies" : "the host ends without Unloaddll");
    Scenario s;
    std::vector<std::string> calls = {"LoadAddress", config.Call(), "InItConfig", "PrintDataLine \"one\" 0 0 1 1",
                                      "sleep 1100", "PrintDataLine \"two\" 0 0 1 1", "PrintDataLine \"three\" 0 0 1 1"};
    if (dies) {
      calls.push_back("kill");
      s.ExpectExitCode(9);
    }
    s.Run(calls);
    EXPECT_EQ(s.ReadFile("receipt-1.txt"), " one\n two\n three\n");
    int bands = InkBands(DecodePng(s.ReadFile("receipt-1.png")));
    if (dies) {
      EXPECT_GE(bands, 2);  // "one" a second before "three", and "two", written as it came after a second
      EXPECT_LE(bands, 3);
    } else {
      EXPECT_EQ(bands, 3);
    }
  }
}

// A scripted result stands: a text, feed and cut scripted to succeed print although no port was
// opened.
TEST(PrintedReceipt, AScriptedResultPrintsWithoutAPort) {
  Scenario s;
  for (const char* entry : {"POS_S_TextOut", "POS_FeedLine", "POS_CutPaper"}) s.Script(entry, {1001});
  RunResult r = s.Run({"LoadAddress", "PrintDataLine \"scripted\" 0 0 1 1", "Unloaddll"});
  EXPECT_EQ(r.results[1], "PrintDataLine = 1");
  EXPECT_TRUE(r.Warnings().empty());
  EXPECT_EQ(s.ReadFile("receipt-1.txt"), " scripted\n[CUT]\n");
}

// A label line with a font height the printer does not draw is warned of, through either library,
// and nothing of it is drawn.
TEST(PrintedLabel, ALineWithAFontHeightThePrinterDoesNotDrawIsWarnedOf) {
  const struct {
    const char* backend;
    int fontHeight;
  } cases[] = {{"0", -24}, {"1", -24}, {"0", 2147483647}, {"1", 2147483647}, {"0", 5000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.backend << " " << c.fontHeight);
    Scenario s;
    LabelConfig config;
    config.backend = c.backend;
    RunResult r = s.Run({"LoadAddress", config.Call(), "TSCInit", Println(10, 24, 0, 0, "第一行", "0"),
                         Println(10, c.fontHeight, 0, 0, "高", "0"), "TSCWinPrintPage"});
    EXPECT_EQ(r.Warnings(), std::vector<std::string>{"WARNING label-1.png: line \"高\" is not printed: its font height of " +
                                                     std::to_string(c.fontHeight) + " dots is not in 1..4000"})
        << r.errors;
    EXPECT_EQ(InkBands(DecodePng(s.ReadFile("label-1.png"))), 1);
  }
}

}  // namespace
}  // namespace tovira::test
