// tovira-check and the library agree on the configuration string: what the tool reports each
// setting receives is what the library's own Initconfigini parsing stores, field by field.
#include <gtest/gtest.h>

#include <string>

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

TEST(CheckConfig, NamesEachTrap) {
  struct Case {
    const char* config;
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
  };
  for (const Case& c : cases) EXPECT_EQ(Findings(c.config), c.codes) << "config: " << c.config;
}

TEST(CheckConfig, ShowsWhereAMovedValueLands) {
  Section section = CheckConfig(ReadConfig("a||80|x"));
  EXPECT_EQ(section.data.Find("emptyFieldShifts")->Serialize(),
            "[\n  {\n    \"value\": \"80\",\n    \"meantFor\": \"paperWidth\",\n    \"landsIn\": \"reservedInt1\"\n  },\n"
            "  {\n    \"value\": \"x\",\n    \"meantFor\": \"reservedText3\",\n    \"landsIn\": \"paperWidth\"\n  }\n]\n");
}

}  // namespace
}  // namespace tovira::check
