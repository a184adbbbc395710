// The simulated printers' settings, read from the environment in this one place and handed to
// render/: the receipt paper's width, the label size the BPLA printer (and the TSC printer until its
// first setup) draws on, and a font file that draws every face.
//   TOVIRA_RECEIPT_PAPER_MM  "58" or "80" (millimetres); 80 mm paper when unset or anything else
//   TOVIRA_LABEL_SIZE_MM     "<width>x<height>" in whole millimetres, each 1..500 ("40x30");
//                            40 x 30 when unset or not of that form
//   TOVIRA_LABEL_FONT        a TrueType file tried first for every face; unset: the system's fonts
#pragma once

#include <cstdint>
#include <string>

#include "render/label_pages.h"

namespace tovira::simulator {

struct SimulatorSettings {
  int32_t receiptWidthDots = 0;
  render::LabelSizeMm labelSize;
  std::string fontFile;
};

// The printable width for a paper width text ("58" or "80"; null or anything else: 80 mm).
int32_t ReceiptWidthForPaper(const char* paperMm);

// The label size a text "<width>x<height>" names; the 40 x 30 default when null or not of that form.
render::LabelSizeMm LabelSizeFromText(const char* text);

// The settings of this process, read from the environment at the first call; that call also hands
// the font file to render/.
const SimulatorSettings& Settings();

}  // namespace tovira::simulator
