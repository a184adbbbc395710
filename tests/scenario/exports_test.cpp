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
