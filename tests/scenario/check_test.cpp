// tovira-check run in a shop's folder: a table of installations, each with what the report must
// name and the exit code; the print test; and the tool's view of a configuration against what
// tovira.dll then does with it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/scenario.h"
#include "tovira.h"

namespace tovira::test {
namespace {

const std::string kDriverConfig =
    "Gprinter|4|40|All|3|4|BYUSB3|192.168.1.88|Gprinter 2120TF|3|40|30|3|1|1|1|1|1|4|";
const std::string kSerialConfig =
    "Gprinter|4|40|All|3|0|BYUSB3|192.168.1.88|Gprinter 2120TF|3|40|30|3|1|1|1|1|1|4|";

RunResult Check(Scenario& s, std::vector<std::string> args, const char* file = __builtin_FILE(),
                int line = __builtin_LINE()) {
  args.insert(args.begin(), {"--lang", "en"});
  return s.RunProgram("tovira-check", args, file, line);
}

void ExpectMentions(const RunResult& r, const std::vector<std::string>& texts, const std::string& label) {
  for (const std::string& text : texts) {
    EXPECT_NE(r.output.find(text), std::string::npos) << label << ": no \"" << text << "\" in\n" << r.output;
  }
}

struct Installation {
  const char* name;
  std::function<void(Scenario&)> prepare;
  std::vector<std::string> args;
  int exitCode;
  std::vector<std::string> mentions;
};

const std::string kCom = "[COMDEF]\nCOM=COM3\nBaudrate=9600\nDataBits=8\nStopBits=1\nParity=0\nFlowControl=2\n";

const Installation kInstallations[] = {
    {"clean", nullptr, {}, 0, {"LoadAddress will succeed", "all 71 entries present", "Result: everything is in order."}},
    {"clean, driver configuration", nullptr, {"--config", kDriverConfig}, 0, {"19 values", "5 portType = 4"}},
    {"bpladll.dll missing", [](Scenario& s) { s.Remove("bpladll.dll"); }, {}, 1,
     {"bpladll.dll: not in the folder (system error 126", "LoadAddress fails loading bpladll.dll: nothing prints, receipts included"}},
    {"Log.dll missing", [](Scenario& s) { s.Remove("Log.dll"); }, {}, 1,
     {"Log.dll: not in the folder", "nothing is logged at all"}},
    {"tsclib.dll missing", [](Scenario& s) { s.Remove("tsclib.dll"); }, {}, 1,
     {"tsclib.dll: not in the folder", "LoadAddress fails loading tsclib.dll: nothing prints; the log shows \"TSC.dll"}},
    {"POSDLL.dll missing", [](Scenario& s) { s.Remove("POSDLL.dll"); }, {}, 1,
     {"POSDLL.dll: not in the folder", "LoadAddress fails loading POSDLL.dll"}},
    {"tovira.dll missing", [](Scenario& s) { s.Remove("tovira.dll"); }, {}, 1, {"tovira.dll: not in the folder"}},
    {"a library that is not a DLL", [](Scenario& s) { s.WriteFile("tsclib.dll", "not a library\n"); }, {}, 1,
     {"tsclib.dll: cannot be loaded, system error 193: not a valid 32-bit Windows library"}},
    {"first BPLA entry missing", [](Scenario& s) { s.UseVariant("bpladll.dll", "BPLA_SetSaveFile"); }, {}, 1,
     {"bpladll.dll: entry BPLA_SetSaveFile is missing", "fails at bpladll.dll's entry BPLA_SetSaveFile"}},
    {"middle BPLA entry missing", [](Scenario& s) { s.UseVariant("bpladll.dll", "BPLA_StartDoc"); }, {}, 1,
     {"bpladll.dll: entry BPLA_StartDoc is missing"}},
    {"last BPLA entry missing", [](Scenario& s) { s.UseVariant("bpladll.dll", "BPLA_PrintQR"); }, {}, 1,
     {"bpladll.dll: entry BPLA_PrintQR is missing"}},
    {"first TSC entry missing", [](Scenario& s) { s.UseVariant("tsclib.dll", "openport"); }, {}, 1,
     {"tsclib.dll: entry openport is missing"}},
    {"middle TSC entry missing", [](Scenario& s) { s.UseVariant("tsclib.dll", "printlabel"); }, {}, 1,
     {"tsclib.dll: entry printlabel is missing"}},
    {"last TSC entry missing", [](Scenario& s) { s.UseVariant("tsclib.dll", "windowsfont"); }, {}, 1,
     {"tsclib.dll: entry windowsfont is missing", "fails at tsclib.dll's entry windowsfont"}},
    {"first receipt entry missing", [](Scenario& s) { s.UseVariant("POSDLL.dll", "POS_Open"); }, {}, 1,
     {"POSDLL.dll: entry POS_Open is missing", "the log shows \"VC_POS_Open"}},
    {"middle receipt entry missing", [](Scenario& s) { s.UseVariant("POSDLL.dll", "POS_S_TextOut"); }, {}, 1,
     {"POSDLL.dll: entry POS_S_TextOut is missing"}},
    {"last receipt entry missing", [](Scenario& s) { s.UseVariant("POSDLL.dll", "POS_GetVersionInfo"); }, {}, 1,
     {"POSDLL.dll: entry POS_GetVersionInfo is missing"}},
    {"POS_SetHandle missing", [](Scenario& s) { s.UseVariant("POSDLL.dll", "POS_SetHandle"); }, {}, 1,
     {"entry POS_SetHandle is missing", "fails at POSDLL.dll's entry POS_SetHandle: nothing prints; the log shows \"VC_POS_ReadFile"}},
    {"WriteLog missing: a warning only", [](Scenario& s) { s.UseVariant("Log.dll", "WriteLog"); }, {}, 0,
     {"entry WriteLog is missing; the library works, but nothing is ever logged", "LoadAddress will succeed"}},
    {"WriteLog missing, strict", [](Scenario& s) { s.UseVariant("Log.dll", "WriteLog"); }, {"--strict"}, 1,
     {"(--strict: warnings count as failure)"}},
    {"empty field shifts the values", nullptr, {"--config", "Gprinter|4||All|3|4|BYUSB3|1.2.3.4|P|3|40|30|3|1|1|1|1|1|4"}, 1,
     {"field 2 (paperWidth) is empty and collapses", "value \"All\" (meant for 3 reservedText3) lands in 2 paperWidth"}},
    {"twenty values reset the settings", nullptr, {"--config", kDriverConfig + "x"}, 1,
     {"20 values, more than 19: the twentieth resets every setting", "8 labelPrinterName = \"Gprinter 2120TF\"",
      "0 receiptDriverName = \"Driver\""}},
    {"receipt connection selects nothing", nullptr, {"--config", "Gprinter|4|40|All|3|9|BYUSB3|1.2.3.4|P|3|40|30|3|1|1|1|1|1|4|"},
     1, {"portType 9 is not 0 to 4"}},
    {"label library selects nothing", nullptr, {"--config", "Gprinter|4|40|All|3|4|BYUSB3|1.2.3.4|P|3|40|30|3|1|2|1|1|1|4|"},
     1, {"labelBackend \"2\" is neither"}},
    {"label connection selects nothing", nullptr, {"--config", "Gprinter|4|40|All|3|4|BYUSB3|1.2.3.4|P|3|40|30|3|1|1|1|1|1|04|"},
     1, {"labelPortType \"04\" is neither"}},
    {"network label printer without a port", nullptr,
     {"--config", "Gprinter|4|40|All|3|4|BYUSB3|1.2.3.4|P|3|40|30|3|1|1|1|1|10.0.0.8|3|"}, 1,
     {"labelNetAddress \"10.0.0.8\" has no port"}},
    {"an integer that is not a number", nullptr, {"--config", "Gprinter|4|wide|All|3|4|BYUSB3|1.2.3.4|P|3|40|30|3|1|1|1|1|1|4|"},
     0, {"paperWidth's value \"wide\" is not a plain number; it reads as 0"}},
    {"no log retention", nullptr, {"--strict", "--config", "Gprinter|4|40|All|3|4|BYUSB3|1.2.3.4|P|0|40|30|3|1|1|1|1|1|4|"}, 1,
     {"logKeepDays is 0: log files are never deleted"}},
    {"printer.ini missing", nullptr, {"--config", kSerialConfig}, 1,
     {"printer.ini does not exist: the serial connection would open a port named \"\" with five times -1"}},
    {"printer.ini partial", [](Scenario& s) { s.WriteFile("printer.ini", "[COMDEF]\nCOM=COM3\nBaudrate=9600\n"); },
     {"--config", kSerialConfig}, 1,
     {"COM = \"COM3\"", "Baudrate = 9600", "DataBits is missing: the library uses -1", "FlowControl is missing"}},
    {"printer.ini complete", [](Scenario& s) { s.WriteFile("printer.ini", kCom); }, {"--config", kSerialConfig}, 0,
     {"COM = \"COM3\"", "Parity = 0", "FlowControl = 2"}},
    {"expired logs, dry run", [](Scenario& s) { s.WriteFile("2001-01-01.log", "old\n"); }, {"--config", kDriverConfig}, 0,
     {"Unloaddll would delete 2001-01-01.log (older than 3 days)"}},
};

TEST(ToviraCheck, NamesWhatIsWrongWithEachInstallation) {
  for (const Installation& c : kInstallations) {
    SCOPED_TRACE(c.name);
    Scenario s;
    if (c.prepare) c.prepare(s);
    s.ExpectExitCode(c.exitCode);
    RunResult r = Check(s, c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.name << "\n" << r.output;
    ExpectMentions(r, c.mentions, c.name);
  }
}

TEST(ToviraCheck, DryRunDeletesNothing) {
  Scenario s;
  s.WriteFile("2001-01-01.log", "old\n");
  Check(s, {"--config", kDriverConfig});
  EXPECT_TRUE(s.FileExists("2001-01-01.log"));
}

TEST(ToviraCheck, SaysWhenTheLogFolderIsNotWritable) {
  // A folder that no one may create a file in, not even root: the kernel's own.
#ifdef _WIN32
  const std::string folder = "Z:\\sys";
#else
  const std::string folder = "/sys";
#endif
  Scenario s;
  s.ExpectExitCode(1);  // no libraries there either
  RunResult r = Check(s, {"--dir", folder});
  ExpectMentions(r, {"is not writable: Log.dll cannot write its log file"}, "read-only folder");
}

TEST(ToviraCheck, RejectsUnusableArguments) {
  Scenario s;
  const std::vector<std::vector<std::string>> cases = {
      {"--frobnicate"}, {"--lang", "fr"}, {"--config"}, {"--print-test"},
      {"--config", "a", "--config-file", "b"}, {"--config-file", "no-such-file"}, {"--dir", "no-such-folder"},
      {"--print-test", "--config", "a", "--dir", "cwd"},
  };
  s.ExpectExitCode(2);
  for (const auto& args : cases) {
    SCOPED_TRACE(args[0]);
    RunResult r = s.RunProgram("tovira-check", args);
    EXPECT_NE(r.output.find("usage"), std::string::npos) << args[0];
  }
}

// The value the tool's JSON report gives a setting, as written there (texts with their quotes).
std::string ReportedSetting(const std::string& json, const std::string& name) {
  size_t at = json.find("\"name\": \"" + name + "\",");
  if (at == std::string::npos) return "?";
  const std::string key = "\"value\": ";
  at = json.find(key, at);
  if (at == std::string::npos) return "?";
  at += key.size();
  return json.substr(at, json.find(",\n", at) - at);
}

TEST(ToviraCheck, ReportsAsJson) {
  Scenario s;
  s.Remove("POSDLL.dll");
  s.ExpectExitCode(1);
  RunResult r = s.RunProgram("tovira-check", {"--json", "--config", kDriverConfig});
  ExpectMentions(r, {"\"exitCode\": 1", "\"code\": \"library-missing\"", "\"file\": \"POSDLL.dll\"",
                     "\"loadAddressSucceeds\": false"},
                 "json");
  EXPECT_EQ(ReportedSetting(r.output, "labelPrinterName"), "\"Gprinter 2120TF\"");
  EXPECT_EQ(ReportedSetting(r.output, "portType"), "4");
#ifdef _WIN32
  // The version resource of the tovira.dll beside it, the product's own version.
  ExpectMentions(r, {"\"version\": \"" TOVIRA_VERSION_STRING ".0\""}, "json");
#endif
}

#ifndef _WIN32
// The console's encoding is the system's; natively it is UTF-8.
TEST(ToviraCheck, WritesChineseByDefault) {
  Scenario s;
  RunResult r = s.RunProgram("tovira-check", {});
  EXPECT_EQ(r.exitCode, 0);
  // UTF-8 literals: this file's narrow literals are GBK.
  ExpectMentions(r, {reinterpret_cast<const char*>(u8"结果：一切正常。"),
                     reinterpret_cast<const char*>(u8"[正常] bpladll.dll：可以加载，71 个入口全部存在")},
                 "chinese");
}
#endif

TEST(ToviraCheck, PrintTestDrivesTheLibraryThroughTheWholeOrder) {
  Scenario s;
  RunResult r = Check(s, {"--print-test", "--config", kDriverConfig});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  ExpectMentions(r, {"LoadAddress() = 1", "InItConfig() = 1", "PrintDataLine(...) = 1", "TSCWinPrintPage() = 1",
                     "Unloaddll() = 1", "library output: ******************19"},
                 "print test");
  std::vector<std::string> calls = r.VendorCalls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "POS_Open(\"Gprinter\", 0, 0, 0, 0, 20) = 3"), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "BPLA_Print(1, 1, 1) = 1000"), calls.end());
}

TEST(ToviraCheck, PrintTestReportsAFailingExport) {
  Scenario s;
  s.Script("POS_Open", {-1});
  s.ExpectExitCode(1);
  RunResult r = Check(s, {"--print-test", "--config", kDriverConfig});
  ExpectMentions(r, {"[problem] InItConfig() = 0", "[ok]      TSCWinPrintPage() = 1"}, "failing");
}

// What tovira.dll does with a configuration is what tovira-check said it would receive: the
// receipt port opened with the named setting, and the label printer opened by its setting.
TEST(ToviraCheck, AgreesWithWhatTheLibraryDoesWithTheConfiguration) {
  struct Case {
    std::string config;
    std::string receiptSetting;  // the setting POS_Open receives, by the connection kind
    int connection;
    std::string labelSetting;  // the setting the label printer is opened with
    std::string labelOpen;     // the opening call, up to its argument
    int checkExit;             // the tool's exit code: 1 when it names a problem of the string
  };
  const Case cases[] = {
      {"Gp|4|40|All|LPT2|1|USB-3|10.0.0.9|Lab|3|40|30|3|1|0|1|1|1|4|", "receiptLptPort", 18, "labelPrinterName", "openport(",
       0},
      {"Gp|4|40|All|LPT2|2|USB-3|10.0.0.9|Lab|3|40|30|3|1|1|1|1|1|4|", "receiptUsbPort", 19, "labelPrinterName",
       "BPLA_OpenPrinterDriver(", 0},
      // An empty field moves the values: the tool's report says so, and the library does it.
      {"Gp|4||All|LPT2|2|3|10.0.0.9|Lab|3|40|30|3|1|0|0|1|1|4|", "receiptNetAddress", 21, "labelPrinterName",
       "openport(", 1},
      {"Gp|4|40|All|LPT2|3|USB-3|10.0.0.9|Lab|3|40|30|3|1|1|1|1|1|4|x", "receiptDriverName", 20, "labelPrinterName",
       "openport(", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config);
    Scenario s;
    s.ExpectExitCode(c.checkExit);
    RunResult report = s.RunProgram("tovira-check", {"--json", "--config", c.config});
    const std::string receipt = ReportedSetting(report.output, c.receiptSetting);
    const std::string label = ReportedSetting(report.output, c.labelSetting);

    std::string quoted;
    for (char ch : c.config) quoted += ch == '"' ? std::string("\\\"") : std::string(1, ch);
    s.ExpectExitCode(0);
    RunResult run = s.Run({"LoadAddress", "Initconfigini \"" + quoted + "\"", "InItConfig", "TSCInit",
                           "TSCWinPrintln 10 0 24 0 0 0 0 \"A\" \"x\" 0.0", "TSCWinPrintPage"});
    std::vector<std::string> calls = run.VendorCalls();
    const std::string open = "POS_Open(" + receipt + ", 0, 0, 0, 0, " + std::to_string(c.connection) + ")";
    const std::string labelOpen = c.labelOpen + label + ")";
    auto has = [&](const std::string& prefix) {
      return std::any_of(calls.begin(), calls.end(), [&](const std::string& call) { return call.rfind(prefix, 0) == 0; });
    };
    EXPECT_TRUE(has(open)) << c.config << ": no " << open;
    EXPECT_TRUE(has(labelOpen)) << c.config << ": no " << labelOpen;
  }
}

}  // namespace
}  // namespace tovira::test
