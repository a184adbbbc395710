#include "label/line_list.h"

#include "facade/state.h"

namespace tovira {

int32_t ClearLabelPage() {
  g_state.labelLines.clear();
  return 1;
}

// Not built yet: appends nothing.
int32_t AppendLabelText(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*,
                        double) {
  return 1;
}

}  // namespace tovira
