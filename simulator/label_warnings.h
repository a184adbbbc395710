// The simulated label printers' word on a label whose lines run off it: one warning per such line,
// in the journal (the text's GBK bytes quoted as every journal string) and on standard error (the
// same line in UTF-8, for the terminal).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "render/gbk_text.h"
#include "render/label_pages.h"
#include "simulator/simulated_entry.h"

namespace tovira::simulator {

inline void ReportOverflows(const std::string& picturePath,
                            const std::vector<render::LineOverflow>& overflows) {
  std::string name = picturePath.empty() ? "label picture (not written)" : render::FileNameOf(picturePath);
  for (const render::LineOverflow& line : overflows) {
    std::string warning = render::OverflowWarning(name, FormatArgument(line.text.c_str()), line.overflow);
    AppendJournal(warning);
    std::fprintf(stderr, "%s\n", render::GbkToUtf8(warning).c_str());
    std::fflush(stderr);
  }
}

}  // namespace tovira::simulator
