// The files beside the host: printer.ini for the serial receipt connection, and the log folder
// with the daily files the retention at Unloaddll deletes. Paths and rules are the library's own.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "config/serial_settings.h"
#include "logging/retention.h"
#include "platform/platform.h"
#include "platform/profile_reader.h"
#include "tools/check/checks.h"
#include "tools/check/system.h"

namespace tovira::check {
namespace {

namespace fs = std::filesystem;

constexpr const char kSection[] = "COMDEF";
constexpr const char kAbsent[] = "\x01tovira-check: absent\x01";

// One key of printer.ini: whether it is there, the whole text the profile functions deliver for
// it (up to a NUL byte in it), and whether the value as written holds a NUL byte, which cuts it.
struct IniValue {
  bool found = false;
  std::string text;
  bool nulInValue = false;
};

IniValue ReadIniValue(const char* key, const char* iniPath) {
  IniValue value;
  // Read with room to spare until the result no longer fills the buffer: the value's whole length.
  constexpr size_t kMostRead = size_t{1} << 26;
  for (size_t size = 256;; size *= 2) {
    std::string buffer(size, '\0');
    const size_t n = platform::ProfileString(kSection, key, kAbsent, buffer.data(), size, iniPath);
    buffer.resize(n);
    if (n + 1 < size || size >= kMostRead) {
      value.found = buffer != kAbsent;
      if (value.found) value.text = buffer;
      break;
    }
  }
  if (std::optional<std::string> written = platform::ProfileValueAsWritten(kSection, key, iniPath)) {
    value.nulInValue = written->find('\0') != std::string::npos;
  }
  return value;
}

// How the text of a number key reads: a plain decimal integer (an optional sign and digits), one
// beyond the 32-bit range (the library's reading wraps around), or anything else.
enum class NumberForm { Plain, OutOfRange, NotPlain };

NumberForm ReadNumberForm(const std::string& text, int32_t value) {
  size_t i = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  if (i == text.size() || text.find_first_not_of("0123456789", i) != std::string::npos) return NumberForm::NotPlain;
  const bool negative = text[0] == '-';
  i = std::min(text.find_first_not_of('0', i), text.size());
  const std::string digits = text.substr(i);
  // The magnitude of value as decimal digits (INT32_MIN's too).
  const int64_t magnitude = value < 0 ? -static_cast<int64_t>(value) : value;
  const bool same = digits.empty() ? value == 0 : digits == std::to_string(magnitude) && (value < 0) == negative;
  return same ? NumberForm::Plain : NumberForm::OutOfRange;
}

// The daily log file name of a local date: YYYY-MM-DD.log.
std::string LogName(const std::tm& day) {
  char name[32];
  std::snprintf(name, sizeof name, "%04d-%02d-%02d.log", day.tm_year + 1900, day.tm_mon + 1, day.tm_mday);
  return name;
}

}  // namespace

Section CheckSerialSettings(const fs::path& folder) {
  Section section{"serial", Say(u8"串口设置（printer.ini，节 COMDEF）", u8"Serial settings (printer.ini, section COMDEF)")};
  const std::string path = IniFilePath(NativePath(folder));
  const char* iniPath = path.c_str();
  if (path.empty()) {
    section.Add(Severity::Problem, "ini-path-too-long",
                Say(u8"文件夹路径太长，printer.ini 的完整路径超过 255 个字符：库会当作没有这个文件（端口名为空，五个值为 -1）",
                    u8"the folder's path is too long for printer.ini's full path (255 characters): the library treats the file as missing (empty port name, five times -1)"));
    section.data.Set("path", Json());
    return section;
  }
  const std::string shown = PathToUtf8(PathFromNative(iniPath));
  std::error_code ignored;
  const bool exists = fs::is_regular_file(PathFromNative(iniPath), ignored);
  section.data.Set("path", shown);
  section.data.Set("exists", exists);
  if (!exists) {
    section.Add(Severity::Problem, "ini-missing",
                Say(u8"{} 不存在：串口连接会用空端口名和五个 -1 去打开，必然失败",
                    u8"{} does not exist: the serial connection would open a port named \"\" with five times -1, and fail",
                    {shown}));
    return section;
  }
  section.Add(Severity::Ok, "ini-found", Say(u8"库会读取 {}", u8"the library reads {}", {shown}));

  Json& keys = section.data.Set("keys", Json::Array());
  const IniValue com = ReadIniValue("COM", iniPath);
  Json& comData = keys.Add(Json::Object());
  comData.Set("key", "COM");
  comData.Set("found", com.found);
  if (!com.found || com.text.empty()) {
    section.Add(Severity::Problem, "ini-key-missing",
                com.found ? Say(u8"COM 为空：端口名为空，打开会失败", u8"COM is empty: the port name is empty and opening fails")
                          : Say(u8"缺少 COM：端口名为空，打开会失败", u8"COM is missing: the port name is empty and opening fails"));
    comData.Set("value", "");
  } else {
    // The port name exactly as the library reads it.
    char port[kSerialPortNameMaxBytes + 1] = {};
    platform::ProfileString(kSection, "COM", "", port, sizeof port, iniPath);
    const Text name = QuotedValue(port);
    const std::string whole = std::to_string(com.text.size());
    if (com.nulInValue) {
      section.Add(Severity::Problem, "ini-value-nul",
                  SayEach(u8"COM 的值里有 NUL 字节：库只读到它前面的部分，用端口名 {} 去打开",
                          u8"COM's value holds a NUL byte: the library reads only what stands before it and opens the port named {}",
                          {name}));
    } else if (com.text.size() > kSerialPortNameMaxBytes) {
      section.Add(Severity::Warning, "ini-com-cut",
                  SayEach(u8"COM 的值有 {} 字节，库只取前 {} 字节，用端口名 {} 去打开",
                          u8"COM's value is {} bytes long; the library keeps its first {} and opens the port named {}",
                          {Same(whole), Same(std::to_string(kSerialPortNameMaxBytes)), name}));
    } else {
      section.Add(Severity::Ok, "ini-key", SayEach(u8"COM = {}", u8"COM = {}", {name}));
    }
    comData.Set("value", GbkToUtf8(port));
    comData.Set("length", com.text.size());
  }

  static const char* const kNumbers[] = {"Baudrate", "DataBits", "StopBits", "Parity", "FlowControl"};
  for (const char* key : kNumbers) {
    const IniValue text = ReadIniValue(key, iniPath);
    const int32_t value = platform::ProfileInt(kSection, key, -1, iniPath);
    const std::string number = std::to_string(value);
    Json& item = keys.Add(Json::Object());
    item.Set("key", key);
    item.Set("found", text.found);
    item.Set("value", static_cast<int64_t>(value));
    if (!text.found || text.text.empty()) {
      section.Add(Severity::Problem, "ini-key-missing",
                  text.found ? Say(u8"{} 为空：库会用 -1，打开会失败", u8"{} is empty: the library uses -1 and opening fails", {key})
                             : Say(u8"缺少 {}：库会用 -1，打开会失败", u8"{} is missing: the library uses -1 and opening fails", {key}));
    } else if (text.nulInValue) {
      section.Add(Severity::Problem, "ini-value-nul",
                  SayEach(u8"{} 的值里有 NUL 字节：库只读到它前面的 {}，用 {} 去打开端口",
                          u8"{}'s value holds a NUL byte: the library reads only what stands before it, {}, and opens the port with {}",
                          {Same(key), QuotedValue(text.text), Same(number)}));
    } else if (NumberForm form = ReadNumberForm(text.text, value); form == NumberForm::OutOfRange) {
      section.Add(Severity::Problem, "ini-number-out-of-range",
                  SayEach(u8"{} 的值 {} 超出 32 位整数的范围：库把它读成 {}，用这个数去打开端口",
                          u8"{}'s value {} does not fit a 32-bit number: the library reads it as {} and opens the port with that",
                          {Same(key), QuotedValue(text.text), Same(number)}));
    } else if (form == NumberForm::NotPlain) {
      section.Add(Severity::Warning, "ini-not-a-number",
                  SayEach(u8"{} 的值 {} 不是普通的十进制整数：库把它读成 {}",
                          u8"{}'s value {} is not a plain decimal number: the library reads it as {}",
                          {Same(key), QuotedValue(text.text), Same(number)}));
    } else {
      section.Add(Severity::Ok, "ini-key", Say(u8"{} = {}", u8"{} = {}", {key, number}));
    }
  }
  return section;
}

Section CheckLogs(const fs::path& folder, std::optional<int32_t> keepDays) {
  Section section{"logs", Say(u8"日志文件夹", u8"Log folder")};
  const std::string shown = PathToUtf8(folder);
  const bool writable = CanCreateFileIn(folder);
  section.data.Set("folder", shown);
  section.data.Set("writable", writable);
  if (writable) {
    section.Add(Severity::Ok, "log-folder-writable", Say(u8"{} 可写", u8"{} is writable", {shown}));
  } else {
    section.Add(Severity::Problem, "log-folder-read-only",
                Say(u8"{} 不可写：Log.dll 写不了日志文件，不会有任何日志，出错时将没有任何记录",
                    u8"{} is not writable: Log.dll cannot write its log file, so no log is written and failures leave no trace",
                    {shown}));
  }

  const int64_t now = platform::CurrentTime();
  std::tm today{};
  if (platform::LocalTime(now, today)) {
    const std::string name = LogName(today);
    std::error_code ignored;
    const fs::path path = folder / name;
    const bool exists = fs::exists(path, ignored);
    section.data.Set("today", name);
    section.data.Set("todayExists", exists);
    if (exists && !fs::is_regular_file(path, ignored)) {
      section.Add(Severity::Problem, "log-today-not-a-file",
                  Say(u8"今天的日志 {} 不是普通文件，无法写入：今天不会有任何日志",
                      u8"today's log {} is not a plain file and cannot be written: no log is written today", {name}));
    } else {
      section.Add(Severity::Note, "log-today",
                  exists ? Say(u8"今天的日志：{}（{} 字节）", u8"today's log: {} ({} bytes)",
                               {name, std::to_string(fs::file_size(path, ignored))})
                         : Say(u8"今天的日志：{}（尚未创建）", u8"today's log: {} (not written yet)", {name}));
    }
  }

  Json& expired = section.data.Set("wouldDelete", Json::Array());
  if (!keepDays) {
    section.Add(Severity::Note, "log-retention-unknown",
                Say(u8"没有给出配置字符串，不知道保留天数，不预演删除", u8"no configuration given: the days kept are unknown, no dry run"));
    return section;
  }
  section.data.Set("keepDays", static_cast<int64_t>(*keepDays));
  if (*keepDays <= 0) {
    section.Add(Severity::Note, "log-retention-off",
                Say(u8"保留天数为 {}：Unloaddll 不删除任何日志", u8"{} days kept: Unloaddll deletes no log file",
                    {std::to_string(*keepDays)}));
    return section;
  }
  std::vector<std::string> names;
  if (std::optional<int64_t> cutoff = CutoffDateValue(now, *keepDays)) {
    names = ExpiredLogNames(NativePath(folder), *cutoff);
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    // A file name as the platform layer gives it: UTF-8 on Windows, the file system's bytes here.
    const std::string shownName = PathToUtf8(PathFromNative(name));
    section.Add(Severity::Note, "log-would-delete",
                Say(u8"Unloaddll 会删除 {}（早于 {} 天）", u8"Unloaddll would delete {} (older than {} days)",
                    {shownName, std::to_string(*keepDays)}));
    expired.Add(shownName);
  }
  if (names.empty()) {
    section.Add(Severity::Note, "log-nothing-to-delete",
                Say(u8"保留 {} 天：Unloaddll 不会删除任何日志（预演，未删除任何文件）",
                    u8"{} days kept: Unloaddll would delete no log file (dry run, nothing deleted)",
                    {std::to_string(*keepDays)}));
  }
  return section;
}

}  // namespace tovira::check
