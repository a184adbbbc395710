// The emulator's label drawing: how TSPL turns a block about its reference point, and how a
// BITMAP's bits and modes meet what is already on the label.
#include <gtest/gtest.h>

#include <string>

#include "emulator/printers.h"

namespace tovira::emulator {
namespace {

TEST(EmulatedLabel, TurnsBlocksClockwiseAboutTheirReferencePoint) {
  // A 3 x 2 block whose top-left dot is 1; where the dot and the block land for each rotation.
  render::PageInk block{10, 20, 3, 2, {1, 2, 3, 4, 5, 6}, render::InkMode::kCover};
  struct Row {
    int32_t rotation, x, y, width, height;
    size_t cornerIndex;  // where the dot 1 ends up in the turned block
  };
  const Row rows[] = {
      {0, 10, 20, 3, 2, 0},
      {90, 8, 20, 2, 3, 1},    // right of the turned block's first row: it hangs left of x
      {180, 7, 18, 3, 2, 5},   // bottom-right corner
      {270, 10, 17, 2, 3, 4},  // bottom-left corner
  };
  for (const Row& row : rows) {
    render::PageInk turned = Rotated(block, row.rotation);
    EXPECT_EQ(turned.x, row.x) << row.rotation;
    EXPECT_EQ(turned.y, row.y) << row.rotation;
    EXPECT_EQ(turned.width, row.width) << row.rotation;
    EXPECT_EQ(turned.height, row.height) << row.rotation;
    ASSERT_EQ(turned.ink.size(), 6u);
    EXPECT_EQ(turned.ink[row.cornerIndex], 1) << row.rotation;
  }
}

TEST(EmulatedLabel, DirectionZeroTurnsTheLabel) {
  EmulatedLabelPrinter printer(".", render::LabelSizeMm{});
  printer.Size(4, 2);
  printer.Bar(0, 0, 1, 1);
  EXPECT_EQ(printer.Page().Render().Pixel(3, 1), 0);  // DIRECTION 0, the default: turned
  printer.Direction(1, false);
  EXPECT_EQ(printer.Page().Render().Pixel(0, 0), 0);
  printer.Direction(1, true);  // mirrored
  EXPECT_EQ(printer.Page().Render().Pixel(3, 0), 0);
}

TEST(EmulatedLabel, BitmapZeroBitsPrintAndModesMeetTheLabel) {
  EmulatedLabelPrinter printer(".", render::LabelSizeMm{});
  printer.Direction(1, false);  // upright
  printer.Size(16, 2);
  printer.Bar(0, 0, 16, 2);  // all ink
  // Row 0, dots 0..7 overwritten by 0xF0: the 1 bits clear their dots to paper, the 0 bits print.
  printer.Bitmap(0, 0, 1, 1, 0, std::string(1, '\xF0'));
  // Row 1, dots 8..15, exclusive or with 0x0F: the dots of the 0 bits turn from ink to paper.
  printer.Bitmap(8, 1, 1, 1, 2, std::string(1, '\x0F'));
  // And or with 0xFF at row 0, dots 8..15: no zero bit, nothing changes.
  printer.Bitmap(8, 0, 1, 1, 1, std::string(1, '\xFF'));
  render::LabelPicture picture = printer.Page().Render();
  std::string rows[2];
  for (int32_t y = 0; y < 2; ++y) {
    for (int32_t x = 0; x < 16; ++x) rows[y] += picture.Pixel(x, y) == 0 ? '#' : '.';
  }
  EXPECT_EQ(rows[0], "....############");
  EXPECT_EQ(rows[1], "########....####");
}

}  // namespace
}  // namespace tovira::emulator
