#include "fuzz/support/page_checks.h"

#include <string>
#include <string_view>

#include "fuzz/support/fuzz_support.h"

namespace tovira::fuzz {
namespace {

// Walks the calls in order, each expected by its entry name.
class CallWalk {
 public:
  explicit CallWalk(const std::vector<StubCall>& calls) : calls_(calls) {}
  const StubCall& Next(std::string_view entry) {
    FUZZ_CHECK(at_ < calls_.size());
    FUZZ_CHECK(calls_[at_].entry == entry);
    return calls_[at_++];
  }
  bool Done() const { return at_ == calls_.size(); }

 private:
  const std::vector<StubCall>& calls_;
  size_t at_ = 0;
};

void CheckTexts(const StubCall& call, const std::vector<std::string>& texts) {
  FUZZ_CHECK(call.texts == texts);
}

void CheckLineText(const StubCall& call, size_t index, const std::string& full, size_t maxBytes) {
  FUZZ_CHECK(index < call.texts.size());
  FUZZ_CHECK(IsWholeCharacterCut(call.texts[index], UpToNul(full), maxBytes));
}

void CheckTscPage(const std::vector<LabelLine>& lines, int32_t cursorBefore, const LabelPage& page,
                  const PrinterSettings& settings, CallWalk& walk, int32_t result) {
  const StubCall& open = walk.Next("openport");
  CheckLineText(open, 0, settings.labelPrinterName, 127);
  if (open.result != 1) {
    FUZZ_CHECK(result == 0 && walk.Done() && page.lineCursorY == cursorBefore);
    return;
  }
  const StubCall& setup = walk.Next("setup");
  FUZZ_CHECK(setup.texts.size() == 7);
  const std::string* sizes[] = {&settings.labelWidth, &settings.labelHeight, &settings.labelSpeed,
                                &settings.labelDensity};
  for (size_t i = 0; i < 4; ++i) CheckLineText(setup, i, *sizes[i], 19);
  FUZZ_CHECK(setup.texts[4] == "0" && setup.texts[5] == "3" && setup.texts[6] == "0");
  CheckTexts(walk.Next("sendcommand"), {"DIRECTION 1"});
  walk.Next("clearbuffer");
  for (const LabelLine& line : lines) {
    const StubCall& font = walk.Next("windowsfont");
    FUZZ_CHECK((font.numbers ==
                std::vector<int32_t>{line.x, line.y, line.fontHeight, 0, line.fontStyle, line.underline}));
    CheckLineText(font, 0, line.faceName, 39);
    CheckLineText(font, 1, line.text, 255);
  }
  const StubCall& print = walk.Next("printlabel");
  CheckTexts(print, {"1", "1"});
  walk.Next("closeport");
  FUZZ_CHECK(walk.Done());
  if (print.result == 0) FUZZ_CHECK(result == 0);
  if (result == 1) FUZZ_CHECK(print.result != 0);
  FUZZ_CHECK(result == 0 || result == 1);
  FUZZ_CHECK(page.lineCursorY == 0);
}

void CheckBplaPage(const std::vector<LabelLine>& lines, int32_t cursorBefore, const LabelPage& page,
                   const PrinterSettings& settings, CallWalk& walk, int32_t result) {
  walk.Next("BPLA_Reset");
  const std::string& portType = settings.labelPortType;
  const char* closeEntry = nullptr;
  bool opened = false;
  if (portType == "4") {
    const StubCall& open = walk.Next("BPLA_OpenPrinterDriver");
    CheckLineText(open, 0, settings.labelPrinterName, 127);
    opened = open.result == 1000;
    closeEntry = "BPLA_ClosePrinterDriver";
  } else if (portType == "3") {
    const std::string& address = settings.labelNetAddress;
    const size_t colon = FindCharacter(address, ':');
    if (colon != std::string::npos && colon < 32) {
      const StubCall& open = walk.Next("BPLA_OpenNetPort");
      CheckTexts(open, {address.substr(0, colon)});
      FUZZ_CHECK(open.numbers == std::vector<int32_t>{StrtolInt32(address.substr(colon + 1))});
      opened = open.result == 1000;
    }
    closeEntry = "BPLA_CloseNetPort";
  }
  if (!opened) {
    FUZZ_CHECK(result == 0 && walk.Done() && page.lineCursorY == cursorBefore);
    return;
  }

  struct Step {
    const char* entry;
    std::vector<int32_t> numbers;
  };
  const Step steps[] = {{"BPLA_StartDoc", {}},
                        {"BPLA_Set", {2, 0, 0}},
                        {"BPLA_SetSensor", {1}},
                        {"BPLA_SetEnd", {112}},
                        {"BPLA_StartArea", {1, 400, 0, 0, 0, 0, 0, 0}}};
  for (const Step& step : steps) {
    const StubCall& call = walk.Next(step.entry);
    FUZZ_CHECK(call.numbers == step.numbers);
    if (call.result != 1000) {
      if (std::string_view(step.entry) != "BPLA_StartDoc") walk.Next("BPLA_EndDoc");
      walk.Next(closeEntry);
      FUZZ_CHECK(result == 0 && walk.Done() && page.lineCursorY == cursorBefore);
      return;
    }
  }

  bool everyLine = true;
  for (const LabelLine& line : lines) {
    const StubCall& text = walk.Next("BPLA_PrintTruetypeStyle");
    FUZZ_CHECK(text.numbers.size() == 8);
    FUZZ_CHECK(text.numbers[0] == line.x);
    FUZZ_CHECK(text.numbers[4] == 0 && text.numbers[5] == 0 && text.numbers[6] == 0 && text.numbers[7] == 1);
    CheckLineText(text, 0, line.text, 255);
    CheckLineText(text, 1, line.faceName, 39);
    if (text.result != 1000) {
      everyLine = false;
      break;
    }
  }
  const StubCall& print = walk.Next("BPLA_Print");
  FUZZ_CHECK((print.numbers == std::vector<int32_t>{1, 1, 1}));
  walk.Next("BPLA_EndDoc");
  walk.Next(closeEntry);
  FUZZ_CHECK(walk.Done());
  FUZZ_CHECK(result == (everyLine && print.result == 1000 ? 1 : 0));
  FUZZ_CHECK(page.lineCursorY == 0);
}

}  // namespace

void CheckPagePrint(const std::vector<LabelLine>& lines, int32_t cursorBefore, const LabelPage& page,
                    const PrinterSettings& settings, const std::vector<StubCall>& calls, int32_t result) {
  // The page keeps its lines: only TSCInit empties it.
  FUZZ_CHECK(page.labelLines.size() == lines.size());
  CallWalk walk(calls);
  if (settings.labelBackend == "0") {
    CheckTscPage(lines, cursorBefore, page, settings, walk, result);
  } else if (settings.labelBackend == "1") {
    CheckBplaPage(lines, cursorBefore, page, settings, walk, result);
  } else {
    FUZZ_CHECK(result == 0 && walk.Done());
  }
}

}  // namespace tovira::fuzz
