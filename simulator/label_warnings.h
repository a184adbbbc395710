// The simulated label printers' word on a label whose lines do not print whole: one warning per
// such line (render::LineWarning), given with the printing call (in the journal, the text's GBK
// bytes quoted as every journal string, and on standard error the same line in UTF-8).
#pragma once

#include <string>
#include <vector>

#include "render/label_pages.h"
#include "simulator/simulated_entry.h"

namespace tovira::simulator {

inline void ReportOverflows(EntryCall& call, const std::string& picturePath,
                            const std::vector<render::LineOverflow>& overflows) {
  std::string name = picturePath.empty() ? "label picture (not written)" : render::FileNameOf(picturePath);
  for (const render::LineOverflow& line : overflows) {
    call.Warn(render::LineWarning(name, FormatArgument(line.text.c_str()), line));
  }
}

}  // namespace tovira::simulator
