// --print-test: tovira.dll driven through the whole calling order, as a host would, with the
// configuration under check. What the library writes to standard output is caught and shown.
#include <cstdlib>
#include <fstream>
#include <random>
#include <vector>
#include <iterator>
#include <string>

#include "platform/platform.h"
#include "tools/check/checks.h"
#include "tools/check/exports.h"
#include "tools/check/system.h"

namespace tovira::check {
namespace {

namespace fs = std::filesystem;

struct Exports {
  decltype(&LoadAddress) loadAddress = nullptr;
  decltype(&Initconfigini) initconfigini = nullptr;
  decltype(&InItConfig) initConfig = nullptr;
  decltype(&PrintDataLine) printDataLine = nullptr;
  decltype(&TSCInit) tscInit = nullptr;
  decltype(&TSCWinPrintln) tscWinPrintln = nullptr;
  decltype(&TSCWinPrintPage) tscWinPrintPage = nullptr;
  decltype(&Unloaddll) unloaddll = nullptr;
};

template <typename Fn>
bool Bind(void* library, const char* name, Fn& entry) {
  entry = reinterpret_cast<Fn>(UseEntry(library, name));
  return entry != nullptr;
}

// One export's outcome as a line: a success value is ok, anything else a problem.
void Result(Section& section, Json& calls, const char* call, int value, bool success) {
  section.Add(success ? Severity::Ok : Severity::Problem, success ? "print-test-call" : "print-test-call-failed",
              Say(u8"{} = {}", u8"{} = {}", {call, std::to_string(value)}));
  Json& item = calls.Add(Json::Object());
  item.Set("call", call);
  item.Set("result", value);
  item.Set("success", success);
}

}  // namespace

Section RunPrintTest(const fs::path& folder, const std::string& config) {
  Section section{"printTest", Say(u8"打印测试（--print-test）", u8"Print test (--print-test)")};
  Json& calls = section.data.Set("calls", Json::Array());
  uint32_t error = 0;
  void* library = LoadForUse(folder / "tovira.dll", error);
  if (library == nullptr) {
    Text meaning = LoadErrorMeaning(error);
    section.Add(Severity::Problem, "print-test-no-library",
                Say(u8"tovira.dll 无法加载，系统错误 {}：", u8"tovira.dll cannot be loaded, system error {}: ",
                    {std::to_string(error)}));
    section.lines.back().text.zh += meaning.zh;
    section.lines.back().text.en += meaning.en;
    return section;
  }
  Exports e;
  bool bound = Bind(library, "LoadAddress", e.loadAddress) & Bind(library, "Initconfigini", e.initconfigini) &
               Bind(library, "InItConfig", e.initConfig) & Bind(library, "PrintDataLine", e.printDataLine) &
               Bind(library, "TSCInit", e.tscInit) & Bind(library, "TSCWinPrintln", e.tscWinPrintln) &
               Bind(library, "TSCWinPrintPage", e.tscWinPrintPage) & Bind(library, "Unloaddll", e.unloaddll);
  if (!bound) {
    section.Add(Severity::Problem, "print-test-no-exports",
                Say(u8"tovira.dll 缺少导出函数，无法打印测试", u8"tovira.dll lacks exports; no print test"));
    ReleaseUsed(library);
    return section;
  }

  // A name of its own for this run: several checks may run at once.
  const int64_t tick = platform::CurrentTime();
  std::error_code noTemp;
  const fs::path captured = fs::temp_directory_path(noTemp) / ("tovira-check-output-" + std::to_string(tick) + "-" +
                                                               std::to_string(std::random_device{}()) + ".txt");
  // The open tsclib.dll and POSDLL.dll note in the journal what they found of the printers (their
  // status, why a port did not open): a journal of this run's own, unless one is named already.
  const char* named = std::getenv("TOVIRA_JOURNAL");
  const fs::path journal = named != nullptr && *named != '\0'
                               ? fs::path(named)
                               : fs::temp_directory_path(noTemp) / ("tovira-check-journal-" + std::to_string(tick) + "-" +
                                                                    std::to_string(std::random_device{}()) + ".txt");
  std::error_code noSize;
  const uintmax_t journalBefore = named != nullptr && *named != '\0' ? fs::file_size(journal, noSize) : 0;
  if (named == nullptr || *named == '\0') SetProcessEnvironment("TOVIRA_JOURNAL", PathToUtf8(journal));
  const bool capturing = BeginCapture(captured);
  // Every call is made even after a failure: the exports answer with their failure value then,
  // and Unloaddll must run to release what was loaded.
  const bool loaded = e.loadAddress();
  e.initconfigini(config.c_str());
  const bool opened = e.initConfig();
  const bool line = e.printDataLine("tovira-check 打印测试", 0, 0, 1, 1);
  const int cleared = e.tscInit();
  const int appended = e.tscWinPrintln(10, 0, 24, 0, 0, 0, 0, "宋体", "tovira-check 标签测试", 0);
  const int page = e.tscWinPrintPage();
  const bool unloaded = e.unloaddll();
  if (capturing) EndCapture();
  // tovira.dll stays loaded until the process ends, as in a host: Unloaddll has released what it
  // loaded, and unmapping the library now would leave the printer libraries' own process-wide
  // state without an owner.

  Result(section, calls, "LoadAddress()", loaded, loaded);
  section.Add(Severity::Ok, "print-test-call", Say(u8"Initconfigini(配置字符串)", u8"Initconfigini(configuration string)"));
  Result(section, calls, "InItConfig()", opened, opened);
  Result(section, calls, "PrintDataLine(...)", line, line);
  Result(section, calls, "TSCInit()", cleared, true);
  Result(section, calls, "TSCWinPrintln(...)", appended, true);
  Result(section, calls, "TSCWinPrintPage()", page, page == 1);
  Result(section, calls, "Unloaddll()", unloaded, unloaded);

  std::string output;
  if (capturing) {
    std::ifstream in(captured, std::ios::binary);
    output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    in.close();
    std::error_code ignored;
    fs::remove(captured, ignored);
  }
  // The open drivers' notes of this run.
  {
    std::ifstream in(journal, std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(in), {});
    in.close();
    if (named == nullptr || *named == '\0') {
      std::error_code ignored;
      fs::remove(journal, ignored);
    } else if (journalBefore != static_cast<uintmax_t>(-1) && journalBefore <= text.size()) {
      text.erase(0, static_cast<size_t>(journalBefore));
    }
    // And the open receipt driver's: what the receipt printer answered, why a call failed.
    std::vector<std::string> labelNotes, receiptNotes;
    const std::string prefix = "tsclib.dll: ";
    const std::string receiptPrefix = "POSDLL.dll: ";
    for (size_t at = 0; at < text.size();) {
      size_t end = text.find('\n', at);
      std::string note = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
      at = end == std::string::npos ? text.size() : end + 1;
      if (note.rfind(receiptPrefix, 0) == 0) {
        const std::string utf8 = GbkToUtf8(note.substr(receiptPrefix.size()));
        section.Add(Severity::Note, "print-test-receipt-printer",
                    Say(u8"开放的 POSDLL.dll：{}", u8"open POSDLL.dll: {}", {utf8}));
        receiptNotes.push_back(utf8);
        continue;
      }
      if (note.rfind(prefix, 0) != 0) continue;
      const std::string utf8 = GbkToUtf8(note.substr(prefix.size()));
      section.Add(Severity::Note, "print-test-label-printer",
                  Say(u8"开放的 tsclib.dll：{}", u8"open tsclib.dll: {}", {utf8}));
      labelNotes.push_back(utf8);
    }
    // Each array filled once set: a reference into the data would not survive the next Set.
    Json& labels = section.data.Set("labelDriver", Json::Array());
    for (const std::string& note : labelNotes) labels.Add(note);
    Json& receipts = section.data.Set("receiptDriver", Json::Array());
    for (const std::string& note : receiptNotes) receipts.Add(note);
  }

  Json& lines = section.data.Set("libraryOutput", Json::Array());
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    std::string text = output.substr(start, end == std::string::npos ? std::string::npos : end - start);
    while (!text.empty() && text.back() == '\r') text.pop_back();
    const std::string utf8 = GbkToUtf8(text);
    section.Add(Severity::Note, "print-test-output", Say(u8"库的输出：{}", u8"library output: {}", {utf8}));
    lines.Add(utf8);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return section;
}

}  // namespace tovira::check
