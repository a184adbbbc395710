#include "receipt/receipt_codes.h"

namespace tovira {

// Not built yet: each reports failure and touches no library.
bool PrintReceiptBarcode(const char*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return false; }
bool PrintReceiptQRCode(const char*, int32_t, int32_t, int32_t) { return false; }

}  // namespace tovira
