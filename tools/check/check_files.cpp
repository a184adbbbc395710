// The files beside the host: printer.ini for the serial receipt connection, and the log folder
// with the daily files the retention at Unloaddll deletes. Paths and rules are the library's own.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "config/serial_settings.h"
#include "logging/retention.h"
#include "platform/platform.h"
#include "tools/check/checks.h"
#include "tools/check/system.h"

namespace tovira::check {
namespace {

namespace fs = std::filesystem;

constexpr const char kSection[] = "COMDEF";
constexpr const char kAbsent[] = "\x01tovira-check: absent\x01";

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
  char port[kSerialPortNameMaxBytes + 1] = {};
  size_t n = platform::ProfileString(kSection, "COM", kAbsent, port, sizeof port, iniPath);
  const bool comFound = std::strcmp(port, kAbsent) != 0;
  Json& com = keys.Add(Json::Object());
  com.Set("key", "COM");
  com.Set("found", comFound);
  if (!comFound || n == 0) {
    section.Add(Severity::Problem, "ini-key-missing",
                comFound ? Say(u8"COM 为空：端口名为空，打开会失败", u8"COM is empty: the port name is empty and opening fails")
                         : Say(u8"缺少 COM：端口名为空，打开会失败", u8"COM is missing: the port name is empty and opening fails"));
    com.Set("value", "");
  } else {
    std::string full(1024, '\0');
    size_t whole = platform::ProfileString(kSection, "COM", "", full.data(), full.size(), iniPath);
    section.Add(Severity::Ok, "ini-key", Say(u8"COM = \"{}\"", u8"COM = \"{}\"", {GbkToUtf8(port)}));
    if (whole > kSerialPortNameMaxBytes) {
      section.Add(Severity::Warning, "ini-com-cut",
                  Say(u8"COM 的值有 {} 字节，库只取前 {} 字节", u8"COM's value is {} bytes long; the library keeps its first {}",
                      {std::to_string(whole), std::to_string(kSerialPortNameMaxBytes)}));
    }
    com.Set("value", GbkToUtf8(port));
  }

  static const char* const kNumbers[] = {"Baudrate", "DataBits", "StopBits", "Parity", "FlowControl"};
  for (const char* key : kNumbers) {
    char text[64] = {};
    platform::ProfileString(kSection, key, kAbsent, text, sizeof text, iniPath);
    const bool found = std::strcmp(text, kAbsent) != 0;
    const int32_t value = platform::ProfileInt(kSection, key, -1, iniPath);
    Json& item = keys.Add(Json::Object());
    item.Set("key", key);
    item.Set("found", found);
    item.Set("value", static_cast<int64_t>(value));
    if (!found) {
      section.Add(Severity::Problem, "ini-key-missing",
                  Say(u8"缺少 {}：库会用 -1，打开会失败", u8"{} is missing: the library uses -1 and opening fails", {key}));
    } else {
      section.Add(Severity::Ok, "ini-key", Say(u8"{} = {}", u8"{} = {}", {key, std::to_string(value)}));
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
    section.Add(Severity::Warning, "log-folder-read-only",
                Say(u8"{} 不可写：Log.dll 写不了日志文件，出错时将没有任何记录",
                    u8"{} is not writable: Log.dll cannot write its log file, so failures leave no trace", {shown}));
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
      section.Add(Severity::Warning, "log-today-not-a-file",
                  Say(u8"今天的日志 {} 不是普通文件，无法写入", u8"today's log {} is not a plain file and cannot be written", {name}));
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
