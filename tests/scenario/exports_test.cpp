// The export table and the calling contract, as a host that binds by name sees them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scenario.h"

namespace tovira::test {
namespace {

const char* const kExports[] = {"LoadAddress",   "InItConfig",    "PrintData",       "Print2dData",
                                "Unloaddll",     "Initconfigini", "Add",             "PrintDataLine",
                                "PrintBarCode",  "PrintQRCode",   "FreeLine",        "TSCWinPrintln",
                                "TSCWinPrintPage", "TSCInit"};

TEST(ExportTable, HoldsTheFourteenNamesAtTheirOrdinals) {
  Scenario s;
  std::vector<std::string> calls, expected;
  int ordinal = 1;
  for (const char* name : kExports) {
    calls.push_back(std::string("lookup ") + name);
    expected.push_back(std::string("lookup ") + name + " = found");
#ifdef _WIN32
    std::string query = "ordinal " + std::to_string(ordinal) + " " + name;
    calls.push_back(query);
    expected.push_back(query + " = same");
#endif
    ++ordinal;
  }
  ExpectLines(s.Run(calls).results, expected);
}

TEST(ExportTable, NamesAreCaseSensitive) {
  Scenario s;
  const char* const others[] = {"InitConfig", "unloaddll", "UnloadDll", "initconfigini", "loadaddress",
                                "TSCWinPrintLn", "tscinit", "Print2DData"};
  std::vector<std::string> calls, expected;
  for (const char* name : others) {
    calls.push_back(std::string("lookup ") + name);
    expected.push_back(std::string("lookup ") + name + " = missing");
  }
  ExpectLines(s.Run(calls).results, expected);
}

TEST(Print2dData, TakesAnyArgumentListAndDoesNothing) {
  Scenario s;
  RunResult r = s.Run({"LoadAddress", "Print2dData", "Print2dData 1 2 3", "Print2dData \"x\" 7 2.5 1 2 3",
                       "TSCInit"});
  ExpectLines(r.results, {"LoadAddress = 1", "Print2dData", "Print2dData", "Print2dData", "TSCInit = 1"});
  ExpectLines(r.journal, {"WriteLog(1, \"%s\", \"pos加载成功\")"});
  EXPECT_EQ(r.exitCode, 0);
}

// Before a successful LoadAddress, every printing export returns its failure value and calls nothing.
TEST(Exports, PrintingBeforeLoadAddressFailsWithoutAnyCall) {
  Scenario s;
  RunResult r = s.Run({"InItConfig", "PrintData", "PrintDataLine \"abc\" 0 0 1 1",
                       "PrintBarCode \"12345\" 73 0 0 2 60 2", "PrintQRCode \"qr\" 1 2 3", "FreeLine",
                       "TSCWinPrintPage", "Unloaddll"});
  ExpectLines(r.results, {"InItConfig = 0", "PrintData", "PrintDataLine = 0", "PrintBarCode = 0",
                          "PrintQRCode = 0", "FreeLine = 0", "TSCWinPrintPage = 0", "Unloaddll = 0"});
  ExpectLines(r.journal, {});
}

// A load that stopped before the receipt library leaves its entries unbound: no call reaches it.
TEST(Exports, ReceiptExportsAfterAFailedLoadCallNothing) {
  Scenario s;
  s.Remove("POSDLL.dll");
  RunResult r = s.Run({"LoadAddress", "InItConfig", "PrintDataLine \"abc\" 0 0 1 1", "FreeLine",
                       "PrintQRCode \"qr\" 1 2 3"});
  ExpectLines(r.results, {"LoadAddress = 0", "InItConfig = 0", "PrintDataLine = 0", "FreeLine = 0",
                          "PrintQRCode = 0"});
  ExpectLines(r.VendorCalls(), {});
}

// One guard stands before every printing export: with any single entry of a library missing, the
// load fails and no printing export reaches a library, whichever entry it would call.
struct MissingEntry {
  const char* library;
  const char* entry;
};

class ExportsWithoutOneEntry : public ::testing::TestWithParam<MissingEntry> {};

TEST_P(ExportsWithoutOneEntry, PrintNothing) {
  Scenario s;
  s.UseVariant(GetParam().library, GetParam().entry);
  const std::string tsc = "Initconfigini \"Driver|1|80|ALL|LPT1|4|USB-0|127.0.0.1|Label|10|40|30|3|1|0\"";
  const std::string bpla = "Initconfigini \"Driver|1|80|ALL|LPT1|4|USB-0|127.0.0.1|Label|10|40|30|3|1|1\"";
  RunResult r = s.Run({"LoadAddress", tsc, "InItConfig", "PrintData", "PrintDataLine \"abc\" 0 0 1 1",
                       "PrintBarCode \"12345\" 73 0 0 2 60 2", "PrintQRCode \"qr\" 1 2 3", "FreeLine",
                       "TSCInit", "TSCWinPrintln 10 0 24 0 2 0 0 \"A\" \"x\" 0.0", "TSCWinPrintPage", bpla,
                       "TSCWinPrintPage"});
  ExpectLines(r.results, {"LoadAddress = 0", "Initconfigini", "InItConfig = 0", "PrintData", "PrintDataLine = 0",
                          "PrintBarCode = 0", "PrintQRCode = 0", "FreeLine = 0", "TSCInit = 1",
                          "TSCWinPrintln = 1", "TSCWinPrintPage = 0", "Initconfigini", "TSCWinPrintPage = 0"});
  ExpectLines(r.VendorCalls(), {});
  EXPECT_EQ(r.exitCode, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, ExportsWithoutOneEntry,
    ::testing::Values(MissingEntry{"POSDLL.dll", "POS_Open"}, MissingEntry{"POSDLL.dll", "POS_StartDoc"},
                      MissingEntry{"POSDLL.dll", "POS_S_TextOut"}, MissingEntry{"POSDLL.dll", "POS_FeedLine"},
                      MissingEntry{"POSDLL.dll", "POS_S_SetBarcode"}, MissingEntry{"POSDLL.dll", "POS_S_BarcodeQR"},
                      MissingEntry{"tsclib.dll", "windowsfont"}, MissingEntry{"tsclib.dll", "closeport"},
                      MissingEntry{"bpladll.dll", "BPLA_PrintTruetypeStyle"},
                      MissingEntry{"bpladll.dll", "BPLA_CloseNetPort"}),
    [](const ::testing::TestParamInfo<MissingEntry>& info) { return std::string(info.param.entry); });

// Before the first Initconfigini every integer setting is 0, not its default: PrintData logs the
// paper width 0 and starts no document (the driver mode is off), and InItConfig opens the serial
// port (port type 0) with the settings of printer.ini.
TEST(Exports, BeforeAnyConfigurationIntegerSettingsAreZero) {
  Scenario s;
  s.WriteFile("printer.ini", "[COMDEF]\r\nCOM=COM3\r\nBaudrate=9600\r\nDataBits=8\r\nStopBits=1\r\nParity=0\r\n"
                             "FlowControl=2\r\n");
  RunResult r = s.Run({"LoadAddress", "PrintData", "InItConfig"});
  ExpectLines(r.results, {"LoadAddress = 1", "PrintData", "InItConfig = 1"});
  ASSERT_GE(r.journal.size(), 4u);
  EXPECT_EQ(r.journal[1], "WriteLog(4, \"初始化打印开始正确加载模式标准模式纸宽度 %d \", 0)");
  EXPECT_EQ(r.journal[3], "WriteLog(1, \"端口打印类型%d\", 0)");
  ExpectLines(r.VendorCalls(), {"POS_Close() = 1001", "POS_Open(\"COM3\", 9600, 8, 1, 0, 2) = 3"});
}

// After Unloaddll every table is unbound again: the printing exports, with either label library
// selected, return their failure value and nothing reaches a library or the log.
TEST(Exports, PrintingAfterUnloaddllFailsWithoutAnyCall) {
  Scenario s;
  const std::string tsc = "Initconfigini \"Driver|1|80|ALL|LPT1|4|USB-0|127.0.0.1|Label|10|40|30|3|1|0\"";
  const std::string bpla = "Initconfigini \"Driver|1|80|ALL|LPT1|4|USB-0|127.0.0.1|Label|10|40|30|3|1|1\"";
  RunResult r = s.Run({"LoadAddress", tsc, "InItConfig", "TSCInit", "TSCWinPrintln 10 0 24 0 2 0 0 \"A\" \"x\" 0.0",
                       "Unloaddll", "InItConfig", "PrintData", "PrintDataLine \"abc\" 0 0 1 1",
                       "PrintBarCode \"12345\" 73 0 0 2 60 2", "PrintQRCode \"qr\" 1 2 3", "FreeLine",
                       "TSCWinPrintPage", bpla, "TSCWinPrintPage", "Unloaddll"});
  ExpectLines(r.results, {"LoadAddress = 1", "Initconfigini", "InItConfig = 1", "TSCInit = 1", "TSCWinPrintln = 1",
                          "Unloaddll = 1", "InItConfig = 0", "PrintData", "PrintDataLine = 0", "PrintBarCode = 0",
                          "PrintQRCode = 0", "FreeLine = 0", "TSCWinPrintPage = 0", "Initconfigini",
                          "TSCWinPrintPage = 0", "Unloaddll = 0"});
  ASSERT_FALSE(r.journal.empty());
  EXPECT_EQ(r.journal.back(), "WriteLog(1, \"%s\", \"LogDLL卸载完成\")");
}

}  // namespace
}  // namespace tovira::test

namespace tovira::test {
namespace {

// A C program linked against the import library finds the exports at load time and calls them.
TEST(LinkedHost, CallsTheExportsThroughTheImportLibrary) {
  Scenario s;
  RunResult r = s.RunProgram("linked_host", {});
  EXPECT_EQ(r.exitCode, 0);
  // Add wraps: 2147483647 + 1 is -2147483648.
  EXPECT_EQ(r.output, "TSCInit = 1\nLoadAddress = 1\n******************6\nAdd = -2147483648\nTSCWinPrintln = 1\n");
}

}  // namespace
}  // namespace tovira::test
