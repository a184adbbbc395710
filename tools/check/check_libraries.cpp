// The libraries of the installation: tovira.dll and the four it loads, inspected without running
// any of their code. The entry names come from the library's own entry lists.
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "binding/entry_tables.h"
#include "common/library_marks.h"
#include "tools/check/checks.h"
#include "tools/check/exports.h"
#include "tools/check/system.h"
#include "tools/check/utf8.h"

namespace tovira::check {
namespace {

namespace fs = std::filesystem;

// The system's code for a library that is not there, or that imports one that is not there.
constexpr uint32_t kModuleNotFound = 126;

struct LibraryFacts {
  bool found = false;
  bool loaded = false;
  uint32_t error = 0;
  std::vector<std::string> missingEntries;  // in binding order
  std::vector<std::string> missingDependencies;
};

// Looks at one library of folder: the file, a load without running it, and the given entries.
template <size_t N>
LibraryFacts Inspect(const fs::path& path, const char* const (&entries)[N]) {
  LibraryFacts facts;
  std::error_code ignored;
  facts.found = fs::is_regular_file(path, ignored);
  if (!facts.found) {
    facts.error = kModuleNotFound;
    return facts;
  }
  InspectedLibrary library = InspectLibrary(path);
  facts.loaded = library.loaded;
  facts.error = library.error;
  facts.missingDependencies = library.missingDependencies;
  if (library.loaded) {
    for (const char* name : entries) {
      if (!HasEntry(library, name)) facts.missingEntries.emplace_back(name);
    }
  }
  ReleaseInspected(library);
  return facts;
}

Json LibraryData(const std::string& file, const LibraryFacts& facts, size_t entryCount) {
  Json data = Json::Object();
  data.Set("file", file);
  data.Set("found", facts.found);
  data.Set("loadable", facts.loaded);
  data.Set("error", facts.loaded ? 0u : facts.error);
  data.Set("entries", entryCount);
  data.Set("missingEntries", Json::Texts(facts.missingEntries));
  data.Set("missingDependencies", Json::Texts(facts.missingDependencies));
  return data;
}

// The lines of one library: found and loadable, or why not; then its entries.
void Describe(Section& section, const std::string& file, const LibraryFacts& facts, size_t entryCount,
              Severity missingEntrySeverity) {
  if (!facts.found) {
    section.Add(Severity::Problem, "library-missing",
                Say(u8"{}：文件夹中没有这个文件（系统错误 126：找不到模块）",
                    u8"{}: not in the folder (system error 126: module not found)", {file}));
    return;
  }
  if (!facts.loaded) {
    Text meaning = LoadErrorMeaning(facts.error);
    section.Add(Severity::Problem, "library-not-loadable",
                Say(u8"{}：无法加载，系统错误 {}：", u8"{}: cannot be loaded, system error {}: ",
                    {file, std::to_string(facts.error)}));
    section.lines.back().text.zh += meaning.zh;
    section.lines.back().text.en += meaning.en;
    return;
  }
  for (const std::string& dependency : facts.missingDependencies) {
    section.Add(Severity::Problem, "dependency-missing",
                Say(u8"{}：依赖的库 {} 找不到，加载时会失败（系统错误 126）",
                    u8"{}: the library it needs, {}, is not found; loading it will fail (system error 126)",
                    {file, dependency}));
  }
  if (facts.missingEntries.empty()) {
    section.Add(Severity::Ok, "library-ok",
                entryCount == 1 ? Say(u8"{}：可以加载，入口齐全", u8"{}: loadable, its entry is present", {file})
                                : Say(u8"{}：可以加载，{} 个入口全部存在", u8"{}: loadable, all {} entries present",
                                      {file, std::to_string(entryCount)}));
    return;
  }
  for (const std::string& entry : facts.missingEntries) {
    section.Add(missingEntrySeverity, "entry-missing",
                Say(u8"{}：缺少入口 {}", u8"{}: entry {} is missing", {file, entry}));
  }
}

}  // namespace

Text LoadErrorMeaning(uint32_t error) {
  switch (error) {
    case 2:
    case 3:
    case 126:
      return Say(u8"找不到模块（文件或它依赖的库不存在）", u8"module not found (the file or a library it needs is missing)");
    case 5: return Say(u8"拒绝访问", u8"access denied");
    case 193: return Say(u8"不是有效的 32 位 Windows 库", u8"not a valid 32-bit Windows library");
    case 127: return Say(u8"找不到入口", u8"an entry it needs is missing");
    case 998:
    case 1114: return Say(u8"库的初始化失败", u8"the library's initialisation failed");
    default: return Say(u8"系统错误", u8"system error");
  }
}

Section CheckTovira(const fs::path& folder) {
  Section section{"tovira", Say(u8"tovira.dll", u8"tovira.dll")};
  const fs::path path = folder / "tovira.dll";
  LibraryFacts facts = Inspect(path, kToviraExports);
  Describe(section, "tovira.dll", facts, std::size(kToviraExports), Severity::Problem);
  std::string version = facts.loaded ? FileVersion(path) : std::string();
  if (facts.loaded) {
    section.Add(Severity::Note, "tovira-version",
                version.empty() ? Say(u8"版本：未知（没有版本信息）", u8"version: unknown (no version resource)")
                                : Say(u8"版本：{}", u8"version: {}", {version}));
  }
  section.data = LibraryData("tovira.dll", facts, std::size(kToviraExports));
  section.data.Set("version", version.empty() ? Json() : Json(version));
  return section;
}

LibraryOrigin OriginOf(const fs::path& library) {
  std::error_code ignored;
  if (!fs::is_regular_file(library, ignored)) return LibraryOrigin::Missing;
  // Texts only our own libraries hold (common/library_marks.h).
  static const char* const kOpenMarks[] = {TOVIRA_MARK_OPEN_TSPL, TOVIRA_MARK_OPEN_BPLA, TOVIRA_MARK_OPEN_ESCPOS};
  static const char kSimulatedMark[] = TOVIRA_MARK_SIMULATED;
  // Read whole in one go: a character at a time, a library of megabytes takes seconds.
  std::ifstream in(library, std::ios::binary | std::ios::ate);
  std::string bytes(static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  for (const char* mark : kOpenMarks) {
    if (bytes.find(mark) != std::string::npos) return LibraryOrigin::Open;
  }
  if (bytes.find(kSimulatedMark) != std::string::npos) return LibraryOrigin::Simulated;
  return LibraryOrigin::Maker;
}

namespace {

// Which POSDLL.dll, tsclib.dll or bpladll.dll the folder holds, as a note; the origin's name for the data.
const char* DescribeOrigin(Section& section, const char* file, LibraryOrigin origin) {
  const char* code = "";
  Text text;
  switch (origin) {
    case LibraryOrigin::Missing: return "missing";
    case LibraryOrigin::Open:
      code = "open";
      text = std::string(file) == "POSDLL.dll"
                 ? Say(u8"{}：开放的 ESC/POS 驱动（drivers/），经网络、串口、并口、USB 或 Windows 打印队列直接驱动小票打印机",
                       u8"{}: the open ESC/POS driver (drivers/), driving the receipt printer itself over the network, a serial or parallel port, USB or a Windows queue",
                       {file})
             : std::string(file) == "bpladll.dll"
                 ? Say(u8"{}：开放的 bpladll.dll（drivers/），只为让库能加载，什么都不打印：BPLA 打印机需要厂商的库",
                       u8"{}: the open bpladll.dll (drivers/), there so that the library loads; it prints nothing: BPLA printers need their maker's library",
                       {file})
                 : Say(u8"{}：开放的 TSPL 驱动（drivers/），经网络、串口或 Windows 打印队列直接驱动标签打印机",
                       u8"{}: the open TSPL driver (drivers/), driving the label printer itself over the network, a serial port or a Windows queue",
                       {file});
      break;
    case LibraryOrigin::Simulated:
      code = "simulated";
      text = Say(u8"{}：模拟打印机（simulator/），不会真正打印", u8"{}: the simulated printer (simulator/); nothing really prints", {file});
      break;
    case LibraryOrigin::Maker:
      code = "maker";
      text = Say(u8"{}：打印机厂商的库", u8"{}: the printer maker's library", {file});
      break;
  }
  section.Add(Severity::Note, "library-origin", text);
  return code;
}

}  // namespace

void CheckBplaLibraryForConfig(Section& configSection, const fs::path& folder, const PrinterSettings& settings) {
  if (settings.labelBackend != "1" || OriginOf(folder / "bpladll.dll") != LibraryOrigin::Open) return;
  configSection.Add(Severity::Warning, "bpla-open-library",
                    Say(u8"labelBackend 为 \"1\"（BPLA），但 bpladll.dll 是开放的库，什么都不打印：TSCWinPrintPage 返回 0。"
                        u8"请装上 BPLA 打印机厂商的 bpladll.dll，或用 TSPL 标签打印机和开放的 tsclib.dll（labelBackend \"0\"）",
                        u8"labelBackend \"1\" selects BPLA, but bpladll.dll is the open one, which prints nothing: TSCWinPrintPage returns 0. "
                        u8"Install the BPLA printer maker's bpladll.dll, or print on a TSPL label printer through the open tsclib.dll (labelBackend \"0\")"));
}

Section CheckLibraries(const fs::path& folder) {
  Section section{"libraries", Say(u8"打印机库和日志库（LoadAddress 的加载顺序）",
                                   u8"Printer and log libraries (in LoadAddress's order)")};
  static const char* const kWriteLog[] = {"WriteLog"};
  LibraryFacts bpla = Inspect(folder / "bpladll.dll", kBplaEntryNames);
  LibraryFacts log = Inspect(folder / "Log.dll", kWriteLog);
  LibraryFacts tsc = Inspect(folder / "tsclib.dll", kTscEntryNames);
  LibraryFacts receipt = Inspect(folder / "POSDLL.dll", kReceiptEntryNames);

  Describe(section, "bpladll.dll", bpla, std::size(kBplaEntryNames), Severity::Problem);
  const char* bplaOrigin = DescribeOrigin(section, "bpladll.dll", OriginOf(folder / "bpladll.dll"));
  Describe(section, "Log.dll", log, 1, Severity::Warning);
  if (log.loaded && !log.missingEntries.empty()) {
    section.lines.back().text = Say(u8"Log.dll：缺少入口 WriteLog，库照常工作，但什么都不会写进日志",
                                    u8"Log.dll: entry WriteLog is missing; the library works, but nothing is ever logged");
    section.lines.back().code = "log-unbound";
  }
  Describe(section, "tsclib.dll", tsc, std::size(kTscEntryNames), Severity::Problem);
  const char* tscOrigin = DescribeOrigin(section, "tsclib.dll", OriginOf(folder / "tsclib.dll"));
  Describe(section, "POSDLL.dll", receipt, std::size(kReceiptEntryNames), Severity::Problem);
  const char* receiptOrigin = DescribeOrigin(section, "POSDLL.dll", OriginOf(folder / "POSDLL.dll"));

  // Where LoadAddress stops, in the order of its steps, and what the log then shows. A library
  // that is there but imports one that is not fails to load with "module not found", as a missing
  // one does.
  auto loads = [](const LibraryFacts& f) { return f.loaded && f.missingDependencies.empty(); };
  auto code = [](const LibraryFacts& f) {
    return std::to_string(f.loaded && !f.missingDependencies.empty() ? kModuleNotFound : f.error);
  };
  auto failedToLoad = [](const std::string& logged, const std::string& library, const std::string& number) {
    return LogQuote(logged + " : " + number, library + " failed to load : " + number);
  };
  Text stop;
  bool stops = true;
  if (!loads(bpla)) {
    stop = SayEach(u8"LoadAddress 在加载 bpladll.dll 时失败，什么都打印不了，小票也不行。日志里没有任何记录（此时 Log.dll 还没加载；库内部的消息写作 {}）",
                   u8"LoadAddress fails loading bpladll.dll: nothing prints, receipts included. Nothing reaches the log (Log.dll is not loaded yet; the library's own message would read {})",
                   {LogQuote(Utf8Text(u8"BPAL.dll加载失败"), "BPAL.dll failed to load")});
  } else if (!loads(log)) {
    stop = Say(u8"LoadAddress 在加载 Log.dll 时失败，什么都打印不了，小票也不行，而且没有任何日志",
               u8"LoadAddress fails loading Log.dll: nothing prints, receipts included, and nothing is logged at all");
  } else if (!loads(tsc)) {
    stop = SayEach(u8"LoadAddress 在加载 tsclib.dll 时失败，什么都打印不了；日志显示 {}",
                   u8"LoadAddress fails loading tsclib.dll: nothing prints; the log shows {}",
                   {failedToLoad(Utf8Text(u8"TSC.dll加载失败"), "TSC.dll", code(tsc))});
  } else if (!bpla.missingEntries.empty()) {
    stop = Say(u8"LoadAddress 在 bpladll.dll 的入口 {} 处失败，什么都打印不了；日志里没有记录",
               u8"LoadAddress fails at bpladll.dll's entry {}: nothing prints; nothing is logged", {bpla.missingEntries[0]});
  } else if (!tsc.missingEntries.empty()) {
    stop = Say(u8"LoadAddress 在 tsclib.dll 的入口 {} 处失败，什么都打印不了；日志里没有记录",
               u8"LoadAddress fails at tsclib.dll's entry {}: nothing prints; nothing is logged", {tsc.missingEntries[0]});
  } else if (!loads(receipt)) {
    stop = SayEach(u8"LoadAddress 在加载 POSDLL.dll 时失败，什么都打印不了；日志显示 {}",
                   u8"LoadAddress fails loading POSDLL.dll: nothing prints; the log shows {}",
                   {failedToLoad(Utf8Text(u8"POSDLL.dll加载失败"), "POSDLL.dll", code(receipt))});
  } else if (!receipt.missingEntries.empty()) {
    // POS_SetHandle is reported under POS_ReadFile's message.
    const std::string entry = receipt.missingEntries[0];
    const std::string logged = "VC_" + (entry == "POS_SetHandle" ? std::string("POS_ReadFile") : entry);
    stop = SayEach(u8"LoadAddress 在 POSDLL.dll 的入口 {} 处失败，什么都打印不了；日志显示 {}",
                   u8"LoadAddress fails at POSDLL.dll's entry {}: nothing prints; the log shows {}",
                   {Same(entry), LogQuote(logged + Utf8Text(u8"加载失败"), logged + " failed to load")});
  } else {
    stops = false;
  }
  if (stops) {
    section.Add(Severity::Problem, "load-fails", stop);
  } else {
    section.Add(Severity::Ok, "load-succeeds",
                SayEach(u8"LoadAddress 会成功（日志显示 {}）", u8"LoadAddress will succeed (the log shows {})",
                        {LogQuote(Utf8Text(u8"pos加载成功"), "pos loaded")}));
  }

  Json& list = section.data.Set("list", Json::Array());
  list.Add(LibraryData("bpladll.dll", bpla, std::size(kBplaEntryNames))).Set("origin", bplaOrigin);
  list.Add(LibraryData("Log.dll", log, 1));
  list.Add(LibraryData("tsclib.dll", tsc, std::size(kTscEntryNames))).Set("origin", tscOrigin);
  list.Add(LibraryData("POSDLL.dll", receipt, std::size(kReceiptEntryNames))).Set("origin", receiptOrigin);
  section.data.Set("loadAddressSucceeds", !stops);
  return section;
}

}  // namespace tovira::check
