// What the receipt scenarios share: configuration lines, the log entries they expect, and the
// part of a journal after a marker that the host wrote into the log.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "support/scenario.h"

namespace tovira::test::receipt {

// The Initconfigini call with the receipt settings: driver "POS-80", paper width, parallel "LPT2",
// the port type, USB "USB-1", network "10.0.0.5".
inline std::string Config(int portType, int paperWidth = 80) {
  return "Initconfigini \"POS-80|1|" + std::to_string(paperWidth) + "|ALL|LPT2|" + std::to_string(portType) +
         "|USB-1|10.0.0.5\"";
}

// A marker written into the journal through Log.dll, and the journal after it.
inline std::string Mark(const std::string& name) { return "writelog 1 \"" + name + "\""; }

inline std::vector<std::string> After(const RunResult& r, const std::string& name) {
  const std::string marker = "WriteLog(1, \"" + name + "\")";
  for (size_t i = 0; i < r.journal.size(); ++i) {
    if (r.journal[i] == marker) return {r.journal.begin() + static_cast<long>(i) + 1, r.journal.end()};
  }
  ADD_FAILURE() << "no marker " << name;
  return {};
}

// The journal after the marker from and before the next marker to.
inline std::vector<std::string> Between(const RunResult& r, const std::string& from, const std::string& to) {
  std::vector<std::string> lines = After(r, from);
  const std::string marker = "WriteLog(1, \"" + to + "\")";
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == marker) {
      lines.resize(i);
      return lines;
    }
  }
  ADD_FAILURE() << "no marker " << to;
  return lines;
}

// Log entries as the journal shows them: level, format, then the arguments already written out.
inline std::string Log(int level, const std::string& format, const std::string& arguments = "") {
  return "WriteLog(" + std::to_string(level) + ", \"" + format + "\"" +
         (arguments.empty() ? "" : ", " + arguments) + ")";
}
inline std::string Text(int level, const std::string& text) { return Log(level, "%s", "\"" + text + "\""); }
inline std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Joins runs of expected lines into one table.
inline std::vector<std::string> Lines(std::initializer_list<std::vector<std::string>> runs) {
  std::vector<std::string> all;
  for (const std::vector<std::string>& run : runs) all.insert(all.end(), run.begin(), run.end());
  return all;
}

// The lines of a journal that start with prefix.
inline std::vector<std::string> Starting(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<std::string> kept;
  for (const std::string& line : lines) {
    if (line.rfind(prefix, 0) == 0) kept.push_back(line);
  }
  return kept;
}

}  // namespace tovira::test::receipt
