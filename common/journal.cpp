#include "common/journal.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace tovira::journal {
namespace {

std::mutex journalMutex;

// The journal's path, read once; empty: no journal.
const std::string& JournalPath() {
  static const std::string path = [] {
    const char* value = std::getenv("TOVIRA_JOURNAL");
    return std::string(value != nullptr ? value : "");
  }();
  return path;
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

}  // namespace tovira::journal
