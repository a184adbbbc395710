// The receipt exports of tovira.dll over stub libraries: a configuration, then a sequence of
// InItConfig, PrintDataLine, PrintBarCode, PrintQRCode, FreeLine and PrintData calls, each checked
// against the calls it made on POSDLL.dll and what it logged.
//   input: a flags byte (low 3 bits 0: the libraries are not ready), the configuration string, the
//   stub script, then calls: an operation byte and its arguments, until the input ends.
#define TOVIRA_API
#include "tovira.h"

#include <cstring>
#include <string>
#include <vector>

#include "facade/state.h"
#include "fuzz/support/facade_over_stubs.h"
#include "fuzz/support/fuzz_support.h"
#include "fuzz/support/stub_libraries.h"

using namespace tovira;
using namespace tovira::fuzz;

namespace {

// The calls made since first, every one of them on POSDLL.dll.
std::vector<StubCall> CallsSince(size_t first) {
  const std::vector<StubCall>& calls = Stubs().calls;
  std::vector<StubCall> since(calls.begin() + static_cast<std::ptrdiff_t>(first), calls.end());
  for (const StubCall& call : since) FUZZ_CHECK(call.entry.substr(0, 4) == "POS_");
  return since;
}

using Names = std::vector<std::string>;

Names EntryNames(const std::vector<StubCall>& calls) {
  Names names;
  for (const StubCall& call : calls) names.push_back(call.entry);
  return names;
}

void CheckDataLine(FuzzInput& input, bool ready) {
  const std::string text = input.CText();
  const bool null = (input.Byte() & 0x0F) == 0;
  const int32_t fontType = input.Number(), fontStyle = input.Number();
  const int32_t widthTimes = input.Number(), heightTimes = input.Number();
  const bool pending = g_state.receipt.firstLinePending;
  const size_t first = Stubs().calls.size();
  const bool result = PrintDataLine(null ? nullptr : text.c_str(), fontType, fontStyle, widthTimes, heightTimes);
  const std::vector<StubCall> calls = CallsSince(first);
  if (!ready || null) {
    FUZZ_CHECK(!result && calls.empty());
    return;
  }
  FUZZ_CHECK(WasLogged("接受到的数据是: " + text));
  size_t at = 0;
  if (pending) {
    FUZZ_CHECK(!calls.empty() && calls[0].entry == "POS_SetMotionUnit");
    FUZZ_CHECK((calls[0].numbers == std::vector<int32_t>{0, 0}));
    if (calls[0].result != 1001) {
      // The format stays pending and nothing is printed.
      FUZZ_CHECK(!result && calls.size() == 1 && g_state.receipt.firstLinePending);
      return;
    }
    FUZZ_CHECK(calls.size() >= 4);
    FUZZ_CHECK((EntryNames({calls.begin() + 1, calls.begin() + 4}) ==
                Names{"POS_SetMode", "POS_SetRightSpacing", "POS_SetLineSpacing"}));
    at = 4;
  }
  FUZZ_CHECK(!g_state.receipt.firstLinePending);
  FUZZ_CHECK(calls.size() == at + 3);
  FUZZ_CHECK((EntryNames({calls.begin() + static_cast<std::ptrdiff_t>(at), calls.end()}) ==
              Names{"POS_S_SetAlignMode", "POS_S_TextOut", "POS_FeedLine"}));
  const StubCall& textOut = calls[at + 1];
  // The host's text reaches the printer byte for byte.
  FUZZ_CHECK(textOut.texts == std::vector<std::string>{text});
  const int32_t originX = g_state.settings.paperWidth == 80 ? 10 : 20;
  FUZZ_CHECK((textOut.numbers == std::vector<int32_t>{originX, widthTimes, heightTimes, fontType, fontStyle}));
  if (textOut.result == 1001) FUZZ_CHECK(result);
}

void CheckBarcode(FuzzInput& input, bool ready) {
  const std::string text = input.CText();
  const bool null = (input.Byte() & 0x0F) == 0;
  const int32_t type = input.Number(), originX = input.Number(), hriFont = input.Number();
  const int32_t moduleWidth = input.Number(), height = input.Number(), hriPosition = input.Number();
  const size_t first = Stubs().calls.size();
  const bool result =
      PrintBarCode(null ? nullptr : text.c_str(), type, originX, hriFont, moduleWidth, height, hriPosition);
  const std::vector<StubCall> calls = CallsSince(first);
  if (!ready || null) {
    FUZZ_CHECK(!result && calls.empty());
    return;
  }
  if (text.size() > 97) {
    FUZZ_CHECK(!result && calls.empty());
    FUZZ_CHECK(WasLogged("条码数据过长: " + std::to_string(text.size())));
    return;
  }
  FUZZ_CHECK(!calls.empty() && calls[0].entry == "POS_S_SetBarcode");
  FUZZ_CHECK(calls[0].texts == std::vector<std::string>{"{A" + text});
  FUZZ_CHECK((calls[0].numbers == std::vector<int32_t>{originX, type, moduleWidth, height, hriFont, hriPosition,
                                                      static_cast<int32_t>(text.size() + 2)}));
  FUZZ_CHECK(result == (calls[0].result == 1001));
  FUZZ_CHECK(EntryNames(calls) == (result ? Names{"POS_S_SetBarcode", "POS_FeedLine"} : Names{"POS_S_SetBarcode"}));
}

void CheckQRCode(FuzzInput& input, bool ready) {
  const std::string text = input.CText();
  const bool null = (input.Byte() & 0x0F) == 0;
  const int32_t param1 = input.Number(), param2 = input.Number(), param3 = input.Number();
  const size_t first = Stubs().calls.size();
  const bool result = PrintQRCode(null ? nullptr : text.c_str(), param1, param2, param3);
  const std::vector<StubCall> calls = CallsSince(first);
  if (!ready || null) {
    FUZZ_CHECK(!result && calls.empty());
    return;
  }
  FUZZ_CHECK(!calls.empty() && calls[0].entry == "POS_S_BarcodeQR");
  FUZZ_CHECK(calls[0].texts == std::vector<std::string>{text});
  FUZZ_CHECK((calls[0].numbers == std::vector<int32_t>{g_state.receipt.portHandle, param2, param3, param1, 0,
                                                      static_cast<int32_t>(text.size()), 0}));
  FUZZ_CHECK(result == (calls[0].result == 1001));
  FUZZ_CHECK(EntryNames(calls) == (result ? Names{"POS_S_BarcodeQR", "POS_FeedLine"} : Names{"POS_S_BarcodeQR"}));
}

void CheckFreeLine(bool ready) {
  const size_t first = Stubs().calls.size();
  const int result = FreeLine();
  const std::vector<StubCall> calls = CallsSince(first);
  if (!ready) {
    FUZZ_CHECK(result == 0 && calls.empty());
    return;
  }
  FUZZ_CHECK(EntryNames(calls) == Names{"POS_FeedLine"});
  FUZZ_CHECK(result == calls[0].result);
}

void CheckPrintData(bool ready) {
  const size_t first = Stubs().calls.size();
  PrintData();
  const std::vector<StubCall> calls = CallsSince(first);
  if (ready && g_state.receipt.driverMode) {
    FUZZ_CHECK((EntryNames(calls) == Names{"POS_StartDoc", "POS_EndDoc"}));
  } else {
    FUZZ_CHECK(calls.empty());
  }
}

void CheckInitConfig(bool ready) {
  const size_t first = Stubs().calls.size();
  const bool result = InItConfig();
  const std::vector<StubCall> calls = CallsSince(first);
  if (!ready) {
    FUZZ_CHECK(!result && calls.empty());
    return;
  }
  const ReceiptPort& port = g_state.receipt;
  FUZZ_CHECK(result == (port.portHandle != -1));
  const PrinterSettings& s = g_state.settings;
  const std::string* names[] = {nullptr, &s.receiptLptPort, &s.receiptUsbPort, &s.receiptNetAddress,
                                &s.receiptDriverName};
  if (s.portType >= 1 && s.portType <= 4) {
    const std::string& name = *names[s.portType];
    FUZZ_CHECK(!calls.empty() && calls[0].entry == "POS_Close");
    if (name.size() >= sizeof port.receiptPortName) {
      FUZZ_CHECK(calls.size() == 1 && port.portHandle == -1);
    } else {
      FUZZ_CHECK(calls.size() >= 2 && calls[1].entry == "POS_Open");
      FUZZ_CHECK(calls[1].texts == std::vector<std::string>{name});
      FUZZ_CHECK(port.portHandle == calls[1].result);
    }
  }
  if (result && port.driverMode) {
    FUZZ_CHECK(s.portType == 4 && port.firstLinePending && calls.back().entry == "POS_StartDoc");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  const bool librariesReady = (input.Byte() & 7) != 0;
  ResetFacadeOverStubs(librariesReady);
  const std::string config = input.CText();
  Initconfigini(config.c_str());  // touches no library, so the stubs record nothing yet
  Stubs().Reset(input.Text());
  LoggedMessages().clear();

  for (int calls = 0; calls < 16 && !input.Empty(); ++calls) {
    switch (input.Byte() % 6) {
      case 0: CheckDataLine(input, librariesReady); break;
      case 1: CheckBarcode(input, librariesReady); break;
      case 2: CheckQRCode(input, librariesReady); break;
      case 3: CheckFreeLine(librariesReady); break;
      case 4: CheckPrintData(librariesReady); break;
      case 5: CheckInitConfig(librariesReady); break;
    }
  }
  return 0;
}
