// The configuration string as Initconfigini takes it: the library's own splitting and storing
// decide what each setting receives; this file only explains the outcome.
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "common/decimal.h"
#include "config/config_string.h"
#include "label/bpla_page.h"
#include "label/label_text.h"
#include "label/tsc_page.h"
#include "platform/gbk.h"
#include "receipt/receipt_port.h"
#include "tools/check/checks.h"
#include "tools/check/system.h"
#include "tools/check/utf8.h"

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

// The name of the setting a member of the record holds.
const char* SettingName(std::string PrinterSettings::*member) {
  for (const SettingField& field : kSettingFields) {
    if (field.text == member) return field.name;
  }
  return "?";
}

// What the label library receives of a text setting: its first N - 1 bytes, cut at a whole
// character, the library's own copy into its buffer of N bytes.
template <size_t N>
std::string LabelBufferText(const std::string& setting) {
  char buffer[N];
  CopyGbkText(buffer, setting);
  return std::string(buffer);
}

// English for the receipt opening's failure message of each connection kind that a setting names.
const char* FailedOpeningMeaning(PortType type) {
  switch (type) {
    case PortType::Parallel: return "parallel port %s failed to open";
    case PortType::Usb: return "USB %s failed to open";
    case PortType::Network: return "network %s failed to open";
    case PortType::Driver: return "driver %s failed to open";
    case PortType::Serial: break;
  }
  return "serial port %s failed to open";
}

// The format's one "%s" replaced by the argument, as the log writes it.
std::string WithArgument(std::string_view format, const std::string& argument) {
  const size_t at = format.find("%s");
  if (at == std::string_view::npos) return std::string(format);
  return std::string(format.substr(0, at)) + argument + std::string(format.substr(at + 2));
}

// Texts that the library takes into buffers of fixed size: the receipt port's name, which is
// refused when too long, and the label printer's name and setup texts, which are cut.
void CheckTextLengths(Section& section, const PrinterSettings& s) {
  const ConnectionKind* kind = FindConnectionKind(s.portType);
  if (kind != nullptr && kind->nameSetting != nullptr && !FitsReceiptPortName(s.*kind->nameSetting)) {
    const std::string& name = s.*kind->nameSetting;
    const std::string shown = GbkToUtf8(name);
    const std::string logged = GbkToUtf8(WithArgument(kind->failedFormat, name));
    Text logLine = LogQuote(logged, WithArgument(FailedOpeningMeaning(kind->type), shown));
    section.Add(Severity::Problem, "receipt-port-name-too-long",
                SayEach(u8"{} 有 {} 字节，端口名最多 {} 字节：InItConfig 不会打开端口（不调用 POS_Open），返回 0；日志显示 {}",
                        u8"{} is {} bytes long, and a receipt port name takes at most {}: InItConfig opens no port (POS_Open is not called) and returns 0; the log shows {}",
                        {Same(SettingName(kind->nameSetting)),
                         Same(std::to_string(name.size())),
                         Same(std::to_string(kReceiptPortNameMaxBytes)),
                         logLine}));
  }

  // The label printer is opened by its name through tsclib.dll, and through bpladll.dll over a
  // printer driver.
  const bool openedByName = s.labelBackend == "0" || (s.labelBackend == "1" && s.labelPortType == "4");
  if (openedByName && s.labelPrinterName.size() >= kLabelPrinterNameBytes) {
    const std::string used = LabelBufferText<kLabelPrinterNameBytes>(s.labelPrinterName);
    section.Add(Severity::Warning, "label-printer-name-cut",
                SayEach(u8"labelPrinterName 有 {} 字节：标签库只用前 {} 字节 {} 去打开打印机，只有名字正好如此的打印机才能打开",
                        u8"labelPrinterName is {} bytes long: the label library opens the printer by its first {} bytes, {}, and only a printer of exactly that name opens",
                        {Same(std::to_string(s.labelPrinterName.size())),
                         Same(std::to_string(used.size())), QuotedValue(used)}));
  }
  if (s.labelBackend == "0") {
    for (std::string PrinterSettings::*member :
         {&PrinterSettings::labelWidth, &PrinterSettings::labelHeight, &PrinterSettings::labelSpeed,
          &PrinterSettings::labelDensity}) {
      const std::string& text = s.*member;
      if (text.size() < kTscSetupTextBytes) continue;
      const std::string used = LabelBufferText<kTscSetupTextBytes>(text);
      section.Add(Severity::Warning, "label-setup-text-cut",
                  SayEach(u8"{} 有 {} 字节：tsclib.dll 只收到前 {} 字节 {}",
                          u8"{} is {} bytes long: tsclib.dll receives only its first {}, {}",
                          {Same(SettingName(member)),
                           Same(std::to_string(text.size())),
                           Same(std::to_string(used.size())), QuotedValue(used)}));
    }
  }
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
      const NetAddressParts parts = SplitNetAddress(s.labelNetAddress);
      if (!parts.found) {
        section.Add(Severity::Problem, "label-address-no-port",
                    Say(u8"labelNetAddress {} 没有端口（应写成 地址:端口）：网络标签打印机无法打开",
                        u8"labelNetAddress {} has no port (write address:port): the network label printer cannot be opened",
                        {Quoted(s.labelNetAddress)}));
      } else if (parts.address.size() >= kBplaNetAddressBytes) {
        section.Add(Severity::Problem, "label-address-too-long",
                    Say(u8"labelNetAddress 的地址部分有 {} 字节，最多 {}：网络标签打印机无法打开",
                        u8"the address part of labelNetAddress is {} bytes long, at most {} fit: the network label printer cannot be opened",
                        {std::to_string(parts.address.size()), std::to_string(kBplaNetAddressBytes - 1)}));
      } else if (ReadLeadingInt32(parts.portText) == 0) {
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

Text QuotedValue(std::string_view gbk) {
  constexpr size_t kShownWhole = 128, kShownPart = 64;
  const bool whole = gbk.size() <= kShownWhole;
  std::string shown;
  for (char c : GbkToUtf8(whole ? gbk : gbk.substr(0, platform::GbkPrefixLength(gbk, kShownPart)))) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      shown += escaped;
    } else {
      shown += c;
    }
  }
  shown = "\"" + shown + (whole ? "\"" : "...\"");
  if (whole) return {shown, shown};
  const std::string length = std::to_string(gbk.size());
  return {shown + Utf8Text(u8"（共 ") + length + Utf8Text(u8" 字节）"), shown + " (" + length + " bytes in all)"};
}

ConfigReading ReadConfig(const std::string& bytes) {
  ConfigReading reading;
  const size_t nul = bytes.find('\0');
  reading.config = bytes.substr(0, nul);
  if (nul != std::string::npos && bytes.find_first_not_of('\0', nul) != std::string::npos) {
    reading.ignoredBytes = bytes.size() - nul - 1;
  }
  ConfigOutcome outcome = ApplyConfigPieces(SplitText(reading.config, "|"), reading.settings);
  reading.pieceCount = outcome.pieceCount;
  reading.reset = outcome.reset;
  return reading;
}

Section CheckConfig(const ConfigReading& reading) {
  Section section{"configuration", Say(u8"配置字符串（Initconfigini）", u8"Configuration string (Initconfigini)")};
  const std::string count = std::to_string(reading.pieceCount);
  section.Add(Severity::Note, "config-text", Say(u8"字符串：{}", u8"string: {}", {Quoted(reading.config)}));
  if (reading.ignoredBytes > 0) {
    section.Add(Severity::Warning, "config-nul",
                Say(u8"配置在第 {} 个字节后有一个 NUL 字节：主程序传给 Initconfigini 的字符串到此为止，后面的 {} 个字节库永远看不到；下面按 NUL 之前的内容检查",
                    u8"the configuration holds a NUL byte after its first {} bytes: the string a host hands to Initconfigini ends there, and the library never sees the {} bytes after it; what follows checks the part before the NUL",
                    {std::to_string(reading.config.size()), std::to_string(reading.ignoredBytes)}));
  }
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
  CheckTextLengths(section, reading.settings);

  section.data.Set("text", GbkToUtf8(reading.config));
  section.data.Set("pieces", reading.pieceCount);
  section.data.Set("reset", reading.reset);
  section.data.Set("emptyFieldShifts", shifts);
  section.data.Set("settings", settings);
  return section;
}

}  // namespace tovira::check
