// A host that calls a receipt library (POSDLL.dll) and a TSC label library (tsclib.dll) directly,
// without tovira.dll: it loads whichever of the two lies beside it, binds their entries by name
// and makes the calls of a file, one a line, printing "<entry> = <result>" after each. The tests
// run it once over the simulated libraries and once over the open drivers with the same calls, to
// lay the simulator's pictures on the printer emulator's.
//
// A call line: the entry's name and its arguments, separated by tabs; integers as decimals, texts
// as they are with \xHH for any byte and \\ for a backslash. Entries: POS_Open, POS_Close,
// POS_S_TextOut, POS_S_SetBarcode, POS_S_BarcodeQR, POS_FeedLine, POS_CutPaper, openport, setup,
// clearbuffer, windowsfont, sendcommand, printlabel, closeport; "sleep MS" waits.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "binding/entry_tables.h"
#include "platform/platform.h"

namespace {

std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
      out += '\\';
      ++i;
    } else if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
      out += static_cast<char>(std::strtol(text.substr(i + 2, 2).c_str(), nullptr, 16));
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (true) {
    size_t tab = line.find('\t', start);
    fields.push_back(Unescape(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start)));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return fields;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tovira;
  if (argc != 2) {
    std::fprintf(stderr, "usage: library_host CALLS_FILE\n");
    return 2;
  }
  std::string folder = platform::ExecutableFolder();
  ReceiptApi receipt;
  TscApi tsc;
  bool haveReceipt = false, haveTsc = false;
  if (platform::ModuleHandle module = platform::OpenLibrary((folder + platform::kPathSeparator + "POSDLL.dll").c_str())) {
    haveReceipt = BindEntries(module, receipt) == nullptr;
  }
  if (platform::ModuleHandle module = platform::OpenLibrary((folder + platform::kPathSeparator + "tsclib.dll").c_str())) {
    haveTsc = BindEntries(module, tsc) == nullptr;
  }
  std::ifstream calls(argv[1], std::ios::binary);
  std::string line;
  int failures = 0;
  while (std::getline(calls, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::vector<std::string> f = Fields(line);
    auto n = [&](size_t i) { return i < f.size() ? static_cast<int32_t>(std::strtol(f[i].c_str(), nullptr, 10)) : 0; };
    auto s = [&](size_t i) { return i < f.size() ? f[i].c_str() : ""; };
    const std::string& entry = f[0];
    bool receiptEntry = entry.rfind("POS_", 0) == 0;
    if ((receiptEntry && !haveReceipt) || (!receiptEntry && entry != "sleep" && !haveTsc)) {
      std::fprintf(stderr, "library_host: no library for %s\n", entry.c_str());
      return 3;
    }
    int32_t result = 0;
    if (entry == "POS_Open") result = receipt.POS_Open(s(1), n(2), n(3), n(4), n(5), n(6));
    else if (entry == "POS_Close") result = receipt.POS_Close();
    else if (entry == "POS_S_TextOut") result = receipt.POS_S_TextOut(s(1), n(2), n(3), n(4), n(5), n(6));
    else if (entry == "POS_S_SetBarcode") result = receipt.POS_S_SetBarcode(s(1), n(2), n(3), n(4), n(5), n(6), n(7), n(8));
    else if (entry == "POS_S_BarcodeQR") result = receipt.POS_S_BarcodeQR(n(1), s(2), n(3), n(4), n(5), n(6), n(7), n(8));
    else if (entry == "POS_FeedLine") result = receipt.POS_FeedLine();
    else if (entry == "POS_CutPaper") result = receipt.POS_CutPaper(n(1), n(2));
    else if (entry == "openport") result = tsc.openport(s(1));
    else if (entry == "setup") result = tsc.setup(s(1), s(2), s(3), s(4), s(5), s(6), s(7));
    else if (entry == "clearbuffer") result = tsc.clearbuffer();
    else if (entry == "windowsfont") result = tsc.windowsfont(n(1), n(2), n(3), n(4), n(5), n(6), s(7), s(8));
    else if (entry == "sendcommand") result = tsc.sendcommand(s(1));
    else if (entry == "printlabel") result = tsc.printlabel(s(1), s(2));
    else if (entry == "closeport") result = tsc.closeport();
    else if (entry == "sleep") std::this_thread::sleep_for(std::chrono::milliseconds(n(1)));
    else {
      std::fprintf(stderr, "library_host: unknown entry %s\n", entry.c_str());
      return 2;
    }
    std::printf("%s = %d\n", entry.c_str(), static_cast<int>(result));
  }
  std::fflush(stdout);
  return failures;
}
