// Log.dll: the log library of ours. WriteLog(level, format, ...) writes one line per call to the
// file of the current local day in the host executable's folder, named YYYY-MM-DD.log:
//   2026-12-22 09:36:05 INFO  pos加载成功
// The message bytes are written as given (GBK). Each line is complete in the file before WriteLog
// returns, so a crash right after loses nothing; lines of concurrent writers never interleave, and
// a message of any length is written whole. When TOVIRA_JOURNAL names a file, each call is also
// journaled as WriteLog(level, "format", arguments...).
//
// Only the conversions a printf format can hold are read (d i u x X o c s p e f g and their flags,
// width, precision and length); %n is never executed, so no format can write through an argument.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

#include "platform/calling_convention.h"
#include "platform/platform.h"
#include "standins/standin.h"

namespace {

std::mutex fileMutex;

// snprintf of one conversion with its one argument, into a string as long as it needs.
template <typename T>
std::string FormatOne(const std::string& conversionText, T value) {
  int n = std::snprintf(nullptr, 0, conversionText.c_str(), value);
  if (n <= 0) return std::string();
  std::string out(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(out.data(), out.size(), conversionText.c_str(), value);
  out.resize(static_cast<size_t>(n));
  return out;
}

const char* LevelName(int32_t level) {
  switch (level) {
    case 0: return "DETAIL";
    case 1: return "INFO ";
    case 4: return "ERROR";
    default: return nullptr;
  }
}

// Formats the message from format and its arguments one conversion at a time, and the journal's
// rendering of the same arguments.
void FormatMessage(const char* format, va_list args, std::string& message, std::string& journal) {
  for (const char* p = format; *p != '\0';) {
    if (*p != '%') {
      message += *p++;
      continue;
    }
    const char* start = p++;
    if (*p == '%') {
      message += '%';
      ++p;
      continue;
    }
    while (*p != '\0' && std::strchr("-+ #0123456789.", *p) != nullptr) ++p;
    const char* modifierStart = p;
    while (*p != '\0' && std::strchr("hlLqjzt", *p) != nullptr) ++p;
    const std::string modifier(modifierStart, p);
    char conversion = *p;
    if (conversion == '\0') {
      message.append(start);
      break;
    }
    ++p;
    // The conversion's own text, without length modifiers, handed to snprintf with its one argument.
    std::string written(start, p);
    std::string plain;
    for (char c : written) {
      if (std::strchr("hlLqjzt", c) == nullptr) plain += c;
    }
    // The argument is read with the type its length modifier names; a modifier that names none
    // leaves the conversion as written, without reading an argument.
    const bool intModifier = modifier.empty() || modifier == "hh" || modifier == "h" || modifier == "l" ||
                             modifier == "ll" || modifier == "q" || modifier == "j" || modifier == "z" ||
                             modifier == "t";
    const bool isIntegerConversion = std::strchr("diuxXoc", conversion) != nullptr;
    const bool isFloatConversion = std::strchr("eEfFgGaA", conversion) != nullptr;
    if ((isIntegerConversion && !intModifier) || (isFloatConversion && !modifier.empty() && modifier != "L" &&
                                                  modifier != "l") ||
        (!isIntegerConversion && !isFloatConversion && !modifier.empty())) {
      conversion = '?';
    }
    std::string piece;
    switch (conversion) {
      case 'd': case 'i': {
        long long v = modifier == "ll" || modifier == "q" ? va_arg(args, long long)
                      : modifier == "l"                   ? va_arg(args, long)
                      : modifier == "j"                   ? static_cast<long long>(va_arg(args, intmax_t))
                      : modifier == "z" || modifier == "t" ? static_cast<long long>(va_arg(args, ptrdiff_t))
                                                           : va_arg(args, int);
        plain.insert(plain.size() - 1, "ll");
        piece = FormatOne(plain, v);
        journal += ", " + std::to_string(v);
        break;
      }
      case 'u': case 'x': case 'X': case 'o': case 'c': {
        unsigned long long v =
            modifier == "ll" || modifier == "q" ? va_arg(args, unsigned long long)
            : modifier == "l"                   ? va_arg(args, unsigned long)
            : modifier == "j"                   ? static_cast<unsigned long long>(va_arg(args, uintmax_t))
            : modifier == "z" || modifier == "t" ? static_cast<unsigned long long>(va_arg(args, size_t))
                                                 : va_arg(args, unsigned int);
        if (conversion == 'c') {
          piece = std::string(1, static_cast<char>(v));
        } else {
          plain.insert(plain.size() - 1, "ll");
          piece = FormatOne(plain, v);
        }
        journal += ", " + std::to_string(v);
        break;
      }
      case 's': {
        const char* s = va_arg(args, const char*);
        const char* text = s != nullptr ? s : "(null)";
        piece = plain == "%s" ? std::string(text) : FormatOne(plain, text);
        journal += ", " + tovira::standin::FormatArgument(s);
        break;
      }
      case 'p': {
        void* v = va_arg(args, void*);
        piece = FormatOne("%p", v);
        journal += ", " + piece;
        break;
      }
      case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A': {
        double v = modifier == "L" ? static_cast<double>(va_arg(args, long double)) : va_arg(args, double);
        piece = FormatOne(plain, v);
        journal += ", " + piece;
        break;
      }
      default:  // %n, %*d and anything unknown: shown as written, no argument is read
        piece = written;
        break;
    }
    message += piece;
  }
}

std::string LogFilePath(const std::tm& now) {
  std::string folder = tovira::platform::ExecutableFolder();
  if (folder.empty()) return std::string();
  char name[32];
  std::snprintf(name, sizeof name, "%04d-%02d-%02d.log", now.tm_year + 1900, now.tm_mon + 1, now.tm_mday);
  return folder + tovira::platform::kPathSeparator + name;
}

}  // namespace

extern "C" void TOVIRA_CDECL WriteLog(int32_t level, const char* format, ...) {
  if (format == nullptr) return;
  std::string message, journalArgs;
  va_list args;
  va_start(args, format);
  FormatMessage(format, args, message, journalArgs);
  va_end(args);

  std::tm now{};
  tovira::platform::LocalTime(tovira::platform::CurrentTime(), now);

  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d ", now.tm_year + 1900,
                now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec);
  std::string line = stamp;
  if (const char* name = LevelName(level)) {
    line += name;
  } else {
    line += "LEVEL" + std::to_string(level);
  }
  line += ' ';
  line += message;
#ifdef _WIN32
  line += "\r\n";
#else
  line += '\n';
#endif

  {
    std::lock_guard<std::mutex> lock(fileMutex);
    // Opened, written and closed per line: the line is with the system before WriteLog returns.
    std::string path = LogFilePath(now);
    if (std::FILE* file = path.empty() ? nullptr : tovira::platform::OpenFile(path, "ab")) {
      std::fwrite(line.data(), 1, line.size(), file);
      std::fclose(file);
    }
  }

  tovira::standin::AppendJournal("WriteLog(" + std::to_string(level) + ", " +
                                 tovira::standin::FormatArgument(format) + journalArgs + ")");
}
