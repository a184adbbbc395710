// tovira-check and the library agree on the configuration string: what the tool reports each
// setting receives is what the library's own Initconfigini parsing stores, field by field.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "config/config_string.h"
#include "tools/check/checks.h"
#include "tools/check/system.h"

namespace tovira::check {
namespace {

// The settings list of the report as the library's parse gives it, written from the record's
// fields here rather than from the tool's table, so a wrong name or field shows.
std::string ExpectedSettings(const PrinterSettings& s, size_t pieces, bool reset) {
  struct Field {
    const char* name;
    Json value;
  };
  const Field fields[] = {
      {"receiptDriverName", GbkToUtf8(s.receiptDriverName)}, {"reservedInt1", s.reservedInt1},
      {"paperWidth", s.paperWidth},                           {"reservedText3", GbkToUtf8(s.reservedText3)},
      {"receiptLptPort", GbkToUtf8(s.receiptLptPort)},        {"portType", s.portType},
      {"receiptUsbPort", GbkToUtf8(s.receiptUsbPort)},        {"receiptNetAddress", GbkToUtf8(s.receiptNetAddress)},
      {"labelPrinterName", GbkToUtf8(s.labelPrinterName)},    {"logKeepDays", s.logKeepDays},
      {"labelWidth", GbkToUtf8(s.labelWidth)},                {"labelHeight", GbkToUtf8(s.labelHeight)},
      {"labelSpeed", GbkToUtf8(s.labelSpeed)},                {"labelDensity", GbkToUtf8(s.labelDensity)},
      {"labelBackend", GbkToUtf8(s.labelBackend)},            {"reservedText15", GbkToUtf8(s.reservedText15)},
      {"reservedText16", GbkToUtf8(s.reservedText16)},        {"labelNetAddress", GbkToUtf8(s.labelNetAddress)},
      {"labelPortType", GbkToUtf8(s.labelPortType)},
  };
  Json list = Json::Array();
  for (size_t i = 0; i < std::size(fields); ++i) {
    Json& item = list.Add(Json::Object());
    item.Set("position", i);
    item.Set("name", fields[i].name);
    item.Set("value", fields[i].value);
    item.Set("set", reset || i < pieces);
  }
  return list.Serialize();
}

// Configuration strings of every kind: complete, short, collapsing empty fields, too many values,
// odd integers, GBK texts, nothing at all.
const char* const kConfigs[] = {
    "Gprinter|4|40|All|3|4|BYUSB3|192.168.1.88|Gprinter 2120TF|3|40|30|3|1|1|1|1|1|4|",
    "drv|11|80|r3|lpt|3|usb|10.0.0.9|label printer|7|41|31|4|2|1|r15|r16|10.0.0.8:9100|3|",
    "Driver|1|80",
    "a||b",
    "|a|",
    "",
    "|||",
    "a|b|c|d|e|f|g|h|i|j|k|l|m|n|o|p|q|r|s|t",
    "a|b|c|d|e|f|g|h|i|j|k|l|m|n|o|p|q|r|s|t|u|v",
    "x| 12x|-3|abc|LPT2 |99999999999|u|n|标签打印机|-99999999999|40",
    "a|| 80|x||7|||||0|",
    "驱动|+5|0080|保留| LPT2 |\t4",
};

TEST(CheckConfig, EverySettingReceivesWhatTheLibrarysParseStores) {
  for (const char* config : kConfigs) {
    PrinterSettings parsed;
    ::testing::internal::CaptureStdout();  // the parse writes its count line
    ParseConfigString(config, parsed);
    ::testing::internal::GetCapturedStdout();
    const std::vector<std::string> pieces = SplitText(config, "|");

    Section section = CheckConfig(ReadConfig(config));
    const Json* settings = section.data.Find("settings");
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->Serialize(), ExpectedSettings(parsed, pieces.size(), pieces.size() > 19))
        << "config: " << config;
    EXPECT_EQ(section.data.Find("pieces")->Serialize(), std::to_string(pieces.size()) + "\n") << config;
  }
}

// The codes of the lines a configuration gives, in order, without the per-setting lines.
std::vector<std::string> Findings(const std::string& config) {
  std::vector<std::string> codes;
  for (const Line& line : CheckConfig(ReadConfig(config)).lines) {
    if (line.code != "setting" && line.code != "config-text" && line.code != "config-count") codes.push_back(line.code);
  }
  return codes;
}

// A complete configuration with the fields at the given positions replaced.
std::string With(std::initializer_list<std::pair<size_t, std::string>> changes) {
  std::vector<std::string> fields = {"Gprinter", "4",  "40", "All", "3", "4", "BYUSB3", "192.168.1.88", "Gprinter 2120TF", "3",
                                     "40",       "30", "3",  "1",   "1", "1", "1",      "1",            "4"};
  for (const auto& [position, value] : changes) fields[position] = value;
  std::string config;
  for (const std::string& field : fields) config += field + "|";
  return config;
}

TEST(CheckConfig, NamesEachTrap) {
  struct Case {
    std::string config;
    std::vector<std::string> codes;
  };
  const Case cases[] = {
      {"Gprinter|4|40|All|3|4|BYUSB3|192.168.1.88|Gprinter 2120TF|3|40|30|3|1|1|1|1|1|4|", {}},
      // An empty field moves every later value forward: "All" becomes the paper width, and so on.
      {"Gprinter|4||All|3|4|BYUSB3|192.168.1.88|Gprinter 2120TF|3|40|30|3|1|1|1|1|1|4|x",
       {"config-empty-field-shift", "config-value-moved", "config-value-moved", "config-value-moved",
        "config-value-moved", "config-value-moved", "config-value-moved", "config-value-moved",
        "config-value-moved", "config-value-moved", "config-value-moved", "config-value-moved",
        "config-value-moved", "config-value-moved", "config-value-moved", "config-value-moved",
        "config-value-moved", "config-value-moved", "config-not-a-number", "config-not-a-number",
        "label-connection-none"}},
      {"Gprinter|4|40|All|3|4|BYUSB3|192.168.1.88|Gprinter 2120TF|3|40|30|3|1|1|1|1|1|4|extra", {"config-reset"}},
      {"Driver|1|80", {"config-short", "label-library-none", "log-retention-off"}},
      {"", {"config-empty", "label-library-none", "log-retention-off"}},
      {"Gprinter|4|40|All|3|7|BYUSB3|192.168.1.88|Gprinter 2120TF|3|40|30|3|1|1|1|1|1|4|", {"receipt-connection-none"}},
      {"Gprinter|4|40|All|3|-1|BYUSB3|192.168.1.88|Gprinter 2120TF|3|40|30|3|1|1|1|1|1|4|", {"receipt-connection-none"}},
      {"Gprinter|4|40|All|3|4|BYUSB3|192.168.1.88|Gprinter 2120TF|3|40|30|3|1|2|1|1|1|4|", {"label-library-none"}},
      {"Gprinter|4|40|All|3|4|BYUSB3|192.168.1.88|Gprinter 2120TF|3|40|30|3|1|1|1|1|1|4 |", {"label-connection-none"}},
      {"Gprinter|4|40|All|3|4|BYUSB3|192.168.1.88|Gprinter 2120TF|3|40|30|3|1|1|1|1|10.0.0.8|3|", {"label-address-no-port"}},
      {"Gprinter|4|40|All|3|4|BYUSB3|192.168.1.88|Gprinter 2120TF|3|40|30|3|1|1|1|1|10.0.0.8:|3|", {"label-port-zero"}},
      {"Gprinter|4|40|All|3|4|BYUSB3|192.168.1.88|Gprinter 2120TF|3|40|30|3|1|1|1|1|10.0.0.8:9100|3|", {}},
      // 亅 is GBK 81 7C: the byte of "|" as its second byte splits nothing, in either reading.
      {"亅x|4|40|All|3|4|BYUSB3|192.168.1.88|Gprinter 2120TF|3|40|30|3|1|1|1|1|10.0.0.8:9100|3|", {}},
      {"Gprinter|4|40|All|3|4|BYUSB3|192.168.1.88|Gprinter 2120TF|3|40|30|3|1|1|1|1|10.0.0.8\x81:9100|3|",
       {"label-address-no-port"}},
      // With the TSC library the label connection settings are not read.
      {"Gprinter|4|40|All|3|4|BYUSB3|192.168.1.88|Gprinter 2120TF|3|40|30|3|1|0|1|1|1|9|", {}},
      {"Gprinter|4|wide|All|3|4|BYUSB3|192.168.1.88|Gprinter 2120TF|3|40|30|3|1|1|1|1|1|4|", {"config-not-a-number"}},
      {"Gprinter|4|40|All|3|4|BYUSB3|192.168.1.88|Gprinter 2120TF|0|40|30|3|1|1|1|1|1|4|", {"log-retention-off"}},
      {"Gprinter|4|40|All|3|4|BYUSB3|192.168.1.88|Gprinter 2120TF|-5|40|30|3|1|1|1|1|1|4|", {"log-retention-off"}},
      // The receipt port's name, of the connection kind selected only: up to 99 bytes are taken.
      {With({{0, std::string(99, 'D')}}), {}},
      {With({{0, std::string(100, 'D')}}), {"receipt-port-name-too-long"}},
      {With({{5, "2"}, {6, std::string(100, 'U')}}), {"receipt-port-name-too-long"}},
      {With({{5, "1"}, {4, std::string(100, 'P')}}), {"receipt-port-name-too-long"}},
      {With({{5, "3"}, {7, std::string(100, 'N')}}), {"receipt-port-name-too-long"}},
      {With({{6, std::string(100, 'U')}}), {}},
      // The label printer's name, where a library opens the printer by it: 127 bytes are used.
      {With({{14, "0"}, {8, std::string(127, 'L')}}), {}},
      {With({{14, "0"}, {8, std::string(128, 'L')}}), {"label-printer-name-cut"}},
      {With({{8, std::string(200, 'L')}}), {"label-printer-name-cut"}},
      {With({{18, "3"}, {17, "10.0.0.8:9100"}, {8, std::string(200, 'L')}}), {}},
      // The TSC setup texts: 19 bytes reach tsclib.dll; bpladll.dll does not take them.
      {With({{14, "0"}, {10, std::string(19, '4')}}), {}},
      {With({{14, "0"}, {10, std::string(20, '4')}, {13, std::string(25, '1')}}),
       {"label-setup-text-cut", "label-setup-text-cut"}},
      {With({{10, std::string(20, '4')}}), {}},
      // The network label printer's address before the colon: up to 31 bytes.
      {With({{18, "3"}, {17, std::string(31, '1') + ":9100"}}), {}},
      {With({{18, "3"}, {17, std::string(32, '1') + ":9100"}}), {"label-address-too-long"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Findings(c.config), c.codes) << "config: " << c.config;
}

// A host hands the library a C string: the bytes of a configuration file up to a NUL byte.
TEST(CheckConfig, TakesTheStringUpToANulByteAsAHostPassesIt) {
  ConfigReading cut = ReadConfig(std::string("a|1") + '\0' + "|c|d");
  EXPECT_EQ(cut.config, "a|1");
  EXPECT_EQ(cut.ignoredBytes, 4u);
  EXPECT_EQ(cut.pieceCount, 2u);
  EXPECT_EQ(Findings(std::string("a|1") + '\0' + "|c|d"),
            (std::vector<std::string>{"config-nul", "config-short", "label-library-none", "log-retention-off"}));
  // A terminator written with the string, or several, holds nothing a host would miss.
  ConfigReading terminated = ReadConfig(std::string("a|b") + '\0' + '\0');
  EXPECT_EQ(terminated.config, "a|b");
  EXPECT_EQ(terminated.ignoredBytes, 0u);
}

// The name a label library opens the printer with is cut at a whole GBK character.
TEST(CheckConfig, NamesTheLabelPrinterNameTheLibraryUses) {
  std::string chinese;
  for (int i = 0; i < 100; ++i) chinese += "标";
  for (const auto& [name, used] : {std::pair<std::string, size_t>{chinese, 126}, {"x" + chinese, 127}}) {
    Section section = CheckConfig(ReadConfig(With({{14, "0"}, {8, name}})));
    auto cut = std::find_if(section.lines.begin(), section.lines.end(),
                            [](const Line& line) { return line.code == "label-printer-name-cut"; });
    ASSERT_NE(cut, section.lines.end());
    EXPECT_NE(cut->text.en.find("by its first " + std::to_string(used) + " bytes"), std::string::npos) << cut->text.en;
    EXPECT_EQ(cut->severity, Severity::Warning);
  }
}

TEST(CheckConfig, ShowsWhereAMovedValueLands) {
  Section section = CheckConfig(ReadConfig("a||80|x"));
  EXPECT_EQ(section.data.Find("emptyFieldShifts")->Serialize(),
            "[\n  {\n    \"value\": \"80\",\n    \"meantFor\": \"paperWidth\",\n    \"landsIn\": \"reservedInt1\"\n  },\n"
            "  {\n    \"value\": \"x\",\n    \"meantFor\": \"reservedText3\",\n    \"landsIn\": \"paperWidth\"\n  }\n]\n");
}

}  // namespace
}  // namespace tovira::check
