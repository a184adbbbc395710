#include "receipt/receipt_text.h"

#include <cstring>

#include "facade/state.h"
#include "logging/log_sink.h"
#include "receipt/receipt_length.h"

namespace tovira {
namespace {

// The horizontal origin of every receipt text line: 10 on 80 mm paper, 20 on any other.
int32_t LineOriginX(int32_t paperWidth) { return paperWidth == 80 ? 10 : 20; }

bool LineEntriesBound() {
  const ReceiptApi& api = g_state.receiptApi;
  return api.POS_SetMotionUnit != nullptr && api.POS_SetMode != nullptr &&
         api.POS_SetRightSpacing != nullptr && api.POS_SetLineSpacing != nullptr &&
         api.POS_S_SetAlignMode != nullptr && api.POS_S_TextOut != nullptr &&
         api.POS_FeedLine != nullptr;
}

// The line format set up once after a driver opening. False when the printer refused the motion
// unit; the setup then stays pending for the next line.
bool SetUpLineFormat() {
  FacadeState& s = g_state;
  const ReceiptApi& api = s.receiptApi;
  WriteLogMessage(LogLevel::Info, "开始 %s", "打印");
  if (api.POS_SetMotionUnit(0, 0) != 1001) return false;
  api.POS_SetMode(0);
  api.POS_SetRightSpacing(0);
  api.POS_SetLineSpacing(0);
  s.firstLinePending = false;
  return true;
}

}  // namespace

bool PrintReceiptLine(const char* text, int32_t fontType, int32_t fontStyle, int32_t widthTimes,
                      int32_t heightTimes) {
  FacadeState& s = g_state;
  const ReceiptApi& api = s.receiptApi;
  if (text == nullptr || !LineEntriesBound()) return false;

  WriteLogMessage(LogLevel::Info, "接受到的数据是: %s", text);
  WriteLogMessage(LogLevel::Info, "长度是: %d%d%d%d%d", TextLength(text), fontType, fontStyle,
                  widthTimes, heightTimes);
  if (s.firstLinePending && !SetUpLineFormat()) return false;

  api.POS_S_SetAlignMode(0);
  api.POS_S_TextOut(text, LineOriginX(s.settings.paperWidth), widthTimes, heightTimes, fontType,
                    fontStyle);
  api.POS_FeedLine();
  return true;
}

void PrintReceiptData() {
  FacadeState& s = g_state;
  const ReceiptApi& api = s.receiptApi;
  if (api.POS_StartDoc == nullptr || api.POS_EndDoc == nullptr) return;
  WriteLogMessage(LogLevel::Error, "初始化打印开始正确加载模式标准模式纸宽度 %d ", s.settings.paperWidth);
  if (s.driverMode) {
    api.POS_StartDoc();
    api.POS_EndDoc();
  }
}

int32_t FeedReceiptLine() {
  const ReceiptApi& api = g_state.receiptApi;
  if (api.POS_FeedLine == nullptr) return 0;
  return api.POS_FeedLine();
}

}  // namespace tovira
