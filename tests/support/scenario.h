// End-to-end scenarios: one host process, run in a fresh folder of its own with tovira.dll, Log.dll
// and the simulated printer libraries beside it, as in a shop. What the run did is read back from the
// simulated printers' journal, the host's standard output and the files in the folder.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tovira::test {

struct RunResult {
  int exitCode = -1;
  std::string output;                // the host's whole standard output, as the programs wrote it
  std::string errors;                // its standard error (sanitizer reports land there)
  std::vector<std::string> results;  // one line per call: "LoadAddress = 1", "Initconfigini"
  std::vector<std::string> journal;  // every simulated printer call and every WriteLog, in order

  std::vector<std::string> VendorCalls() const;  // the journal without WriteLog and WARNING lines
  std::vector<std::string> Warnings() const;     // the simulated printers' WARNING lines
  std::vector<std::string> LogCalls() const;     // the WriteLog lines only
  std::string LibraryOutput() const;             // the output without the host's "=> " lines
};

class Scenario {
 public:
  // A folder named after the current test, emptied, with the host, tovira.dll, Log.dll and the
  // three simulated printers in it, and an empty subfolder cwd/ that the host runs in.
  Scenario();
  // The same in a subfolder runFolder (UTF-8, "收银系统") of the test's folder, as a shop installs
  // the host in a folder of its own name. The journal, the script, the calls and the standard
  // output then lie in the test's folder, outside runFolder.
  explicit Scenario(const std::string& runFolder);
  // A test that passed leaves nothing behind (each folder holds copies of every library); a failed
  // one keeps its folder for a look at what the host saw and wrote.
  ~Scenario();
  Scenario(const Scenario&) = delete;
  Scenario& operator=(const Scenario&) = delete;

  const std::string& Folder() const { return folder_; }

  // Takes a file away from the folder ("tsclib.dll").
  void Remove(const std::string& fileName);
  // Puts in place of library the simulated one built without the export missingEntry.
  void UseVariant(const std::string& library, const std::string& missingEntry);
  // Puts in place of library (POSDLL.dll, tsclib.dll, bpladll.dll) the open driver of that name,
  // from drivers/ of the build.
  void UseOpenDriver(const std::string& library);
  // UseOpenDriver("POSDLL.dll"): the open ESC/POS receipt driver.
  void UseOpenReceiptDriver();
  // Moves tovira.dll into the subfolder sub/; the host then loads it from there.
  void PlaceLibraryIn(const std::string& sub);
  // Renames the host executable (UTF-8, without extension: "乗" is the host 乗.exe).
  void NameHost(const std::string& name);

  void WriteFile(const std::string& name, const std::string& bytes);
  bool FileExists(const std::string& name) const;
  std::string ReadFile(const std::string& name) const;

  // Scripts the results of entry's successive calls; the last repeats.
  void Script(const std::string& entry, const std::vector<int32_t>& results);

  // The exit code that the following runs must end with; 0 until a test says otherwise.
  void ExpectExitCode(int code) { expectedExit_ = code; }

  // Runs the host with these call lines (see tests/host/scenario_host.cpp).
  // Every run is judged at the caller's file and line: it fails when the program ended with another
  // exit code than the expected one or wrote a sanitizer report to its standard error.
  RunResult Run(const std::vector<std::string>& calls, const char* file = __builtin_FILE(),
                int line = __builtin_LINE());
  // Copies a program of the build (name without extension, from bin/ or tests/) into the folder
  // and runs it.
  RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                       const char* file = __builtin_FILE(), int line = __builtin_LINE());

  // Writes calls into the file <name>.txt for a "parallel" call line of the host, and returns name.
  std::string ThreadCalls(const std::string& name, const std::vector<std::string>& calls);

  // Today's log file of Log.dll in the folder, and its lines without line ends.
  std::string LogFileName() const;
  std::string LogFileText() const;
  std::vector<std::string> LogFileLines() const;

 private:
  RunResult Execute(const std::string& program, const std::vector<std::string>& args, const char* file, int line);

  std::string build_;   // the build folder
  std::string folder_;  // this scenario's folder, where the host runs
  std::string files_;   // the harness's own files: the journal, the script, the calls, the output
  std::string host_;    // the host executable's file name
  std::string library_; // where the host loads tovira.dll from, empty: beside itself
  std::map<std::string, std::vector<int32_t>> script_;
  int expectedExit_ = 0;
};

// Compares two sequences of lines; on a difference reports the first one with both sides, at the
// caller's file and line.
void ExpectLines(const std::vector<std::string>& actual, const std::vector<std::string>& expected,
                 const char* file = __builtin_FILE(), int line = __builtin_LINE());

// The lines of a text without their line ends (trailing carriage returns dropped too).
std::vector<std::string> SplitLines(const std::string& text);

// The executable file name of a program of the build: "printdemo" -> "printdemo.exe" on Windows.
std::string ExecutableName(const std::string& program);

// The ANSI code page of this test process and of the hosts it starts (under Wine both take it from
// the locale, LC_ALL); 0 on POSIX.
unsigned AnsiCodePage();

}  // namespace tovira::test
