// Text the simulated printers read and write: GBK decoding, numbered output files, receipt files.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "render_test_support.h"
#include "render/gbk_text.h"
#include "render/numbered_file.h"
#include "render/receipt_paper.h"

namespace tovira::render {
namespace {

using test::FileExists;
using test::FreshFolder;
using test::ReadFile;

std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

TEST(GbkToUtf8, DecodesDoubleByteCharactersAndReplacesBrokenOnes) {
  struct Case {
    std::string gbk;
    std::string utf8;
  };
  const Case cases[] = {
      {"", ""},
      {"ABC 12.00\x7F", "ABC 12.00\x7F"},
      {"宋体", Utf8(u8"宋体")},
      {"合计: 12元", Utf8(u8"合计: 12元")},
      {"\xA1\xA1", Utf8(u8"\u3000")},              // ideographic space
      {"\xCB", Utf8(u8"\uFFFD")},                  // a lead byte at the end
      {"\xCB\x20" "A", Utf8(u8"\uFFFD A")},        // a trail byte out of range is read afresh
      {"\xCB\x7F", Utf8(u8"\uFFFD\x7F")},
      {"\x80" "a\xFF", Utf8(u8"\uFFFDa\uFFFD")},
  };
  for (const Case& c : cases) EXPECT_EQ(GbkToUtf8(c.gbk), c.utf8) << c.utf8;
  EXPECT_EQ(GbkToUnicode("宋A"), U"宋A");
}

TEST(NumberedFiles, CountUpFromOneAndNeverOverwriteAFile) {
  std::string folder = FreshFolder();
  std::ofstream(JoinPath(folder, "label-2.png"), std::ios::binary) << "kept";
  NumberedFiles files(folder, "label", ".png");
  EXPECT_EQ(files.Write("one"), JoinPath(folder, "label-1.png"));
  EXPECT_EQ(files.Write("three"), JoinPath(folder, "label-3.png"));
  EXPECT_EQ(ReadFile(JoinPath(folder, "label-1.png")), "one");
  EXPECT_EQ(ReadFile(JoinPath(folder, "label-2.png")), "kept");
  EXPECT_EQ(ReadFile(JoinPath(folder, "label-3.png")), "three");

  NumberedFiles nowhere(JoinPath(folder, "missing-folder"), "label", ".png");
  EXPECT_EQ(nowhere.Write("lost"), "");
}

TEST(ReceiptPaper, WritesEachReceiptAsItIsFedAndEndsItAtTheCut) {
  std::string folder = FreshFolder();
  std::string first = JoinPath(folder, "receipt-1.txt");
  std::string second = JoinPath(folder, "receipt-2.txt");
  ReceiptPaper paper(folder, kReceipt80mmDots);

  paper.CutPaper(50);  // blank paper: no receipt
  paper.TextOut("合计", 20, 1, 1, 0, 0);
  paper.TextOut("12.00", 100, 1, 1, 0, 0);  // column 8: after the four columns of the two characters
  paper.FeedLine();
  EXPECT_EQ(ReadFile(first), Utf8(u8" 合计   12.00\n"));  // already on file before the cut
  paper.FeedLine();
  paper.TextOut("A", 10, 1, 1, 0, 0);
  paper.TextOut("B", 0, 1, 1, 0, 0);
  paper.FeedLine();
  paper.Barcode("{A12345", 40, 73, 2, 60, 0, 2);
  paper.FeedLine();
  paper.QrCode("https://example.com", 3, 1, 0);
  paper.TextOut(nullptr, -5, 1, 1, 0, 0);
  paper.TextOut("far", 2147483647, 1, 1, 0, 0);  // at most the paper's 48 columns in
  paper.CutPaper(50);                   // the started line is written first
  EXPECT_EQ(ReadFile(first), Utf8(u8" 合计   12.00\n\nAB\n[BARCODE {A12345]\n"
                                  u8"[QRCODE https://example.com]") +
                                 std::string(48 - 28, ' ') + "far\n[CUT]\n");
  EXPECT_EQ(paper.CurrentFile(), "");

  paper.TextOut("谢谢", 20, 1, 1, 0, 0);
  paper.CutPaper(50);
  paper.CutPaper(50);
  EXPECT_EQ(ReadFile(second), Utf8(u8" 谢谢\n[CUT]\n"));
  EXPECT_FALSE(FileExists(JoinPath(folder, "receipt-3.txt")));
}

}  // namespace
}  // namespace tovira::render
