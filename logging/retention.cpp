#include "logging/retention.h"

#include <ctime>
#include <vector>

#include "common/decimal.h"
#include "platform/gbk.h"
#include "platform/platform.h"

namespace tovira {
namespace {

constexpr int64_t kSecondsPerDay = 86400;
// A date value must lie above this to count: "2000-00-00", so names of the last century never go.
constexpr int64_t kOldestDateValue = 20000000;
// The sink's daily files: "YYYY-MM-DD.log".
constexpr size_t kLogNameLength = 14;
constexpr std::string_view kLogExtension = ".log";

// Whether name ends in ".log", in any case. The system's search for "*.log" also finds names
// whose short 8.3 name ends so ("20010604-.logx" as "2001~QAJ.LOG").
bool HasLogExtension(std::string_view name) {
  if (name.size() < kLogExtension.size()) return false;
  std::string_view tail = name.substr(name.size() - kLogExtension.size());
  for (size_t i = 0; i < tail.size(); ++i) {
    char c = tail[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kLogExtension[i]) return false;
  }
  return true;
}

}  // namespace

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  if (from.empty()) return text;
  size_t at = 0;
  while (at < text.size()) {
    if (text.compare(at, from.size(), from) == 0) {
      text.replace(at, from.size(), to);
      at += to.size();
    } else {
      at += platform::GbkCharLength(text, at);
    }
  }
  return text;
}

int64_t FileDateValue(std::string_view name) {
  return ReadLeadingInt64(ReplaceAll(std::string(name), "-", ""));
}

bool IsExpiredLogName(std::string_view name, int64_t cutoffDateValue) {
  if (name.size() != kLogNameLength || !HasLogExtension(name)) return false;
  int64_t date = FileDateValue(name);
  return date > kOldestDateValue && date < cutoffDateValue;
}

std::optional<int64_t> CutoffDateValue(int64_t nowSeconds, int32_t keepDays) {
  // keepDays * 86400 always fits in 64 bits; the subtraction may not, for an extreme "now".
  int64_t instant = 0;
  if (__builtin_sub_overflow(nowSeconds, int64_t{keepDays} * kSecondsPerDay, &instant)) {
    return std::nullopt;
  }
  // The Windows calendar conversion knows no instant before 1970; treat it the same everywhere.
  if (instant < 0) return std::nullopt;
  std::tm local{};
  if (!platform::LocalTime(instant, local)) return std::nullopt;
  int64_t year = int64_t{local.tm_year} + 1900;
  if (year > 9999) return std::nullopt;  // no four-digit year
  return year * 10000 + int64_t{local.tm_mon + 1} * 100 + local.tm_mday;
}

std::vector<std::string> ExpiredLogNames(const std::string& folder, int64_t cutoffDateValue) {
  // Only plain files directly in the folder count: a link or reparse point could lead out of it.
  std::vector<std::string> expired;
  platform::FindFiles(folder, kLogExtension.data(), [&](const char* name, bool isRegularFile) {
    if (isRegularFile && IsExpiredLogName(name, cutoffDateValue)) expired.emplace_back(name);
  });
  return expired;
}

void DeleteExpiredLogsIn(const std::string& folder, int64_t cutoffDateValue) {
  // Names are gathered first and deleted after the search, so deleting cannot disturb it. Each
  // name is checked again as it goes.
  for (const std::string& name : ExpiredLogNames(folder, cutoffDateValue)) {
    platform::RemoveRegularFileIn(folder, name.c_str());
  }
}

void DeleteExpiredLogs(const std::string& folder, int32_t keepDays) {
  if (keepDays <= 0) return;
  // Without the executable's folder the search would fall back to the root of the drive.
  if (folder.empty()) return;
  std::optional<int64_t> cutoff = CutoffDateValue(platform::CurrentTime(), keepDays);
  if (!cutoff) return;
  DeleteExpiredLogsIn(folder, *cutoff);
}

}  // namespace tovira
