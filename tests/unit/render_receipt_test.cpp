// Pictures of printed receipts: the printer's fonts and their magnification, styles, wrapping,
// barcodes and QR codes at their module sizes, line feeds and the cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "render_test_support.h"
#include "render/receipt_paper.h"
#include "render/receipt_picture.h"
#include "render/receipt_symbols.h"

namespace tovira::render {
namespace {

using test::DecodePng;
using test::FileExists;
using test::FreshFolder;
using test::GrayImage;
using test::ReadFile;

// The box of pixels darker than half in rows [top, bottom) of a picture; right < 0 when none.
struct Ink {
  int32_t left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;  // inclusive
  size_t count = 0;
};
Ink FindInk(const ReceiptPicture& p, int32_t top = 0, int32_t bottom = INT32_MAX) {
  Ink ink;
  for (int32_t y = std::max(0, top); y < std::min(p.Height(), bottom); ++y) {
    for (int32_t x = 0; x < p.Width(); ++x) {
      if (p.Pixels()[static_cast<size_t>(y) * p.Width() + x] >= 128) continue;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, y);
      ink.bottom = std::max(ink.bottom, y);
      ++ink.count;
    }
  }
  return ink;
}

// One line of text on fresh 80 mm paper, fed.
ReceiptPicture OneLine(const char* text, int32_t originX, int32_t widthTimes, int32_t heightTimes,
                       int32_t fontType, int32_t fontStyle) {
  ReceiptPicture p(kReceipt80mmDots);
  p.Text(text, originX, widthTimes, heightTimes, fontType, fontStyle);
  p.FeedLine();
  return p;
}

// Each character takes its font's cell, magnified: font A 12 x 24, font B 9 x 17, a double-byte
// character twice as wide; the line is fed by its height and six dots, at least 30.
TEST(ReceiptPicture, TextTakesTheFontsCellsMagnifiedAndTheLineItsHeight) {
  const struct {
    const char* text;
    int32_t originX, widthTimes, heightTimes, fontType;
    int32_t cellWidth, cellHeight, cells;
  } cases[] = {
      {"MMMM", 10, 1, 1, 0, 12, 24, 4},  {"MMMM", 20, 1, 1, 1, 9, 17, 4},
      {"MM", 10, 2, 2, 0, 24, 48, 2},    {"MM", 0, 3, 1, 0, 36, 24, 2},
      {"汉字", 10, 1, 1, 0, 24, 24, 2},  {"汉字", 10, 1, 3, 1, 18, 51, 2},
      {"MMMM", 10, 0, 99, 0, 12, 192, 4},  // brought into 1..8
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " x" << c.widthTimes << " y" << c.heightTimes << " font "
                                    << c.fontType);
    ReceiptPicture p = OneLine(c.text, c.originX, c.widthTimes, c.heightTimes, c.fontType, 0);
    EXPECT_EQ(p.Height(), std::max(30, c.cellHeight + 6));
    Ink ink = FindInk(p);
    ASSERT_GT(ink.count, 0u);
    EXPECT_GE(ink.left, c.originX);
    EXPECT_LT(ink.right, c.originX + c.cells * c.cellWidth);
    EXPECT_GT(ink.right, c.originX + (c.cells - 1) * c.cellWidth);  // the last cell has ink
    EXPECT_GE(ink.top, p.Height() - 6 - c.cellHeight);                // bottom-aligned on the line
    EXPECT_LT(ink.bottom, p.Height() - 6);
    EXPECT_GE(ink.bottom - ink.top + 1, c.cellHeight / 2);  // at least a capital letter high
  }
}

TEST(ReceiptPicture, FontStylesChangeTheInkAsAPrinterDoes) {
  ReceiptPicture plain = OneLine("Tea", 0, 1, 1, 0, 0);
  size_t plainInk = FindInk(plain).count;
  const int32_t cellBottom = plain.Height() - 6 - 1;

  EXPECT_GT(FindInk(OneLine("Tea", 0, 1, 1, 0, kReceiptBold)).count, plainInk);

  for (int32_t style : {kReceiptUnderline, kReceiptThickUnderline}) {
    ReceiptPicture underlined = OneLine("Tea", 0, 1, 1, 0, style);
    int32_t rows = style == kReceiptThickUnderline ? 2 : 1;
    EXPECT_EQ(FindInk(underlined, cellBottom - rows + 1, cellBottom + 1).count, static_cast<size_t>(36 * rows));
    EXPECT_EQ(FindInk(underlined, cellBottom - rows, cellBottom - rows + 1).count,
              FindInk(plain, cellBottom - rows, cellBottom - rows + 1).count);
  }

  // Reverse: the three cells are ink where the plain text is paper.
  EXPECT_EQ(FindInk(OneLine("Tea", 0, 1, 1, 0, kReceiptReverse)).count, 36u * 24u - plainInk);

  // Upside down: the cells turned by 180 degrees, in their places.
  ReceiptPicture single = OneLine("T", 0, 1, 1, 0, 0);
  ReceiptPicture turned = OneLine("T", 0, 1, 1, 0, kReceiptUpsideDown);
  const int32_t top = single.Height() - 6 - 24;
  for (int32_t y = 0; y < 24; ++y) {
    for (int32_t x = 0; x < 12; ++x) {
      ASSERT_EQ(turned.Pixels()[(top + y) * 576 + x], single.Pixels()[(top + 23 - y) * 576 + 11 - x]) << x << "," << y;
    }
  }
}

// Text that reaches the right edge goes on at the start of the next line; text after text on the
// same line follows it.
TEST(ReceiptPicture, WrapsAtTheRightEdgeAndFollowsTextAlreadyOnTheLine) {
  ReceiptPicture p(kReceipt58mmDots);  // 384 dots: 32 cells of font A
  p.Text(std::string(31, 'M').c_str(), 10, 1, 1, 0, 0);  // 10 + 31 * 12 = 382: fits
  p.Text("MM", 0, 1, 1, 0, 0);                            // after the 31st cell: wraps
  p.FeedLine();
  EXPECT_EQ(p.Height(), 60);
  Ink first = FindInk(p, 0, 30), second = FindInk(p, 30, 60);
  EXPECT_GE(first.left, 10);
  EXPECT_LT(first.right, 382);
  EXPECT_GT(first.right, 370);
  EXPECT_LT(second.left, 12);  // at the start of the new line
  EXPECT_LT(second.right, 24);
}

TEST(Code128Characters, LeavesTheDataCharactersOfThePrintersCode128Form) {
  const struct {
    std::string data;
    std::string characters;
  } cases[] = {
      {"{A12345", "12345"},         {"{B{{x}", "{x}"},      {"{C\x0c\x22\x63", "123499"},
      {"{C\x0c{B7", "127"},          {"{A1{S2{13", "123"},   {"{AAB{", "AB"},
      {"{C\x64\x05", "05"},          {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Code128Characters(c.data), c.characters) << c.data;
}

// A CODE128 barcode: the bars Zint encodes, each module moduleWidth dots wide and the bars height
// dots high, at originX, with the characters above, below, both or neither.
TEST(ReceiptPicture, DrawsCode128AtItsModuleWidthAndHeightWithItsCharacters) {
  ModuleGrid modules = Code128Modules("12345");
  ASSERT_GT(modules.width, 0);
  ASSERT_EQ(modules.height, 1);
  EXPECT_TRUE(modules.Dark(0, 0));                 // starts with a bar
  EXPECT_TRUE(modules.Dark(modules.width - 1, 0)); // and ends with one
  EXPECT_EQ(Code128Modules("").width, 0);

  const struct {
    int32_t moduleWidth, height, hriFont, hriPosition;
    int32_t textAbove, textBelow;  // rows of characters and their gap on each side
  } cases[] = {
      {2, 60, 0, 0, 0, 0}, {1, 40, 0, 2, 0, 28}, {3, 100, 1, 1, 21, 0}, {2, 50, 1, 3, 21, 21}, {9, 0, 0, 7, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "module " << c.moduleWidth << " height " << c.height << " hri "
                                    << c.hriPosition);
    ReceiptPicture p(kReceipt80mmDots);
    p.Barcode("{A12345", 40, kBarcodeCode128, c.moduleWidth, c.height, c.hriFont, c.hriPosition);
    p.FeedLine();
    int32_t module = std::clamp(c.moduleWidth, 1, 6), height = std::clamp(c.height, 1, 255);
    int32_t block = c.textAbove + height + c.textBelow;
    ASSERT_EQ(p.Height(), std::max(30, block + 6));
    int32_t barsTop = p.Height() - 6 - block + c.textAbove;
    Ink bars = FindInk(p, barsTop, barsTop + height);
    EXPECT_EQ(bars.left, 40);
    EXPECT_EQ(bars.right, 40 + modules.width * module - 1);
    EXPECT_EQ(bars.top, barsTop);
    EXPECT_EQ(bars.bottom, barsTop + height - 1);
    for (int32_t m = 0; m < modules.width; ++m) {
      uint8_t pixel = p.Pixels()[static_cast<size_t>(barsTop) * 576 + 40 + m * module];
      ASSERT_EQ(pixel < 128, modules.Dark(m, 0)) << "module " << m;
    }
    EXPECT_EQ(FindInk(p, 0, barsTop).count > 0, c.textAbove > 0);
    EXPECT_EQ(FindInk(p, barsTop + height, p.Height()).count > 0, c.textBelow > 0);
  }

  // Another type, or data Zint cannot encode, prints a note instead of bars.
  ReceiptPicture other(kReceipt80mmDots);
  other.Barcode("{A12345", 40, 69, 2, 60, 0, 2);
  other.FeedLine();
  EXPECT_EQ(other.Height(), 30);  // one line of font B
  EXPECT_GT(FindInk(other).count, 0u);
}

// A QR code: Zint's symbol of the version and level asked for (or the smallest that holds the
// text), each module moduleSize dots, with a quiet zone of four modules, at the left margin.
TEST(ReceiptPicture, DrawsQrCodesAtTheirModuleSizeVersionAndLevel) {
  const std::string text = "https://example.com/o/20250601-0042";  // 35 bytes
  EXPECT_EQ(QrModules(text, QrErrorCorrection::L, 0).width, 25);   // version 2
  EXPECT_EQ(QrModules(text, QrErrorCorrection::H, 0).width, 33);   // version 4
  EXPECT_EQ(QrModules(text, QrErrorCorrection::M, 10).width, 57);  // version 10 as asked
  EXPECT_EQ(QrModules(text, QrErrorCorrection::M, 1).width, 29);   // 1 is too small: version 3
  EXPECT_EQ(QrModules(std::string(3000, 'x'), QrErrorCorrection::H, 0).width, 0);

  const struct {
    int32_t moduleSize, level, version;
    int32_t modules;
  } cases[] = {
      {4, 1, 0, 29}, {3, 'L', 0, 25}, {2, 3, 0, 33}, {5, 'H', 0, 33}, {1, 2, 10, 57}, {20, 0, 0, 25}, {4, 42, 0, 29},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.moduleSize << " level " << c.level << " version " << c.version);
    ReceiptPicture p(kReceipt80mmDots);
    p.QrCode(text, c.moduleSize, c.level, c.version);
    p.FeedLine();
    int32_t size = std::clamp(c.moduleSize, 1, 16);
    EXPECT_EQ(p.Height(), (c.modules + 8) * size + 6);
    Ink ink = FindInk(p);
    EXPECT_EQ(ink.left, 4 * size);
    EXPECT_EQ(ink.top, 4 * size);
    EXPECT_EQ(ink.right, (4 + c.modules) * size - 1);
    EXPECT_EQ(ink.bottom, (4 + c.modules) * size - 1);
  }
}

// The cut feeds the paper and ends the picture with a dashed gray line; blank paper is not cut.
TEST(ReceiptPicture, TheCutEndsThePictureWithACutLine) {
  ReceiptPicture p(kReceipt58mmDots);
  EXPECT_FALSE(p.Cut(50));
  EXPECT_TRUE(p.EncodePng().empty());
  p.Text("Tea", 20, 1, 1, 0, 0);
  ASSERT_TRUE(p.Cut(50));  // the started line is fed first
  ASSERT_EQ(p.Height(), 30 + 50 + 2);
  EXPECT_EQ(FindInk(p, 30, 82).count, 0u);
  for (int32_t y = 80; y < 82; ++y) {
    EXPECT_EQ(p.Pixels()[y * 384 + 0], 128);
    EXPECT_EQ(p.Pixels()[y * 384 + 10], 255);
  }
  GrayImage png = DecodePng(std::string(reinterpret_cast<const char*>(p.EncodePng().data()), p.EncodePng().size()));
  EXPECT_EQ(png.width, 384);
  EXPECT_EQ(png.height, 82);
}

// The paper writes receipt-<n>.png beside receipt-<n>.txt as the lines are fed, and records the
// receipt in the print order when its first line is fed.
TEST(ReceiptPaper, DrawsEachReceiptBesideItsTextFile) {
  std::string folder = FreshFolder();
  ReceiptPaper paper(folder, kReceipt80mmDots);
  paper.TextOut("合计 34.00", 10, 1, 2, 0, 0);
  paper.FeedLine();
  GrayImage uncut = DecodePng(ReadFile(folder + "/receipt-1.png"));
  EXPECT_EQ(uncut.width, 576);
  EXPECT_EQ(uncut.height, 54);
  paper.QrCode("https://example.com", 3, 1, 0);
  paper.CutPaper(50);
  GrayImage cut = DecodePng(ReadFile(folder + "/receipt-1.png"));
  EXPECT_EQ(cut.height, 54 + (25 + 8) * 3 + 6 + 50 + 2);  // 19 bytes at level M: version 2
  EXPECT_EQ(paper.CurrentPicture(), "");

  paper.TextOut("谢谢", 10, 1, 1, 0, 0);
  paper.CutPaper(0);
  EXPECT_EQ(DecodePng(ReadFile(folder + "/receipt-2.png")).height, 30 + 2);
  EXPECT_TRUE(FileExists(folder + "/receipt-2.txt"));
  EXPECT_FALSE(FileExists(folder + "/receipt-1.png.part"));
  EXPECT_EQ(ReadFile(folder + "/print-order.txt"), "receipt-1.png\nreceipt-2.png\n");
}

// Runs of rows holding ink in a picture, top to bottom: one a printed line of text.
int InkBands(const GrayImage& g) {
  int bands = 0;
  bool previous = false;
  for (int32_t y = 0; y < g.height; ++y) {
    bool ink = false;
    for (int32_t x = 0; x < g.width && !ink; ++x) ink = g.At(x, y) < 128;
    if (ink && !previous) ++bands;
    previous = ink;
  }
  return bands;
}

// A line that does not fit under the rows of one picture starts the next; the cut too. A line is
// never split between two pictures.
TEST(ReceiptPicture, GoesOnInTheNextPictureWithoutSplittingALine) {
  ReceiptPicture p(kReceipt80mmDots);
  const int32_t fitting = kMaxReceiptDots / 30;  // lines of 30 dots: 533, 15990 rows
  for (int32_t i = 0; i < fitting; ++i) {
    p.Text("Line", 0, 1, 1, 0, 0);
    p.FeedLine();
  }
  EXPECT_TRUE(p.TakeFullPictures().empty());
  EXPECT_EQ(p.Height(), fitting * 30);
  p.Text("Tall", 0, 1, 2, 0, 0);  // 54 dots: does not fit
  p.FeedLine();
  std::vector<std::vector<uint8_t>> full = p.TakeFullPictures();
  ASSERT_EQ(full.size(), 1u);
  GrayImage first{kReceipt80mmDots, fitting * 30, full[0]};
  ASSERT_EQ(full[0].size(), static_cast<size_t>(kReceipt80mmDots) * fitting * 30);
  EXPECT_EQ(InkBands(first), fitting);
  EXPECT_EQ(p.Height(), 54);
  EXPECT_EQ(InkBands({p.Width(), p.Height(), p.Pixels()}), 1);
  EXPECT_TRUE(p.TakeFullPictures().empty());  // handed over once

  // The cut's feed and line are one band.
  while (p.Height() + 52 <= kMaxReceiptDots) p.FeedLine();
  int32_t filled = p.Height();
  ASSERT_TRUE(p.Cut(50));
  full = p.TakeFullPictures();
  ASSERT_EQ(full.size(), 1u);
  EXPECT_EQ(full[0].size(), static_cast<size_t>(kReceipt80mmDots) * filled);
  ASSERT_EQ(p.Height(), 52);
  EXPECT_EQ(p.Pixels()[50 * 576], 128);  // the cut line
}

// A receipt of 2,000 lines: every line in the text file and, band by band, in its pictures
// receipt-1.png, receipt-1-2.png, ..., listed in print order.
TEST(ReceiptPaper, AReceiptLongerThanOnePictureGoesOnInFurtherPicturesAndLosesNoLine) {
  std::string folder = FreshFolder();
  ReceiptPaper paper(folder, kReceipt80mmDots);
  std::string expectedText;
  for (int i = 1; i <= 2000; ++i) {
    std::string line = "Line " + std::to_string(i);
    paper.TextOut(line.c_str(), 0, 1, 1, 0, 0);
    paper.FeedLine();
    expectedText += line + "\n";
  }
  EXPECT_EQ(paper.Pictures().size(), 4u);  // 533 lines a picture
  paper.CutPaper(50);
  EXPECT_EQ(ReadFile(folder + "/receipt-1.txt"), expectedText + "[CUT]\n");
  const std::vector<std::string> names = {"receipt-1.png", "receipt-1-2.png", "receipt-1-3.png", "receipt-1-4.png"};
  std::string order;
  int bands = 0;
  int32_t rows = 0;
  for (const std::string& name : names) {
    order += name + "\n";
    GrayImage picture = DecodePng(ReadFile(folder + "/" + name));
    EXPECT_EQ(picture.width, 576) << name;
    EXPECT_LE(picture.height, kMaxReceiptDots) << name;
    bands += InkBands(picture);
    rows += picture.height;
  }
  EXPECT_EQ(bands, 2000);
  EXPECT_EQ(rows, 2000 * 30 + 52);
  EXPECT_FALSE(FileExists(folder + "/receipt-1-5.png"));
  EXPECT_EQ(ReadFile(folder + "/print-order.txt"), order);
}

// While lines keep coming the picture is written at most once an interval (the first line at
// once); Flush, the cut and the paper's end write what is behind. The text file never waits.
TEST(ReceiptPaper, WritesThePictureAtMostOnceAnIntervalAndWhatIsBehindAtTheEnd) {
  std::string folder = FreshFolder();
  auto pictureRows = [&](const char* name) { return DecodePng(ReadFile(folder + "/" + name)).height; };
  {
    ReceiptPaper paper(folder, kReceipt80mmDots);
    paper.SetPictureInterval(3600 * 1000);
    for (int i = 0; i < 5; ++i) paper.FeedLine();
    EXPECT_EQ(pictureRows("receipt-1.png"), 30);
    EXPECT_EQ(ReadFile(folder + "/receipt-1.txt"), "\n\n\n\n\n");
    paper.Flush();
    EXPECT_EQ(pictureRows("receipt-1.png"), 150);
    paper.FeedLine();
    paper.CutPaper(0);
    EXPECT_EQ(pictureRows("receipt-1.png"), 180 + 2);

    paper.FeedLine();
    paper.FeedLine();
    EXPECT_EQ(pictureRows("receipt-2.png"), 30);
  }
  EXPECT_EQ(pictureRows("receipt-2.png"), 60);  // written when the paper ends

  ReceiptPaper paper(folder, kReceipt80mmDots);
  paper.SetPictureInterval(0);
  for (int32_t lines = 1; lines <= 3; ++lines) {
    paper.FeedLine();
    EXPECT_EQ(pictureRows("receipt-3.png"), 30 * lines);
  }
}

// Like a printer, the paper prints no code it cannot print: nothing of it on the line, in the
// picture or in the text, and the reason comes back.
TEST(ReceiptPaper, PrintsNoCodeItCannotPrint) {
  const int32_t bars = Code128Modules("12345").width;  // one dot a module, no characters: the block's width
  struct Case {
    const char* what;
    bool qr;
    std::string data;
    int32_t originX, size, level, version;
    std::string reason;  // empty: printed
  };
  const Case cases[] = {
      {"empty barcode", false, "", 0, 2, 0, 0, "it holds no data characters"},
      {"barcode of a code set selector only", false, "{A", 0, 2, 0, 0, "it holds no data characters"},
      {"barcode of 61 characters", false, "{A" + std::string(61, 'A'), 0, 1, 0, 0,
       "CODE128 cannot encode its 61 data characters"},
      {"barcode ending at the edge", false, "{A12345", kReceipt80mmDots - bars, 1, 0, 0, ""},
      {"barcode one dot past it", false, "{A12345", kReceipt80mmDots - bars + 1, 1, 0, 0,
       "its bars end at dot 577, past the 576 dots of the paper"},
      {"empty QR code", true, "", 0, 4, 1, 0, "it holds no data"},
      {"QR code of 3000 bytes", true, std::string(3000, 'x'), 0, 4, 3, 0,
       "its 3000 bytes fit in no QR code at error correction level H"},
      {"QR code of 16-dot modules, version 10", true, "https://example.com", 0, 16, 1, 10,
       "its modules end at dot 976, past the 576 dots of the paper"},
      {"QR code of 16-dot modules, version 2", true, "https://example.com", 0, 16, 1, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string folder = FreshFolder();
    ReceiptPaper paper(folder, kReceipt80mmDots);
    std::string reason = c.qr ? paper.QrCode(c.data.c_str(), c.size, c.level, c.version)
                              : paper.Barcode(c.data.c_str(), c.originX, kBarcodeCode128, c.size, 40, 0, 0);
    EXPECT_EQ(reason, c.reason);
    paper.FeedLine();
    GrayImage picture = DecodePng(ReadFile(folder + "/receipt-1.png"));
    if (c.reason.empty()) {
      EXPECT_EQ(InkBands(picture), 1);
      EXPECT_NE(ReadFile(folder + "/receipt-1.txt"), "\n");
    } else {
      EXPECT_EQ(picture.height, 30);  // an empty line
      EXPECT_EQ(InkBands(picture), 0);
      EXPECT_EQ(ReadFile(folder + "/receipt-1.txt"), "\n");
    }
  }
}

}  // namespace
}  // namespace tovira::render
