#include "receipt/receipt_text.h"

namespace tovira {

// Not built yet: each reports failure and touches no library.
bool PrintReceiptLine(const char*, int32_t, int32_t, int32_t, int32_t) { return false; }
void PrintReceiptData() {}
int32_t FeedReceiptLine() { return 0; }

}  // namespace tovira
