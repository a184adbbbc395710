// The label exports of tovira.dll over stub libraries: Initconfigini, TSCInit, TSCWinPrintln and
// TSCWinPrintPage in any order, each page checked against the lines built and the calls made.
//   input: a flags byte (low 3 bits 0: the libraries are not ready), the stub script, then calls:
//   an operation byte and its arguments, until the input ends.
#define TOVIRA_API
#include "tovira.h"

#include <string>
#include <vector>

#include "facade/state.h"
#include "fuzz/support/facade_over_stubs.h"
#include "fuzz/support/fuzz_support.h"
#include "fuzz/support/page_checks.h"
#include "fuzz/support/stub_libraries.h"

using namespace tovira;
using namespace tovira::fuzz;

namespace {

void CheckPrintln(FuzzInput& input) {
  const int32_t x = input.Number(), y = input.Number(), fontHeight = input.Number(), reserved = input.Number();
  const int32_t fontStyle = input.Number(), lineGap = input.Number(), underline = input.Number();
  const double scale = input.Scale();
  const uint8_t nulls = input.Byte();
  const std::string face = input.CText();
  const std::string text = input.CText() + input.CText();
  const size_t before = g_state.page.labelLines.size();
  FUZZ_CHECK(TSCWinPrintln(x, y, fontHeight, reserved, fontStyle, lineGap, underline,
                           (nulls & 1) ? nullptr : face.c_str(), (nulls & 2) ? nullptr : text.c_str(), scale) == 1);
  std::string joined;
  for (size_t i = before; i < g_state.page.labelLines.size(); ++i) {
    const LabelLine& line = g_state.page.labelLines[i];
    FUZZ_CHECK(line.faceName == ((nulls & 1) ? "" : face));
    joined += line.text;
  }
  FUZZ_CHECK(joined == ((nulls & 2) ? "" : text));
}

void CheckPrintPage(bool ready) {
  const std::vector<LabelLine> lines = g_state.page.labelLines;
  const int32_t cursorBefore = g_state.page.lineCursorY;
  const size_t first = Stubs().calls.size();
  const int result = TSCWinPrintPage();
  const std::vector<StubCall> calls(Stubs().calls.begin() + static_cast<std::ptrdiff_t>(first), Stubs().calls.end());
  if (!ready) {
    FUZZ_CHECK(result == 0 && calls.empty() && g_state.page.lineCursorY == cursorBefore);
    return;
  }
  CheckPagePrint(lines, cursorBefore, g_state.page, g_state.settings, calls, result);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  const bool librariesReady = (input.Byte() & 7) != 0;
  ResetFacadeOverStubs(librariesReady);
  Stubs().Reset(input.Text());

  for (int calls = 0; calls < 16 && !input.Empty(); ++calls) {
    switch (input.Byte() % 4) {
      case 0: {
        const std::string config = input.CText();
        Initconfigini((input.Byte() & 0x0F) == 0 ? nullptr : config.c_str());
        break;
      }
      case 1:
        FUZZ_CHECK(TSCInit() == 1);
        FUZZ_CHECK(g_state.page.labelLines.empty() && g_state.page.lineCursorY == 0);
        break;
      case 2: CheckPrintln(input); break;
      case 3: CheckPrintPage(librariesReady); break;
    }
  }
  // Every call reached a label library, none the receipt library.
  for (const StubCall& call : Stubs().calls) FUZZ_CHECK(call.entry.substr(0, 4) != "POS_");
  return 0;
}
