#include "label/line_list.h"

#include <cstring>
#include <string_view>
#include <utility>

#include "common/decimal.h"
#include "common/int32_math.h"
#include "label/label_text.h"
#include "label/line_wrap.h"
#include "logging/log_sink.h"

namespace tovira {

int32_t ClearLabelPage(LabelPage& page) {
  page.labelLines.clear();
  page.lineCursorY = 0;
  return 1;
}

void AdvanceLineCursor(LabelPage& page, int32_t y, int32_t fontHeight) {
  page.lineCursorY = WrappingAdd(y, fontHeight);
  WriteLogMessage(LogLevel::Detail, " %s ：%d", "当前打印行高 : ", static_cast<int>(page.lineCursorY));
}

namespace {

void AppendLine(LabelPage& page, int32_t x, int32_t y, int32_t fontHeight, int32_t fontStyle, int32_t underline,
                std::string_view faceName, std::string_view text, double scale) {
  LabelLine line;
  line.x = x;
  line.y = y;
  line.fontHeight = fontHeight;
  line.rotation = 0;
  line.fontStyle = fontStyle;
  line.underline = underline;
  line.faceName = faceName;
  line.text = text;
  line.scale = scale;
  page.labelLines.push_back(std::move(line));
}

}  // namespace

int32_t AppendLabelText(LabelPage& page, const PrinterSettings& settings, int32_t x, int32_t y,
                        int32_t fontHeight, int32_t fontStyle, int32_t lineGap, int32_t underline,
                        const char* faceName, const char* text, double scale) {
  const std::string_view face = faceName != nullptr ? faceName : "";
  const std::string_view whole = text != nullptr ? text : "";  // measured once for the whole call
  const int32_t& cursor = page.lineCursorY;

  if (scale == 0) {
    // A line requested above the cursor moves down to it, plus the gap.
    if (cursor > WrappingAdd(y, 1)) y = WrappingAdd(cursor, lineGap);
    AppendLine(page, x, y, fontHeight, fontStyle, underline, face, whole, scale);
    AdvanceLineCursor(page, y, fontHeight);
    return 1;
  }

  const int32_t labelWidth = ReadLeadingInt32(settings.labelWidth);
  char segment[kSegmentMaxBytes + 1] = {};
  size_t offset = 0;
  bool firstLine = true;
  while (NextLineSegment(x, offset, fontHeight, scale, whole, labelWidth, segment) != 0) {
    if (cursor > WrappingAdd(y, 1)) y = cursor;
    // Only the first segment of the call gets the gap, whether or not the cursor moved it.
    if (firstLine) {
      y = WrappingAdd(y, lineGap);
      firstLine = false;
    }
    AppendLine(page, x, y, fontHeight, fontStyle, underline, face, segment, scale);
    AdvanceLineCursor(page, y, fontHeight);
    std::memset(segment, 0, sizeof segment);
  }
  return 1;
}

}  // namespace tovira
