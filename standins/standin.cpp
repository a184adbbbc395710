#include "standins/standin.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

namespace tovira::standin {
namespace {

std::mutex journalMutex;

struct ScriptedEntry {
  std::vector<int32_t> results;
  size_t calls = 0;
};

std::map<std::string, ScriptedEntry, std::less<>>& Script() {
  static std::map<std::string, ScriptedEntry, std::less<>> script = [] {
    std::map<std::string, ScriptedEntry, std::less<>> entries;
    const char* path = std::getenv("TOVIRA_STANDIN_SCRIPT");
    if (path == nullptr || *path == '\0') return entries;
    std::ifstream file(path, std::ios::binary);
    std::string line;
    while (std::getline(file, line)) {
      size_t equals = line.find('=');
      if (equals == std::string::npos) continue;
      std::istringstream name(line.substr(0, equals));
      std::string entry;
      name >> entry;
      std::istringstream values(line.substr(equals + 1));
      ScriptedEntry scripted;
      long long value;
      while (values >> value) scripted.results.push_back(static_cast<int32_t>(value));
      if (!entry.empty() && !scripted.results.empty()) entries[entry] = scripted;
    }
    return entries;
  }();
  return script;
}

}  // namespace

std::string FormatArgument(const char* text) {
  if (text == nullptr) return "NULL";
  std::string out = "\"";
  for (const char* p = text; *p != '\0'; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c == '\\' || c == '"') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
  return out;
}

std::string FormatArgument(int32_t value) { return std::to_string(value); }

std::string FormatArgument(const int32_t* block) {
  if (block == nullptr) return "NULL";
  return "[" + std::to_string(block[0]) + ", " + std::to_string(block[1]) + ", " +
         std::to_string(block[2]) + "]";
}

// The journal's path, read once; empty: no journal.
const std::string& JournalPath() {
  static const std::string path = [] {
    const char* value = std::getenv("TOVIRA_JOURNAL");
    return std::string(value != nullptr ? value : "");
  }();
  return path;
}

bool JournalEnabled() { return !JournalPath().empty(); }

void AppendJournal(const std::string& line) {
  if (!JournalEnabled()) return;
  std::lock_guard<std::mutex> lock(journalMutex);
  if (std::FILE* file = std::fopen(JournalPath().c_str(), "ab")) {
    std::fwrite(line.data(), 1, line.size(), file);
    std::fputc('\n', file);
    std::fclose(file);
  }
}

int32_t NextResult(std::string_view entry, int32_t defaultResult) {
  std::lock_guard<std::mutex> lock(journalMutex);
  auto& script = Script();
  auto found = script.find(entry);
  if (found == script.end()) return defaultResult;
  ScriptedEntry& scripted = found->second;
  size_t index = scripted.calls < scripted.results.size() ? scripted.calls : scripted.results.size() - 1;
  ++scripted.calls;
  return scripted.results[index];
}

}  // namespace tovira::standin
