// The label path in memory and on paper: cutting a text into segments, appending lines to the page,
// and printing the page through both label libraries over stub entry tables.
//   input: one text cut directly (x, font height, scale, label width, the text), the settings,
//   up to five appended lines, then the stub libraries' script of results (the rest).
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/decimal.h"
#include "common/int32_math.h"
#include "fuzz/support/fuzz_support.h"
#include "fuzz/support/page_checks.h"
#include "fuzz/support/stub_libraries.h"
#include "label/label_page.h"
#include "label/line_list.h"
#include "label/line_wrap.h"

using namespace tovira;
using namespace tovira::fuzz;

namespace {

// The width model's characters: any byte of 0x80 or more takes the byte after it, unless it ends
// the text.
size_t CharacterLength(std::string_view text, size_t pos) {
  return static_cast<unsigned char>(text[pos]) >= 0x80 && pos + 1 < text.size() ? 2 : 1;
}

bool IsModelBoundary(std::string_view text, size_t offset) {
  size_t pos = 0;
  while (pos < offset) pos += CharacterLength(text, pos);
  return pos == offset;
}

// Cuts text into segments to its end and checks that they join back into it, fit the segment
// buffer, end on character boundaries, and each stops only where the width model or the buffer
// says so: after its first character, the width taken before each further one was within the room.
void CheckSegments(int32_t x, int32_t fontHeight, double scale, std::string_view text, int32_t labelWidth) {
  const double width = labelWidth;
  const double f = static_cast<double>(fontHeight) * scale;
  const bool measured = !(f > width || 2 * f > width);
  const double room = (width - f) - x * scale * 2 * 2;
  const double doubleByteWidth = static_cast<double>(int64_t{2} * fontHeight) * scale;
  const double singleByteWidth = 1.25 * f;

  char segment[kSegmentMaxBytes + 1];
  std::string joined;
  size_t offset = 0;
  while (offset < text.size()) {
    const size_t start = offset;
    std::memset(segment, 0, sizeof segment);
    FUZZ_CHECK(NextLineSegment(x, offset, fontHeight, scale, text, labelWidth, segment) == 1);
    const size_t length = offset - start;
    FUZZ_CHECK(length >= 1 && length <= kSegmentMaxBytes);
    FUZZ_CHECK(segment[length] == '\0');
    FUZZ_CHECK(std::string_view(segment, length) == text.substr(start, length));
    FUZZ_CHECK(IsModelBoundary(text, offset));
    joined.append(segment, length);

    double taken = 0;
    for (size_t pos = start; pos < offset; pos += CharacterLength(text, pos)) {
      if (pos != start && measured) FUZZ_CHECK(!(taken > room));
      taken += static_cast<unsigned char>(text[pos]) >= 0x80 ? doubleByteWidth : singleByteWidth;
    }
    if (offset < text.size()) {
      const bool bufferFull = length + CharacterLength(text, offset) > kSegmentMaxBytes;
      FUZZ_CHECK(bufferFull || (measured && taken > room));
    }
  }
  FUZZ_CHECK(joined == text);
  // At the end nothing more comes and nothing is touched.
  std::memset(segment, 'x', sizeof segment);
  FUZZ_CHECK(NextLineSegment(x, offset, fontHeight, scale, text, labelWidth, segment) == 0);
  FUZZ_CHECK(offset == text.size() && segment[0] == 'x');
}

// Appends one TSCWinPrintln call's lines and checks them against the call.
void AppendAndCheck(LabelPage& page, const PrinterSettings& settings, FuzzInput& input) {
  const int32_t x = input.Number(), y = input.Number(), fontHeight = input.Number();
  const int32_t fontStyle = input.Number(), lineGap = input.Number(), underline = input.Number();
  const double scale = input.Scale();
  const uint8_t nulls = input.Byte();
  const std::string face = input.CText();
  const std::string text = input.CText() + input.CText();  // up to 510 bytes, past a segment's
  const size_t before = page.labelLines.size();
  const int32_t cursorBefore = page.lineCursorY;

  FUZZ_CHECK(AppendLabelText(page, settings, x, y, fontHeight, fontStyle, lineGap, underline,
                             (nulls & 1) ? nullptr : face.c_str(), (nulls & 2) ? nullptr : text.c_str(),
                             scale) == 1);
  const std::string expectedFace = (nulls & 1) ? "" : face;
  const std::string expectedText = (nulls & 2) ? "" : text;
  std::string joined;
  for (size_t i = before; i < page.labelLines.size(); ++i) {
    const LabelLine& line = page.labelLines[i];
    FUZZ_CHECK(line.x == x && line.fontHeight == fontHeight && line.rotation == 0);
    FUZZ_CHECK(line.fontStyle == fontStyle && line.underline == underline);
    FUZZ_CHECK(line.faceName == expectedFace);
    FUZZ_CHECK(line.scale == scale || (line.scale != line.scale && scale != scale));
    if (scale != 0) FUZZ_CHECK(!line.text.empty() && line.text.size() <= kSegmentMaxBytes);
    joined += line.text;
  }
  FUZZ_CHECK(joined == expectedText);
  const size_t added = page.labelLines.size() - before;
  if (scale == 0) {
    FUZZ_CHECK(added == 1);
  } else {
    FUZZ_CHECK((added == 0) == expectedText.empty());
  }
  // The cursor stands below the last line appended.
  if (added == 0) {
    FUZZ_CHECK(page.lineCursorY == cursorBefore);
  } else {
    FUZZ_CHECK(page.lineCursorY == WrappingAdd(page.labelLines.back().y, fontHeight));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (SilenceStandardOutput(), BindRecordingLogSink(), true);
  (void)ready;
  FuzzInput input(data, size);

  {
    const int32_t x = input.Number(), fontHeight = input.Number();
    const double scale = input.Scale();
    const int32_t labelWidth = input.Number();
    CheckSegments(x, fontHeight, scale, input.Text(), labelWidth);
  }

  PrinterSettings settings;
  settings.labelWidth = std::to_string(input.Number());
  settings.labelHeight = input.CText();
  settings.labelSpeed = input.CText();
  settings.labelDensity = input.CText();
  settings.labelPrinterName = input.CText();
  settings.labelNetAddress = input.CText();
  const char* const portTypes[] = {"4", "3", "2"};
  const char* const backends[] = {"0", "1", "00"};
  settings.labelPortType = portTypes[input.Byte() % 3];
  settings.labelBackend = backends[input.Byte() % 3];

  LabelPage page;
  for (uint8_t count = input.Byte() % 6; count > 0; --count) AppendAndCheck(page, settings, input);

  LoggedMessages().clear();
  Stubs().Reset(input.Rest());
  const TscApi tsc = StubTscApi();
  const BplaApi bpla = StubBplaApi();
  const std::vector<LabelLine> lines = page.labelLines;
  const int32_t cursorBefore = page.lineCursorY;
  const int32_t result = PrintLabelPage(page, settings, tsc, bpla);
  CheckPagePrint(lines, cursorBefore, page, settings, Stubs().calls, result);
  FUZZ_CHECK(WasLogged("开始标签打印 : " + settings.labelBackend));
  return 0;
}
