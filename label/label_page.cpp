#include "label/label_page.h"

namespace tovira {

// Not built yet: reports failure and touches no library.
int32_t PrintLabelPage() { return 0; }

}  // namespace tovira
