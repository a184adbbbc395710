// The configuration string as Initconfigini takes it: the library's own splitting and storing
// decide what each setting receives; this file only explains the outcome.
#include <climits>
#include <string>
#include <vector>

#include "common/decimal.h"
#include "config/config_string.h"
#include "platform/gbk.h"
#include "tools/check/checks.h"
#include "tools/check/system.h"

namespace tovira::check {
namespace {

// What each setting is for, by position.
const Text kMeaning[kSettingCount] = {
    Say(u8"小票打印机驱动名称", u8"receipt printer driver name"),
    Say(u8"保留，未使用", u8"reserved, read by nothing"),
    Say(u8"小票纸宽（毫米）", u8"receipt paper width, mm"),
    Say(u8"保留，未使用", u8"reserved, read by nothing"),
    Say(u8"小票并口", u8"receipt parallel port"),
    Say(u8"小票连接方式：0 串口，1 并口，2 USB，3 网络，4 驱动", u8"receipt connection: 0 serial, 1 parallel, 2 USB, 3 network, 4 driver"),
    Say(u8"小票 USB 端口", u8"receipt USB port"),
    Say(u8"小票打印机网络地址", u8"receipt printer network address"),
    Say(u8"标签打印机名称", u8"label printer name"),
    Say(u8"日志保留天数", u8"days of log files kept"),
    Say(u8"标签宽度（毫米）", u8"label width, mm"),
    Say(u8"标签高度（毫米）", u8"label height, mm"),
    Say(u8"标签打印速度", u8"label speed"),
    Say(u8"标签打印浓度", u8"label density"),
    Say(u8"标签库：0 TSC，1 BPLA", u8"label library: 0 TSC, 1 BPLA"),
    Say(u8"保留，未使用", u8"reserved, read by nothing"),
    Say(u8"保留，未使用", u8"reserved, read by nothing"),
    Say(u8"标签打印机网络地址（地址:端口）", u8"label printer network address (address:port)"),
    Say(u8"标签连接方式：4 驱动，3 网络", u8"label connection: 4 driver, 3 network"),
};

std::string Quoted(const std::string& gbk) { return "\"" + GbkToUtf8(gbk) + "\""; }

std::string Position(size_t i) { return std::to_string(i); }

// Every field between "|" characters (never the second byte of a GBK character), empty ones
// included: the string as the person who wrote it meant it.
std::vector<std::string> WrittenFields(const std::string& config) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t bar; (bar = platform::FindGbkCharOf(config, "|", start)) != std::string::npos; start = bar + 1) {
    fields.push_back(config.substr(start, bar - start));
  }
  fields.push_back(config.substr(start));
  return fields;
}

// A clean decimal integer: an optional sign and digits only, within the 32-bit range.
bool IsPlainInteger(const std::string& piece, int32_t value) {
  size_t i = piece.size() > 0 && (piece[0] == '+' || piece[0] == '-') ? 1 : 0;
  if (i == piece.size()) return false;
  for (size_t k = i; k < piece.size(); ++k) {
    if (piece[k] < '0' || piece[k] > '9') return false;
  }
  bool saturated = value == INT32_MAX || value == INT32_MIN;
  return !saturated || piece == std::to_string(value);
}

std::string ValueText(const PrinterSettings& s, size_t i) {
  const SettingField& field = kSettingFields[i];
  return field.text != nullptr ? Quoted(s.*field.text) : std::to_string(s.*field.integer);
}

void CheckSelectors(Section& section, const PrinterSettings& s) {
  if (s.portType < 0 || s.portType > 4) {
    section.Add(Severity::Problem, "receipt-connection-none",
                Say(u8"portType 为 {}，不是 0 到 4：不选任何小票连接方式，InItConfig 不会打开端口",
                    u8"portType {} is not 0 to 4: it selects no receipt connection, and InItConfig opens no port",
                    {std::to_string(s.portType)}));
  }
  if (s.labelBackend != "0" && s.labelBackend != "1") {
    section.Add(Severity::Problem, "label-library-none",
                Say(u8"labelBackend 为 {}，不是 \"0\" 或 \"1\"：不选任何标签库，TSCWinPrintPage 什么都不打印并返回 0",
                    u8"labelBackend {} is neither \"0\" nor \"1\": it selects no label library, and TSCWinPrintPage prints nothing and returns 0",
                    {Quoted(s.labelBackend)}));
  }
  if (s.labelBackend == "1") {
    if (s.labelPortType != "3" && s.labelPortType != "4") {
      section.Add(Severity::Problem, "label-connection-none",
                  Say(u8"labelPortType 为 {}，不是 \"4\" 或 \"3\"：BPLA 标签打印机无法打开",
                      u8"labelPortType {} is neither \"4\" nor \"3\": the BPLA label printer cannot be opened",
                      {Quoted(s.labelPortType)}));
    } else if (s.labelPortType == "3") {
      size_t colon = platform::FindGbkCharOf(s.labelNetAddress, ":");
      if (colon == std::string::npos) {
        section.Add(Severity::Problem, "label-address-no-port",
                    Say(u8"labelNetAddress {} 没有端口（应写成 地址:端口）：网络标签打印机无法打开",
                        u8"labelNetAddress {} has no port (write address:port): the network label printer cannot be opened",
                        {Quoted(s.labelNetAddress)}));
      } else if (colon >= 32) {
        section.Add(Severity::Problem, "label-address-too-long",
                    Say(u8"labelNetAddress 的地址部分有 {} 字节，最多 31：网络标签打印机无法打开",
                        u8"the address part of labelNetAddress is {} bytes long, at most 31 fit: the network label printer cannot be opened",
                        {std::to_string(colon)}));
      } else if (ReadLeadingInt32(s.labelNetAddress.substr(colon + 1)) == 0) {
        section.Add(Severity::Warning, "label-port-zero",
                    Say(u8"labelNetAddress {} 的端口读作 0", u8"the port of labelNetAddress {} reads as 0",
                        {Quoted(s.labelNetAddress)}));
      }
    }
  }
  if (s.logKeepDays <= 0) {
    section.Add(Severity::Warning, "log-retention-off",
                Say(u8"logKeepDays 为 {}：日志文件永远不会被删除", u8"logKeepDays is {}: log files are never deleted",
                    {std::to_string(s.logKeepDays)}));
  }
}

}  // namespace

ConfigReading ReadConfig(const std::string& config) {
  ConfigReading reading;
  reading.config = config;
  ConfigOutcome outcome = ApplyConfigPieces(SplitText(config, "|"), reading.settings);
  reading.pieceCount = outcome.pieceCount;
  reading.reset = outcome.reset;
  return reading;
}

Section CheckConfig(const ConfigReading& reading) {
  Section section{"configuration", Say(u8"配置字符串（Initconfigini）", u8"Configuration string (Initconfigini)")};
  const std::string count = std::to_string(reading.pieceCount);
  section.Add(Severity::Note, "config-text", Say(u8"字符串：{}", u8"string: {}", {Quoted(reading.config)}));
  section.Add(Severity::Note, "config-count",
              Say(u8"{} 个值（应为 19 个）", u8"{} values (19 expected)", {count}));

  // Empty fields collapse: every later value moves forward by one setting per empty field.
  Json shifts = Json::Array();
  std::vector<std::string> written = WrittenFields(reading.config);
  size_t actual = 0;
  for (size_t j = 0; j < written.size(); ++j) {
    if (written[j].empty()) {
      // Only an empty field that a later value follows moves anything.
      bool followed = false;
      for (size_t k = j + 1; k < written.size() && !followed; ++k) followed = !written[k].empty();
      if (followed && j < kSettingCount) {
        section.Add(Severity::Problem, "config-empty-field-shift",
                    Say(u8"第 {} 个字段（{}）是空的，会被跳过：之后的每个值都向前移一个设置",
                        u8"field {} ({}) is empty and collapses: every later value moves forward by one setting",
                        {Position(j), kSettingFields[j].name}));
      }
      continue;
    }
    if (actual != j && actual < kSettingCount) {
      const std::string meantFor = j < kSettingCount ? kSettingFields[j].name : "-";
      section.Add(Severity::Note, "config-value-moved",
                  Say(u8"值 {}（本应给第 {} 个 {}）实际给了第 {} 个 {}",
                      u8"value {} (meant for {} {}) lands in {} {}",
                      {Quoted(written[j]), Position(j), meantFor, Position(actual), kSettingFields[actual].name}));
      Json& shift = shifts.Add(Json::Object());
      shift.Set("value", GbkToUtf8(written[j]));
      shift.Set("meantFor", meantFor);
      shift.Set("landsIn", kSettingFields[actual].name);
    }
    ++actual;
  }

  if (reading.reset) {
    section.Add(Severity::Problem, "config-reset",
                Say(u8"{} 个值，多于 19 个：第 20 个值让所有设置恢复成内置默认值，字符串里的设置全部作废（下面显示的是默认值）",
                    u8"{} values, more than 19: the twentieth resets every setting to its built-in default, whatever the string said (the defaults are shown below)",
                    {count}));
  } else if (reading.pieceCount == 0) {
    section.Add(Severity::Warning, "config-empty",
                Say(u8"没有任何值：Initconfigini 什么都不改", u8"no value at all: Initconfigini changes nothing"));
  } else if (reading.pieceCount < kSettingCount) {
    section.Add(Severity::Warning, "config-short",
                Say(u8"只有 {} 个值：从第 {} 个起的设置不由这个字符串设定，首次调用时为空或 0（portType 为 0 即串口）",
                    u8"only {} values: the settings from position {} on are not set by this string and are empty or 0 on a first call (portType 0 is the serial connection)",
                    {count, count}));
  }

  const std::vector<std::string> pieces = SplitText(reading.config, "|");
  Json settings = Json::Array();
  for (size_t i = 0; i < kSettingCount; ++i) {
    const SettingField& field = kSettingFields[i];
    const bool set = reading.reset || i < reading.pieceCount;
    const Text& meaning = kMeaning[i];
    Text line = set ? Say(u8"{} {} = {}", u8"{} {} = {}", {Position(i), field.name, ValueText(reading.settings, i)})
                    : Say(u8"{} {} = {}（未设定）", u8"{} {} = {} (not set)",
                          {Position(i), field.name, ValueText(reading.settings, i)});
    line.zh += "  - " + meaning.zh;
    line.en += "  - " + meaning.en;
    section.Add(set ? Severity::Ok : Severity::Note, "setting", line);

    Json& item = settings.Add(Json::Object());
    item.Set("position", i);
    item.Set("name", field.name);
    if (field.text != nullptr) {
      item.Set("value", GbkToUtf8(reading.settings.*field.text));
    } else {
      item.Set("value", static_cast<int64_t>(reading.settings.*field.integer));
    }
    item.Set("set", set);

    if (field.integer != nullptr && set && !reading.reset) {
      int32_t value = reading.settings.*field.integer;
      if (!IsPlainInteger(pieces[i], value)) {
        section.Add(Severity::Warning, "config-not-a-number",
                    Say(u8"{} 的值 {} 不是整数，读作 {}", u8"{}'s value {} is not a plain number; it reads as {}",
                        {field.name, Quoted(pieces[i]), std::to_string(value)}));
      }
    }
  }
  CheckSelectors(section, reading.settings);

  section.data.Set("text", GbkToUtf8(reading.config));
  section.data.Set("pieces", reading.pieceCount);
  section.data.Set("reset", reading.reset);
  section.data.Set("emptyFieldShifts", shifts);
  section.data.Set("settings", settings);
  return section;
}

}  // namespace tovira::check
