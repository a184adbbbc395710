#include "receipt/receipt_text.h"

#include "logging/log_sink.h"

namespace tovira {

bool SetUpReceiptLineFormat(ReceiptPort& port, const ReceiptApi& api) {
  WriteLogMessage(LogLevel::Info, "开始 %s", "打印");
  if (api.POS_SetMotionUnit(0, 0) != 1001) return false;
  api.POS_SetMode(0);
  api.POS_SetRightSpacing(0);
  api.POS_SetLineSpacing(0);
  port.firstLinePending = false;
  return true;
}

void PrintReceiptData(const ReceiptPort& port, const ReceiptApi& api, const PrinterSettings& settings) {
  WriteLogMessage(LogLevel::Error, "初始化打印开始正确加载模式标准模式纸宽度 %d ", settings.paperWidth);
  if (port.driverMode) {
    api.POS_StartDoc();
    api.POS_EndDoc();
  }
}

int32_t FeedReceiptLine(const ReceiptApi& api) { return api.POS_FeedLine(); }

}  // namespace tovira
