// Receipt barcodes and QR codes.
#pragma once

#include <cstdint>

namespace tovira {

bool PrintReceiptBarcode(const char* text, int32_t barcodeType, int32_t originX, int32_t hriFontType,
                         int32_t moduleWidth, int32_t barcodeHeight, int32_t hriPosition);
bool PrintReceiptQRCode(const char* text, int32_t qrParam1, int32_t qrParam2, int32_t qrParam3);

}  // namespace tovira
