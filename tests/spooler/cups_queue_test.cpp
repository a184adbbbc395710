// The open drivers through a CUPS queue (Windows only, run by spooler/with_cups.sh): a private
// cupsd with a raw queue whose backend writes each job whole to a file of its own, seen by Wine as
// a Windows printer. A receipt through tovira.dll and the open POSDLL.dll, and a label page through
// the open tsclib.dll, must reach the backend byte for byte as the same calls reach a printer of
// Wine's own spooler whose port is a file.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "scenario/label_scenario.h"
#include "support/scenario.h"
#include "support/spooled_printer.h"

namespace tovira::test {
namespace {

// A queue of the private cupsd: its name and the folder (a Windows path) its backend writes to.
struct CupsQueue {
  std::string name;
  std::wstring jobs;
};

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// The queue the script made for this kind of document ("RECEIPT", "LABEL"); empty when not run by
// the script.
CupsQueue QueueOf(const std::string& kind) {
  const char* name = std::getenv(("TOVIRA_TEST_CUPS_" + kind + "_QUEUE").c_str());
  const char* jobs = std::getenv(("TOVIRA_TEST_CUPS_" + kind + "_JOBS").c_str());
  if (name == nullptr || jobs == nullptr) return {};
  return {name, Wide(jobs)};
}

std::string ReadFile(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The jobs the backend has finished (it writes each under a hidden name and then renames it).
std::vector<std::wstring> FinishedJobs(const std::wstring& folder) {
  std::vector<std::wstring> jobs;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\job-*.bin").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return jobs;
  do {
    jobs.push_back(folder + L"\\" + found.cFileName);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return jobs;
}

// The one job the queue printed: the spooler hands it to cupsd when the document ends and cupsd
// runs the backend on its own time, so this waits for it (10 s at most); then a moment more, so a
// second job would show.
std::string PrintedJob(const CupsQueue& queue) {
  ULONGLONG deadline = GetTickCount64() + 10000;
  while (FinishedJobs(queue.jobs).empty() && GetTickCount64() < deadline) Sleep(20);
  Sleep(200);
  std::vector<std::wstring> jobs = FinishedJobs(queue.jobs);
  EXPECT_EQ(jobs.size(), 1u) << "jobs the backend wrote for " << queue.name;
  return jobs.empty() ? std::string() : ReadFile(jobs.front());
}

// Wine lists the queue as a printer of the same name.
bool WineListsThePrinter(const std::string& name) {
  HANDLE printer = nullptr;
  std::wstring wide = Wide(name);
  if (!OpenPrinterW(wide.data(), &printer, nullptr)) return false;
  ClosePrinter(printer);
  return true;
}

// Prints one document into a file-port printer of Wine's spooler, then into the CUPS queue made
// for its kind ("RECEIPT", "LABEL"), and holds the backend's job against the file's bytes, which
// begin with start. print(printerName) runs the host and checks its results.
void ExpectTheQueueTakesTheFilePortsBytes(const std::string& kind, const std::string& start,
                                          const std::function<void(const std::string&)>& print) {
  CupsQueue queue = QueueOf(kind);
  ASSERT_FALSE(queue.name.empty()) << "run by tests/spooler/with_cups.sh";
  ASSERT_TRUE(WineListsThePrinter(queue.name)) << queue.name << ": error " << GetLastError();
  std::string fileName = "tovira cups " + kind + " " + std::to_string(GetCurrentProcessId());
  std::wstring portFile = Wide("cups-" + kind + "-file-port.bin");
  SpooledPrinter file(Wide(fileName), portFile);
  ASSERT_TRUE(file.Added()) << GetLastError();
  print(fileName);
  std::string expected = file.Printed();
  DeleteFileW(portFile.c_str());
  ASSERT_EQ(expected.rfind(start, 0), 0u) << expected.size() << " bytes through the file port";
  print(queue.name);
  std::string printed = PrintedJob(queue);
  EXPECT_TRUE(printed == expected) << printed.size() << " bytes through CUPS, " << expected.size()
                                   << " through the file port";
}

TEST(CupsQueue, TakesTheReceiptByteForByte) {
  ExpectTheQueueTakesTheFilePortsBytes("RECEIPT", "\x1B@\x1C&", [](const std::string& printerName) {
    Scenario s;
    s.UseOpenReceiptDriver();
    RunResult r = s.Run({"LoadAddress", "Initconfigini \"" + printerName + "|1|80|ALL|LPT2|4|USB-1|10.0.0.5\"",
                         "InItConfig", "PrintDataLine \"one\" 0 0 1 1", "PrintDataLine \"奶茶\" 0 1 1 1",
                         "PrintBarCode \"A1234\" 73 20 0 2 60 2", "PrintQRCode \"https://example.com/o/1\" 0 4 1",
                         "FreeLine", "Unloaddll"});
    ExpectLines(r.results, {"LoadAddress = 1", "Initconfigini", "InItConfig = 1", "PrintDataLine = 1",
                            "PrintDataLine = 1", "PrintBarCode = 1", "PrintQRCode = 1", "FreeLine = 1001",
                            "Unloaddll = 1"});
  });
}

TEST(CupsQueue, TakesTheLabelPageByteForByte) {
  ExpectTheQueueTakesTheFilePortsBytes("LABEL", "SIZE 40 mm,30 mm\r\n", [](const std::string& printerName) {
    Scenario s;
    s.UseOpenDriver("tsclib.dll");
    s.UseOpenDriver("bpladll.dll");
    LabelConfig config;
    config.printerName = printerName;
    RunResult r = s.Run({"LoadAddress", config.Call(), "TSCInit", kLine,
                         R"(TSCWinPrintln 10 0 24 9 3 2 1 "黑体" "草莓果茶大杯" 0.0)", "TSCWinPrintPage", "Unloaddll"});
    ExpectLines(PageResults(r), {"TSCWinPrintPage = 1"});
  });
}

}  // namespace
}  // namespace tovira::test
