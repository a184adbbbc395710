#include "logging/retention.h"

#include <ctime>
#include <vector>

#include "common/decimal.h"
#include "platform/platform.h"

namespace tovira {
namespace {

constexpr int64_t kSecondsPerDay = 86400;
// A date value must lie above this to count: "2000-00-00", so names of the last century never go.
constexpr int64_t kOldestDateValue = 20000000;
// The sink's daily files: "YYYY-MM-DD.log".
constexpr size_t kLogNameLength = 14;

}  // namespace

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  if (from.empty()) return text;
  size_t at = 0;
  while ((at = text.find(from, at)) != std::string::npos) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
  return text;
}

int64_t FileDateValue(std::string_view name) {
  return ReadLeadingInt64(ReplaceAll(std::string(name), "-", ""));
}

bool IsExpiredLogName(std::string_view name, int64_t cutoffDateValue) {
  if (name.size() != kLogNameLength) return false;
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
  std::vector<std::string> expired;
  platform::FindFiles(folder.c_str(), ".log", [&](const char* name, bool isDirectory) {
    if (!isDirectory && IsExpiredLogName(name, cutoffDateValue)) expired.emplace_back(name);
  });
  return expired;
}

void DeleteExpiredLogsIn(const std::string& folder, int64_t cutoffDateValue) {
  // Names are gathered first and deleted after the search, so deleting cannot disturb it.
  for (const std::string& name : ExpiredLogNames(folder, cutoffDateValue)) {
    platform::RemoveFile((folder + platform::kPathSeparator + name).c_str());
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
