// Receipt barcodes and QR codes.
#pragma once

#include <cstdint>

#include "binding/entry_tables.h"
#include "receipt/receipt_port.h"

namespace tovira {

// PrintBarCode: a CODE128 barcode of text (code set A), then a line feed. False for a NULL text, a
// text over 97 bytes (logged) or when the printer refused the barcode (no feed then).
bool PrintReceiptBarcode(const ReceiptApi& api, const char* text, int32_t barcodeType, int32_t originX,
                         int32_t hriFontType, int32_t moduleWidth, int32_t barcodeHeight,
                         int32_t hriPosition);

// PrintQRCode: a QR code of text on the open port, then a line feed. False for a NULL text or when
// the printer refused it (no feed then).
bool PrintReceiptQRCode(const ReceiptPort& port, const ReceiptApi& api, const char* text, int32_t qrParam1,
                        int32_t qrParam2, int32_t qrParam3);

}  // namespace tovira
