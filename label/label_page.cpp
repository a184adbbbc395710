#include "label/label_page.h"

#include "facade/state.h"
#include "label/bpla_page.h"
#include "label/tsc_page.h"
#include "logging/log_sink.h"

namespace tovira {

int32_t PrintLabelPage() {
  const std::string& backend = g_state.settings.labelBackend;
  WriteLogMessage(LogLevel::Info, "%s : %s", "开始标签打印", backend.c_str());
  // The selector is the whole setting: "00", " 0" or "" select nothing.
  if (backend == "0") return TscPageEntriesBound(g_state.tscApi) ? PrintTscPage() : 0;
  if (backend == "1") return BplaPageEntriesBound(g_state.bplaApi) ? PrintBplaPage() : 0;
  return 0;
}

}  // namespace tovira
