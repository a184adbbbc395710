// Pictures of printed labels, and the demo's sample page through both simulated label printers,
// measured.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "render_test_support.h"
#include "render/label_pages.h"
#include "render/label_picture.h"
#include "simulator/label_printers.h"

namespace tovira::render {
namespace {

using test::DecodePng;
using test::FreshFolder;
using test::GrayImage;
using test::ReadFile;
using simulator::BplaPlacementToPage;
using simulator::BplaPrinter;
using simulator::PagePlacement;
using simulator::TscPrinter;

const char* const kFace = "宋体";

struct SampleLine {
  int32_t x, y, height;
  const char* text;
};

// The sample label's seven lines as the facade stacks them on a 40 x 30 mm label: the fourth
// (a hyphen and 34 characters) is wrapped into three.
const SampleLine kSamplePage[] = {
    {10, 0, 28, "7   09/03 09:36 1/2"},
    {0, 30, 24, "------------------------------"},
    {10, 54, 32, "草莓果茶大杯"},
    {10, 88, 24, "-加糖加奶油加珍珠加果粒"},
    {10, 112, 24, "加奶加冰加菜加香蕉加苹果"},
    {10, 136, 24, "奶加冰加菜加香蕉加苹果"},
    {10, 162, 24, "鲜果茶坊"},
    {10, 188, 24, "-----------------------------"},
    {0, 212, 24, "                谢谢惠顾"},
};

constexpr int32_t kLabelHeightMm = 30;

// What the facade hands bpladll.dll for a line: trunc((H*10 - y) - 1.5 f), trunc(0.78 f),
// trunc(0.58 f).
struct BplaArguments {
  int32_t position, height1, height2;
};
BplaArguments FacadePlacement(int32_t labelHeightMm, int32_t y, int32_t f) {
  int32_t above = static_cast<int32_t>(static_cast<uint32_t>(labelHeightMm) * 10u -
                                       static_cast<uint32_t>(y));
  return {static_cast<int32_t>(above - 1.5 * f), static_cast<int32_t>(0.78 * f),
          static_cast<int32_t>(0.58 * f)};
}

GrayImage PrintTscSample(const std::string& folder, int32_t fontStyle) {
  TscPrinter printer(folder, {40, 30});
  printer.Setup("40", "30");
  printer.ClearBuffer();
  for (const SampleLine& line : kSamplePage) {
    printer.WindowsFont(line.x, line.y, line.height, fontStyle, 0, kFace, line.text);
  }
  std::string path = printer.PrintLabel();
  EXPECT_NE(path, "");
  return DecodePng(ReadFile(path));
}

GrayImage PrintBplaSample(const std::string& folder) {
  BplaPrinter printer(folder, {40, kLabelHeightMm});
  printer.Clear();
  for (const SampleLine& line : kSamplePage) {
    BplaArguments a = FacadePlacement(kLabelHeightMm, line.y, line.height);
    printer.PrintTruetypeStyle(line.text, line.x, a.position, kFace, a.height1, a.height2);
  }
  std::string path = printer.Print();
  EXPECT_NE(path, "");
  return DecodePng(ReadFile(path));
}

// Rows and columns that hold ink (a pixel darker than half), as a box; empty when there is none.
struct InkBox {
  int32_t left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;  // inclusive
  bool Empty() const { return right < 0; }
};
InkBox FindInk(const GrayImage& image) {
  InkBox box;
  for (int32_t y = 0; y < image.height; ++y) {
    for (int32_t x = 0; x < image.width; ++x) {
      if (image.At(x, y) >= 128) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

size_t InkCount(const GrayImage& image) {
  return std::count_if(image.pixels.begin(), image.pixels.end(), [](uint8_t p) { return p < 128; });
}

GrayImage RenderOne(const SampleLine& line, TextStyle style = {}) {
  LabelPicture picture(320, 240);
  EXPECT_TRUE(picture.DrawText(line.x, line.y, line.height, kFace, line.text, style));
  return {picture.Width(), picture.Height(), picture.Pixels()};
}

TEST(LabelPicture, FindsAFontForTheSampleFace) {
  ASSERT_NE(FontFileForFace(kFace), "") << "install fonts-wqy-zenhei or set TOVIRA_LABEL_FONT";
}

TEST(TscPrinter, SampleLabelIsTheLabelSizeWithEveryLineInItsOwnBandAndNothingCutOff) {
  GrayImage page = PrintTscSample(FreshFolder(), 2);
  ASSERT_EQ(page.width, 320);  // 40 mm at 8 dots a millimetre
  ASSERT_EQ(page.height, 240);

  int32_t previousBottom = -1;
  for (const SampleLine& line : kSamplePage) {
    SCOPED_TRACE(line.text);
    InkBox ink = FindInk(RenderOne(line, {true, false, false}));
    ASSERT_FALSE(ink.Empty());
    // The line's ink lies in its own line box, below the previous line's ink: no overlap.
    EXPECT_GE(ink.top, line.y);
    EXPECT_LT(ink.bottom, line.y + line.height);
    EXPECT_GT(ink.top, previousBottom);
    previousBottom = ink.bottom;
    // Nothing is cut off at the label's edges: the whole text fits and its ink stops short of them.
    EXPECT_LE(line.x + MeasureText(kFace, line.height, line.text), 320.0);
    EXPECT_LT(ink.right, 319);
    EXPECT_LT(ink.bottom, 239);
  }

  // The page holds exactly the lines' ink: nothing outside their boxes, and each of them.
  for (int32_t y = 0; y < page.height; ++y) {
    bool inLine = std::any_of(std::begin(kSamplePage), std::end(kSamplePage),
                              [y](const SampleLine& l) { return y >= l.y && y < l.y + l.height; });
    if (inLine) continue;
    for (int32_t x = 0; x < page.width; ++x) ASSERT_GE(page.At(x, y), 128) << x << ", " << y;
  }
  GrayImage alone = RenderOne(kSamplePage[4], {true, false, false});
  for (int32_t y = 112; y < 136; ++y) {
    for (int32_t x = 0; x < 320; ++x) ASSERT_EQ(page.At(x, y), alone.At(x, y)) << x << ", " << y;
  }
}

TEST(BplaPrinter, DrawsTheSamePageTheSameWayUpAsTheTscPrinter) {
  std::string folder = FreshFolder();
  GrayImage tsc = PrintTscSample(folder, 0);
  GrayImage bpla = PrintBplaSample(folder);
  ASSERT_EQ(bpla.width, 320);
  ASSERT_EQ(bpla.height, 240);
  ASSERT_GT(InkCount(bpla), 1000u);
  EXPECT_TRUE(bpla.pixels == tsc.pixels);
  // The first line is at the top of the picture.
  EXPECT_LT(FindInk(bpla).top, 28);
}

TEST(BplaPlacementToPage, GivesBackTheLineThatTheFacadePlaced) {
  // The worked examples: (300 - 56) - 36 = 208 with heights 18, 13; (300 - 290) - 37.5 -> -27.
  EXPECT_EQ(FacadePlacement(30, 56, 24).position, 208);
  EXPECT_EQ(BplaPlacementToPage(30, 208, 18, 13).y, 56);
  EXPECT_EQ(BplaPlacementToPage(30, 208, 18, 13).fontHeight, 24);
  EXPECT_EQ(BplaPlacementToPage(30, -27, 19, 14).y, 290);
  EXPECT_EQ(BplaPlacementToPage(30, -27, 19, 14).fontHeight, 25);

  for (int32_t labelHeight : {30, 50}) {
    for (int32_t f = 1; f <= 160; ++f) {
      BplaArguments same = FacadePlacement(labelHeight, 0, f);
      bool twin = false;
      for (int32_t g : {f - 1, f + 1}) {
        BplaArguments other = FacadePlacement(labelHeight, 0, g);
        twin = twin || (other.height1 == same.height1 && other.height2 == same.height2);
      }
      for (int32_t y = -40; y <= labelHeight * 10 + 40; ++y) {
        BplaArguments a = FacadePlacement(labelHeight, y, f);
        PagePlacement back = BplaPlacementToPage(labelHeight, a.position, a.height1, a.height2);
        // Always a line that the facade places with the very same arguments.
        BplaArguments again = FacadePlacement(labelHeight, back.y, back.fontHeight);
        ASSERT_EQ(again.position, a.position) << labelHeight << " " << f << " " << y;
        ASSERT_EQ(again.height1, a.height1);
        ASSERT_EQ(again.height2, a.height2);
        // The line itself whenever the arguments tell it: an even height, or an odd one without
        // an even twin and off the half dot on either side of position 0.
        if (f % 2 == 0 || (!twin && a.position != 0)) {
          ASSERT_EQ(back.y, y) << labelHeight << " " << f;
          ASSERT_EQ(back.fontHeight, f) << labelHeight << " " << y;
        }
      }
    }
  }
}

TEST(TscPrinter, TakesItsSizeFromSetupAndKeepsThePageUntilCleared) {
  std::string folder = FreshFolder();
  TscPrinter printer(folder, {40, 30});
  SampleLine line = kSamplePage[2];
  printer.Setup("60", "40.5");
  printer.Setup("abc", "30");  // not a size: ignored
  printer.Setup("40", "0");
  printer.WindowsFont(line.x, line.y, line.height, 0, 0, kFace, line.text);
  GrayImage first = DecodePng(ReadFile(printer.PrintLabel()));
  GrayImage second = DecodePng(ReadFile(printer.PrintLabel()));
  printer.ClearBuffer();
  GrayImage cleared = DecodePng(ReadFile(printer.PrintLabel()));

  EXPECT_EQ(first.width, 480);
  EXPECT_EQ(first.height, 324);
  EXPECT_GT(InkCount(first), 100u);
  EXPECT_TRUE(second.pixels == first.pixels);
  EXPECT_EQ(InkCount(cleared), 0u);
  EXPECT_TRUE(test::FileExists(folder + "/label-3.png"));
}

TEST(TscPrinter, FontStylesChangeTheInkAsTheyShould) {
  SampleLine line = {10, 40, 48, "草莓ABC"};
  GrayImage regular = RenderOne(line);
  InkBox box = FindInk(regular);
  int32_t middle = (box.top + box.bottom) / 2;
  auto upperLeftEdge = [&](const GrayImage& image) {
    int32_t left = INT32_MAX;
    for (int32_t y = box.top; y < middle; ++y) {
      for (int32_t x = 0; x < image.width; ++x) {
        if (image.At(x, y) < 128) left = std::min(left, x);
      }
    }
    return left;
  };
  auto inkedRowUnderText = [&](const GrayImage& image) {
    for (int32_t y = box.bottom + 1; y < line.y + line.height; ++y) {
      bool full = true;
      for (int32_t x = line.x; x < line.x + 100; ++x) full = full && image.At(x, y) < 128;
      if (full) return true;
    }
    return false;
  };

  struct Case {
    int32_t fontStyle, underline;
    bool moreInk, slanted, underlined;
  };
  const Case cases[] = {
      {0, 0, false, false, false},
      {1, 0, false, true, false},
      {2, 0, true, false, false},
      {3, 1, true, true, true},
      {0, 1, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.fontStyle << " underline " << c.underline);
    TscPrinter printer(FreshFolder(), {40, 30});
    printer.WindowsFont(line.x, line.y, line.height, c.fontStyle, c.underline, kFace, line.text);
    GrayImage styled = DecodePng(ReadFile(printer.PrintLabel()));
    EXPECT_EQ(InkCount(styled) > InkCount(regular) * 11 / 10, c.moreInk);
    EXPECT_EQ(upperLeftEdge(styled) > upperLeftEdge(regular) + 2, c.slanted);
    EXPECT_EQ(inkedRowUnderText(styled), c.underlined);
  }
}

TEST(LabelPicture, CutsTextAtTheLabelsEdgesAndDrawsNothingForHeightsItCannotShow) {
  LabelPicture picture(64, 32);
  EXPECT_TRUE(picture.DrawText(40, -10, 24, kFace, "草莓果茶", {}));
  EXPECT_TRUE(picture.DrawText(-2147483647 - 1, 2147483647, 24, kFace, "草莓", {}));
  EXPECT_TRUE(picture.DrawText(0, 0, 0, kFace, "草莓", {}));
  EXPECT_TRUE(picture.DrawText(0, 0, -24, kFace, "草莓", {}));
  EXPECT_TRUE(picture.DrawText(0, 0, 2147483647, kFace, "草莓", {true, true, true}));
  GrayImage image{picture.Width(), picture.Height(), picture.Pixels()};
  InkBox ink = FindInk(image);
  ASSERT_FALSE(ink.Empty());
  EXPECT_GE(ink.left, 40);  // only the first text shows, cut at the top and the right
  EXPECT_EQ(ink.top, 0);
  EXPECT_EQ(ink.right, 63);
}

TEST(FontFileForFace, PrefersTheNamedFontFileAndFallsBackWhenItDoesNotLoad) {
  std::string standIn = FontFileForFace("Arial");
  ASSERT_NE(standIn, "");
  std::string folder = FreshFolder();
  std::string copy = folder + "/copy.ttc";
  std::string notAFont = folder + "/not-a-font.ttf";
  std::filesystem::copy_file(standIn, copy);
  std::ofstream(notAFont, std::ios::binary) << "not a font";

  struct Case {
    std::string named, expected;
  };
  const Case cases[] = {{copy, copy}, {notAFont, standIn}, {folder + "/missing.ttf", standIn}};
  for (const Case& c : cases) {
    UseFontFile(c.named);
    EXPECT_EQ(FontFileForFace(kFace), c.expected) << c.named;
  }
  UseFontFile("");
}

}  // namespace
}  // namespace tovira::render

namespace tovira::render {
namespace {

// A line's overflow: how far its ink reaches past each edge of a 320 x 240 label, and the warning
// the printers write for it.
TEST(LabelOverflow, MeasuresTheInkPastEachEdgeAndFittingLinesHaveNone) {
  struct Case {
    const char* name;
    int32_t x, y, height;
    const char* text;
    TextStyle style;
    bool left, top, right, bottom;  // which edges the ink crosses
  };
  const Case cases[] = {
      {"fits", 10, 0, 24, "草莓果茶大杯", {}, false, false, false, false},
      {"bold italic underlined, fits", 10, 100, 24, "草莓果茶大杯", {true, true, true}, false, false, false, false},
      {"too wide", 10, 0, 32, "草莓果茶大杯加糖加奶油加珍珠", {}, false, false, true, false},
      {"starts past the right edge", 400, 0, 24, "x", {}, false, false, true, false},
      {"below the bottom", 10, 230, 24, "草莓", {}, false, false, false, true},
      {"wholly below", 10, 300, 24, "草莓", {}, false, false, false, true},
      {"left of the label", -30, 0, 24, "草莓", {}, true, false, false, false},
      {"above the top", 10, -20, 24, "草莓", {}, false, true, false, false},
      {"underline past the right edge", 280, 0, 24, "ab       ", {false, false, true}, false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LabelPicture picture(320, 240);
    InkOverflow overflow;
    ASSERT_TRUE(picture.DrawText(c.x, c.y, c.height, kFace, c.text, c.style, &overflow));
    EXPECT_EQ(overflow.left > 0, c.left);
    EXPECT_EQ(overflow.top > 0, c.top);
    EXPECT_EQ(overflow.right > 0, c.right);
    EXPECT_EQ(overflow.bottom > 0, c.bottom);
  }

  // The measure is the ink's: a text whose last character ends d dots past the edge overflows by d.
  LabelPicture picture(320, 240);
  InkOverflow overflow;
  ASSERT_TRUE(picture.DrawText(0, 0, 24, kFace, "草莓果茶大杯加糖加奶油加珍珠加果粒加奶加冰", {}, &overflow));
  InkBox wide = FindInk(RenderOne({0, 0, 24, "草莓果茶大杯加糖加奶油加珍珠加果粒加奶加冰"}));
  EXPECT_EQ(wide.right, 319);  // cut at the edge
  LabelPicture roomy(640, 240);
  ASSERT_TRUE(roomy.DrawText(0, 0, 24, kFace, "草莓果茶大杯加糖加奶油加珍珠加果粒加奶加冰", {}));
  InkBox whole = FindInk({roomy.Width(), roomy.Height(), roomy.Pixels()});
  EXPECT_EQ(overflow.right, whole.right + 1 - 320);

  EXPECT_EQ(OverflowWarning("label-3.png", "\"x\"", {0, 0, 37, 1}),
            "WARNING label-3.png: line \"x\" runs off the label: 37 dots past the right edge, "
            "1 dot below the bottom edge");
}

// However far off the label a line is placed, the dots past the edge are the true distance: the
// same text a million dots off and at the end of the int32_t range differs by exactly the shift.
TEST(LabelOverflow, CountsTheTrueDistanceOfALinePlacedFarOffTheLabel) {
  constexpr int32_t kMax = 2147483647, kMin = -2147483647 - 1;
  struct Case {
    const char* edge;
    int32_t nearX, nearY, farX, farY;
    int64_t InkOverflow::*side;
  };
  const Case cases[] = {
      {"right", 1000000, 0, kMax, 0, &InkOverflow::right},
      {"left", -1000000, 0, kMin, 0, &InkOverflow::left},
      {"bottom", 0, 1000000, 0, kMax, &InkOverflow::bottom},
      {"top", 0, -1000000, 0, kMin, &InkOverflow::top},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edge);
    LabelPicture picture(320, 240);
    InkOverflow nearby, far;
    ASSERT_TRUE(picture.DrawText(c.nearX, c.nearY, 24, kFace, "草莓", {}, &nearby));
    ASSERT_TRUE(picture.DrawText(c.farX, c.farY, 24, kFace, "草莓", {}, &far));
    int64_t shift = std::abs(static_cast<int64_t>(c.farX) - c.nearX) + std::abs(static_cast<int64_t>(c.farY) - c.nearY);
    EXPECT_GT(nearby.*c.side, 999000);
    EXPECT_EQ(far.*c.side - nearby.*c.side, shift);
  }
}

// A line whose font height the printer does not draw prints nothing and is listed with its height;
// a line with nothing to print is not.
TEST(LabelOverflow, ListsTheLinesWithAFontHeightThePrinterDoesNotDraw) {
  std::string folder = FreshFolder();
  TscPrinter printer(folder, {40, 30});
  const int32_t heights[] = {-24, 0, 4001, 2147483647, -2147483647 - 1};
  for (int32_t height : heights) printer.WindowsFont(10, 0, height, 0, 0, kFace, "谢谢惠顾");
  printer.WindowsFont(10, 0, 0, 0, 0, kFace, "");
  printer.WindowsFont(10, 0, 4000, 0, 0, kFace, "");
  std::string path = printer.PrintLabel();
  EXPECT_EQ(InkCount(DecodePng(ReadFile(path))), 0u);
  ASSERT_EQ(printer.Overflows().size(), std::size(heights));
  for (size_t i = 0; i < std::size(heights); ++i) {
    EXPECT_TRUE(printer.Overflows()[i].heightNotDrawn);
    EXPECT_EQ(printer.Overflows()[i].height, heights[i]);
  }
  EXPECT_EQ(LineWarning("label-1.png", "\"x\"", printer.Overflows()[0]),
            "WARNING label-1.png: line \"x\" is not printed: its font height of -24 dots is not in 1..4000");
  EXPECT_EQ(LineWarning("label-1.png", "\"x\"", printer.Overflows()[3]),
            "WARNING label-1.png: line \"x\" is not printed: its font height of 2147483647 dots is not in 1..4000");
}

// Printing a page lists each line that runs off it once; the sample label lists none.
TEST(LabelOverflow, PrintersListTheLinesOfTheLastLabelThatRunOffIt) {
  std::string folder = FreshFolder();
  TscPrinter printer(folder, {40, 30});
  printer.Setup("40", "30");
  for (const SampleLine& line : kSamplePage) printer.WindowsFont(line.x, line.y, line.height, 2, 0, kFace, line.text);
  printer.PrintLabel();
  EXPECT_TRUE(printer.Overflows().empty());

  printer.WindowsFont(10, 220, 32, 0, 0, kFace, "草莓果茶大杯加糖加奶油加珍珠");
  printer.PrintLabel();
  ASSERT_EQ(printer.Overflows().size(), 1u);
  EXPECT_EQ(printer.Overflows()[0].text, "草莓果茶大杯加糖加奶油加珍珠");
  EXPECT_GT(printer.Overflows()[0].overflow.right, 0);
  EXPECT_GT(printer.Overflows()[0].overflow.bottom, 0);

  BplaPrinter bpla(folder, {40, 30});
  for (const SampleLine& line : kSamplePage) {
    BplaArguments a = FacadePlacement(30, line.y, line.height);
    bpla.PrintTruetypeStyle(line.text, line.x, a.position, kFace, a.height1, a.height2);
  }
  bpla.Print();
  EXPECT_TRUE(bpla.Overflows().empty());
  // The pictures are recorded in the order they were printed.
  EXPECT_EQ(ReadFile(folder + "/print-order.txt"), "label-1.png\nlabel-2.png\nlabel-3.png\n");
}

}  // namespace
}  // namespace tovira::render
