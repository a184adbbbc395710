// Deletion of expired daily log files at shutdown. The log sink writes one file a day in the host
// executable's folder, named YYYY-MM-DD.log; those dated before a cutoff date go.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovira {

// Deletes, in folder (the host executable's), every plain file whose name is 14 characters long,
// ends in ".log" and reads as a date after 2000-00-00 and before the local date keepDays days ago.
// Does nothing when keepDays is 0 or below, or when folder is empty (no folder was found). Reports
// nothing: a search that cannot start or a deletion that fails passes silently.
void DeleteExpiredLogs(const std::string& folder, int32_t keepDays);

// The same scan over folder, against a cutoff date value (YYYYMMDD as a number). Only plain files
// lying directly in folder are deleted: folders, symbolic links and other reparse points are
// skipped, and nothing outside folder is ever touched.
void DeleteExpiredLogsIn(const std::string& folder, int64_t cutoffDateValue);

// The names of the files of folder that DeleteExpiredLogsIn deletes, in the order the search
// found them; nothing is deleted.
std::vector<std::string> ExpiredLogNames(const std::string& folder, int64_t cutoffDateValue);

// The local date keepDays days before nowSeconds (seconds since 1970-01-01 UTC), as the number
// YYYYMMDD. None when the instant lies before 1970-01-01, after the year 9999 or out of the local
// calendar's range, or when the subtraction would overflow.
std::optional<int64_t> CutoffDateValue(int64_t nowSeconds, int32_t keepDays);

// Whether a log file of this name (as found, hyphens included) is 14 characters long, ends in
// ".log" in any case and is dated strictly between 2000-00-00 and the cutoff date value.
bool IsExpiredLogName(std::string_view name, int64_t cutoffDateValue);

// The date value of a file name: every "-" removed, then the leading decimal number read as a
// signed 64-bit value (ReadLeadingInt64).
int64_t FileDateValue(std::string_view name);

// Replaces every occurrence of from in text by to, scanning from the start and resuming right
// behind each inserted replacement, so a replacement is never scanned again. Only occurrences that
// start a GBK character count: the second byte of a double-byte character is never the start of
// one. An empty from changes nothing.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to);

}  // namespace tovira
