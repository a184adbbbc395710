// The configuration string: cutting at delimiters, storing the pieces by position, the reset rule
// of a twentieth piece, and the integer settings read the strtol way.
//   input: a delimiter count byte (0: the configuration's own "|"), that many delimiter bytes, the
//   text (the rest, up to its first NUL, as a host passes it).
#include <string>
#include <string_view>
#include <vector>

#include "common/decimal.h"
#include "config/config_string.h"
#include "fuzz/support/fuzz_support.h"
#include "platform/gbk.h"

using namespace tovira;
using namespace tovira::fuzz;

namespace {

// The maximal runs of characters that are not delimiters: a delimiter is a single-byte character,
// never the second byte of a double-byte one.
std::vector<std::string> ExpectedPieces(std::string_view text, std::string_view delimiters) {
  std::vector<std::string> pieces;
  std::string run;
  for (size_t pos = 0; pos < text.size();) {
    const size_t length = platform::GbkCharLength(text, pos);
    if (length == 1 && delimiters.find(text[pos]) != std::string_view::npos) {
      if (!run.empty()) pieces.push_back(run);
      run.clear();
    } else {
      run.append(text.substr(pos, length));
    }
    pos += length;
  }
  if (!run.empty()) pieces.push_back(run);
  return pieces;
}

void CheckPieces(std::string_view text, std::string_view delimiters, const std::vector<std::string>& pieces) {
  FUZZ_CHECK(pieces == ExpectedPieces(text, delimiters));
}

// A record where every field holds a value no piece gives it by accident.
PrinterSettings Untouched() {
  PrinterSettings s;
  for (std::string* text : {&s.receiptDriverName, &s.receiptLptPort, &s.receiptUsbPort, &s.reservedText3,
                            &s.receiptNetAddress, &s.labelPrinterName, &s.labelWidth, &s.labelHeight,
                            &s.labelSpeed, &s.labelDensity, &s.labelBackend, &s.reservedText15,
                            &s.reservedText16, &s.labelNetAddress, &s.labelPortType}) {
    *text = "untouched";
  }
  s.reservedInt1 = s.paperWidth = s.portType = s.logKeepDays = -777;
  return s;
}

// The nineteen fields in the order of their positions, integers as decimal text.
std::vector<std::string> Fields(const PrinterSettings& s) {
  return {s.receiptDriverName, std::to_string(s.reservedInt1), std::to_string(s.paperWidth),
          s.reservedText3,     s.receiptLptPort,               std::to_string(s.portType),
          s.receiptUsbPort,    s.receiptNetAddress,            s.labelPrinterName,
          std::to_string(s.logKeepDays), s.labelWidth,         s.labelHeight,
          s.labelSpeed,        s.labelDensity,                 s.labelBackend,
          s.reservedText15,    s.reservedText16,               s.labelNetAddress,
          s.labelPortType};
}

bool IsIntegerPosition(size_t position) {
  return position == 1 || position == 2 || position == 5 || position == 9;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (SilenceStandardOutput(), BindRecordingLogSink(), true);
  (void)ready;
  FuzzInput input(data, size);
  std::string delimiters;
  // Delimiters are single-byte characters: a GBK lead byte loses its high bit.
  for (uint8_t count = input.Byte() % 4; count > 0; --count) {
    const char delimiter = static_cast<char>(input.Byte());
    delimiters.push_back(platform::IsGbkLeadByte(delimiter) ? static_cast<char>(delimiter & 0x7F) : delimiter);
  }
  const std::string text = UpToNul(input.Rest());

  CheckPieces(text, delimiters.empty() ? "|" : delimiters, SplitText(text, delimiters.empty() ? "|" : delimiters));
  if (!delimiters.empty()) return 0;

  LoggedMessages().clear();
  PrinterSettings settings = Untouched();
  ParseConfigString(text.c_str(), settings);
  // The whole text is logged as an argument, never read as a format.
  FUZZ_CHECK(WasLogged(" 读取配置文件的数据是" + text));

  const std::vector<std::string> pieces = SplitText(text, "|");
  const std::vector<std::string> fields = Fields(settings);
  if (pieces.size() > fields.size()) {
    FUZZ_CHECK(fields == Fields(DefaultPrinterSettings()));
    return 0;
  }
  const std::vector<std::string> untouched = Fields(Untouched());
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i >= pieces.size()) {
      FUZZ_CHECK(fields[i] == untouched[i]);
    } else if (IsIntegerPosition(i)) {
      FUZZ_CHECK(fields[i] == std::to_string(StrtolInt32(pieces[i])));
      FUZZ_CHECK(ReadLeadingInt64(pieces[i]) == std::strtoll(pieces[i].c_str(), nullptr, 10));
    } else {
      FUZZ_CHECK(fields[i] == pieces[i]);
    }
  }
  return 0;
}
