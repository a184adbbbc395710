// The simulated printers' settings: what each environment text gives, and the TSC printer drawing
// on the label size it was handed until its first setup.
#include <gtest/gtest.h>

#include "render/receipt_picture.h"
#include "render_test_support.h"
#include "simulator/label_printers.h"
#include "simulator/settings.h"

namespace tovira::simulator {
namespace {

TEST(SimulatorSettings, ReceiptPaperIs576DotsFor80mmAnd384For58mm) {
  const struct {
    const char* value;
    int32_t dots;
  } cases[] = {{nullptr, 576}, {"80", 576}, {"58", 384}, {"57", 576}, {"58mm", 576}, {"", 576}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value != nullptr ? c.value : "unset");
    EXPECT_EQ(ReceiptWidthForPaper(c.value), c.dots);
  }
}

TEST(SimulatorSettings, LabelSizeIsWidthByHeightInMillimetres) {
  struct Case {
    const char* value;
    int32_t width, height;
  };
  const Case cases[] = {
      {nullptr, 40, 30}, {"60x40", 60, 40}, {"100X150", 100, 150}, {"60x", 40, 30},
      {"x40", 40, 30},   {"0x30", 40, 30},  {"501x30", 40, 30},    {"60x40mm", 40, 30},
      {"60*40", 40, 30}, {"", 40, 30},
  };
  for (const Case& c : cases) {
    render::LabelSizeMm size = LabelSizeFromText(c.value);
    EXPECT_EQ(size.width, c.width) << (c.value ? c.value : "unset");
    EXPECT_EQ(size.height, c.height) << (c.value ? c.value : "unset");
  }
  TscPrinter printer(render::test::FreshFolder(), LabelSizeFromText("50x25"));
  render::test::GrayImage blank = render::test::DecodePng(render::test::ReadFile(printer.PrintLabel()));
  EXPECT_EQ(blank.width, 400);
  EXPECT_EQ(blank.height, 200);
}

TEST(SimulatorSettings, AreReadFromTheEnvironmentOnceAndHandTheFontToThePictures) {
  render::test::SetEnvironment("TOVIRA_RECEIPT_PAPER_MM", "58");
  render::test::SetEnvironment("TOVIRA_LABEL_SIZE_MM", "60x40");
  std::string font = render::FontFileForFace("Arial");
  ASSERT_NE(font, "");
  render::test::SetEnvironment("TOVIRA_LABEL_FONT", font.c_str());
  const SimulatorSettings& settings = Settings();
  EXPECT_EQ(settings.receiptWidthDots, 384);
  EXPECT_EQ(settings.labelSize.width, 60);
  EXPECT_EQ(settings.labelSize.height, 40);
  EXPECT_EQ(settings.fontFile, font);
  EXPECT_EQ(render::FontFileForFace("宋体"), font);
  render::test::SetEnvironment("TOVIRA_LABEL_SIZE_MM", "50x25");
  EXPECT_EQ(Settings().labelSize.width, 60);  // read once
}

}  // namespace
}  // namespace tovira::simulator
