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
#include "tovira_version.h"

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
  bool help = false;
  bool version = false;
  Language language = Language::Chinese;
};

constexpr int kUsageError = 2;

const Text kUsage = Say(
    u8"用法 / usage: tovira-check [--dir 文件夹] [--config \"配置字符串\" | --config-file 文件]\n"
    u8"                    [--print-test] [--json] [--lang zh|en] [--strict]\n"
    u8"  --dir 文件夹          要检查的店铺文件夹（默认：tovira-check 所在的文件夹）\n"
    u8"  --config 字符串       主程序交给 Initconfigini 的配置字符串\n"
    u8"  --config-file 文件    同上，从文件读取（文件里是主程序传的字节，GBK）\n"
    u8"  --print-test         检查之后，通过 tovira.dll 打印一行小票和一张标签；\n"
    u8"                       只在店铺文件夹里运行（把 tovira-check.exe 放进去，不带 --dir）\n"
    u8"  --json               以 JSON（UTF-8）输出报告\n"
    u8"  --lang en            英文报告 (the report in English)\n"
    u8"  --strict             警告也算失败\n"
    u8"  --help, -h, /?       显示本说明\n"
    u8"  --version            显示版本\n"
    u8"退出码：0 没有问题，1 有问题，2 用法错误\n",
    u8"usage: tovira-check [--dir FOLDER] [--config \"TEXT\" | --config-file FILE]\n"
    u8"                    [--print-test] [--json] [--lang zh|en] [--strict]\n"
    u8"  --dir FOLDER         the shop's folder (default: the folder tovira-check stands in)\n"
    u8"  --config TEXT        the configuration string the host hands to Initconfigini\n"
    u8"  --config-file FILE   the same, read from a file (its bytes as the host passes them, GBK)\n"
    u8"  --print-test         after the checks, print one receipt line and one label through tovira.dll;\n"
    u8"                       runs in the shop's folder only (put tovira-check.exe there, no --dir)\n"
    u8"  --json               the report as JSON (UTF-8)\n"
    u8"  --lang en            the report in English (default: Chinese)\n"
    u8"  --strict             warnings count as failure too\n"
    u8"  --help, -h, /?       this text\n"
    u8"  --version            the version\n"
    u8"exit codes: 0 nothing wrong, 1 something wrong, 2 usage error\n");

int UsageError(const Text& message, Language language) {
  WriteOutput("tovira-check: " + In(message, language) + "\n" + In(kUsage, language), false);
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

bool IsHelp(const std::string& arg) { return arg == "--help" || arg == "-h" || arg == "/?"; }

// Reads the arguments into options; an error message when they are not usable. The report's
// language is taken first, so that every message is in it.
std::optional<Text> ParseArguments(const std::vector<std::string>& args, Options& options) {
  for (size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == "--lang" && args[i + 1] == "en") options.language = Language::English;
  }
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string text;
    if (IsHelp(arg)) {
      options.help = true;
      return std::nullopt;
    } else if (arg == "--version") {
      options.version = true;
      return std::nullopt;
    } else if (arg == "--dir") {
      if (!value(text)) return Say(u8"--dir 后面要给出文件夹", u8"--dir needs a folder");
      options.folder = PathFromUtf8(text);
      options.folderGiven = true;
    } else if (arg == "--config" || arg == "--config-file") {
      if (options.config) {
        return Say(u8"只能给出一个配置（--config 或 --config-file）", u8"give one configuration only (--config or --config-file)");
      }
      if (!value(text)) return Say(u8"{} 后面要给出值", u8"{} needs a value", {arg});
      if (arg == "--config") {
        options.config = Utf8ToGbk(text);
      } else {
        options.config = ReadConfigFile(PathFromUtf8(text));
        if (!options.config) return Say(u8"读不了配置文件 {}", u8"cannot read the configuration file {}", {text});
      }
    } else if (arg == "--print-test") {
      options.printTest = true;
    } else if (arg == "--json") {
      options.json = true;
    } else if (arg == "--strict") {
      options.strict = true;
    } else if (arg == "--lang") {
      if (!value(text) || (text != "zh" && text != "en")) return Say(u8"--lang 只能是 zh 或 en", u8"--lang takes zh or en");
      options.language = text == "en" ? Language::English : Language::Chinese;
    } else {
      return Say(u8"不认识的参数 {}", u8"unknown argument {}", {arg});
    }
  }

  const fs::path own = PathFromNative(tovira::platform::ExecutableFolder());
  if (!options.folderGiven) {
    if (own.empty()) {
      return Say(u8"找不到 tovira-check 所在的文件夹，请用 --dir 指定",
                 u8"cannot find the folder tovira-check stands in; name it with --dir");
    }
    options.folder = own;
  }
  std::error_code error;
  if (!fs::is_directory(options.folder, error)) {
    return Say(u8"不是文件夹：{}", u8"not a folder: {}", {PathToUtf8(options.folder)});
  }
  if (options.printTest) {
    if (!options.config) {
      return Say(u8"--print-test 需要配置（--config 或 --config-file）",
                 u8"--print-test needs the configuration (--config or --config-file)");
    }
    // tovira.dll reads printer.ini and writes its logs beside the program that loads it, so the
    // print test tells the truth only about the folder this program stands in.
    if (own.empty() || !fs::equivalent(options.folder, own, error)) {
      return Say(u8"--print-test 检查的是 tovira-check 所在的文件夹：把它复制到店铺文件夹里，不带 --dir 运行",
                 u8"--print-test checks the folder tovira-check stands in: copy it there and run it without --dir");
    }
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (std::optional<Text> error = ParseArguments(ProgramArguments(argc, argv), options)) {
    return UsageError(*error, options.language);
  }
  if (options.help) {
    WriteOutput(In(kUsage, options.language), false);
    return 0;
  }
  if (options.version) {
    WriteOutput("tovira-check " TOVIRA_VERSION_STRING "\n", false);
    return 0;
  }

  Report report;
  report.folder = PathToUtf8(options.folder);
  report.sections.push_back(CheckTovira(options.folder));
  report.sections.push_back(CheckLibraries(options.folder));
  std::optional<int32_t> keepDays;
  std::optional<ConfigReading> reading;
  if (options.config) {
    reading = ReadConfig(*options.config);
    report.sections.push_back(CheckConfig(*reading));
    CheckBplaLibraryForConfig(report.sections.back(), options.folder, reading->settings);
    if (reading->settings.portType == 0) report.sections.push_back(CheckSerialSettings(options.folder));
    keepDays = reading->settings.logKeepDays;
  } else {
    Section none{"configuration", Say(u8"配置字符串（Initconfigini）", u8"Configuration string (Initconfigini)")};
    none.Add(Severity::Note, "config-not-given",
             Say(u8"没有给出配置字符串（--config 或 --config-file），配置和串口设置未检查",
                 u8"no configuration string given (--config or --config-file): configuration and serial settings not checked"));
    none.data = Json();
    report.sections.push_back(none);
  }
  report.sections.push_back(CheckLogs(options.folder, keepDays));
  if (options.printTest) report.sections.push_back(RunPrintTest(options.folder, reading->config));

  WriteOutput(options.json ? RenderJson(report, options.language, options.strict)
                           : RenderText(report, options.language, options.strict),
              options.json);
  return report.ExitCode(options.strict);
}
