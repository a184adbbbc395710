#include "label/label_page.h"

#include "label/bpla_page.h"
#include "label/tsc_page.h"
#include "logging/log_sink.h"

namespace tovira {

int32_t PrintLabelPage(LabelPage& page, const PrinterSettings& settings, const TscApi& tsc,
                       const BplaApi& bpla) {
  const std::string& backend = settings.labelBackend;
  WriteLogMessage(LogLevel::Info, "%s : %s", "开始标签打印", backend.c_str());
  // The selector is the whole setting: "00", " 0" or "" select nothing.
  if (backend == "0") return PrintTscPage(page, settings, tsc);
  if (backend == "1") return PrintBplaPage(page, settings, bpla);
  return 0;
}

}  // namespace tovira
