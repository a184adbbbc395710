#include "receipt/receipt_codes.h"

#include <cstring>

#include "logging/log_sink.h"
#include "receipt/receipt_length.h"

namespace tovira {
namespace {

// "{A" selects code set A of CODE128; the text follows it and a terminator ends it.
constexpr char kCodeSetA[] = "{A";
constexpr size_t kBarcodeDataSize = 100;
constexpr size_t kMaxBarcodeText = kBarcodeDataSize - (sizeof kCodeSetA - 1) - 1;  // 97

}  // namespace

bool PrintReceiptBarcode(const ReceiptApi& api, const char* text, int32_t barcodeType, int32_t originX,
                         int32_t hriFontType, int32_t moduleWidth, int32_t barcodeHeight,
                         int32_t hriPosition) {
  if (text == nullptr) return false;
  size_t textLength = std::strlen(text);
  if (textLength > kMaxBarcodeText) {
    WriteLogMessage(LogLevel::Error, "条码数据过长: %d", TextLength(text));
    return false;
  }

  char barcodeData[kBarcodeDataSize] = {};
  std::memcpy(barcodeData, kCodeSetA, sizeof kCodeSetA - 1);
  std::memcpy(barcodeData + sizeof kCodeSetA - 1, text, textLength);
  int32_t dataLength = TextLength(barcodeData);

  // The height is logged before the module width.
  WriteLogMessage(LogLevel::Info, "接受到的数据长度是: %d", dataLength);
  WriteLogMessage(LogLevel::Info, "接受到的数据长度是: %d", barcodeType);
  WriteLogMessage(LogLevel::Info, "接受到的数据长度是: %d", originX);
  WriteLogMessage(LogLevel::Info, "接受到的数据长度是: %d", hriFontType);
  WriteLogMessage(LogLevel::Info, "接受到的数据长度是: %d", barcodeHeight);
  WriteLogMessage(LogLevel::Info, "接受到的数据长度是: %d", moduleWidth);
  WriteLogMessage(LogLevel::Info, "接受到的数据长度是: %d", hriPosition);
  WriteLogMessage(LogLevel::Info, "接受到的数据长度是: %s", text);

  int32_t result = api.POS_S_SetBarcode(barcodeData, originX, barcodeType, moduleWidth, barcodeHeight,
                                        hriFontType, hriPosition, dataLength);
  std::memset(barcodeData, 0, sizeof barcodeData);
  if (result != 1001) return false;
  api.POS_FeedLine();
  return true;
}

bool PrintReceiptQRCode(const ReceiptPort& port, const ReceiptApi& api, const char* text, int32_t qrParam1,
                        int32_t qrParam2, int32_t qrParam3) {
  if (text == nullptr) return false;
  int32_t result = api.POS_S_BarcodeQR(port.portHandle, text, qrParam2, qrParam3, qrParam1, 0,
                                       TextLength(text), 0);
  if (result != 1001) return false;
  api.POS_FeedLine();
  return true;
}

}  // namespace tovira
