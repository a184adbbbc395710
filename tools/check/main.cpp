// tovira-check: says what is wrong with a shop's installation of tovira.dll before anything
// prints. It checks the folder it stands in (or --dir), and a configuration string when given.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tools/check/checks.h"
#include "tools/check/system.h"

namespace {

namespace fs = std::filesystem;
using namespace tovira::check;

struct Options {
  fs::path folder;
  bool folderGiven = false;
  std::optional<std::string> config;  // GBK
  bool printTest = false;
  bool json = false;
  bool strict = false;
  Language language = Language::Chinese;
};

constexpr int kUsageError = 2;

const char8_t kUsage[] =
    u8"用法 / usage: tovira-check [--dir 文件夹] [--config \"配置字符串\" | --config-file 文件]\n"
    u8"                    [--print-test] [--json] [--lang zh|en] [--strict]\n"
    u8"  --dir PATH          the shop's folder (default: the folder tovira-check stands in)\n"
    u8"  --config TEXT       the configuration string the host hands to Initconfigini\n"
    u8"  --config-file FILE  the same, read from a file (its bytes as the host passes them, GBK)\n"
    u8"  --print-test        after the checks, print one receipt line and one label through tovira.dll\n"
    u8"  --json              the report as JSON (UTF-8)\n"
    u8"  --lang en           the report in English (default: Chinese)\n"
    u8"  --strict            warnings count as failure too\n"
    u8"exit codes: 0 nothing wrong, 1 something wrong, 2 usage error\n";

int UsageError(const std::string& message) {
  WriteOutput("tovira-check: " + message + "\n" + reinterpret_cast<const char*>(kUsage), false);
  return kUsageError;
}

// The configuration file's bytes, without the line end that closes its one line.
std::optional<std::string> ReadConfigFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!text.empty() && text.back() == '\n') text.pop_back();
  if (!text.empty() && text.back() == '\r') text.pop_back();
  return text;
}

// Reads the arguments into options; an error message when they are not usable.
std::optional<std::string> ParseArguments(const std::vector<std::string>& args, Options& options) {
  bool configFile = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string text;
    if (arg == "--dir") {
      if (!value(text)) return "--dir needs a folder";
      options.folder = PathFromUtf8(text);
      options.folderGiven = true;
    } else if (arg == "--config" || arg == "--config-file") {
      if (options.config) return "give one configuration only (--config or --config-file)";
      if (!value(text)) return arg + " needs a value";
      if (arg == "--config") {
        options.config = Utf8ToGbk(text);
      } else {
        options.config = ReadConfigFile(PathFromUtf8(text));
        if (!options.config) return "cannot read the configuration file " + text;
        configFile = true;
      }
    } else if (arg == "--print-test") {
      options.printTest = true;
    } else if (arg == "--json") {
      options.json = true;
    } else if (arg == "--strict") {
      options.strict = true;
    } else if (arg == "--lang") {
      if (!value(text) || (text != "zh" && text != "en")) return "--lang takes zh or en";
      options.language = text == "en" ? Language::English : Language::Chinese;
    } else {
      return "unknown argument " + arg;
    }
  }
  static_cast<void>(configFile);

  const fs::path own = PathFromNative(tovira::platform::ExecutableFolder());
  if (!options.folderGiven) {
    if (own.empty()) return "cannot find the folder tovira-check stands in; name it with --dir";
    options.folder = own;
  }
  std::error_code error;
  if (!fs::is_directory(options.folder, error)) return "not a folder: " + PathToUtf8(options.folder);
  if (options.printTest) {
    if (!options.config) return "--print-test needs the configuration (--config or --config-file)";
    // tovira.dll reads printer.ini and writes its logs beside the program that loads it, so the
    // print test tells the truth only about the folder this program stands in.
    if (own.empty() || !fs::equivalent(options.folder, own, error)) {
      return "--print-test checks the folder tovira-check stands in: copy it there and run it without --dir";
    }
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (std::optional<std::string> error = ParseArguments(ProgramArguments(argc, argv), options)) {
    return UsageError(*error);
  }

  Report report;
  report.folder = PathToUtf8(options.folder);
  report.sections.push_back(CheckTovira(options.folder));
  report.sections.push_back(CheckLibraries(options.folder));
  std::optional<int32_t> keepDays;
  if (options.config) {
    ConfigReading reading = ReadConfig(*options.config);
    report.sections.push_back(CheckConfig(reading));
    CheckBplaLibraryForConfig(report.sections.back(), options.folder, reading.settings);
    if (reading.settings.portType == 0) report.sections.push_back(CheckSerialSettings(options.folder));
    keepDays = reading.settings.logKeepDays;
  } else {
    Section none{"configuration", Say(u8"配置字符串（Initconfigini）", u8"Configuration string (Initconfigini)")};
    none.Add(Severity::Note, "config-not-given",
             Say(u8"没有给出配置字符串（--config 或 --config-file），配置和串口设置未检查",
                 u8"no configuration string given (--config or --config-file): configuration and serial settings not checked"));
    none.data = Json();
    report.sections.push_back(none);
  }
  report.sections.push_back(CheckLogs(options.folder, keepDays));
  if (options.printTest) report.sections.push_back(RunPrintTest(options.folder, *options.config));

  WriteOutput(options.json ? RenderJson(report, options.language, options.strict)
                           : RenderText(report, options.language, options.strict),
              options.json);
  return report.ExitCode(options.strict);
}
