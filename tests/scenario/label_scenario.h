// What the label page scenarios share: the configuration string they print with, and the stretch
// of a run's journal that a page wrote.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "support/scenario.h"

namespace tovira::test {

const std::string kOpenFailed = "标签打印机打开失败或者标签打印机名字不对";
// A line 24 dots high at the top, then (after the page) a probe line 10 high at y 0: its cursor
// entry reads 10 when the page reset the cursor and 34 when it left it below the first line.
const std::string kLine = R"(TSCWinPrintln 10 0 24 0 2 0 0 "宋体" "abc" 0.0)";
const std::string kProbe = R"(TSCWinPrintln 0 0 10 0 0 0 0 "宋体" "x" 0.0)";

struct LabelConfig {
  std::string printerName = "LabelPrinter";
  std::string width = "40";
  std::string height = "30";
  std::string speed = "3";
  std::string density = "1";
  std::string backend = "0";
  std::string netAddress = "192.168.1.20:9100";
  std::string portType = "4";  // empty: the string stops before it, so the setting stays empty

  // The Initconfigini call line with all nineteen values (eighteen without a port type).
  std::string Call() const {
    std::string text = "Driver|1|56|ALL|LPT1|4|USB-0|127.0.0.1|" + printerName + "|10|" + width + "|" +
                       height + "|" + speed + "|" + density + "|" + backend + "|LPT1|USB-0|" + netAddress;
    if (!portType.empty()) text += "|" + portType;
    return "Initconfigini \"" + text + "\"";
  }
};

// The journal from the first page's start entry on: vendor calls and log entries in their order.
inline std::vector<std::string> PageJournal(const RunResult& r) {
  const std::string start = "WriteLog(1, \"%s : %s\", \"开始标签打印\"";
  for (size_t i = 0; i < r.journal.size(); ++i) {
    if (r.journal[i].rfind(start, 0) == 0) return {r.journal.begin() + static_cast<long>(i), r.journal.end()};
  }
  return {};
}

// The results of every TSCWinPrintPage of the run, "TSCWinPrintPage = 1", in order.
inline std::vector<std::string> PageResults(const RunResult& r) {
  std::vector<std::string> results;
  for (const std::string& line : r.results) {
    if (line.rfind("TSCWinPrintPage", 0) == 0) results.push_back(line);
  }
  return results;
}

// The log entry of the cursor after a line: shows where the next line will be stacked.
inline std::string CursorLog(int cursor) {
  return "WriteLog(0, \" %s ：%d\", \"当前打印行高 : \", " + std::to_string(cursor) + ")";
}

// The log entries of the opening of a page by printer name: the setting as it stands, then the
// name as it fits the library's buffer.
inline std::vector<std::string> PrinterNameLogs(const std::string& setting, const std::string& cut) {
  return {"WriteLog(1, \" %s\", \"" + setting + "\")",
          "WriteLog(0, \" %s%s\", \"驱动名称 : \", \"" + cut + "\")"};
}
inline std::vector<std::string> PrinterNameLogs(const std::string& name) { return PrinterNameLogs(name, name); }

// An Info entry with the format " %s", as every page failure is logged.
inline std::string InfoLog(const std::string& text) { return "WriteLog(1, \" %s\", \"" + text + "\")"; }

// Joins runs of expected lines into one table.
inline std::vector<std::string> Lines(std::initializer_list<std::vector<std::string>> runs) {
  std::vector<std::string> all;
  for (const std::vector<std::string>& run : runs) all.insert(all.end(), run.begin(), run.end());
  return all;
}

}  // namespace tovira::test
