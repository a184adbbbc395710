#include "receipt/receipt_text.h"

#include "logging/log_sink.h"
#include "receipt/receipt_length.h"

namespace tovira {
namespace {

// The horizontal origin of every receipt text line: 10 on 80 mm paper, 20 on any other.
int32_t LineOriginX(int32_t paperWidth) { return paperWidth == 80 ? 10 : 20; }

// The line format set up once after a driver opening. False when the printer refused the motion
// unit; the setup then stays pending for the next line.
bool SetUpLineFormat(ReceiptPort& port, const ReceiptApi& api) {
  WriteLogMessage(LogLevel::Info, "开始 %s", "打印");
  if (api.POS_SetMotionUnit(0, 0) != 1001) return false;
  api.POS_SetMode(0);
  api.POS_SetRightSpacing(0);
  api.POS_SetLineSpacing(0);
  port.firstLinePending = false;
  return true;
}

}  // namespace

bool PrintReceiptLine(ReceiptPort& port, const ReceiptApi& api, const PrinterSettings& settings,
                      const char* text, int32_t fontType, int32_t fontStyle, int32_t widthTimes,
                      int32_t heightTimes) {
  if (text == nullptr) return false;

  WriteLogMessage(LogLevel::Info, "接受到的数据是: %s", text);
  WriteLogMessage(LogLevel::Info, "长度是: %d%d%d%d%d", TextLength(text), fontType, fontStyle,
                  widthTimes, heightTimes);
  if (port.firstLinePending && !SetUpLineFormat(port, api)) return false;

  api.POS_S_SetAlignMode(0);
  api.POS_S_TextOut(text, LineOriginX(settings.paperWidth), widthTimes, heightTimes, fontType, fontStyle);
  api.POS_FeedLine();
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
