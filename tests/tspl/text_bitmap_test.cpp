// windowsfont's BITMAP: exactly widthBytes x height bytes, covering just the ink, the same dots the
// label picture inks, in every rotation and style.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drivers/tspl/font_files.h"
#include "drivers/tspl/text_bitmap.h"
#include "render/label_picture.h"

namespace tovira::tspl {
namespace {

render::FontFace StandIn() {
  for (const std::string& file : render::StandInFontFiles()) {
    if (render::FaceLoads({file, 0})) return {file, 0};
  }
  return {};
}

bool Inked(const TextBitmap& b, int32_t column, int32_t row) {
  return (b.data[static_cast<size_t>(row) * b.widthBytes + column / 8] & (0x80 >> (column % 8))) == 0;
}

// The dots of the bitmap on a label of the given size: 1 inked.
std::vector<uint8_t> Place(const TextBitmap& b, int32_t width, int32_t height) {
  std::vector<uint8_t> dots(static_cast<size_t>(width) * height, 0);
  for (int32_t row = 0; row < b.height; ++row) {
    for (int32_t column = 0; column < b.widthBytes * 8; ++column) {
      int32_t x = b.x + column, y = b.y + row;
      if (Inked(b, column, row) && x >= 0 && x < width && y >= 0 && y < height) dots[static_cast<size_t>(y) * width + x] = 1;
    }
  }
  return dots;
}

struct Line {
  int32_t x, y, height, style, underline;
  const char* text;
};

const Line kLines[] = {
    {10, 0, 24, 0, 0, "7   09/03 09:36 1/2"},
    {10, 30, 24, 3, 1, "草莓果茶大杯"},
    {0, 0, 12, 2, 0, "Ag|"},
    {40, 50, 96, 1, 1, "奶Wy"},
    {3, 7, 33, 0, 1, "\"quoted\" \\ 1"},
};

TEST(TextBitmap, HoldsExactlyItsBytesAndOnlyTheInk) {
  render::FontFace face = StandIn();
  ASSERT_FALSE(face.file.empty()) << "install fonts-wqy-zenhei";
  for (const Line& line : kLines) {
    for (int32_t rotation : {0, 90, 180, 270}) {
      SCOPED_TRACE(std::string(line.text) + " rotation " + std::to_string(rotation));
      auto b = DrawTextBitmap(face, line.x + 200, line.y + 200, line.height, rotation, line.style,
                              line.underline, line.text);
      ASSERT_TRUE(b.has_value());
      ASSERT_GT(b->height, 0);
      EXPECT_EQ(b->data.size(), static_cast<size_t>(b->widthBytes) * b->height);
      // Ink on the first and the last row and column; blank padding bits only past the last column.
      int32_t lastColumn = -1;
      bool topRow = false, bottomRow = false, firstColumn = false;
      for (int32_t row = 0; row < b->height; ++row) {
        for (int32_t column = 0; column < b->widthBytes * 8; ++column) {
          if (!Inked(*b, column, row)) continue;
          lastColumn = std::max(lastColumn, column);
          topRow |= row == 0;
          bottomRow |= row == b->height - 1;
          firstColumn |= column == 0;
        }
      }
      EXPECT_TRUE(topRow && bottomRow && firstColumn);
      EXPECT_EQ((lastColumn + 8) / 8, b->widthBytes) << "the last byte holds ink";
    }
  }
}

// At rotation 0 the bitmap is the label picture's text, thresholded at half ink, dot for dot.
TEST(TextBitmap, InksTheDotsThePictureInksAtLeastHalf) {
  render::FontFace face = StandIn();
  ASSERT_FALSE(face.file.empty());
  render::UseFontFile(face.file);
  for (const Line& line : kLines) {
    SCOPED_TRACE(line.text);
    constexpr int32_t kWidth = 640, kHeight = 240;
    render::LabelPicture picture(kWidth, kHeight);
    render::TextStyle style{(line.style & kStyleBold) != 0, (line.style & kStyleItalic) != 0, line.underline != 0};
    ASSERT_TRUE(picture.DrawText(line.x, line.y, line.height, "宋体", line.text, style));
    auto b = DrawTextBitmap(face, line.x, line.y, line.height, 0, line.style, line.underline, line.text);
    ASSERT_TRUE(b.has_value());
    std::vector<uint8_t> placed = Place(*b, kWidth, kHeight);
    size_t differ = 0;
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth; ++x) {
        bool pictureInk = picture.Pixel(x, y) < 128;
        if (pictureInk != (placed[static_cast<size_t>(y) * kWidth + x] != 0)) ++differ;
      }
    }
    EXPECT_EQ(differ, 0u);
  }
  render::UseFontFile("");
}

// Each rotation is the unrotated bitmap turned clockwise about (x, y).
TEST(TextBitmap, TurnsClockwiseAboutItsOrigin) {
  render::FontFace face = StandIn();
  ASSERT_FALSE(face.file.empty());
  const int32_t x = 300, y = 300;
  auto upright = DrawTextBitmap(face, x, y, 40, 0, 0, 1, "F奶g");
  ASSERT_TRUE(upright.has_value());
  std::vector<uint8_t> base = Place(*upright, 600, 600);
  for (int32_t rotation : {90, 180, 270}) {
    SCOPED_TRACE(rotation);
    auto turned = DrawTextBitmap(face, x, y, 40, rotation, 0, 1, "F奶g");
    ASSERT_TRUE(turned.has_value());
    std::vector<uint8_t> dots = Place(*turned, 600, 600);
    size_t differ = 0;
    for (int32_t py = 0; py < 600; ++py) {
      for (int32_t px = 0; px < 600; ++px) {
        int32_t dx = px - x, dy = py - y;
        // Where this dot came from before the turn.
        int32_t sx = dx, sy = dy;
        if (rotation == 90) sx = dy, sy = -dx - 1;
        if (rotation == 180) sx = -dx - 1, sy = -dy - 1;
        if (rotation == 270) sx = -dy - 1, sy = dx;
        int32_t ox = x + sx, oy = y + sy;
        bool before = ox >= 0 && ox < 600 && oy >= 0 && oy < 600 && base[static_cast<size_t>(oy) * 600 + ox];
        if (before != (dots[static_cast<size_t>(py) * 600 + px] != 0)) ++differ;
      }
    }
    EXPECT_EQ(differ, 0u);
  }
}

TEST(TextBitmap, EdgesRotationsAndEmptyTexts) {
  render::FontFace face = StandIn();
  ASSERT_FALSE(face.file.empty());
  // Ink left of and above the label is cut off: the bitmap starts at the edge (the underline
  // reaches the left edge).
  auto cut = DrawTextBitmap(face, -15, -30, 48, 0, 0, 1, "WWW");
  ASSERT_TRUE(cut.has_value());
  EXPECT_EQ(cut->x, 0);
  EXPECT_EQ(cut->y, 0);
  auto whole = DrawTextBitmap(face, 0, 0, 48, 0, 0, 1, "WWW");
  EXPECT_LT(cut->widthBytes * cut->height, whole->widthBytes * whole->height);
  // Rotation 90 at the left edge puts the whole text left of the label.
  auto gone = DrawTextBitmap(face, 0, 0, 24, 90, 0, 0, "abc");
  ASSERT_TRUE(gone.has_value());
  EXPECT_EQ(gone->height, 0);
  // No ink: an empty text, blanks, a height of 0.
  for (auto b : {DrawTextBitmap(face, 5, 5, 24, 0, 0, 0, ""), DrawTextBitmap(face, 5, 5, 24, 0, 0, 0, "   "),
                 DrawTextBitmap(face, 5, 5, 0, 0, 0, 0, "abc")}) {
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(b->height, 0);
    EXPECT_TRUE(b->data.empty());
  }
  // An underline alone inks.
  auto underline = DrawTextBitmap(face, 5, 5, 24, 0, 0, 1, "   ");
  ASSERT_TRUE(underline.has_value());
  EXPECT_GT(underline->height, 0);
  EXPECT_FALSE(DrawTextBitmap(face, 5, 5, 24, 45, 0, 0, "abc").has_value());
  EXPECT_FALSE(DrawTextBitmap({"/no/such/font.ttf", 0}, 5, 5, 24, 0, 0, 0, "abc").has_value());
  EXPECT_FALSE(DrawTextBitmap(face, 5, 5, render::kMaxPictureDots + 1, 0, 0, 0, "abc").has_value());
}

}  // namespace
}  // namespace tovira::tspl
