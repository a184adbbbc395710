#include "simulator/simulated_entry.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

#include "common/library_marks.h"
#include "render/gbk_text.h"

namespace tovira::simulator {
namespace {

std::mutex scriptMutex;

struct ScriptedEntry {
  std::vector<int32_t> results;
  size_t calls = 0;
};

std::map<std::string, ScriptedEntry, std::less<>>& Script() {
  static std::map<std::string, ScriptedEntry, std::less<>> script = [] {
    std::map<std::string, ScriptedEntry, std::less<>> entries;
    const char* path = std::getenv(TOVIRA_MARK_SIMULATED);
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

std::optional<int32_t> ScriptedResult(std::string_view entry) {
  std::lock_guard<std::mutex> lock(scriptMutex);
  auto& script = Script();
  auto found = script.find(entry);
  if (found == script.end()) return std::nullopt;
  ScriptedEntry& scripted = found->second;
  size_t index = scripted.calls < scripted.results.size() ? scripted.calls : scripted.results.size() - 1;
  ++scripted.calls;
  return scripted.results[index];
}

void GiveWarning(const std::string& warning) {
  AppendJournal(warning);
  std::fprintf(stderr, "%s\n", render::GbkToUtf8(warning).c_str());
  std::fflush(stderr);
}

}  // namespace tovira::simulator
