#include "support/scenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/platform.h"
#include "support/process.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace tovira::test {
namespace {

const char* const kRuntimeFiles[] = {"tovira.dll", "Log.dll", "POSDLL.dll", "tsclib.dll", "bpladll.dll"};

// Paths are kept as the platform layer's UTF-8 text and made into paths from it, never through the
// C library's narrow conversion (which on Windows knows no UTF-8).
fs::path PathOf(const std::string& utf8) {
  return fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string TextOf(const fs::path& path) {
  std::u8string text = path.u8string();
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

std::string SelfFolder() {
  return platform::ExecutableFolder();
}

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The host's own lines start with "=> ". A library line written without a line end (the label
// page's printer name) runs on into the host's next line, so the marker is looked for anywhere.
size_t HostMarker(const std::string& line) { return line.find("=> "); }

// Shows a line with its non-ASCII bytes as \xHH, so a failure reads the same on any terminal.
std::string Printable(const std::string& line) {
  std::string out;
  for (unsigned char c : line) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
    }
  }
  return out;
}

// AddressSanitizer, LeakSanitizer and ThreadSanitizer head their reports "...Sanitizer: ...";
// UndefinedBehaviorSanitizer writes "file:line:col: runtime error: ...".
bool HoldsSanitizerReport(const std::string& errors) {
  return errors.find("Sanitizer: ") != std::string::npos || errors.find(": runtime error: ") != std::string::npos;
}

}  // namespace

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::string ExecutableName(const std::string& program) {
#ifdef _WIN32
  return program + ".exe";
#else
  return program;
#endif
}

unsigned AnsiCodePage() {
#ifdef _WIN32
  return ::GetACP();
#else
  return 0;
#endif
}

std::vector<std::string> RunResult::VendorCalls() const {
  std::vector<std::string> calls;
  for (const std::string& line : journal) {
    if (line.rfind("WriteLog(", 0) != 0 && line.rfind("WARNING ", 0) != 0) calls.push_back(line);
  }
  return calls;
}

std::vector<std::string> RunResult::Warnings() const {
  std::vector<std::string> warnings;
  for (const std::string& line : journal) {
    if (line.rfind("WARNING ", 0) == 0) warnings.push_back(line);
  }
  return warnings;
}

std::vector<std::string> RunResult::LogCalls() const {
  std::vector<std::string> calls;
  for (const std::string& line : journal) {
    if (line.rfind("WriteLog(", 0) == 0) calls.push_back(line);
  }
  return calls;
}

std::string RunResult::LibraryOutput() const {
  std::string out;
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    size_t next = end == std::string::npos ? output.size() : end + 1;
    std::string line = output.substr(start, next - start);
    size_t marker = HostMarker(line);
    out += marker == std::string::npos ? line : line.substr(0, marker);
    start = next;
  }
  return out;
}

Scenario::Scenario() : Scenario(std::string()) {}

Scenario::Scenario(const std::string& runFolder) : host_(ExecutableName("scenario_host")) {
  build_ = TextOf(PathOf(SelfFolder()).parent_path());
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = test != nullptr ? std::string(test->test_suite_name()) + "." + test->name() : "scenario";
  std::replace(name.begin(), name.end(), '/', '_');
  // A run under a named code page (see tests/CMakeLists.txt) has folders of its own, so it may run
  // beside the usual run of the same test.
  if (const char* codePage = std::getenv("TOVIRA_EXPECT_ANSI_CODE_PAGE")) name += std::string(".cp") + codePage;
  fs::path files = PathOf(build_) / "scenarios" / name;
  fs::remove_all(files);
  fs::path folder = runFolder.empty() ? files : files / PathOf(runFolder);
  fs::create_directories(folder / "cwd");
  folder_ = TextOf(folder);
  files_ = TextOf(files);
  fs::path bin = PathOf(build_) / "bin";
  fs::copy_file(PathOf(build_) / "tests" / host_, folder / host_);
  for (const char* file : kRuntimeFiles) fs::copy_file(bin / file, folder / file);
}

Scenario::~Scenario() {
  if (::testing::Test::HasFailure() || std::getenv("TOVIRA_KEEP_SCENARIOS") != nullptr) return;
  std::error_code ignored;
  fs::remove_all(PathOf(files_), ignored);
}

void Scenario::Remove(const std::string& fileName) { fs::remove(PathOf(folder_) / PathOf(fileName)); }

void Scenario::UseVariant(const std::string& library, const std::string& missingEntry) {
  fs::path variant = PathOf(build_) / "variants" /
                     (fs::path(library).stem().string() + "-without-" + missingEntry) / library;
  ASSERT_TRUE(fs::exists(variant)) << variant.string();
  // Removed first: overwrite_existing is unreliable in the MinGW runtime's copy_file.
  fs::remove(PathOf(folder_) / library);
  fs::copy_file(variant, PathOf(folder_) / library);
}

void Scenario::UseOpenDriver(const std::string& library) {
  fs::path open = PathOf(build_) / "drivers" / library;
  ASSERT_TRUE(fs::exists(open)) << open.string();
  fs::remove(PathOf(folder_) / library);
  fs::copy_file(open, PathOf(folder_) / library);
}

void Scenario::UseOpenReceiptDriver() { UseOpenDriver("POSDLL.dll"); }

void Scenario::PlaceLibraryIn(const std::string& sub) {
  fs::path target = PathOf(folder_) / PathOf(sub);
  fs::create_directories(target);
  fs::rename(PathOf(folder_) / "tovira.dll", target / "tovira.dll");
  library_ = TextOf(target / "tovira.dll");
}

void Scenario::NameHost(const std::string& name) {
  std::string renamed = ExecutableName(name);
  fs::rename(PathOf(folder_) / PathOf(host_), PathOf(folder_) / PathOf(renamed));
  host_ = renamed;
}

void Scenario::WriteFile(const std::string& name, const std::string& bytes) {
  fs::path path = PathOf(folder_) / PathOf(name);
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

bool Scenario::FileExists(const std::string& name) const { return fs::exists(PathOf(folder_) / PathOf(name)); }

std::string Scenario::ReadFile(const std::string& name) const { return Slurp(PathOf(folder_) / PathOf(name)); }

void Scenario::Script(const std::string& entry, const std::vector<int32_t>& results) {
  script_[entry] = results;
}

std::string Scenario::ThreadCalls(const std::string& name, const std::vector<std::string>& calls) {
  std::string text;
  for (const std::string& call : calls) text += call + "\n";
  std::ofstream(PathOf(files_) / PathOf(name + ".txt"), std::ios::binary) << text;
  return name;
}

RunResult Scenario::Run(const std::vector<std::string>& calls, const char* callerFile, int callerLine) {
  const fs::path callsFile = PathOf(files_) / PathOf(ThreadCalls("calls", calls) + ".txt");
  std::vector<std::string> args;
  if (!library_.empty()) args = {"--library", library_};
  args.push_back(TextOf(callsFile));
  return Execute(TextOf(PathOf(folder_) / PathOf(host_)), args, callerFile, callerLine);
}

RunResult Scenario::RunProgram(const std::string& program, const std::vector<std::string>& args, const char* callerFile,
                               int callerLine) {
  // Products lie in bin/, test programs in tests/.
  fs::path source = PathOf(build_) / "bin" / ExecutableName(program);
  if (!fs::exists(source)) source = PathOf(build_) / "tests" / ExecutableName(program);
  fs::path copy = PathOf(folder_) / ExecutableName(program);
  if (!fs::exists(copy)) fs::copy_file(source, copy);
  return Execute(TextOf(copy), args, callerFile, callerLine);
}

RunResult Scenario::Execute(const std::string& program, const std::vector<std::string>& args, const char* callerFile,
                            int callerLine) {
  fs::path files = PathOf(files_);
  std::string script;
  for (const auto& [entry, results] : script_) {
    script += entry + " =";
    for (int32_t r : results) script += " " + std::to_string(r);
    script += "\n";
  }
  std::ofstream(files / "script.txt", std::ios::binary) << script;
  fs::remove(files / "journal.txt");
  SetEnvironment("TOVIRA_JOURNAL", TextOf(files / "journal.txt"));
  SetEnvironment("TOVIRA_STANDIN_SCRIPT", TextOf(files / "script.txt"));

  RunResult r;
  r.exitCode = RunProcess(program, args, TextOf(PathOf(folder_) / "cwd"), TextOf(files / "stdout.txt"),
                          TextOf(files / "stderr.txt"));
  r.output = Slurp(files / "stdout.txt");
  r.errors = Slurp(files / "stderr.txt");
  if (r.exitCode != expectedExit_ || HoldsSanitizerReport(r.errors)) {
    ADD_FAILURE_AT(callerFile, callerLine) << fs::path(program).filename().string() << " ended with exit code "
                                           << r.exitCode << ", expected " << expectedExit_
                                           << "; its standard error:\n"
                                           << r.errors;
  }
#ifdef _WIN32
  // Undo the C runtime's text-mode translation of "\n" into "\r\n", so that the output reads as
  // the programs wrote it on either build.
  for (size_t at = r.output.find("\r\n"); at != std::string::npos; at = r.output.find("\r\n", at + 1)) {
    r.output.erase(at, 1);
  }
#endif
  for (const std::string& line : SplitLines(r.output)) {
    size_t marker = HostMarker(line);
    if (marker != std::string::npos) r.results.push_back(line.substr(marker + 3));
  }
  r.journal = SplitLines(Slurp(files / "journal.txt"));
  return r;
}

std::string Scenario::LogFileName() const {
  std::tm now{};
  platform::LocalTime(platform::CurrentTime(), now);
  char name[32];
  std::snprintf(name, sizeof name, "%04d-%02d-%02d.log", now.tm_year + 1900, now.tm_mon + 1, now.tm_mday);
  return name;
}

std::string Scenario::LogFileText() const { return ReadFile(LogFileName()); }

std::vector<std::string> Scenario::LogFileLines() const { return SplitLines(LogFileText()); }

void ExpectLines(const std::vector<std::string>& actual, const std::vector<std::string>& expected,
                 const char* file, int line) {
  size_t common = std::min(actual.size(), expected.size());
  for (size_t i = 0; i < common; ++i) {
    if (actual[i] != expected[i]) {
      ADD_FAILURE_AT(file, line) << "line " << i << " differs\n  actual:   " << Printable(actual[i])
                                 << "\n  expected: " << Printable(expected[i]);
      return;
    }
  }
  if (actual.size() != expected.size()) {
    std::string extra = actual.size() > expected.size() ? "actual has more, first extra: " + Printable(actual[common])
                                                        : "actual ends, first missing: " + Printable(expected[common]);
    ADD_FAILURE_AT(file, line) << actual.size() << " lines, expected " << expected.size() << "; " << extra;
  }
}

}  // namespace tovira::test
