// Log.dll: the log library of ours. WriteLog(level, format, ...) writes one line per call to the
// file of the current local day in the host executable's folder, named YYYY-MM-DD.log:
//   2026-12-22 09:36:05 INFO  pos加载成功
// with CRLF on Windows and LF natively. The message is formatted by FormatLogMessage (log_format.h):
// GBK bytes as given, control bytes escaped, no conversion wider than the bound.
//
// The day's file is opened once and kept open for appending; each line is one write of the whole
// line, so it is with the system before WriteLog returns (a crash right after loses nothing) and
// the lines of several threads and of several processes never interleave (under Wine the
// processes take turns: log_file.h). Once a second at most (when the first line of a new second
// comes) the file is closed and opened again by its name: that follows a change of the local
// date, and recreates a file that was deleted or moved away while the host runs (lines written in
// the second of the deletion go with the deleted file).
//
// A line the system takes only in part (a full disk) is cut off again, so the file always ends at
// a line end, and counted as lost, as is every line that found no file to go to; the next line
// that is written is preceded by "<time> ERROR 日志文件写入失败，丢失 N 行".
//
// Read once, when the first line comes: the folder; TOVIRA_JOURNAL (see common/journal.h: each call is
// journaled as WriteLog(level, "format", arguments...)); and the test aid TOVIRA_LOG_CLOCK, a local
// time "YYYY-MM-DD HH:MM:SS" at which the log's clock starts, running on at the real pace.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

#include "platform/calling_convention.h"
#include "platform/platform.h"
#include "log/log_file.h"
#include "log/log_format.h"
#include "common/journal.h"

namespace tovira::log_dll {
namespace {

#ifdef _WIN32
constexpr char kLineEnd[] = "\r\n";
#else
constexpr char kLineEnd[] = "\n";
#endif

struct LogSettings {
  std::string folder;        // the host executable's folder; empty: no file is written
  bool shiftedClock = false; // TOVIRA_LOG_CLOCK was given
  int64_t clockShift = 0;    // seconds added to the real time then
};

// The seconds to add to the real clock so that it reads the local time text now, or false when
// text is not such a time.
bool ClockShift(const char* text, int64_t& shift) {
  std::tm wanted{};
  if (std::sscanf(text, "%d-%d-%d %d:%d:%d", &wanted.tm_year, &wanted.tm_mon, &wanted.tm_mday, &wanted.tm_hour,
                  &wanted.tm_min, &wanted.tm_sec) != 6) {
    return false;
  }
  wanted.tm_year -= 1900;
  wanted.tm_mon -= 1;
  wanted.tm_isdst = -1;
  const std::time_t at = std::mktime(&wanted);
  if (at == static_cast<std::time_t>(-1)) return false;
  shift = static_cast<int64_t>(at) - platform::CurrentTime();
  return true;
}

const LogSettings& Settings() {
  static const LogSettings settings = [] {
    LogSettings s;
    s.folder = platform::ExecutableFolder();
    const char* clock = std::getenv("TOVIRA_LOG_CLOCK");
    if (clock != nullptr && *clock != '\0') s.shiftedClock = ClockShift(clock, s.clockShift);
    return s;
  }();
  return settings;
}

LocalStamp Now(const LogSettings& settings) {
  if (!settings.shiftedClock) return LocalNow();
  std::tm t{};
  if (!platform::LocalTime(platform::CurrentTime() + settings.clockShift, t)) return LocalNow();
  return LocalStamp{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

const char* LevelName(int32_t level) {
  switch (level) {
    case 0: return "DETAIL";
    case 1: return "INFO ";
    case 4: return "ERROR";
    default: return nullptr;
  }
}

// The file and what the writer knows of it; guarded by mutex.
struct LogWriter {
  std::mutex mutex;
  AppendFile file;
  LocalStamp second;         // the time of the last line
  bool started = false;      // second holds a time
  char stamp[21] = {};       // "YYYY-MM-DD HH:MM:SS " of second
  uint64_t lostLines = 0;    // lines lost since the last line that was written
  bool endsInsideLine = false;  // a cut could not be undone: the file may end inside a line
  std::string line;          // the bytes of the next write, reused from call to call
  std::string journal;       // the journal's arguments of the current call

  // Starts a new second: its stamp, and the file of its day opened again by name.
  void StartSecond(const LocalStamp& now, const std::string& folder) {
    second = now;
    started = true;
    auto digits = [this](int at, int count, int value) {
      for (int i = at + count - 1; i >= at; --i, value /= 10) stamp[i] = static_cast<char>('0' + value % 10);
    };
    std::memcpy(stamp, "0000-00-00 00:00:00 ", 21);
    digits(0, 4, now.year);
    digits(5, 2, now.month);
    digits(8, 2, now.day);
    digits(11, 2, now.hour);
    digits(14, 2, now.minute);
    digits(17, 2, now.second);
    char name[16];
    std::snprintf(name, sizeof name, "%.10s.log", stamp);
    file.Close();
    file.Open(folder + platform::kPathSeparator + name);
  }

  void AppendLevel(int32_t level) {
    line.append(stamp, 20);
    if (const char* name = LevelName(level)) {
      line += name;
    } else {
      char text[20];
      line.append(text, static_cast<size_t>(std::snprintf(text, sizeof text, "LEVEL%d", static_cast<int>(level))));
    }
    line += ' ';
  }

  // Puts before the line what the file needs first: a line end after a cut that could not be
  // undone, and the count of lost lines.
  void AppendPreamble() {
    if (endsInsideLine) line += kLineEnd;
    if (lostLines == 0) return;
    AppendLevel(4);
    line += "日志文件写入失败，丢失 ";
    line += std::to_string(lostLines);
    line += " 行";
    line += kLineEnd;
  }

  // Writes line in one append; on a partial write cuts it off again and counts it lost.
  void WriteLine() {
    if (!file.IsOpen()) {
      ++lostLines;
      return;
    }
    const AppendResult result = file.Append(line.data(), line.size());
    if (result == AppendResult::Whole) {
      lostLines = 0;
      endsInsideLine = false;
      return;
    }
    if (result == AppendResult::Torn) endsInsideLine = true;
    ++lostLines;
  }
};

LogWriter& Writer() {
  static LogWriter writer;
  return writer;
}

}  // namespace
}  // namespace tovira::log_dll

extern "C" void TOVIRA_CDECL WriteLog(int32_t level, const char* format, ...) {
  using namespace tovira::log_dll;
  using namespace tovira::journal;
  if (format == nullptr) return;
  const LogSettings& settings = Settings();
  const bool journaling = JournalEnabled();
  LogWriter& w = Writer();
  va_list args;
  va_start(args, format);
  {
    std::lock_guard<std::mutex> lock(w.mutex);
    const LocalStamp now = Now(settings);
    if (!settings.folder.empty() && (!w.started || !now.SameSecond(w.second))) w.StartSecond(now, settings.folder);
    w.line.clear();
    w.journal.clear();
    if (!settings.folder.empty()) {
      w.AppendPreamble();
      w.AppendLevel(level);
    }
    FormatLogMessage(w.line, format, args, journaling ? &w.journal : nullptr);
    if (!settings.folder.empty()) {
      w.line += kLineEnd;
      w.WriteLine();
    }
    if (journaling) {
      AppendJournal("WriteLog(" + std::to_string(level) + ", " + FormatArgument(format) + w.journal + ")");
    }
  }
  va_end(args);
}
